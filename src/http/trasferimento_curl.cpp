/*
 * Prepares libcurl easy handles with the program's common settings and turns failures into text. A
 * caller takes a handle from nuovo_curl, builds its headers, passes both to imposta_trasferimento
 * and runs the transfer itself.
 */
#include "http/trasferimento_curl.h"

#include <mutex>

namespace quillmere::http {

namespace {

size_t scrivi_corpo(char* dati, size_t dimensione, size_t quanti, void* destinazione) {
    static_cast<std::string*>(destinazione)->append(dati, dimensione * quanti);
    // Any other count would make libcurl abort the transfer.
    return dimensione * quanti;
}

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

} // namespace quillmere::http
