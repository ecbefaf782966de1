#pragma once

#include <atomic>
#include <string>

#include <QObject>
#include <QString>

namespace quillmere::account {

// The download of a new build, run on a QThread of its owner: `esegui` downloads and checks
// the package, reporting through queued signals; `annulla` may be called from any thread
// and takes effect between blocks.
class ThreadDownloadAggiornamento final : public QObject {
    Q_OBJECT

public:
    ThreadDownloadAggiornamento(std::string url, std::string sha256_atteso);

    void annulla() { annullato_.store(true); }

public slots:
    void esegui();

signals:
    void progresso(qint64 fatto, qint64 totale);
    // The verified package and an empty error, or an empty path and the error text.
    void completato(const QString& percorso, const QString& errore);

private:
    std::string url_;
    std::string sha256_atteso_;
    std::atomic<bool> annullato_{false};
};

} // namespace quillmere::account
