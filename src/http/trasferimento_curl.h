#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <curl/curl.h>
#include <memory>
#include <string>

namespace quillmere::http {

struct ChiudiCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlUnico = std::unique_ptr<CURL, ChiudiCurl>;
using ListaUnica = std::unique_ptr<curl_slist, LiberaLista>;

// A fresh handle, after the process-wide set-up (done once); null when libcurl fails.
CurlUnico nuovo_curl();

// Appends one header line; a line that cannot be added leaves the list as it was.
void aggiungi_intestazione(curl_slist*& lista, const std::string& riga);

// What every transfer of the program shares: http(s) only, no signals, no redirects, peer and
// host checked, loopback never through a proxy, the body collected in `corpo`.
void imposta_trasferimento(CURL* c, const std::string& url, long limite_ms,
                           curl_slist* intestazioni, std::string* corpo, char* errbuf);

// The reason of a failed transfer: libcurl's detailed text when it wrote one.
std::string motivo_errore(const char* errbuf, CURLcode esito);

// A body collected as it arrives, after any content decoding, and refused past `limite`
// bytes: a compressed answer is measured by what it unpacks to, not by what it weighs.
struct CorpoLimitato {
    std::string* corpo = nullptr;
    std::size_t limite = 0;
    bool superato = false;
};

// Replaces the collection of `imposta_trasferimento` with `corpo`; a declared length past the
// limit is refused before any byte is read.
void imposta_corpo_limitato(CURL* c, CorpoLimitato* corpo);

// What may end a transfer before its own time-out: a moment past which it gives up, and a
// flag another thread sets to cancel it.
struct Interruzione {
    std::chrono::steady_clock::time_point scadenza = std::chrono::steady_clock::time_point::max();
    const std::atomic<bool>* annullata = nullptr;

    bool annullata_ora() const { return annullata != nullptr && annullata->load(); }
    bool scaduta() const { return std::chrono::steady_clock::now() >= scadenza; }
    // `limite_ms` shortened to what is left before the deadline (at least 1 ms).
    long limite_entro(long limite_ms) const;
};

// Runs the prepared transfer, looking at `interruzione` at least every 100 ms:
// CURLE_ABORTED_BY_CALLBACK once cancelled, CURLE_OPERATION_TIMEDOUT past the deadline.
CURLcode esegui_interrompibile(CURL* c, const Interruzione& interruzione);

} // namespace quillmere::http
