#include "account/ui/flusso_accesso.h"

#include "account/auto_update.h"
#include "account/lab_auth.h"
#include "account/ui/finestra_login.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>

namespace quillmere::account {

namespace {

// "{scheme}://{host[:port]}", or nothing when the base has no scheme or no host.
std::optional<std::string> origine(const std::string& base) {
    const auto separatore = base.find("://");
    if (separatore == std::string::npos || separatore == 0) {
        return std::nullopt;
    }
    const std::string schema = base.substr(0, separatore);
    if (schema.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") !=
        std::string::npos) {
        return std::nullopt;
    }
    std::string host = base.substr(separatore + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    // Credentials in the address never reach a page link.
    if (const auto chiocciola = host.rfind('@'); chiocciola != std::string::npos) {
        host = host.substr(chiocciola + 1);
    }
    if (host.empty() || host.front() == ':') {
        return std::nullopt;
    }
    return schema + "://" + host;
}

} // namespace

std::string indirizzo_reset_password(const std::string& api_url) {
    const auto o = origine(api_url);
    return o ? *o + "/password/reset" : api_url;
}

std::string indirizzo_pagina_download(const std::string& api_url) {
    const auto o = origine(api_url);
    return o ? *o + "/#scarica" : api_url;
}

std::optional<SessioneAuth> richiedi_accesso(const std::string& api_url, QWidget* parent,
                                             const QString& avviso) {
    // A package downloaded by the previous run is installed first; on success this ends.
    riprendi_aggiornamento_pendente_e_esci();
    std::string email;
    std::optional<EsitoAuth> aggiornamento;
    if (const auto locale = carica_sessione_locale()) {
        email = locale->value("email", "");
        EsitoAuth esito = ripristina_sessione(api_url);
        if (esito.ok && esito.sessione) {
            return esito.sessione;
        }
        if (esito.errore == "aggiornamento_obbligatorio") {
            aggiornamento = std::move(esito);
        }
    }

    // The sign-in window closing must not end the application's own loop.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const bool chiudi_con_ultima = app ? app->quitOnLastWindowClosed() : false;
    if (app) {
        app->setQuitOnLastWindowClosed(false);
    }
    std::optional<SessioneAuth> sessione;
    {
        FinestraLogin finestra(api_url, email);
        QEventLoop ciclo;
        finestra.imposta_ciclo_locale(&ciclo);
        if (parent) {
            finestra.move(parent->geometry().center() - finestra.rect().center());
        }
        finestra.show();
        if (!avviso.isEmpty()) {
            finestra.mostra_avviso(avviso);
        }
        if (aggiornamento) {
            finestra._applica_esito(*aggiornamento);
        }
        if (!finestra.chiusa()) {
            ciclo.exec();
        }
        finestra.imposta_ciclo_locale(nullptr);
        sessione = finestra.sessione();
    }
    if (app) {
        app->setQuitOnLastWindowClosed(chiudi_con_ultima);
    }
    return sessione;
}

} // namespace quillmere::account
