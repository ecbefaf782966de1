#include "account/ui/thread_download_aggiornamento.h"

#include "account/auto_update.h"

namespace quillmere::account {

ThreadDownloadAggiornamento::ThreadDownloadAggiornamento(std::string url, std::string sha256_atteso)
    : url_(std::move(url))
    , sha256_atteso_(std::move(sha256_atteso)) {}

void ThreadDownloadAggiornamento::esegui() {
    try {
        const auto percorso = scarica_nuova_versione(
            url_, sha256_atteso_,
            [this](const ProgressoDownload& p) {
                emit progresso(static_cast<qint64>(p.scaricato), static_cast<qint64>(p.totale));
            },
            [this] { return annullato_.load(); });
        emit completato(QString::fromStdString(testo_percorso(percorso)), QString());
    } catch (const ErroreAggiornamento& e) {
        emit completato(QString(), QString::fromStdString(e.what()));
    }
}

} // namespace quillmere::account
