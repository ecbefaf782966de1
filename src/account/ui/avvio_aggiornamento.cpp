#include "account/ui/avvio_aggiornamento.h"

#include "account/auto_update.h"
#include "account/ui/dialog_aggiornamento.h"
#include "account/ui/thread_download_aggiornamento.h"
#include "base/log.h"
#include "platform/nativo/avvio_staccato.h"

#include <QThread>
#include <QTimer>

namespace quillmere::account {

AzioniAggiornamento azioni_aggiornamento_predefinite() {
    AzioniAggiornamento azioni;
    azioni.installa = [](const std::filesystem::path& pacchetto) {
        prepara_e_avvia_riavvio(pacchetto);
    };
    azioni.esci = [] {
        platform::nativo::termina_subito(0);
    };
    return azioni;
}

AvvioAggiornamento::AvvioAggiornamento(QWidget* finestra, AzioniAggiornamento azioni)
    : finestra_(finestra)
    , azioni_(std::move(azioni)) {}

AvvioAggiornamento::~AvvioAggiornamento() {
    ferma_thread();
}

// The order matters: the cancel flag lets a running download stop, quit() ends the event loop once
// esegui has returned, and wait() blocks until then. Only after that may the worker be destroyed,
// since its thread could still be using it. Calling this with nothing running does nothing.
void AvvioAggiornamento::ferma_thread() {
    if (lavoratore_) {
        lavoratore_->annulla();
    }
    if (thread_) {
        thread_->quit();
        thread_->wait();
        thread_.reset();
    }
    lavoratore_.reset();
}

void AvvioAggiornamento::avvia(const std::string& url, const std::string& sha256_atteso) {
    if (thread_) {
        return;
    }
    dialog_ = std::make_unique<DialogAggiornamento>(finestra_);
    lavoratore_ = std::make_unique<ThreadDownloadAggiornamento>(url, sha256_atteso);
    thread_ = std::make_unique<QThread>();
    lavoratore_->moveToThread(thread_.get());
    connect(thread_.get(), &QThread::started, lavoratore_.get(),
            &ThreadDownloadAggiornamento::esegui);
    connect(lavoratore_.get(), &ThreadDownloadAggiornamento::progresso, dialog_.get(),
            &DialogAggiornamento::mostra_progresso);
    connect(lavoratore_.get(), &ThreadDownloadAggiornamento::completato, this,
            &AvvioAggiornamento::completato);
    // The flag is atomic: the user-interface thread sets it, the worker reads it.
    ThreadDownloadAggiornamento* lavoratore = lavoratore_.get();
    connect(dialog_.get(), &QDialog::rejected, this, [lavoratore] { lavoratore->annulla(); });
    thread_->start();
    dialog_->show();
}

// Arrives queued on this object's thread, with its own copies of the strings, so destroying the
// worker at the start does not invalidate them.
void AvvioAggiornamento::completato(const QString& percorso, const QString& errore) {
    ferma_thread();
    // Drops the `rejected` connection, whose lambda would otherwise call a worker that
    // ferma_thread has just destroyed.
    dialog_->disconnect(this);
    // An empty path without an error text also counts as a failure, reported as "errore
    // sconosciuto".
    if (!errore.isEmpty() || percorso.isEmpty()) {
        const QString dettaglio = errore.isEmpty() ? QStringLiteral("errore sconosciuto") : errore;
        log_riga("[login_dialog] Aggiornamento automatico non riuscito: " +
                 dettaglio.toStdString());
        dialog_->hide();
        emit fallito(QStringLiteral("Download automatico non riuscito: ") + dettaglio);
        return;
    }
    dialog_->fase_installazione();
    try {
        // Going through UTF-16 keeps non-ASCII folder names intact, whatever the system's code
        // page.
        azioni_.installa(std::filesystem::path(percorso.toStdU16String()));
    } catch (const ErroreAggiornamento& e) {
        // The text already says that the automatic restart could not start.
        log_riga(std::string("[login_dialog] ") + e.what());
        dialog_->hide();
        emit fallito(QString::fromStdString(e.what()));
        return;
    }
    // The script waits for this process to end before it touches the installation.
    QTimer::singleShot(ATTESA_PRIMA_DI_USCIRE, this, [this] { azioni_.esci(); });
}

} // namespace quillmere::account
