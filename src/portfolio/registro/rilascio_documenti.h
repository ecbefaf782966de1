#pragma once

#include "portfolio/documento.h"

#include <memory>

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
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<QObject> lavoratore_;
};

} // namespace quillmere::portfolio
