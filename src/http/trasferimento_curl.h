#pragma once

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

} // namespace quillmere::http
