#pragma once

#include "portfolio/documento.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

namespace quillmere::portfolio {

// The register's rows over a loaded document. A session's cell texts are made when a row first
// needs them and kept until the next document, so a sort or filter click only reorders rows and
// a large register makes no text for rows nobody looks at.
class ModelloRegistro final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A new document or theme, with the rows to show (positions in its `sessioni`).
    void imposta(std::shared_ptr<const Documento> documento, std::string tema,
                 std::vector<std::size_t> posizioni);
    // The same document in another order or filter.
    void imposta_righe(std::vector<std::size_t> posizioni);

    const Documento& sessione(int riga) const;
    const std::shared_ptr<const Documento>& documento() const { return documento_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Celle {
        QString id;
        QString data;
        QString match;
        QString mercato;
        QString badge;
        QColor badge_sfondo;
        QColor badge_colore;
        QString pnl;
        QColor colore_pnl;
        QString evento;
        // Made only when the row is painted: the columns sized to contents never need it.
        std::optional<QString> gambe;
    };
    Celle& celle(int riga) const;
    QVariant dato(const Celle& c, int colonna, int role) const;

    std::shared_ptr<const Documento> documento_;
    std::string tema_;
    std::vector<std::size_t> posizioni_;
    // By position in `sessioni`; empty until a row shows the session.
    mutable std::vector<std::unique_ptr<Celle>> celle_;
};

} // namespace quillmere::portfolio
