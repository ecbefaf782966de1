#include "settlement/client_http_fonti.h"

#include "http/trasferimento_curl.h"

#include <dlfcn.h>

namespace quillmere::settlement {

namespace {

// Only builds of libcurl that can impersonate a browser export this entry point.
using FunzioneImpersona = CURLcode (*)(CURL*, const char*, int);

FunzioneImpersona funzione_impersona() {
    return reinterpret_cast<FunzioneImpersona>(dlsym(RTLD_DEFAULT, "curl_easy_impersonate"));
}

RispostaGet esegui(const RichiestaGet& richiesta, FunzioneImpersona impersona) {
    RispostaGet risposta;
    http::CurlUnico curl = http::nuovo_curl();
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
        http::aggiungi_intestazione(grezza, nome + ": " + valore);
    }
    http::ListaUnica intestazioni(grezza);
    char errbuf[CURL_ERROR_SIZE] = {0};
    const long limite =
        static_cast<long>(richiesta.timeout.count() > 0 ? richiesta.timeout.count() : 1);
    http::imposta_trasferimento(c, richiesta.url, limite, intestazioni.get(), &risposta.corpo,
                                errbuf);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    const CURLcode esito = curl_easy_perform(c);
    if (esito != CURLE_OK) {
        risposta.corpo.clear();
        risposta.errore = http::motivo_errore(errbuf, esito);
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
