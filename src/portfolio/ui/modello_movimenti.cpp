#include "portfolio/ui/modello_movimenti.h"

#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/tempo_iso.h"
#include "base/testi_importi.h"
#include "base/testo.h"
#include "portfolio/registro/testi_registro.h"

#include <QColor>

namespace quillmere::portfolio {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

QString etichetta_tipo_movimento(const std::string& tipo) {
    QString t = q(tipo);
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!t.isEmpty()) {
        t[0] = t[0].toUpper();
    }
    return t;
}

ModelloMovimenti::ModelloMovimenti(QObject* parent)
    : QAbstractTableModel(parent) {}

void ModelloMovimenti::imposta(std::shared_ptr<const Documento> documento,
                               std::vector<RigaEstratto> righe, std::string tema) {
    beginResetModel();
    documento_ = std::move(documento);
    righe_ = std::move(righe);
    tema_ = std::move(tema);
    match_.clear();
    if (documento_) {
        for (const auto& s : array_campo(*documento_, "sessioni")) {
            match_[testo_campo(s, "id", "")] = testo_campo(s, "match", "?");
        }
    }
    endResetModel();
}

const Documento& ModelloMovimenti::movimento(int riga) const {
    return array_campo(*documento_, "movimenti")[righe_.at(static_cast<std::size_t>(riga)).indice];
}

int ModelloMovimenti::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(righe_.size());
}

int ModelloMovimenti::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : N_COLONNE;
}

QVariant ModelloMovimenti::data(const QModelIndex& indice, int ruolo) const {
    if (!indice.isValid() || indice.row() >= rowCount()) {
        return {};
    }
    const Documento& m = movimento(indice.row());
    const double importo = numero_o(m, "importo", 0.0, Lettura::anche_testo);
    const int c = indice.column();
    if (ruolo == Qt::UserRole) {
        return q(testo_campo(m, "sessione_id", ""));
    }
    if (ruolo == Qt::TextAlignmentRole) {
        return c == IMPORTO || c == SALDO ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                          : QVariant();
    }
    if (ruolo == Qt::ForegroundRole && c == IMPORTO) {
        return QColor(q(colore_pnl(importo, _colori_registro(tema_))));
    }
    if (ruolo != Qt::DisplayRole) {
        return {};
    }
    switch (c) {
    case DATA:
        return q(_formatta_istante_locale(testo_campo(m, "ts", ""), true));
    case TIPO:
        return etichetta_tipo_movimento(testo_campo(m, "tipo", ""));
    case BOOKMAKER:
        return q(_etichetta_book(std::string(rifila(testo_campo(m, "bookmaker", "")))));
    case IMPORTO:
        return q(testo_cifra(importo, 2, Segno::sempre));
    case SALDO:
        return q(testo_cifra(righe_[static_cast<std::size_t>(indice.row())].saldo));
    case NOTA:
        return q(testo_campo(m, "note", ""));
    case GIOCATA: {
        const auto it = match_.find(testo_campo(m, "sessione_id", ""));
        return it == match_.end() ? QVariant() : q(it->second);
    }
    default:
        return {};
    }
}

QVariant ModelloMovimenti::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const {
    static const char* const nomi[] = {"Data",    "Tipo", "Bookmaker", "Importo €",
                                       "Saldo €", "Nota", "Giocata"};
    if (orientamento == Qt::Horizontal && sezione >= 0 && sezione < N_COLONNE) {
        if (ruolo == Qt::DisplayRole) {
            return QString::fromUtf8(nomi[sezione]);
        }
        if (ruolo == Qt::ToolTipRole && sezione == SALDO) {
            return QStringLiteral("Disponibile del conto subito dopo il movimento.");
        }
    }
    return {};
}

} // namespace quillmere::portfolio
