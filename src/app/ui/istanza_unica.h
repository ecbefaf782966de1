#pragma once

#include <filesystem>

#include <QObject>
#include <QString>

class QLocalServer;

namespace quillmere::app {

// One running copy per data folder: two copies on the same folder would fight over the
// same portfolio and stream cursor. The first copy listens on a local socket named after
// the folder; a later copy on that folder asks it to come forward and ends.
class IstanzaUnica final : public QObject {
    Q_OBJECT

public:
    explicit IstanzaUnica(const std::filesystem::path& cartella_dati, QObject* parent = nullptr);
    ~IstanzaUnica() override;

    // The socket name for a data folder: per user and per canonical path.
    static QString nome_per(const std::filesystem::path& cartella_dati);

    // True when a running copy holds the folder and was asked to come forward.
    bool avvisa_istanza_attiva();
    // Takes the folder for this copy; a socket left behind by a crashed copy is replaced.
    // False when a copy started at the same moment holds it (and was asked to come
    // forward). When the socket cannot be made at all the program runs unguarded.
    bool prendi();

signals:
    // Another start on the same data folder asked this copy to come forward.
    void richiesta_primo_piano();

private:
    void leggi_connessioni();

    QString nome_;
    QLocalServer* server_ = nullptr;
};

// Brings the program's visible window forward: the modal dialog when one is open.
void porta_in_primo_piano();

} // namespace quillmere::app
