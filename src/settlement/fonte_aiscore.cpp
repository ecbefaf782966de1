#include "settlement/fonte_aiscore.h"

#include "settlement/aiuti_fonti.h"
#include "settlement/protobuf_grezzo.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <QUrl>

namespace quillmere::settlement {

namespace {

constexpr std::size_t LUNGHEZZA_ID = 15;
constexpr std::size_t SPAZIO_MASSIMO = 48;
constexpr std::size_t NOME_MASSIMO = 48;
constexpr std::size_t RECORD_MASSIMO = 280;
constexpr std::size_t MESSAGGIO_MINIMO = 50;
constexpr std::uint64_t _AISCORE_STATUS_FT = 8;
constexpr std::uint64_t EPOCA_MINIMA = 1'000'000'000;
constexpr auto TIMEOUT_AISCORE = std::chrono::seconds(25);
constexpr std::array<std::string_view, 6> PREFISSI = {"FC ", "FK ", "SC ", "AFC ", "BK ", "IF "};
constexpr std::size_t NESSUNO = static_cast<std::size_t>(-1);

bool carattere_id(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool maiuscola(char c) {
    return c >= 'A' && c <= 'Z';
}

bool fine_nome(char c) {
    return c == ':' || static_cast<unsigned char>(c) < 0x20;
}

// For each position, where a name starting there ends (at its ":("), or NESSUNO. One pass
// from the back keeps the whole scan linear however hostile the message.
std::vector<std::size_t> fini_nomi(std::string_view m) {
    const std::size_t n = m.size();
    std::vector<std::size_t> stop(n + 1, n);
    for (std::size_t i = n; i-- > 0;) {
        stop[i] = fine_nome(m[i]) ? i : stop[i + 1];
    }
    const auto corsa = [&](std::size_t lettera) -> std::size_t {
        if (lettera >= n || !maiuscola(m[lettera])) {
            return NESSUNO;
        }
        const std::size_t r = stop[lettera + 1];
        const std::size_t lunghezza = r - (lettera + 1);
        if (r + 1 >= n || lunghezza < 1 || lunghezza > NOME_MASSIMO || m[r] != ':' ||
            m[r + 1] != '(') {
            return NESSUNO;
        }
        return r;
    };
    std::vector<std::size_t> fini(n + 1, NESSUNO);
    for (std::size_t p = 0; p < n; ++p) {
        if (!maiuscola(m[p])) {
            continue; // every name and every prefix starts with a capital
        }
        for (const auto prefisso : PREFISSI) {
            if (m.substr(p, prefisso.size()) == prefisso) {
                fini[p] = corsa(p + prefisso.size());
                if (fini[p] != NESSUNO) {
                    break;
                }
            }
        }
        if (fini[p] == NESSUNO) {
            fini[p] = corsa(p);
        }
    }
    return fini;
}

bool id_a(std::string_view m, std::size_t i) {
    if (i + LUNGHEZZA_ID > m.size()) {
        return false;
    }
    for (std::size_t k = 0; k < LUNGHEZZA_ID; ++k) {
        if (!carattere_id(m[i + k])) {
            return false;
        }
    }
    return true;
}

// The first run of 15 id characters inside a byte string.
std::optional<std::string> primo_id(std::string_view s) {
    std::size_t corsa = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        corsa = carattere_id(s[i]) ? corsa + 1 : 0;
        if (corsa == LUNGHEZZA_ID) {
            return std::string(s.substr(i + 1 - LUNGHEZZA_ID, LUNGHEZZA_ID));
        }
    }
    return std::nullopt;
}

const std::string* bytes_campo(const std::map<int, CampoProtobuf>& campi, int numero) {
    const auto it = campi.find(numero);
    return it == campi.end() ? nullptr : std::get_if<std::string>(&it->second);
}

const std::uint64_t* intero_campo(const std::map<int, CampoProtobuf>& campi, int numero) {
    const auto it = campi.find(numero);
    return it == campi.end() ? nullptr : std::get_if<std::uint64_t>(&it->second);
}

std::optional<long long> gol(const std::string* campo) {
    if (campo == nullptr || campo->empty()) {
        return std::nullopt;
    }
    const auto primo = static_cast<unsigned char>(campo->front());
    if (primo % 2 != 0) {
        return std::nullopt;
    }
    return primo / 2;
}

std::optional<RigaFixture> riga_partita(const std::string& id,
                                        const std::map<int, CampoProtobuf>& campi,
                                        const std::map<std::string, std::string>& nomi) {
    const auto* stato = intero_campo(campi, 16);
    if (stato == nullptr || *stato != _AISCORE_STATUS_FT) {
        return std::nullopt;
    }
    const auto g1 = gol(bytes_campo(campi, 12));
    const auto g2 = gol(bytes_campo(campi, 13));
    const auto* casa = bytes_campo(campi, 6);
    const auto* ospiti = bytes_campo(campi, 7);
    if (!g1 || !g2 || casa == nullptr || ospiti == nullptr) {
        return std::nullopt;
    }
    const auto id_casa = primo_id(*casa);
    const auto id_ospiti = primo_id(*ospiti);
    if (!id_casa || !id_ospiti || !nomi.contains(*id_casa) || !nomi.contains(*id_ospiti)) {
        return std::nullopt;
    }
    RigaFixture r;
    r.home = nomi.at(*id_casa);
    r.away = nomi.at(*id_ospiti);
    r.home_goals = *g1;
    r.away_goals = *g2;
    if (const auto* inizio = intero_campo(campi, 15); inizio != nullptr && *inizio > EPOCA_MINIMA) {
        r.kickoff = kickoff_da_epoch(static_cast<std::int64_t>(*inizio));
    }
    r.fixture_id = id;
    r.sport_id = 1;
    r.fonte = "aiscore";
    return r;
}

} // namespace

FonteAiscore::FonteAiscore(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi)
    : http_(std::move(http))
    , indirizzi_(std::move(indirizzi)) {}

std::vector<RigaFixture> FonteAiscore::fixture_del_giorno(const RichiestaFonte& richiesta) {
    return fetch_fixtures_aiscore(richiesta.giorno);
}

std::vector<RigaFixture> FonteAiscore::fetch_fixtures_aiscore(const QDateTime& giorno) {
    if (indirizzi_.base.empty()) {
        return {};
    }
    const QByteArray fuso =
        QUrl::toPercentEncoding(QString::fromStdString(fuso_aiscore()), {}, "-");
    const std::string url = indirizzi_.base + "/v1/web/api/matches?lang=4&sport_id=1&date=" +
                            data_compatta(data_calendario(giorno)) + "&tz=" + fuso.toStdString();
    const IntestazioniHttp intestazioni{{"Referer", indirizzi_.referer},
                                        {"Origin", indirizzi_.origin},
                                        {"Accept", "application/json, text/plain, */*"},
                                        {"Accept-Encoding", "identity"}};
    const auto corpo = http_->_http_get_bytes_quiet(url, intestazioni, TIMEOUT_AISCORE, "AiScore");
    if (!corpo || corpo->size() < MESSAGGIO_MINIMO) {
        return {};
    }
    return _parse_aiscore(*corpo);
}

std::string fuso_aiscore() {
    const QDateTime ora = QDateTime::currentDateTime();
    if (!ora.isValid()) {
        return "02:00";
    }
    const int secondi = ora.offsetFromUtc();
    const int minuti = (secondi < 0 ? -secondi : secondi) / 60;
    std::array<char, 8> testo{};
    std::snprintf(testo.data(), testo.size(), "%02d:%02d", (minuti / 60) % 100, minuti % 60);
    return (secondi < 0 ? "-" : "") + std::string(testo.data());
}

std::map<std::string, std::string> _nomi_squadre_aiscore(std::string_view m) {
    std::map<std::string, std::string> nomi;
    const std::size_t n = m.size();
    const auto fini = fini_nomi(m);
    std::vector<std::size_t> prossimo_a_capo(n + 1, n);
    std::vector<std::size_t> prossimo_nome(n + 1, fini[n] != NESSUNO ? n : NESSUNO);
    for (std::size_t i = n; i-- > 0;) {
        prossimo_a_capo[i] = m[i] == '\n' ? i : prossimo_a_capo[i + 1];
        prossimo_nome[i] = fini[i] != NESSUNO ? i : prossimo_nome[i + 1];
    }
    std::size_t i = 0;
    while (i + LUNGHEZZA_ID < n) {
        if (!id_a(m, i)) {
            ++i;
            continue;
        }
        const std::size_t dopo_id = i + LUNGHEZZA_ID;
        // The gap holds no line feed, so the name starts at or before the next one.
        const std::size_t ultimo =
            std::min({dopo_id + SPAZIO_MASSIMO, prossimo_a_capo[dopo_id], n});
        const std::size_t trovato = prossimo_nome[dopo_id];
        if (trovato == NESSUNO || trovato > ultimo) {
            ++i;
            continue;
        }
        nomi[std::string(m.substr(i, LUNGHEZZA_ID))] =
            utf8_con_sostituzioni(m.substr(trovato, fini[trovato] - trovato));
        i = fini[trovato] + 2;
    }
    return nomi;
}

std::vector<RigaFixture> _parse_aiscore(std::string_view m) {
    const auto nomi = _nomi_squadre_aiscore(m);
    std::vector<RigaFixture> righe;
    for (std::size_t j = LUNGHEZZA_ID; j + 1 < m.size(); ++j) {
        if (m[j] != '\x10' || m[j + 1] != '\x01' || !id_a(m, j - LUNGHEZZA_ID)) {
            continue;
        }
        const std::string id(m.substr(j - LUNGHEZZA_ID, LUNGHEZZA_ID));
        const auto campi = _walk_protobuf_fields(m, j + 2, j + 2 + RECORD_MASSIMO);
        if (auto r = riga_partita(id, campi, nomi)) {
            righe.push_back(std::move(*r));
        }
    }
    return righe;
}

} // namespace quillmere::settlement
