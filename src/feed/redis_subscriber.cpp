/*
 * Follows a Redis stream from a cursor kept on disk and hands its entries to a handler,
 * reconnecting when reads fail or stall. Each turn of `ascolta` blocks in one XREAD, delivers what
 * came back and, after an empty read, compares the position with the stream's tip. Two positions
 * are kept apart: `a.cursore` moves as soon as an entry is read, while the cursor given to the
 * writer follows confirmations, which may come from another thread. Redis failures travel as
 * ErroreRedis up to the step that decides between retrying and ending. The helpers share one
 * client, opened on demand, whose replacement is locked against `interrompi`.
 */
#include "feed/redis_subscriber.h"

#include "base/campi_json.h"
#include "base/log.h"
#include "base/testo.h"
#include "feed/accorciamento_stream.h"
#include "feed/id_stream.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <thread>

namespace quillmere::feed {

namespace {

using Orologio = std::chrono::steady_clock;

std::string secondi_senza_decimali(double secondi) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::nearbyint(secondi));
    return buffer;
}

// The entries of an XREAD answer that carry an id, in stream order.
std::vector<const RispostaRedis*> voci_della_lettura(const RispostaRedis& risposta) {
    // The pointers refer into `risposta`, so they are valid only while that answer is alive and
    // unchanged. An answer that is not an array gives an empty list, which the caller counts as a
    // read without entries.
    std::vector<const RispostaRedis*> voci;
    if (!risposta.e_array()) {
        return voci;
    }
    for (const RispostaRedis& stream : risposta.elementi) {
        if (!stream.e_array() || stream.elementi.size() < 2) {
            continue;
        }
        // A stream element is a pair, its name and then its entries; an entry is in turn its ID
        // followed by its fields.
        for (const RispostaRedis& entry : stream.elementi[1].elementi) {
            if (entry.e_array() && !entry.elementi.empty()) {
                voci.push_back(&entry);
            }
        }
    }
    return voci;
}

// The message in an entry's "payload" field.
PayloadDecodificato payload_della_voce(const RispostaRedis& entry) {
    // The fields come as one flat list, name then value. The bound `i + 1` leaves out a last name
    // without a value, and the first "payload" found wins. Without one the result carries an
    // error, so the caller drops the entry like any undecodable message.
    if (entry.elementi.size() > 1) {
        const auto& campi = entry.elementi[1].elementi;
        for (std::size_t i = 0; i + 1 < campi.size(); i += 2) {
            if (campi[i].testo == "payload") {
                return decodifica_payload(campi[i + 1].testo);
            }
        }
    }
    PayloadDecodificato d;
    d.errore = "campo payload assente";
    return d;
}

// The server refuses the ID itself: the same read would fail for ever.
bool id_rifiutato(const ErroreRedis& e) {
    return e.tipo() == ErroreRedis::Tipo::risposta &&
           std::string_view(e.what()).find("Invalid stream ID") != std::string_view::npos;
}

} // namespace

// Looks at the error's type first, then searches its type name and text for known refusal phrases,
// so a NOAUTH reply to an ordinary command counts too. The phrases must stay in lower case,
// because the text is lowered before the search. This is wider than `rifiuto_tollerato`, which
// accepts the authentication type alone.
bool e_errore_auth_redis(const ErroreRedis& errore) {
    if (errore.tipo() == ErroreRedis::Tipo::autenticazione) {
        return true;
    }
    const std::string testo =
        minuscolo_ascii(std::string(errore.nome_tipo()) + " " + errore.what());
    for (const char* segno :
         {"noauth", "wrongpass", "invalid password", "authentication required", "auth required",
          "unauthorized", "invalid username-password", "wrong credentials"}) {
        if (testo.find(segno) != std::string::npos) {
            return true;
        }
    }
    return false;
}

RedisSubscriber::RedisSubscriber()
    : RedisSubscriber(Impostazioni{}) {}

// The initialisation order matters: `log_` comes before `cursore_`, which receives it, and
// `scrittore_` is built on `cursore_`. Keep the members declared in that order.
RedisSubscriber::RedisSubscriber(Impostazioni impostazioni)
    : log_(impostazioni.log ? std::move(impostazioni.log)
                            : Log([](std::string_view riga) { log_riga(riga); }))
    , opzioni_(std::move(impostazioni.opzioni))
    , tempi_(impostazioni.tempi)
    , cursore_(std::move(impostazioni.percorsi), log_, impostazioni.tempi_cursore) {
    cursore_.prepara_all_avvio();
}

RedisSubscriber::~RedisSubscriber() = default;

void RedisSubscriber::configura_redis_url(std::optional<std::string> url) {
    if (url) {
        *url = std::string(rifila(*url));
        // A URL made only of blanks is empty after trimming and is treated as no URL at all.
        if (url->empty()) {
            url.reset();
        }
    }
    url_ = std::move(url);
    // An earlier refusal concerned the old credentials and says nothing about the new ones.
    credenziali_rifiutate_ = false;
    // Dropped, not closed: the next use opens a client for the new URL.
    scarta_client(false);
}

// The pointer is taken out under the lock, but closing and destroying happen after it is released,
// so `interrompi` on another thread does not wait for a close.
void RedisSubscriber::scarta_client(bool chiudi) {
    std::unique_ptr<ClientRedis> vecchio;
    {
        const std::lock_guard lock(mutex_client_);
        vecchio = std::move(client_);
    }
    if (vecchio && chiudi) {
        vecchio->chiudi();
    }
}

// Returns the open client or opens a new one. A missing or malformed URL is thrown as a connection
// error, so callers handle it in the same catch as an unreachable server. The reference is good
// until the client is dropped or replaced.
ClientRedis& RedisSubscriber::client() {
    if (client_ && client_->aperto()) {
        return *client_;
    }
    if (!url_) {
        throw ErroreRedis(ErroreRedis::Tipo::connessione, "Redis non configurato");
    }
    std::string motivo;
    const auto url = analizza_url_redis(*url_, &motivo);
    if (!url) {
        throw ErroreRedis(ErroreRedis::Tipo::connessione, "indirizzo Redis non valido: " + motivo);
    }
    // Connecting may take long, so it is done before the lock is taken; the lock covers only the
    // swap of the pointer.
    auto nuovo = ClientRedis::apri(*url, opzioni_);
    const std::lock_guard lock(mutex_client_);
    client_ = std::move(nuovo);
    return *client_;
}

// This wakes the command but requests no stop by itself. The stop request must be set first,
// because the woken read consults `fermato` to tell a stop from a real failure and would otherwise
// reconnect.
void RedisSubscriber::interrompi() {
    const std::lock_guard lock(mutex_client_);
    if (client_) {
        client_->interrompi();
    }
}

bool RedisSubscriber::verifica_connessione() {
    if (!url_) {
        return false;
    }
    try {
        client().comando({"PING"});
        return true;
    } catch (const ErroreRedis& e) {
        // Only a refusal sets the flag; an unreachable server leaves it as it was.
        if (e_errore_auth_redis(e)) {
            credenziali_rifiutate_ = true;
        }
        log_(std::string("[redis_subscriber] PING fallito: ") + e.what());
        return false;
    }
}

std::vector<Surebet> RedisSubscriber::leggi_surebet_attive() {
    std::vector<Surebet> surebet;
    if (!url_) {
        return surebet;
    }
    RispostaRedis risposta;
    try {
        risposta = client().comando({"HGETALL", NOME_HASH_ATTIVE});
    } catch (const ErroreRedis& e) {
        if (e_errore_auth_redis(e)) {
            credenziali_rifiutate_ = true;
        }
        log_(std::string("[redis_subscriber] lettura snapshot attive fallita: ") + e.what());
        return surebet;
    }
    std::vector<std::pair<double, Surebet>> ordinabili;
    // HGETALL answers with field and value alternating, hence the step of two.
    for (std::size_t i = 0; i + 1 < risposta.elementi.size(); i += 2) {
        const std::string& campo = risposta.elementi[i].testo;
        PayloadDecodificato d = decodifica_payload(risposta.elementi[i + 1].testo);
        if (!d) {
            // Only a text that is not JSON is logged; other shapes are skipped quietly.
            if (d.errore.rfind("il payload non e' un oggetto", 0) != 0) {
                log_("[redis_subscriber] snapshot \"" + campo + "\" scartato: " + d.errore);
            }
            continue;
        }
        Surebet& valore = *d.messaggio;
        const auto gambe = valore.find("gambe");
        // A message without a non-empty "gambe" array is left out of the snapshot.
        if (gambe == valore.end() || !gambe->is_array() || gambe->empty()) {
            continue;
        }
        // The hash field serves as the ID when the message brings none of its own.
        if (!valore.contains("id")) {
            valore["id"] = campo;
        }
        // A missing or unreadable timestamp becomes 0.0, which sorts after every positive one.
        const double chiave = numero_campo(valore, "timestamp", Lettura::anche_testo).value_or(0.0);
        ordinabili.emplace_back(chiave, std::move(valore));
    }
    // Stable, so equal timestamps keep the order of the answer: 5, 9, 5 becomes 9, then the first
    // 5, then the second.
    std::stable_sort(ordinabili.begin(), ordinabili.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    surebet.reserve(ordinabili.size());
    for (auto& [_, valore] : ordinabili) {
        surebet.push_back(std::move(valore));
    }
    return surebet;
}

// Reads the stream backwards from its end and takes one entry, whose ID is the tip. Nothing means
// an empty stream; a failed command throws instead, so callers can tell the two apart.
std::optional<std::string> RedisSubscriber::leggi_tip() {
    const RispostaRedis r = client().comando({"XREVRANGE", NOME_STREAM, "+", "-", "COUNT", "1"});
    if (!r.e_array() || r.elementi.empty() || !r.elementi[0].e_array() ||
        r.elementi[0].elementi.empty()) {
        return std::nullopt;
    }
    return r.elementi[0].elementi[0].testo;
}

void RedisSubscriber::segnala_auth(const ErroreRedis& e,
                                   const GestoreAuthFallita& on_auth_fallita) {
    credenziali_rifiutate_ = true;
    const std::string testo = e.what();
    log_("[redis_subscriber] auth Redis rifiutata (kick/ban?): " + testo);
    if (!on_auth_fallita) {
        return;
    }
    // An exception from the callback is logged and goes no further, so the listening still ends in
    // the ordinary way.
    try {
        on_auth_fallita(testo);
    } catch (const std::exception& x) {
        log_(std::string("[redis_subscriber] on_auth_fallita fallita: ") + x.what());
    }
}

// Sleeps in slices of at most 50 ms and asks for a stop before each, so a pause of 2000 ms gives
// way soon after a request. The last slice is cut to the time left.
void RedisSubscriber::pausa(std::chrono::milliseconds durata,
                            const ControlloArresto& deve_fermarsi) const {
    const auto fine = Orologio::now() + durata;
    while (Orologio::now() < fine) {
        if (deve_fermarsi && deve_fermarsi()) {
            return;
        }
        const auto resto = fine - Orologio::now();
        std::this_thread::sleep_for(
            std::min<Orologio::duration>(resto, std::chrono::milliseconds(50)));
    }
}

bool RedisSubscriber::rifiuto_tollerato(Ascolto& a, const ErroreRedis& e) {
    if (e.tipo() != ErroreRedis::Tipo::autenticazione) {
        return false;
    }
    const auto ora = Orologio::now();
    // The first refusal starts the clock and later ones do not restart it; only a successful XREAD
    // clears it. With 8000 ms of tolerance, a refusal 7.9 s after the first is still tolerated and
    // one at 8 s is not.
    if (!a.rifiutato_dal) {
        a.rifiutato_dal = ora;
        log_("[redis_subscriber] credenziali rifiutate alla riconnessione: riprovo per " +
             secondi_senza_decimali(
                 std::chrono::duration<double>(tempi_.tolleranza_rifiuto).count()) +
             "s (server Redis appena ripartito?).");
    }
    return ora - *a.rifiutato_dal < tempi_.tolleranza_rifiuto;
}

// True does not mean connected: when opening fails for a reason other than a final refusal, it
// returns true with `client_` empty, and `dopo_riconnessione` reads that as a server to try again
// later.
bool RedisSubscriber::riconnetti(Ascolto& a, bool con_ping) {
    scarta_client(true);
    try {
        client();
    } catch (const ErroreRedis& e) {
        if (e_errore_auth_redis(e) && !rifiuto_tollerato(a, e)) {
            segnala_auth(e, a.on_auth_fallita);
            return false;
        }
        scarta_client(false);
        return true;
    }
    // The PING brings out a refusal that shows only on a first command; that one ends the
    // listening without tolerance. Other PING failures are ignored, since the next XREAD will meet
    // them.
    if (con_ping) {
        try {
            client_->comando({"PING"});
        } catch (const ErroreRedis& e) {
            if (e_errore_auth_redis(e)) {
                segnala_auth(e, a.on_auth_fallita);
                return false;
            }
        }
    }
    return true;
}

// Nothing is proposed when a confirmation does not move the cursor. A saved "$" would be resolved
// to the tip at the next start and skip whatever arrived in between, so only real IDs reach the
// writer.
void RedisSubscriber::confermata(const std::optional<std::string>& nuovo) {
    if (nuovo && *nuovo != "$" && id_cursore_valido(*nuovo)) {
        scrittore_.proponi(*nuovo);
    }
}

void RedisSubscriber::conferma(const std::string& id) {
    confermata(conferme_.conferma(id));
}

void RedisSubscriber::riallinea_se_oltre(std::string& cursore,
                                         const std::optional<std::string>& tip,
                                         const std::string& nuovo) {
    // Nothing would ever arrive past a cursor ahead of the stream, and the stall watchdog
    // would not see it.
    const bool oltre = tip ? id_maggiore(cursore, *tip) : cursore != "0-0";
    // With cursor 9-0 and tip 5-0 the position moves to `nuovo`. On an empty stream any cursor
    // other than "0-0" counts as ahead.
    if (!oltre) {
        return;
    }
    // The count belonged to the abandoned position and would falsify the next calculation of lost
    // entries.
    voci_al_cursore_.reset();
    const char* motivo = "oltre l'ultima voce dello stream";
    log_("[redis_subscriber] cursore " + cursore + " " + motivo + " (" +
         (tip ? "ultima voce " + *tip : std::string("stream vuoto")) + "): riparto da " + nuovo +
         ".");
    cursore = nuovo;
}

void RedisSubscriber::controlla_accorciamento(const std::string& cursore) {
    std::optional<InfoStream> info;
    try {
        info = leggi_info_stream(client().comando({"XINFO", "STREAM", NOME_STREAM}));
    } catch (const ErroreRedis&) {
        return; // no stream yet, or a server that cannot say: nothing to count
    }
    if (!info) {
        return;
    }
    // Kept even when the cursor is further back: once reading reaches this ID, `conta_voce_letta`
    // takes the count from here.
    punto_conteggio_.emplace(info->ultimo_generato, info->voci_aggiunte);
    // At the last generated ID, everything ever added lies at or before the cursor, so the count
    // is exact.
    if (cursore == info->ultimo_generato) {
        voci_al_cursore_ = info->voci_aggiunte;
    }
    const auto perse = voci_perse(cursore, *info, voci_al_cursore_);
    if (!perse) {
        return;
    }
    // Equal bounds mean the loss is known exactly; otherwise only the upper one is reported.
    const std::string quante = perse->almeno == perse->al_piu
                                   ? std::to_string(perse->almeno) + " voci perse."
                                   : "perse fino a " + std::to_string(perse->al_piu) +
                                         " voci (il numero esatto non e' noto dopo un riavvio).";
    log_("[redis_subscriber] stream accorciato oltre il cursore " + cursore + " (" +
         (info->prima_voce ? "prima voce " + *info->prima_voce : std::string("stream vuoto")) +
         "): " + quante);
    // Reading resumes just before the first entry left.
    const std::uint64_t tolte =
        info->voci_aggiunte - std::min(info->voci_aggiunte, info->lunghezza);
    // With 100 entries added and 30 left, 70 are gone, so the count becomes 70 and the next entry
    // read makes it 71. The `min` above keeps the unsigned subtraction from wrapping when the
    // length exceeds the number added.
    voci_al_cursore_ = tolte;
}

// A known count grows by one per entry. An unknown one is learned on reaching the stored ID: with
// the pair (5-0, 100), reading 4-0 leaves it unknown, 5-0 sets it to 100 and the next entry makes
// it 101.
void RedisSubscriber::conta_voce_letta(const std::string& id) {
    if (voci_al_cursore_) {
        ++*voci_al_cursore_;
    } else if (punto_conteggio_ && punto_conteggio_->first == id) {
        voci_al_cursore_ = punto_conteggio_->second;
    }
}

std::optional<std::string>
RedisSubscriber::cursore_di_partenza(const GestoreAuthFallita& on_auth_fallita) {
    const std::string cursore = cursore_.leggi();
    // "$" is turned into a fixed ID once, because in each XREAD it would mean the end of the
    // stream at that moment, and entries added between two reads would be missed.
    if (cursore != "$") {
        return cursore;
    }
    try {
        // On an empty stream "0-0" makes the first entry to arrive count as new.
        return leggi_tip().value_or("0-0");
    } catch (const ErroreRedis& e) {
        if (e_errore_auth_redis(e)) {
            segnala_auth(e, on_auth_fallita);
            return std::nullopt;
        }
        log_(std::string("[redis_subscriber] impossibile risolvere '$' iniziale (") + e.what() +
             "), riparto da 0-0.");
        return "0-0";
    }
}

std::optional<std::string> RedisSubscriber::tip_alla_connessione(std::string& cursore) {
    std::optional<std::string> tip;
    try {
        tip = leggi_tip();
        // A cursor from elsewhere (another server, a planted file): as for an unreadable one.
        riallinea_se_oltre(cursore, tip, tip.value_or("0-0"));
    } catch (const ErroreRedis& e) {
        log_(std::string("[redis_subscriber] lettura tip stream fallita: ") + e.what());
    }
    // If the tip could not be read it stays empty, and `consegna_voci` then marks no entry as
    // catch-up.
    if (tip && id_maggiore(*tip, cursore)) {
        log_("[redis_subscriber] arretrato da riprodurre: cursore=" + cursore + " tip=" + *tip +
             " (questi eventi saranno silenziosi, niente audio/browser)");
    }
    return tip;
}

void RedisSubscriber::cambia_stato(Ascolto& a, bool connesso) {
    // `connesso` starts as true, so the callback hears nothing until a first failure.
    if (a.connesso == connesso) {
        return;
    }
    a.connesso = connesso;
    if (a.on_stato) {
        a.on_stato(connesso);
    }
}

bool RedisSubscriber::fermato(const Ascolto& a) const {
    return a.deve_fermarsi && a.deve_fermarsi();
}

bool RedisSubscriber::dopo_riconnessione(Ascolto& a, bool riuscita) {
    if (!riuscita) {
        return false;
    }
    // No client means the server could not be reached, so the loop waits longer before its next
    // turn opens one.
    if (!client_) {
        pausa(tempi_.pausa_senza_client, a.deve_fermarsi);
        return true;
    }
    // The stream may have been trimmed during the outage, so this is checked before reading
    // resumes. The stall clock restarts after it, so that time spent offline does not count as a
    // stall.
    controlla_accorciamento(a.cursore);
    a.progresso = Orologio::now();
    pausa(tempi_.pausa_dopo_riconnessione, a.deve_fermarsi);
    return true;
}

RedisSubscriber::Passo RedisSubscriber::leggi_blocco(Ascolto& a, RispostaRedis& risposta) {
    try {
        // The local timeout exceeds BLOCK by the slack: with 5000 ms and 15000 ms the server
        // should answer an idle read after 5 s, and the connection is given up only after 20 s.
        risposta =
            client().comando({"XREAD", "COUNT", std::to_string(ELEMENTI_PER_LETTURA), "BLOCK",
                              std::to_string(a.blocco_ms), "STREAMS", NOME_STREAM, a.cursore},
                             a.timeout_lettura);
        // An answer proves the credentials work, so a later refusal gets the whole tolerance
        // again.
        a.rifiutato_dal.reset();
        return Passo::avanti;
    } catch (const ErroreRedis& e) {
        std::string motivo;
        if (e.tipo() == ErroreRedis::Tipo::timeout) {
            motivo =
                "XREAD non tornato entro " +
                secondi_senza_decimali(std::chrono::duration<double>(a.timeout_lettura).count()) +
                "s (block=" + std::to_string(a.blocco_ms) + "ms)";
        } else {
            // Checked before logging, since an interrupted read fails like a broken one but needs
            // no reconnection.
            if (fermato(a)) {
                return Passo::ricomincia; // woken up by a stop request
            }
            log_(std::string("[redis_subscriber] errore XREAD: ") + e.what());
            if (id_rifiutato(e)) {
                // Retrying the same ID would fail for ever: the tip is the best we have.
                try {
                    const std::string tip = leggi_tip().value_or("0-0");
                    log_("[redis_subscriber] cursore " + a.cursore +
                         " rifiutato dal server: riparto da " + tip + ".");
                    a.cursore = tip;
                    voci_al_cursore_.reset();
                    return Passo::ricomincia;
                } catch (const ErroreRedis&) {
                    // Reconnect below, as for any failed read.
                }
            }
            if (e_errore_auth_redis(e) && !rifiuto_tollerato(a, e)) {
                segnala_auth(e, a.on_auth_fallita);
                return Passo::fine;
            }
            motivo = std::string("errore XREAD: ") + e.what();
        }
        log_("[redis_subscriber] watchdog riconnessione (resume id=" + a.cursore + "): " + motivo);
        // Told before reconnecting, which may take many turns; true follows only from a short read
        // in `ascolta`.
        cambia_stato(a, false);
        return dopo_riconnessione(a, riconnetti(a, true)) ? Passo::ricomincia : Passo::fine;
    }
}

std::size_t RedisSubscriber::consegna_voci(Ascolto& a, const RispostaRedis& risposta) {
    std::size_t ricevute = 0;
    for (const RispostaRedis* entry : voci_della_lettura(risposta)) {
        ++ricevute;
        const std::string& id = entry->elementi[0].testo;
        PayloadDecodificato d = payload_della_voce(*entry);
        // The read position moves even for an entry that is dropped or not yet confirmed, so the
        // next XREAD does not return it again.
        a.cursore = id;
        conta_voce_letta(id);
        if (!d) {
            log_("[redis_subscriber] evento " + id + " scartato (payload non valido): " + d.errore);
            // A dropped entry gets no confirmation from a handler, so it is passed over here;
            // otherwise it would hold back the saved cursor.
            confermata(conferme_.saltata(id));
            continue;
        }
        // Compared with the tip taken when listening started: if that was 7-0, entry 7-0 is
        // catch-up and 7-1 is not. The tip is not renewed on reconnection, so entries missed
        // during an outage count as new.
        const bool recupero = a.tip_connessione && !id_maggiore(id, *a.tip_connessione);
        // Registered first: a confirmation may come back before the handler returns.
        conferme_.consegnata(id);
        // If the handler throws, the confirmation below is not reached, so the entry stays
        // unconfirmed.
        a.gestisci_evento(std::move(*d.messaggio), id, recupero);
        if (!conferme_esplicite_) {
            conferma(id);
        }
    }
    return ricevute;
}

RedisSubscriber::Passo RedisSubscriber::controlla_stallo(Ascolto& a) {
    try {
        const auto tip = leggi_tip();
        // An empty read with no newer tip is an idle stream, not a stall, so the clock restarts.
        if (!tip || !id_maggiore(*tip, a.cursore)) {
            // Overtaken while reading: the stream was emptied or made anew, so what it holds
            // now is all new to us.
            riallinea_se_oltre(a.cursore, tip, "0-0");
            a.progresso = Orologio::now();
        } else if (Orologio::now() - a.progresso >= tempi_.stallo) {
            // The tip is ahead, yet reads have returned nothing for the whole `stallo` time: with
            // the defaults, about twenty empty reads of 5 s on a connection that looks healthy.
            const double fermo =
                std::chrono::duration<double>(Orologio::now() - a.progresso).count();
            log_("[redis_subscriber] watchdog stall silenzioso: tip=" + *tip +
                 " cursore=" + a.cursore + " senza progresso da " + secondi_senza_decimali(fermo) +
                 "s → riconnessione");
            if (!dopo_riconnessione(a, riconnetti(a, false))) {
                return Passo::fine;
            }
            // `dopo_riconnessione` restarts the clock only when it has a client; this covers the
            // failed attempt too, which would otherwise count as a stall again at once.
            a.progresso = Orologio::now();
            return Passo::ricomincia;
        }
    } catch (const ErroreRedis&) {
        // A failed tip read changes nothing: the next read will tell.
    }
    return Passo::avanti;
}

void RedisSubscriber::battito_cursore() {
    scrittore_.ravviva(tempi_.heartbeat);
}

void RedisSubscriber::ascolta(const GestoreEvento& gestisci_evento, int blocco_ms,
                              const ControlloArresto& deve_fermarsi,
                              const GestoreAuthFallita& on_auth_fallita,
                              const GestoreStato& on_stato) {
    if (!url_) {
        log_("[redis_subscriber] Redis non configurato: ascolto non avviato.");
        return;
    }
    // What an earlier listening confirmed late is on disk before the cursor is read again.
    scrittore_.svuota(ATTESA_SCRITTURA_FINALE);
    std::optional<std::string> partenza = cursore_di_partenza(on_auth_fallita);
    if (!partenza) {
        return;
    }
    Ascolto a{gestisci_evento, deve_fermarsi, on_auth_fallita,
              on_stato,        blocco_ms,     std::move(*partenza)};
    // This may move `a.cursore`, so it comes before the trim check and before `conferme_`
    // restarts, which both need the final starting position.
    a.tip_connessione = tip_alla_connessione(a.cursore);
    // Counts left by an earlier run refer to another position.
    voci_al_cursore_.reset();
    punto_conteggio_.reset();
    controlla_accorciamento(a.cursore);
    conferme_.riparti(a.cursore);
    // The first turn always writes the cursor; the end writes the newest confirmed one.
    confermata(a.cursore);
    // A destructor covers every way out, including an exception from the handler, and waits at
    // most ATTESA_SCRITTURA_FINALE.
    struct ScritturaFinale {
        ScrittoreCursore& scrittore;
        ~ScritturaFinale() { scrittore.svuota(ATTESA_SCRITTURA_FINALE); }
    } scrittura_finale{scrittore_};
    log_(std::string("[redis_subscriber] in ascolto su '") + NOME_STREAM + "' a partire da id=" +
         a.cursore + " (cursore=" + cursore_.file_corrente().string() + ")...");
    a.progresso = Orologio::now();
    a.timeout_lettura = std::chrono::milliseconds(blocco_ms) + tempi_.slack_xread;

    for (;;) {
        if (fermato(a)) {
            log_("[redis_subscriber] arresto richiesto, esco dal loop di ascolto.");
            return;
        }
        RispostaRedis risposta;
        const Passo letto = leggi_blocco(a, risposta);
        if (letto == Passo::fine) {
            return;
        }
        if (letto == Passo::ricomincia) {
            continue;
        }
        const std::size_t ricevute = consegna_voci(a, risposta);
        // A full read may have more behind it. With 23 entries missed, the reads bring 10, 10 and
        // 3, and only the third reports the connection as restored.
        if (ricevute < static_cast<std::size_t>(ELEMENTI_PER_LETTURA)) {
            // A short read after a reconnection: what was missed has been caught up.
            cambia_stato(a, true);
        }
        if (ricevute > 0) {
            a.progresso = Orologio::now();
        } else if (const Passo stallo = controlla_stallo(a); stallo != Passo::avanti) {
            if (stallo == Passo::fine) {
                return;
            }
            continue;
        }
        // Turns that had to reconnect skip this, so the interval between writes can stretch during
        // an outage.
        battito_cursore();
    }
}

} // namespace quillmere::feed
