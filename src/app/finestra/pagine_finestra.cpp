/*
 * Maps header keys to pages of a stacked widget. An empty widget can hold a key's slot until the
 * real page is registered and swapped in. Lookups by key then serve the titles and after-save
 * steps, and unknown keys get a fallback instead of an error.
 */
#include "app/finestra/pagine_finestra.h"

#include <stdexcept>
#include <utility>

#include <QStackedWidget>

namespace quillmere::app {

PagineFinestra::PagineFinestra(QStackedWidget* stack)
    : stack_(stack) {}

void PagineFinestra::riserva(const QString& chiave) {
    auto* segnaposto = new QWidget();
    stack_->addWidget(segnaposto);
    segnaposto_[chiave] = segnaposto;
}

void PagineFinestra::registra(const QString& chiave, const QString& titolo,
                              std::unique_ptr<PaginaFinestra> pagina,
                              std::function<void()> dopo_salva) {
    if (pagina == nullptr || pagina->widget() == nullptr) {
        throw std::invalid_argument("pagina senza widget: " + chiave.toStdString());
    }
    // Both checks run before the stack is touched, so a throw leaves the stack and the maps as
    // they were.
    if (voci_.count(chiave) != 0) {
        throw std::logic_error("pagina registrata due volte: " + chiave.toStdString());
    }
    QWidget* w = pagina->widget();
    if (const auto it = segnaposto_.find(chiave); it != segnaposto_.end()) {
        const int indice = stack_->indexOf(it->second);
        // With the placeholder at 1, the page takes 1 and pushes it to 2; removing it restores the
        // later indices.
        stack_->insertWidget(indice, w);
        stack_->removeWidget(it->second);
        // removeWidget only takes the widget out of the stack without deleting it.
        delete it->second;
        segnaposto_.erase(it);
    } else {
        stack_->addWidget(w);
    }
    voci_.emplace(chiave, Voce{titolo, std::move(pagina), std::move(dopo_salva)});
}

PaginaFinestra* PagineFinestra::pagina(const QString& chiave) const {
    // A key that is only reserved also yields null.
    const auto it = voci_.find(chiave);
    return it == voci_.end() ? nullptr : it->second.pagina.get();
}

QString PagineFinestra::titolo(const QString& chiave) const {
    const auto it = voci_.find(chiave);
    return it == voci_.end() ? QStringLiteral("Configurazione") : it->second.titolo;
}

void PagineFinestra::dopo_salva(const QString& chiave) const {
    const auto it = voci_.find(chiave);
    // Calling an empty std::function would throw.
    if (it != voci_.end() && it->second.dopo_salva) {
        it->second.dopo_salva();
    }
}

void PagineFinestra::usa_config(quillmere::json& config) const {
    for (const auto& [chiave, voce] : voci_) {
        voce.pagina->usa_config(config);
    }
}

} // namespace quillmere::app
