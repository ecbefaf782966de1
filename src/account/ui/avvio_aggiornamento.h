#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

class QThread;
class QWidget;

namespace quillmere::account {

class DialogAggiornamento;
class ThreadDownloadAggiornamento;

// What follows a verified download; tests replace them.
struct AzioniAggiornamento {
    // Writes and starts the install script; raises ErroreAggiornamento.
    std::function<void(const std::filesystem::path&)> installa;
    // Ends the program once the script runs.
    std::function<void()> esci;
};

// The default actions: prepara_e_avvia_riavvio, then the end of the process.
AzioniAggiornamento azioni_aggiornamento_predefinite();

// One automatic update from the sign-in window: the worker on its thread, the progress
// dialog, the installation. Destroying it cancels a running download and waits for it.
class AvvioAggiornamento final : public QObject {
    Q_OBJECT

public:
    AvvioAggiornamento(QWidget* finestra, AzioniAggiornamento azioni);
    ~AvvioAggiornamento() override;

    void avvia(const std::string& url, const std::string& sha256_atteso);
    DialogAggiornamento* dialog() const { return dialog_.get(); }
    bool in_corso() const { return thread_ != nullptr; }

signals:
    // The update did not happen; `spiegazione` is the line for the sign-in window.
    void fallito(const QString& spiegazione);

private:
    void completato(const QString& percorso, const QString& errore);
    void ferma_thread();

    QWidget* finestra_;
    AzioniAggiornamento azioni_;
    std::unique_ptr<DialogAggiornamento> dialog_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<ThreadDownloadAggiornamento> lavoratore_;
};

} // namespace quillmere::account
