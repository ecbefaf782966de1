#include "http/trasferimento_curl.h"

#include <algorithm>
#include <mutex>

namespace quillmere::http {

namespace {

constexpr int PASSO_CONTROLLO_MS = 100;

size_t scrivi_corpo(char* dati, size_t dimensione, size_t quanti, void* destinazione) {
    static_cast<std::string*>(destinazione)->append(dati, dimensione * quanti);
    // Any other count would make libcurl abort the transfer.
    return dimensione * quanti;
}

// Returning less than was given makes libcurl end the transfer with CURLE_WRITE_ERROR.
size_t scrivi_limitato(char* dati, size_t dimensione, size_t quanti, void* destinazione) {
    auto* c = static_cast<CorpoLimitato*>(destinazione);
    const size_t n = dimensione * quanti;
    if (n > c->limite - std::min(c->limite, c->corpo->size())) {
        c->superato = true;
        return 0;
    }
    c->corpo->append(dati, n);
    return n;
}

struct ChiudiMulti {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

} // namespace

CurlUnico nuovo_curl() {
    static std::once_flag una_volta;
    std::call_once(una_volta, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return CurlUnico(curl_easy_init());
}

void aggiungi_intestazione(curl_slist*& lista, const std::string& riga) {
    // A failed append returns null and keeps the old list; assigning that null would leak it.
    if (curl_slist* nuova = curl_slist_append(lista, riga.c_str())) {
        lista = nuova;
    }
}

// libcurl copies the URL but not the header list, `corpo` or `errbuf`: these must outlive the
// transfer, and `errbuf` needs CURL_ERROR_SIZE bytes. A limite_ms of 0 would mean no overall
// limit.
void imposta_trasferimento(CURL* c, const std::string& url, long limite_ms,
                           curl_slist* intestazioni, std::string* corpo, char* errbuf) {
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limite_ms);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limite_ms);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, intestazioni);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &scrivi_corpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, corpo);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
}

std::string motivo_errore(const char* errbuf, CURLcode esito) {
    return errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(esito));
}

void imposta_corpo_limitato(CURL* c, CorpoLimitato* corpo) {
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &scrivi_limitato);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, corpo);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(corpo->limite));
}

long Interruzione::limite_entro(long limite_ms) const {
    if (scadenza == std::chrono::steady_clock::time_point::max()) {
        return limite_ms;
    }
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
                           scadenza - std::chrono::steady_clock::now())
                           .count();
    return std::max(1L, std::min(limite_ms, static_cast<long>(resta)));
}

CURLcode esegui_interrompibile(CURL* c, const Interruzione& interruzione) {
    if (interruzione.annullata_ora()) {
        return CURLE_ABORTED_BY_CALLBACK;
    }
    if (interruzione.scaduta()) {
        return CURLE_OPERATION_TIMEDOUT;
    }
    const std::unique_ptr<CURLM, ChiudiMulti> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK) {
        return CURLE_OUT_OF_MEMORY;
    }
    CURLcode esito = CURLE_OK;
    for (;;) {
        int attivi = 0;
        if (curl_multi_perform(multi.get(), &attivi) != CURLM_OK) {
            esito = CURLE_RECV_ERROR;
            break;
        }
        if (attivi == 0) {
            int restanti = 0;
            const CURLMsg* m = curl_multi_info_read(multi.get(), &restanti);
            esito = (m != nullptr && m->msg == CURLMSG_DONE) ? m->data.result : CURLE_RECV_ERROR;
            break;
        }
        if (interruzione.annullata_ora()) {
            esito = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (interruzione.scaduta()) {
            esito = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, PASSO_CONTROLLO_MS, nullptr);
    }
    curl_multi_remove_handle(multi.get(), c);
    return esito;
}

} // namespace quillmere::http
