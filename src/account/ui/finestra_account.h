#pragma once

#include "account/sessione_auth.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillmere::account {

// The signed-in account as the service knows it (e-mail, nickname) and its deletion.
class FinestraAccount final : public QDialog {
    Q_OBJECT

public:
    // Result of `exec()` after the account was deleted.
    static constexpr int ACCOUNT_ELIMINATO = 2;

    // The service calls and the questions; replaceable so that tests answer them.
    struct Servizio {
        std::function<std::pair<bool, nlohmann::ordered_json>()> info;
        std::function<std::pair<bool, std::string>()> elimina;
    };
    struct Domande {
        std::function<bool(QWidget* parent)> conferma_eliminazione;
        std::function<void(QWidget* parent, const QString& messaggio)> account_eliminato;
    };

    FinestraAccount(const SessioneAuth& sessione, const std::string& url_base,
                    QWidget* parent = nullptr);
    FinestraAccount(Servizio servizio, Domande domande, QWidget* parent = nullptr);

    QLabel* suggerimento() const { return hint_; }
    QLabel* errore() const { return errore_; }
    QPushButton* pulsante_riprova() const { return riprova_; }
    QPushButton* pulsante_elimina() const { return elimina_; }
    // The value shown beside a caption ("Email", "Nickname"), empty when there is none.
    QString valore(const QString& didascalia) const;

    void _carica_info();
    void _elimina_account();

private:
    void costruisci();
    void aggiungi_riga(const QString& didascalia, const QString& valore);
    void svuota_corpo();
    void mostra_errore(const QString& testo);

    Servizio servizio_;
    Domande domande_;
    QLabel* hint_ = nullptr;
    QVBoxLayout* corpo_ = nullptr;
    QLabel* errore_ = nullptr;
    QPushButton* riprova_ = nullptr;
    QPushButton* elimina_ = nullptr;
    bool caricata_ = false;
    // A request is out: a click that arrives meanwhile is ignored.
    bool occupata_ = false;
};

} // namespace quillmere::account
