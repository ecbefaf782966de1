#include "settlement/client_http_fonti.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <mutex>

namespace quillmere::settlement {

namespace {

void inizializza_curl() {
    static std::once_flag una_volta;
    std::call_once(una_volta, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t scrivi_corpo(char* dati, size_t dimensione, size_t quanti, void* destinazione) {
    static_cast<std::string*>(destinazione)->append(dati, dimensione * quanti);
    return dimensione * quanti;
}

struct ChiudiCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Only builds of libcurl that can impersonate a browser export this entry point.
using FunzioneImpersona = CURLcode (*)(CURL*, const char*, int);

FunzioneImpersona funzione_impersona() {
    return reinterpret_cast<FunzioneImpersona>(dlsym(RTLD_DEFAULT, "curl_easy_impersonate"));
}

RispostaGet esegui(const RichiestaGet& richiesta, FunzioneImpersona impersona) {
    RispostaGet risposta;
    inizializza_curl();
    std::unique_ptr<CURL, ChiudiCurl> curl(curl_easy_init());
    if (!curl) {
        risposta.errore = "libcurl non disponibile";
        return risposta;
    }
    CURL* c = curl.get();
    if (impersona && impersona(c, "chrome131", 1) != CURLE_OK) {
        risposta.errore = "impersonazione non disponibile";
        return risposta;
    }
    curl_slist* grezza = nullptr;
    for (const auto& [nome, valore] : richiesta.intestazioni) {
        const std::string riga = nome + ": " + valore;
        if (curl_slist* nuova = curl_slist_append(grezza, riga.c_str())) {
            grezza = nuova;
        }
    }
    std::unique_ptr<curl_slist, LiberaLista> intestazioni(grezza);
    char errbuf[CURL_ERROR_SIZE] = {0};
    const long limite =
        static_cast<long>(richiesta.timeout.count() > 0 ? richiesta.timeout.count() : 1);
    curl_easy_setopt(c, CURLOPT_URL, richiesta.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limite);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limite);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, intestazioni.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &scrivi_corpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &risposta.corpo);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    const CURLcode esito = curl_easy_perform(c);
    if (esito != CURLE_OK) {
        risposta.corpo.clear();
        risposta.errore = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(esito));
        return risposta;
    }
    risposta.risposta = true;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &risposta.stato);
    return risposta;
}

class ClientBrowser final : public ClientHttpFonti {
public:
    explicit ClientBrowser(FunzioneImpersona impersona)
        : impersona_(impersona) {}
    RispostaGet get(const RichiestaGet& richiesta) override {
        return esegui(richiesta, impersona_);
    }

private:
    FunzioneImpersona impersona_;
};

} // namespace

RispostaGet ClientCurlFonti::get(const RichiestaGet& richiesta) {
    return esegui(richiesta, nullptr);
}

std::unique_ptr<ClientHttpFonti> crea_client_browser() {
    if (FunzioneImpersona f = funzione_impersona()) {
        return std::make_unique<ClientBrowser>(f);
    }
    return nullptr;
}

} // namespace quillmere::settlement
