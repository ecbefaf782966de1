#pragma once

#include "account/lab_auth.h"
#include "account/ui/avvio_aggiornamento.h"

#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>

class QCheckBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillmere::account {

// The sign-in window: a fixed dark brand panel and the themed sign-in form.
class FinestraLogin final : public QMainWindow {
    Q_OBJECT

public:
    FinestraLogin(std::string api_url, const std::string& email_precompilata,
                  QWidget* parent = nullptr);
    ~FinestraLogin() override;

    // The session obtained, or nothing.
    const std::optional<SessioneAuth>& sessione() const { return sessione_; }
    // The loop that closing the window ends (richiedi_accesso), or nothing.
    void imposta_ciclo_locale(QEventLoop* ciclo) { ciclo_ = ciclo; }
    bool chiusa() const { return chiusa_; }

    void _prova_login();
    void _applica_esito(const EsitoAuth& esito);
    void _apri_link_suggerimento();
    // A notice in the error line, such as why the previous session ended.
    void mostra_avviso(const QString& testo) { mostra_errore(testo); }

    const std::string& url_reset_password() const { return url_reset_; }
    const std::string& url_pagina_download() const { return url_download_pagina_; }

    QLineEdit* campo_identificativo() const { return identificativo_; }
    QLineEdit* campo_password() const { return password_; }
    QCheckBox* casella_ricorda() const { return ricorda_; }
    QLabel* riga_errore() const { return errore_; }
    QLabel* riga_suggerimento() const { return suggerimento_; }
    QPushButton* pulsante_accedi() const { return accedi_; }
    QPushButton* pulsante_esci() const { return esci_; }
    QPushButton* link_password_dimenticata() const { return dimenticata_; }

    // The automatic update of a refused build, once started (else nothing).
    AvvioAggiornamento* aggiornamento() const { return aggiornamento_.get(); }
    // What follows a verified download (tests record it instead of restarting).
    void imposta_azioni_aggiornamento(AzioniAggiornamento azioni) { azioni_ = std::move(azioni); }

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    QWidget* crea_pannello_marchio();
    QWidget* crea_modulo();
    void mostra_errore(const QString& testo);
    void avvia_aggiornamento(const EsitoAuth& esito);
    void aggiungi_errore(const QString& riga);
    EsitoAuth login_senza_bloccare(const std::string& identificativo, const std::string& password);

    std::string api_url_;
    std::string url_reset_;
    std::string url_download_pagina_;
    std::string url_aggiornamento_;
    std::optional<SessioneAuth> sessione_;
    QEventLoop* ciclo_ = nullptr;
    bool occupata_ = false;
    bool chiusa_ = false;

    QLineEdit* identificativo_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* ricorda_ = nullptr;
    QLabel* errore_ = nullptr;
    QLabel* suggerimento_ = nullptr;
    QPushButton* accedi_ = nullptr;
    QPushButton* esci_ = nullptr;
    QPushButton* dimenticata_ = nullptr;

    AzioniAggiornamento azioni_ = azioni_aggiornamento_predefinite();
    std::unique_ptr<AvvioAggiornamento> aggiornamento_;
};

} // namespace quillmere::account
