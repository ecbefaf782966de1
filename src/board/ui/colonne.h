#pragma once

#include <QStringList>
#include <Qt>

namespace quillmere::board {

// Columns of the board tree.
enum Colonna : int {
    COL_DATA_EVENTO = 0,
    COL_TROVATA = 1,
    COL_PROFITTO = 2,
    COL_SPORT_BOOK = 3,
    COL_EVENTO_QUOTA = 4,
    COL_QUOTA_PRECEDENTE = 5,
    COL_MERCATO_ESITO = 6,
    COL_PUNTATA = 7,
    COL_CONSIGLIO_PUNTATA = 8,
    COL_RISCHIO = 9,
    NUMERO_COLONNE = 10,
};

inline const QStringList& INTESTAZIONI() {
    static const QStringList t = {
        QStringLiteral("Data evento"),       QStringLiteral("Trovata"),
        QStringLiteral("Profitto"),          QStringLiteral("Sport / Bookmaker"),
        QStringLiteral("Evento / Quota"),    QStringLiteral("Quota precedente"),
        QStringLiteral("Mercato/Esito"),     QStringLiteral("Puntata"),
        QStringLiteral("Consiglio Puntata"), QStringLiteral("Rischio"),
    };
    return t;
}

// Item data roles of the board's rows.
enum RuoloDati : int {
    RUOLO_ID_SUREBET = Qt::UserRole + 1,
    RUOLO_URL_GAMBA,
    RUOLO_VALORE_ORDINAMENTO,
    RUOLO_ORDINE_INSERIMENTO,
    RUOLO_INDICE_GAMBA,
    RUOLO_QUOTA_GAMBA,
    RUOLO_BOOKMAKER_GAMBA,
    RUOLO_STAKE_GAMBA,
    RUOLO_EVIDENZA, // the fading colour of a new surebet row (DelegatoEvidenza paints it)
};

} // namespace quillmere::board
