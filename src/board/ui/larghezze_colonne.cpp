#include "board/ui/larghezze_colonne.h"

#include "board/ui/colonne.h"

#include <algorithm>
#include <vector>

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>

namespace quillmere::board {

namespace {

// Item padding of the sheet, the style's focus margins and a little air.
constexpr int MARGINE_CELLA = 14;
// Section padding of the sheet and a little air.
constexpr int MARGINE_INTESTAZIONE = 18;
// The event column stays at least this much wider than any other before headings shorten.
constexpr int MARGINE_EVENTO = 40;

struct Misura {
    int colonna;
    const char* campione; // the usual longest content
    bool accorciabile;    // in a narrow board the heading may end with "…" (tooltip)
};

// In the order in which their headings shorten when the board is narrow.
constexpr Misura MISURE[] = {
    {COL_QUOTA_PRECEDENTE, "▼ 12.55", true},
    {COL_SPORT_BOOK, "= Lottomatica", true},
    {COL_MERCATO_ESITO, "Testa a testa", true},
    {COL_DATA_EVENTO, "28/12 23:59 ◷", false}, // with the starts-soon mark
    {COL_TROVATA, "59min", false},
    {COL_PROFITTO, "+12.34%", false},
    {COL_PUNTATA, "9999€", false},
};

} // namespace

LarghezzeColonne::LarghezzeColonne(QTreeView* albero)
    : QObject(albero)
    , albero_(albero)
    , viewport_(albero->viewport()) {
    QHeaderView* h = albero_->header();
    for (int c = 0; c < NUMERO_COLONNE; ++c) {
        h->setSectionResizeMode(c, c == COL_EVENTO_QUOTA ? QHeaderView::Stretch
                                                         : QHeaderView::Interactive);
    }
    albero_->installEventFilter(this);
    viewport_->installEventFilter(this);
    applica();
}

void LarghezzeColonne::applica() {
    QHeaderView* h = albero_->header();
    const QFontMetrics celle(albero_->font());
    QFont grassetto = h->font();
    grassetto.setBold(true);
    const QFontMetrics intestazioni(grassetto);
    struct Larghezza {
        int colonna;
        int contenuto;
        int intera; // with the whole heading
        bool accorciabile;
    };
    std::vector<Larghezza> l;
    for (const Misura& m : MISURE) {
        int contenuto = celle.horizontalAdvance(QString::fromUtf8(m.campione)) + MARGINE_CELLA;
        if (m.colonna == COL_DATA_EVENTO) {
            contenuto += albero_->indentation(); // the expand arrow
        } else if (m.colonna == COL_SPORT_BOOK) {
            contenuto += albero_->iconSize().width() + 4;
        }
        contenuto = std::max(contenuto, h->minimumSectionSize());
        const int intera =
            std::max(contenuto, intestazioni.horizontalAdvance(INTESTAZIONI()[m.colonna]) +
                                    MARGINE_INTESTAZIONE);
        l.push_back({m.colonna, contenuto, intera, m.accorciabile});
    }
    std::vector<int> larghezze;
    for (const auto& x : l) {
        larghezze.push_back(x.intera);
    }
    // Headings shorten one at a time until the event column is the widest.
    const int disponibile = albero_->viewport()->width();
    const auto evento_largo = [&] {
        int somma = 0;
        int massima = 0;
        for (const int w : larghezze) {
            somma += w;
            massima = std::max(massima, w);
        }
        return disponibile - somma >= massima + MARGINE_EVENTO;
    };
    for (std::size_t i = 0; i < l.size() && !evento_largo(); ++i) {
        if (l[i].accorciabile) {
            larghezze[i] = l[i].contenuto;
        }
    }
    QAbstractItemModel* modello = albero_->model();
    for (std::size_t i = 0; i < l.size(); ++i) {
        h->resizeSection(l[i].colonna, larghezze[i]);
        if (modello != nullptr) {
            const QString intestazione = INTESTAZIONI()[l[i].colonna];
            modello->setHeaderData(
                l[i].colonna, Qt::Horizontal,
                intestazioni.elidedText(intestazione, Qt::ElideRight,
                                        larghezze[i] - MARGINE_INTESTAZIONE + 2));
            modello->setHeaderData(l[i].colonna, Qt::Horizontal, intestazione, Qt::ToolTipRole);
        }
    }
}

bool LarghezzeColonne::eventFilter(QObject* oggetto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    const bool stile =
        oggetto == albero_ &&
        (tipo == QEvent::FontChange || tipo == QEvent::StyleChange || tipo == QEvent::Polish);
    if (stile || (oggetto == viewport_ && tipo == QEvent::Resize)) {
        applica();
    }
    return QObject::eventFilter(oggetto, evento);
}

} // namespace quillmere::board
