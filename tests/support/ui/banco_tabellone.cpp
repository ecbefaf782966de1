#include "support/ui/banco_tabellone.h"

#include "board/ui/colonne.h"
#include "board/ui/filtro_tabellone.h"
#include "board/ui/modello_tabellone.h"

#include <utility>

namespace quillmere::test {

BancoTabellone::BancoTabellone(OpzioniBanco opzioni)
    : config(std::move(opzioni.config))
    , saldi(std::move(opzioni.saldi))
    , ora(opzioni.ora.value_or(0.0)) {
    board::TabelloneSurebet::Dipendenze d;
    d.config = &config;
    d.saldi = [this]() -> const board::MappaSaldi& {
        return saldi;
    };
    d.notificatore = opzioni.notificatore;
    if (opzioni.ora.has_value()) {
        d.adesso = [this] {
            return ora;
        };
    }
    if (opzioni.icone_vuote) {
        d.icone = &icone;
    }
    tabellone = std::make_unique<board::TabelloneSurebet>(std::move(d), opzioni.genitore);
    if (opzioni.salva_config) {
        QObject::connect(tabellone.get(), &board::TabelloneSurebet::valori_osservati,
                         std::move(opzioni.salva_config));
    }
}

Linea linea(const board::TabelloneSurebet& tabellone, const std::string& chiave) {
    return Linea(&tabellone, tabellone.modello().indice_riga(chiave));
}

Linea BancoTabellone::riga(const std::string& chiave) const {
    return linea(*tabellone, chiave);
}

QStringList BancoTabellone::ordine() const {
    QStringList out;
    const board::FiltroTabellone& f = tabellone->filtro();
    for (int i = 0; i < f.rowCount(); ++i) {
        out << f.index(i, 0).data(board::RUOLO_ID_SUREBET).toString();
    }
    return out;
}

std::vector<Linea> BancoTabellone::righe_albero() const {
    std::vector<Linea> out;
    const board::FiltroTabellone& f = tabellone->filtro();
    const board::ModelloTabellone& m = tabellone->modello();
    for (int i = 0; i < f.rowCount(); ++i) {
        out.emplace_back(tabellone.get(), f.mapToSource(f.index(i, 0)));
    }
    for (int i = m.rowCount() - 1; i >= 0; --i) {
        if (!f.mapFromSource(m.index(i, 0)).isValid()) {
            out.emplace_back(tabellone.get(), m.index(i, 0));
        }
    }
    return out;
}

QBrush Linea::foreground(int colonna) const {
    const QVariant v = data(colonna, Qt::ForegroundRole);
    return v.isValid() ? v.value<QBrush>() : QBrush();
}

QBrush Linea::background(int colonna) const {
    const QVariant v = data(colonna, Qt::BackgroundRole);
    return v.isValid() ? v.value<QBrush>() : QBrush();
}

QFont Linea::font(int colonna) const {
    const QVariant v = data(colonna, Qt::FontRole);
    return v.isValid() ? v.value<QFont>() : QFont();
}

QIcon Linea::icon(int colonna) const {
    const QVariant v = data(colonna, Qt::DecorationRole);
    return v.isValid() ? v.value<QIcon>() : QIcon();
}

int Linea::childCount() const {
    return indice_.isValid() ? indice_.model()->rowCount(indice_.siblingAtColumn(0)) : 0;
}

Linea Linea::child(int n) const {
    return Linea(tabellone_, indice_.model()->index(n, 0, indice_.siblingAtColumn(0)));
}

bool Linea::isHidden() const {
    QModelIndex cima = indice_.siblingAtColumn(0);
    while (cima.parent().isValid()) {
        cima = cima.parent();
    }
    return !tabellone_->filtro().mapFromSource(cima).isValid();
}

} // namespace quillmere::test
