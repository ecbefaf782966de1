#pragma once

#include "portfolio/documento.h"

#include <memory>
#include <mutex>
#include <vector>

#include <QObject>
#include <QThread>

namespace quillmere::portfolio {

// Lets go of loaded documents on a thread of its own: freeing a large portfolio takes longer
// than a frame, and a reload should not wait for the document it replaces.
class RilascioDocumenti final {
public:
    RilascioDocumenti();
    ~RilascioDocumenti();
    RilascioDocumenti(const RilascioDocumenti&) = delete;
    RilascioDocumenti& operator=(const RilascioDocumenti&) = delete;

    // The document is freed there when this was its last holder.
    void rilascia(std::shared_ptr<const Documento> documento);

private:
    void svuota();

    std::unique_ptr<QThread> thread_;
    std::unique_ptr<QObject> lavoratore_;
    // Handed over under a lock of our own: what Qt's queue orders is not seen by every checker.
    std::mutex lock_;
    std::vector<std::shared_ptr<const Documento>> in_coda_;
};

} // namespace quillmere::portfolio
