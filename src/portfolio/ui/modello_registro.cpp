#include "portfolio/ui/modello_registro.h"

#include "base/campi_json.h"
#include "base/testi_importi.h"
#include "portfolio/registro/righe_registro.h"
#include "portfolio/registro/testi_registro.h"
#include "portfolio/ui/delegati_registro.h"

#include <QFont>

namespace quillmere::portfolio {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

struct Colonna {
    const char* intestazione;
    const char* tooltip;
};
// Indexed by column number, so the order here must agree with the COL_ constants used in dato().
constexpr Colonna COLONNE[] = {
    {"Data", "Data/ora in cui hai segnato la giocata. Click per ordinare."},
    {"Match", "Click per ordinare A→Z / Z→A."},
    {"Mercato", "Click per ordinare."},
    {"Risultato", "Vinta/Persa dopo la liquidazione, oppure ancora in corso. Click: refertate "
                  "prima / aperte prima."},
    {"Guadagno/perdita €",
     "Guadagno (verde) o perdita (rosso) reale su questa giocata. Click per ordinare."},
    {"Gambe", "Una riga per gamba: esito, bookmaker, importo puntato e quota. Click: ordina per "
              "numero di gambe."},
    {"Evento", "Data/ora di inizio dell'evento sportivo. Click per ordinare."},
};
constexpr int N_COLONNE = static_cast<int>(std::size(COLONNE));

// The label wins; a missing or empty one falls back to the plain market field.
std::string mercato(const Documento& s) {
    std::string t = testo_campo(s, "mercato_etichetta", "");
    return t.empty() ? testo_campo(s, "mercato", "") : t;
}

} // namespace

// The positions must be valid indexes into the new document's sessions, and must be empty when the
// document is null, since rows are resolved through it.
void ModelloRegistro::imposta(std::shared_ptr<const Documento> documento, std::string tema,
                              std::vector<std::size_t> posizioni) {
    beginResetModel();
    documento_ = std::move(documento);
    tema_ = std::move(tema);
    // Clearing before resizing drops every old entry; resize alone would keep texts of the
    // previous document and colours of the previous theme.
    celle_.clear();
    celle_.resize(documento_ ? documento_->at("sessioni").size() : 0);
    posizioni_ = std::move(posizioni);
    endResetModel();
}

// Keeps the cache: with positions {2, 0} row 0 uses entry 2, and after a change to {0, 2} row 1
// finds that same entry ready.
void ModelloRegistro::imposta_righe(std::vector<std::size_t> posizioni) {
    beginResetModel();
    posizioni_ = std::move(posizioni);
    endResetModel();
}

// Maps a view row to its session. The reference points into the shared document, so it is valid
// only while that document is held.
const Documento& ModelloRegistro::sessione(int riga) const {
    return documento_->at("sessioni")[posizioni_.at(static_cast<std::size_t>(riga))];
}

int ModelloRegistro::rowCount(const QModelIndex& parent) const {
    // A valid parent would be a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(posizioni_.size());
}

int ModelloRegistro::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : N_COLONNE;
}

ModelloRegistro::Celle& ModelloRegistro::celle(int riga) const {
    const std::size_t posizione = posizioni_[static_cast<std::size_t>(riga)];
    std::unique_ptr<Celle>& c = celle_[posizione];
    if (c) {
        return *c;
    }
    const Documento& s = sessione(riga);
    const ColoriRegistro& colori = _colori_registro(tema_);
    c = std::make_unique<Celle>();
    c->id = q(testo_campo(s, "id", ""));
    c->data = q(_formatta_istante_locale(testo_campo(s, "creata_il", "")));
    c->match = q(testo_campo(s, "match", ""));
    c->mercato = q(mercato(s));
    const BadgeRisultato badge = _badge_risultato_sessione(s, colori);
    c->badge = q(badge.testo);
    c->badge_sfondo = QColor(q(badge.sfondo));
    c->badge_colore = QColor(q(badge.colore));
    // A reopened session keeps a zero P&L on file: it has none until it is settled again.
    if (const auto it = s.find("pnl_realizzato");
        it != s.end() && !it->is_null() && testo_campo(s, "stato", "") == STATO_LIQUIDATA) {
        const double v = numero(*it, Lettura::anche_testo).value_or(0.0);
        c->pnl = q(testo_cifra(v, 2, Segno::sempre));
        c->colore_pnl = QColor(q(colore_pnl(v, colori)));
    }
    c->evento = q(_formatta_istante_locale(testo_campo(s, "commence_time", "")));
    return *c;
}

// Picks from an entry already filled. For the legs' HTML role it dereferences the optional, so
// data() must have built it first.
QVariant ModelloRegistro::dato(const Celle& c, int colonna, int role) const {
    switch (colonna) {
    case COL_DATA:
        // The date column also carries the session id, letting code that holds an index find the
        // session.
        if (role == Qt::UserRole) {
            return c.id;
        }
        return role == Qt::DisplayRole ? QVariant(c.data) : QVariant();
    case COL_MATCH:
        return role == Qt::DisplayRole ? QVariant(c.match) : QVariant();
    case COL_MERCATO:
        return role == Qt::DisplayRole ? QVariant(c.mercato) : QVariant();
    case COL_RISULTATO:
        if (role == RUOLO_BADGE_SFONDO) {
            return c.badge_sfondo;
        }
        if (role == RUOLO_BADGE_COLORE) {
            return c.badge_colore;
        }
        return role == Qt::DisplayRole ? QVariant(c.badge) : QVariant();
    case COL_PNL:
        // Without a result no role gives a value, so alignment, font and colour are left out along
        // with the text.
        if (c.pnl.isEmpty()) {
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
            return c.pnl;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case Qt::ForegroundRole:
            return c.colore_pnl;
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        default:
            return {};
        }
    case COL_GAMBE:
        return role == RUOLO_HTML_GAMBE ? QVariant(*c.gambe) : QVariant();
    case COL_EVENTO:
        return role == Qt::DisplayRole ? QVariant(c.evento) : QVariant();
    default:
        return {};
    }
}

QVariant ModelloRegistro::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= N_COLONNE) {
        return {};
    }
    Celle& c = celle(index.row());
    // Built apart from the other texts, because requests for other roles or columns can be
    // answered without this HTML.
    if (index.column() == COL_GAMBE && role == RUOLO_HTML_GAMBE && !c.gambe) {
        c.gambe = q(_html_gambe_registro(sessione(index.row()), _colori_registro(tema_)));
    }
    return dato(c, index.column(), role);
}

QVariant ModelloRegistro::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and out-of-range sections go to the base class, which also keeps COLONNE
    // from being read past its end.
    if (orientation != Qt::Horizontal || section < 0 || section >= N_COLONNE) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return QString::fromUtf8(COLONNE[section].intestazione);
    }
    if (role == Qt::ToolTipRole) {
        return QString::fromUtf8(COLONNE[section].tooltip);
    }
    return {};
}

// Cells can be selected but lack the editable flag, so the register stays read-only in the view.
Qt::ItemFlags ModelloRegistro::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace quillmere::portfolio
