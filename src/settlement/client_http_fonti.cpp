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

std::string motivo(CURLcode esito, const char* errbuf, const http::CorpoLimitato& corpo) {
    if (corpo.superato || esito == CURLE_FILESIZE_EXCEEDED) {
        return "risposta oltre " + std::to_string(corpo.limite >> 20) + " MiB, rifiutata";
    }
    if (esito == CURLE_ABORTED_BY_CALLBACK) {
        return "richiesta annullata";
    }
    return http::motivo_errore(errbuf, esito);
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
    const long limite = richiesta.interruzione.limite_entro(
        static_cast<long>(richiesta.timeout.count() > 0 ? richiesta.timeout.count() : 1));
    http::imposta_trasferimento(c, richiesta.url, limite, intestazioni.get(), &risposta.corpo,
                                errbuf);
    http::CorpoLimitato corpo{&risposta.corpo, richiesta.limite_corpo};
    http::imposta_corpo_limitato(c, &corpo);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    const CURLcode esito = http::esegui_interrompibile(c, richiesta.interruzione);
    if (esito != CURLE_OK) {
        risposta.corpo.clear();
        risposta.troppo_grande = corpo.superato || esito == CURLE_FILESIZE_EXCEEDED;
        risposta.errore = motivo(esito, errbuf, corpo);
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
