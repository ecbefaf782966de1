#include "portfolio/ui/modello_voci_statistiche.h"

#include "base/numeri.h"
#include "base/testi_importi.h"
#include "portfolio/registro/testi_registro.h"
#include "portfolio/statistiche.h"

#include <QColor>

namespace quillmere::portfolio {

namespace {

enum Colonna { VOCE, SESSIONI, VOLUME, PNL, YIELD, DISPONIBILE, CLV, N_COLONNE };

QString testo_importo_voce(const Documento& v) {
    return v.is_number() ? QString::fromStdString(testo_cifra(v.get<double>()))
                         : QStringLiteral("—");
}

QString percentuale(std::optional<double> v) {
    return v ? QString::fromStdString(testo_percento(*v, 2, Segno::sempre)) : QStringLiteral("—");
}

} // namespace

ModelloVociStatistiche::ModelloVociStatistiche(Tipo tipo, QObject* parent)
    : QAbstractTableModel(parent)
    , tipo_(tipo) {}

void ModelloVociStatistiche::imposta(const Documento& voci, std::string tema) {
    beginResetModel();
    righe_.clear();
    for (const auto& [chiave, v] : voci.items()) {
        righe_.emplace_back(chiave, v);
    }
    tema_ = std::move(tema);
    endResetModel();
}

int ModelloVociStatistiche::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(righe_.size());
}

int ModelloVociStatistiche::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : (tipo_ == Tipo::bookmaker ? N_COLONNE : DISPONIBILE);
}

QVariant ModelloVociStatistiche::data(const QModelIndex& indice, int ruolo) const {
    if (!indice.isValid() || indice.row() >= rowCount()) {
        return {};
    }
    const auto& [chiave, v] = righe_[static_cast<std::size_t>(indice.row())];
    const int c = indice.column();
    if (ruolo == Qt::TextAlignmentRole) {
        return c == VOCE ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (ruolo == Qt::UserRole) {
        return QString::fromStdString(chiave);
    }
    if (ruolo == Qt::ForegroundRole && c == PNL) {
        return QColor(
            QString::fromStdString(colore_pnl(v["pnl"].get<double>(), _colori_registro(tema_))));
    }
    if (ruolo != Qt::DisplayRole) {
        return {};
    }
    switch (c) {
    case VOCE:
        return QString::fromStdString(tipo_ == Tipo::bookmaker ? _etichetta_book(chiave) : chiave);
    case SESSIONI:
        return v["sessioni"].get<int>();
    case VOLUME:
        return testo_importo_voce(v["volume"]);
    case PNL:
        return QString::fromStdString(testo_cifra(v["pnl"].get<double>(), 2, Segno::sempre));
    case YIELD:
        return percentuale(yield_pct(v["pnl"].get<double>(), v["volume"].get<double>()));
    case DISPONIBILE:
        return testo_importo_voce(v["disponibile"]);
    case CLV:
        return v["clv_pct"].is_number() ? percentuale(v["clv_pct"].get<double>())
                                        : QStringLiteral("—");
    default:
        return {};
    }
}

QVariant ModelloVociStatistiche::headerData(int sezione, Qt::Orientation orientamento,
                                            int ruolo) const {
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole) {
        return {};
    }
    static const char* const nomi[] = {"Voce",  "Sessioni",      "Volume €", "P&L €",
                                       "Yield", "Disponibile €", "CLV"};
    if (sezione == VOCE) {
        return tipo_ == Tipo::bookmaker ? QStringLiteral("Bookmaker") : QStringLiteral("Voce");
    }
    return sezione >= 0 && sezione < N_COLONNE ? QString::fromUtf8(nomi[sezione]) : QVariant();
}

} // namespace quillmere::portfolio
