#include "account/download_pacchetto.h"

#include "account/errore_aggiornamento.h"
#include "account/percorsi_aggiornamento.h"
#include "base/testo.h"
#include "http/trasferimento_curl.h"

#include <fstream>
#include <system_error>

namespace quillmere::account {

namespace fs = std::filesystem;

namespace {

// State of one transfer, shared with libcurl's callbacks.
struct Trasferimento {
    CURL* curl = nullptr;
    std::ofstream file;
    std::string blocco;
    EsitoDownload esito;
    const CallbackProgresso* progresso = nullptr;
    const RichiestaAnnullo* annulla = nullptr;
    std::uint64_t massimo = 0;
    bool intestazioni_viste = false;
    bool annullato = false;
    std::string errore;

    // Once a cancel is seen it stays set and the caller's function is not asked again, even if its
    // answer would change.
    bool chiesto_annullo() {
        if (!annullato && *annulla && (*annulla)()) {
            annullato = true;
        }
        return annullato;
    }

    bool scrivi_blocco(std::size_t quanti) {
        file.write(blocco.data(), static_cast<std::streamsize>(quanti));
        if (!file) {
            errore = "scrittura del file non riuscita";
            return false;
        }
        // Counted after a successful write, so progress never includes bytes that are still in
        // memory.
        esito.scritti += quanti;
        blocco.erase(0, quanti);
        if (*progresso) {
            (*progresso)(ProgressoDownload{esito.scritti, esito.totale});
        }
        return true;
    }

    bool leggi_intestazioni() {
        intestazioni_viste = true;
        long stato = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &stato);
        if (stato < 200 || stato > 299) {
            errore = "HTTP " + std::to_string(stato);
            return false;
        }
        curl_off_t lunghezza = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &lunghezza);
        esito.totale = lunghezza > 0 ? static_cast<std::uint64_t>(lunghezza) : 0;
        return entro_il_massimo(esito.totale);
    }

    bool entro_il_massimo(std::uint64_t byte) {
        if (byte > massimo) {
            errore = "il pacchetto supera " + std::to_string(massimo >> 20) + " MiB";
            return false;
        }
        return true;
    }
};

size_t ricevi(char* dati, size_t dimensione, size_t quanti, void* stato) {
    auto* t = static_cast<Trasferimento*>(stato);
    const size_t n = dimensione * quanti;
    if (!t->intestazioni_viste && !t->leggi_intestazioni()) {
        return CURL_WRITEFUNC_ERROR;
    }
    // A new block begins: the user may have asked to stop.
    if (t->blocco.empty() && t->chiesto_annullo()) {
        return CURL_WRITEFUNC_ERROR;
    }
    if (!t->entro_il_massimo(t->esito.scritti + t->blocco.size() + n)) {
        return CURL_WRITEFUNC_ERROR;
    }
    t->blocco.append(dati, n);
    while (t->blocco.size() >= DIMENSIONE_BLOCCO_BYTES) {
        if (!t->scrivi_blocco(DIMENSIONE_BLOCCO_BYTES)) {
            return CURL_WRITEFUNC_ERROR;
        }
        if (t->chiesto_annullo()) {
            return CURL_WRITEFUNC_ERROR;
        }
    }
    return n;
}

// Also while no data arrives, so that a stalled server does not delay a cancel.
int avanzamento(void* stato, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Trasferimento*>(stato)->chiesto_annullo() ? 1 : 0;
}

// Close the stream before calling this: Windows does not remove a file that is still open.
[[noreturn]] void fallisci(const fs::path& destinazione, const std::string& testo) {
    std::error_code err;
    fs::remove(destinazione, err);
    throw ErroreAggiornamento(testo);
}

} // namespace

EsitoDownload scarica_in_file(const std::string& url, const fs::path& destinazione,
                              const CallbackProgresso& progresso, const RichiestaAnnullo& annulla,
                              const OpzioniDownload& opzioni) {
    std::error_code err;
    fs::remove(destinazione, err);
    Trasferimento t;
    t.massimo = opzioni.massimo_bytes;
    t.progresso = &progresso;
    t.annulla = &annulla;
    if (t.chiesto_annullo()) {
        throw ErroreAggiornamento("Aggiornamento annullato.");
    }
    t.file.open(destinazione, std::ios::binary | std::ios::trunc);
    if (!t.file) {
        fallisci(destinazione, "Scaricamento non riuscito: impossibile creare " +
                                   testo_percorso(destinazione.filename()));
    }
    http::CurlUnico curl = http::nuovo_curl();
    if (!curl) {
        t.file.close();
        fallisci(destinazione, "Scaricamento non riuscito: libcurl non disponibile");
    }
    t.curl = curl.get();
    curl_slist* grezza = nullptr;
    for (const char* riga :
         {"User-Agent: Quillmere-AutoUpdate", "Cache-Control: no-cache", "Pragma: no-cache"}) {
        http::aggiungi_intestazione(grezza, riga);
    }
    http::ListaUnica intestazioni(grezza);
    char errbuf[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // The package travels as the sign-in does: an https address is followed only to https.
    const bool sicuro = minuscolo_ascii(url.substr(0, 8)) == "https://";
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, sicuro ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!opzioni.certificati_ca.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, opzioni.certificati_ca.c_str());
    }
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(TIMEOUT_CONNESSIONE_S));
    // Each read: less than one byte a second for the whole time-out ends the transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(TIMEOUT_CONNESSIONE_S));
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(DIMENSIONE_BLOCCO_BYTES));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, intestazioni.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ricevi);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &avanzamento);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);

    const CURLcode esito = curl_easy_perform(c);
    const bool fine_anticipata = esito == CURLE_PARTIAL_FILE;
    if ((esito == CURLE_OK || fine_anticipata) && !t.intestazioni_viste &&
        !t.leggi_intestazioni()) {
        t.file.close();
        fallisci(destinazione, "Scaricamento non riuscito: " + t.errore);
    }
    if ((esito == CURLE_OK || fine_anticipata) && !t.blocco.empty()) {
        t.scrivi_blocco(t.blocco.size());
    }
    t.file.close();
    if (t.annullato) {
        fallisci(destinazione, "Aggiornamento annullato.");
    }
    if (!t.errore.empty()) {
        fallisci(destinazione, "Scaricamento non riuscito: " + t.errore);
    }
    if (sicuro && esito == CURLE_UNSUPPORTED_PROTOCOL) {
        fallisci(destinazione, "Scaricamento non riuscito: il server ha rimandato a un indirizzo "
                               "non protetto (http), rifiutato.");
    }
    if (esito != CURLE_OK && !fine_anticipata) {
        fallisci(destinazione, "Scaricamento non riuscito: " + http::motivo_errore(errbuf, esito));
    }
    if (!t.file) {
        fallisci(destinazione, "Scaricamento non riuscito: scrittura del file non riuscita");
    }
    return t.esito;
}

} // namespace quillmere::account
