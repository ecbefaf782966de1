#include "app/ui/stile_app.h"

#include <utility>
#include <vector>

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace quillmere::app {

namespace {

// One sheet for both themes; @name@ stands for a colour of the theme.
constexpr const char* MODELLO = R"(
QMainWindow, QWidget#labRoot { background-color: @win_bg@; color: @win_fg@; }
QDialog { background-color: @win_bg@; color: @win_fg@; }
QToolTip { background-color: @tip_bg@; color: @tip_fg@; border: 1px solid @card_border@; padding: 4px 6px; }
/* Qt paints the tray's message balloon light yellow whatever the theme. */
QBalloonTip QLabel { color: #0F172A; }
QStatusBar { background-color: @win_bg@; color: @muted@; }
QStatusBar::item { border: none; }
QMenu { background-color: @card_bg@; color: @win_fg@; border: 1px solid @card_border@; padding: 4px; }
QMenu::item { padding: 5px 18px; border-radius: 4px; }
QMenu::item:selected { background-color: @sel_bg@; }
QMenu::separator { height: 1px; background: @card_border@; margin: 4px 6px; }

QWidget#labHeader { background-color: #0B1F33; color: #F8FAFC; }
QLabel#labLogo { color: #FFFFFF; font-size: 15px; font-weight: 700; }
QPushButton#labNavBtn { background: transparent; color: @nav_fg@; border: none;
  border-bottom: 2px solid transparent; padding: 10px 12px; font-size: 13px; }
QPushButton#labNavBtn:hover { background-color: #132A44; }
QPushButton#labNavBtn[active="true"] { color: #FFFFFF; font-weight: 700; border-bottom: 2px solid @nav_accento@; }
QPushButton#labTemaBtn { background: transparent; border: 1px solid @tema_bordo@; color: @tema_fg@;
  border-radius: 6px; font-size: 12px; font-weight: 600; padding: 5px 6px; }
QPushButton#labTemaBtn:hover { background-color: #132A44; }
QPushButton#labTemaBtn[active="true"] { background-color: #2563EB; border: 1px solid #2563EB; color: #FFFFFF; }
QWidget#labHeaderRight { background: transparent; }
QLabel#labPuntataLabel { color: #FFFFFF; font-size: 13px; font-weight: 600; }
QDoubleSpinBox#labPuntataSpin, QSpinBox#labPuntataSpin { background-color: @spin_bg@; color: @spin_fg@;
  border: 1px solid @spin_bordo@; border-radius: 6px; font-size: 13px; font-weight: bold;
  padding: 3px 2px; }
QDoubleSpinBox#labPuntataSpin::up-button, QSpinBox#labPuntataSpin::up-button,
QDoubleSpinBox#labPuntataSpin::down-button, QSpinBox#labPuntataSpin::down-button { width: 16px; }
QLabel#labContiChip { background-color: #163A5F; color: #F8FAFC; padding: 7px 12px; border-radius: 6px; font-weight: bold; }
QLabel#labInGiocoChip { background-color: #3D2E14; color: #FDE68A; padding: 7px 12px; border-radius: 6px; font-weight: bold; }

QLabel#labConnesso { border-radius: 10px; font-size: 12px; font-weight: bold; padding: 2px 12px;
  min-height: 16px; max-height: 20px; }
QLabel#labConnesso[ok="true"] { background-color: #166534; color: #F0FDF4; }
QLabel#labConnesso[ok="false"] { background-color: #991B1B; color: #FEF2F2; }

QWidget#labListaWrap, QWidget#labDettaglio, QWidget#labConfigPanel { background-color: @card_bg@;
  border: 1px solid @card_border@; border-radius: 10px; }
QLabel#labListaTitolo { font-size: 17px; font-weight: bold; }
QLabel#labBadgeCount { background-color: @badge_bg@; color: @badge_fg@; border-radius: 10px;
  padding: 2px 9px; font-weight: bold; }
QLabel#labNuoveInAttesa { background-color: @badge_bg@; color: @badge_fg@; border-radius: 8px;
  padding: 1px 6px; font-weight: bold; }

QTreeWidget, QTreeView { background-color: @tree_bg@; alternate-background-color: @tree_alt@;
  border: none; outline: 0; }
QTreeView::item { padding: 5px 2px; border: 0px; }
QTreeView::item:hover { background-color: @tree_hover@; padding: 5px 2px; border: 0px; }
QTreeView::item:selected { background-color: @sel_bg@; padding: 5px 2px; border: 0px; }
QHeaderView::section { background-color: @sez_bg@; color: @sez_fg@; font-weight: bold;
  padding: 6px 8px; border: none; border-bottom: 1px solid @card_border@; }

QTableWidget#labPianoTable { background-color: @tree_bg@; alternate-background-color: @tree_alt@;
  gridline-color: @card_border@; border: 1px solid @card_border@; border-radius: 8px; }
QTableWidget#labPianoTable::item { padding: 6px; }
QTableWidget#labPianoTable QHeaderView::section { padding: 6px 4px; }
QTableWidget#labPianoTable::item:selected { background-color: @sel_bg@; }
QLabel#labMatchTitle { font-size: 20px; font-weight: bold; }
QLabel#labMatchMeta { color: @muted@; }
QLabel#labEmpty { color: @muted@; font-size: 14px; padding: 40px; }
QLabel#labRoiBadge { background-color: @roi_bg@; color: @roi_fg@; border-radius: 8px; padding: 4px 10px; font-weight: bold; }

QLabel#labConfigTitolo { color: @titolo@; font-size: 16px; font-weight: bold; }
QWidget#labConfigPanel QPushButton, QWidget#labConfigSubPanel QPushButton, QPushButton#labConfigBtn {
  background-color: @btn_bg@; color: @btn_fg@; border: 1px solid @btn_bordo@; border-radius: 6px;
  min-height: 30px; min-width: 72px; font-size: 13px; font-weight: 600; padding: 2px 12px; }
QWidget#labConfigPanel QPushButton:hover, QWidget#labConfigSubPanel QPushButton:hover, QPushButton#labConfigBtn:hover {
  background-color: @btn_hover@; }
QWidget#labConfigPanel QPushButton:disabled, QWidget#labConfigSubPanel QPushButton:disabled, QPushButton#labConfigBtn:disabled {
  color: @muted@; }
QWidget#labConfigPanel QPushButton#labConfigBtnPrimary, QWidget#labConfigPanel QPushButton#labConfigSalva,
QWidget#labConfigSubPanel QPushButton#labConfigBtnPrimary, QWidget#labConfigSubPanel QPushButton#labConfigSalva,
QPushButton#labConfigBtnPrimary, QPushButton#labConfigSalva {
  background-color: #2563EB; color: #FFFFFF; border: 1px solid #2563EB; min-width: 96px; font-weight: 700; }
QWidget#labConfigPanel QPushButton#labConfigBtnPrimary:hover, QWidget#labConfigPanel QPushButton#labConfigSalva:hover,
QWidget#labConfigSubPanel QPushButton#labConfigBtnPrimary:hover, QWidget#labConfigSubPanel QPushButton#labConfigSalva:hover,
QPushButton#labConfigBtnPrimary:hover, QPushButton#labConfigSalva:hover { background-color: #1D4ED8; }
QWidget#labConfigPanel QPushButton#labConfigBtnDanger, QWidget#labConfigSubPanel QPushButton#labConfigBtnDanger,
QPushButton#labConfigBtnDanger { background-color: @danger_bg@; color: @danger_fg@; border: 1px solid @danger_bordo@; }
QWidget#labConfigPanel QPushButton#labConfigBtnPrimary:disabled, QWidget#labConfigPanel QPushButton#labConfigBtnDanger:disabled,
QWidget#labConfigSubPanel QPushButton#labConfigBtnPrimary:disabled, QWidget#labConfigSubPanel QPushButton#labConfigBtnDanger:disabled,
QPushButton#labConfigBtnPrimary:disabled, QPushButton#labConfigBtnDanger:disabled {
  background-color: @btn_bg@; color: @muted@; border: 1px solid @btn_bordo@; }

QWidget#labConfigPanel QLineEdit, QWidget#labConfigPanel QComboBox, QWidget#labConfigPanel QSpinBox,
QWidget#labConfigPanel QDoubleSpinBox, QWidget#labConfigPanel QDateEdit, QWidget#labConfigPanel QDateTimeEdit,
QWidget#labConfigSubPanel QLineEdit, QWidget#labConfigSubPanel QComboBox, QWidget#labConfigSubPanel QSpinBox,
QWidget#labConfigSubPanel QDoubleSpinBox, QWidget#labConfigSubPanel QDateEdit, QWidget#labConfigSubPanel QDateTimeEdit,
QDateEdit#labConfigDate {
  background-color: @input_bg@; color: @input_fg@; border: 1px solid @input_bordo@; border-radius: 6px;
  min-height: 28px; padding: 0px 6px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; width: 18px;
  border: none; background: transparent; }
QAbstractSpinBox::up-button { subcontrol-position: top right; margin-top: 2px; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; margin-bottom: 2px; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background-color: @spin_hover@;
  border-radius: 3px; }
QAbstractSpinBox::up-arrow { image: url(:/frecce/su_@tema@.png); width: 10px; height: 6px; }
QAbstractSpinBox::down-arrow { image: url(:/frecce/giu_@tema@.png); width: 10px; height: 6px; }
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off,
QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off { image: none; }
QWidget#labConfigPanel QComboBox#labContiComboBook, QWidget#labConfigSubPanel QComboBox#labContiComboBook,
QComboBox#labContiComboBook { min-width: 200px; padding-right: 28px; }
QComboBox { combobox-popup: 0; }
QComboBox#labContiComboBook::drop-down { subcontrol-origin: padding; subcontrol-position: top right;
  width: 24px; border: none; }
QComboBox#labContiComboBook::down-arrow { image: none; width: 0px; height: 0px;
  border-left: 5px solid transparent; border-right: 5px solid transparent; border-top: 6px solid @freccia@; }

QTabWidget#labConfigTabs::pane { background-color: @card_bg@; border: 1px solid @card_border@; border-radius: 8px; top: -1px; }
QTabWidget#labConfigTabs QTabBar::tab { background-color: @tab_bg@; color: @muted@; border: 1px solid @card_border@;
  border-bottom: none; border-top-left-radius: 8px; border-top-right-radius: 8px; padding: 6px 14px; margin-right: 2px; }
QTabWidget#labConfigTabs QTabBar::tab:selected { background-color: @card_bg@; color: @win_fg@; font-weight: 600; }

QTableView#labRegistroTabella { font-size: 12px; background-color: @tree_bg@; alternate-background-color: @tree_alt@;
  gridline-color: @card_border@; }
QTableView#labRegistroTabella::item { padding: 8px 6px; }
QTableView#labRegistroTabella QHeaderView::section { padding: 9px 8px; }

QLabel#labLoginTitle { font-size: 26px; font-weight: 800; color: @titolo@; }
QLabel#labLoginHint, QLabel#labLoginCaption { color: @muted@; }
QLineEdit#labLoginInput { background-color: @input_bg@; color: @input_fg@; border: 1px solid @input_bordo@;
  border-radius: 8px; padding: 10px 12px; }
QLineEdit#labLoginInput:focus { border: 1px solid @focus@; }
QCheckBox#labLoginCheck { color: @win_fg@; }
QLabel#labLoginSuggerimento { color: @muted@; }
QPushButton#labLoginEsci { background: transparent; border: none; color: @link@; padding: 2px; }
QPushButton#labLoginEsci:hover { text-decoration: underline; }

QLabel#labAccountTitle { font-size: 20px; font-weight: 800; color: @titolo@; }
QLabel#labAccountHint, QLabel#labAccountCaption { color: @muted@; }
QLabel#labAccountValue { font-weight: 600; }
QLabel#labAccountErrore { color: @errore@; }

QScrollBar:vertical { width: 10px; background: transparent; margin: 0px; }
QScrollBar::handle:vertical { background-color: @scroll@; border-radius: 5px; min-height: 24px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }

QWidget#labHeader QPushButton:focus { border: 2px solid @focus@; }
QCheckBox:focus { border: 1px solid @focus@; border-radius: 4px; }
)";

using Colori = std::vector<std::pair<const char*, const char*>>;

// Day values for the template's placeholders, listed without their @ signs. "tema" is not a
// colour: it completes the arrow image names, giving :/frecce/su_giorno.png and
// :/frecce/giu_giorno.png. nav_fg and tema_fg are light even here, because the template gives the
// header bar the same dark background in both themes. A new placeholder needs an entry in this
// table and in NOTTE.
const Colori GIORNO = {
    {"tema", "giorno"},        {"win_bg", "#EEF2F6"},      {"win_fg", "#0F172A"},
    {"tip_bg", "#FFFFFF"},     {"tip_fg", "#0F172A"},      {"muted", "#475569"},
    {"card_bg", "#FFFFFF"},    {"card_border", "#DBE2EA"}, {"sel_bg", "#DBEAFE"},
    {"nav_fg", "#F1F5F9"},     {"nav_accento", "#3B82F6"}, {"tema_bordo", "#475569"},
    {"tema_fg", "#E2E8F0"},    {"spin_bg", "#FFFFFF"},     {"spin_fg", "#0B1F33"},
    {"spin_bordo", "#93C5FD"}, {"badge_bg", "#DBEAFE"},    {"badge_fg", "#1E40AF"},
    {"tree_bg", "#FFFFFF"},    {"tree_alt", "#F8FAFC"},    {"tree_hover", "#EFF6FF"},
    {"sez_bg", "#F1F5F9"},     {"sez_fg", "#475569"},      {"roi_bg", "#DCFCE7"},
    {"roi_fg", "#14532D"},     {"titolo", "#0F172A"},      {"btn_bg", "#F1F5F9"},
    {"btn_fg", "#0F172A"},     {"btn_bordo", "#CBD5E1"},   {"btn_hover", "#E2E8F0"},
    {"danger_bg", "#FEE2E2"},  {"danger_fg", "#991B1B"},   {"danger_bordo", "#FCA5A5"},
    {"input_bg", "#FFFFFF"},   {"input_fg", "#0F172A"},    {"input_bordo", "#CBD5E1"},
    {"freccia", "#475569"},    {"tab_bg", "#F1F5F9"},      {"focus", "#3B82F6"},
    {"spin_hover", "#E2E8F0"}, {"link", "#1D4ED8"},        {"errore", "#DC2626"},
    {"scroll", "#CBD5E1"},
};

// Night values under the same names as GIORNO, so that one template serves both. If a name were
// missing here, its placeholder would stay in the night sheet as raw text, which is not a valid
// colour, while the day sheet still looked right. Several of these colours are repeated by hand in
// _applica_palette, for example win_bg, tree_alt, tip_bg, sel_bg and link, so a change here
// usually needs the same change there.
const Colori NOTTE = {
    {"tema", "notte"},         {"win_bg", "#0B1220"},      {"win_fg", "#E2E8F0"},
    {"tip_bg", "#111827"},     {"tip_fg", "#F1F5F9"},      {"muted", "#94A3B8"},
    {"card_bg", "#151F32"},    {"card_border", "#2A3A52"}, {"sel_bg", "#1E3A5F"},
    {"nav_fg", "#E2E8F0"},     {"nav_accento", "#60A5FA"}, {"tema_bordo", "#334155"},
    {"tema_fg", "#CBD5E1"},    {"spin_bg", "#1E293B"},     {"spin_fg", "#F8FAFC"},
    {"spin_bordo", "#3B82F6"}, {"badge_bg", "#1E3A5F"},    {"badge_fg", "#93C5FD"},
    {"tree_bg", "#151F32"},    {"tree_alt", "#1A2740"},    {"tree_hover", "#1F3352"},
    {"sez_bg", "#111827"},     {"sez_fg", "#94A3B8"},      {"roi_bg", "#14532D"},
    {"roi_fg", "#BBF7D0"},     {"titolo", "#F1F5F9"},      {"btn_bg", "#243447"},
    {"btn_fg", "#E2E8F0"},     {"btn_bordo", "#3B4F6B"},   {"btn_hover", "#2C405A"},
    {"danger_bg", "#7F1D1D"},  {"danger_fg", "#FECACA"},   {"danger_bordo", "#EF4444"},
    {"input_bg", "#1E293B"},   {"input_fg", "#E2E8F0"},    {"input_bordo", "#3B4F6B"},
    {"freccia", "#94A3B8"},    {"tab_bg", "#111827"},      {"focus", "#60A5FA"},
    {"spin_hover", "#2C405A"}, {"link", "#60A5FA"},        {"errore", "#F87171"},
    {"scroll", "#374151"},
};

// Works on its own copy of the template, so the two themes do not affect each other. A table name
// that the template does not use changes nothing, and if a name were listed twice the first entry
// would win, since no placeholder is left for the second.
QString componi(const Colori& colori) {
    QString testo = QString::fromUtf8(MODELLO);
    for (const auto& [nome, valore] : colori) {
        // Replaces every occurrence of the name at once: "color: @muted@" becomes "color: #475569"
        // by day and "color: #94A3B8" by night. The closing @ is part of the search, so "tema"
        // does not touch @tema_fg@ or @tema_bordo@. No value contains an @, so the order of the
        // entries does not matter.
        testo.replace(QLatin1Char('@') + QLatin1String(nome) + QLatin1Char('@'),
                      QLatin1String(valore));
    }
    return testo;
}

} // namespace

// Composed once, before main, so a theme change costs no text replacement. Objects in one source
// file are initialised in the order of their definitions, so both tables must stay above these two
// strings. The order between source files is not fixed, so static initialisers elsewhere must not
// rely on these strings.
const QString STILE_GIORNO = componi(GIORNO);
const QString STILE_NOTTE = componi(NOTTE);

// Falls back to the day sheet for an unknown or empty name, the same rule that HeaderBar::set_tema
// follows, so the bar and the sheet agree. The returned QString shares its data with the constant,
// so the call copies no text.
QString stile_app(const QString& tema) {
    return tema == QLatin1String("notte") ? STILE_NOTTE : STILE_GIORNO;
}

// Sets the style first and the palette last, for the whole application and not for single widgets.
// It leaves the style sheet alone: the caller sets that separately, as applica_tema_avvio does
// just after this call. Calling it again with another theme switches the colours and normally
// finds Fusion already in place.
void _applica_palette(QApplication* app, const QString& tema) {
    if (app == nullptr) {
        return;
    }
    const bool n = tema == QLatin1String("notte");
    // Replacing the style re-polishes every widget: only when it is not Fusion already.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        // Fusion draws from the palette, while styles that use the platform's own theme engine may
        // ignore parts of it. The factory returns null for a style it cannot make; the current
        // style then stays and the palette is still applied.
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
            // The application takes ownership of the style object, so it is not deleted here.
            QApplication::setStyle(fusion);
        }
    }
    QPalette p;
    // Takes the night colour first and the day colour second, the reverse of the order of the
    // tables above. setColor without a group writes the active, inactive and disabled groups
    // together, so each call also overwrites any disabled colour set earlier for that role.
    const auto metti = [&p, n](QPalette::ColorRole ruolo, const char* notte, const char* giorno) {
        p.setColor(ruolo, QColor(n ? notte : giorno));
    };
    // With "notte" this line gives #0B1220 and otherwise #EEF2F6, the same pair as win_bg in the
    // tables. The two have to match, or widgets painted from the palette would stand out against
    // those painted by the sheet.
    metti(QPalette::Window, "#0B1220", "#EEF2F6");
    metti(QPalette::WindowText, "#E2E8F0", "#0F172A");
    metti(QPalette::Base, "#151F32", "#FFFFFF");
    metti(QPalette::AlternateBase, "#1A2740", "#F8FAFC");
    metti(QPalette::ToolTipBase, "#111827", "#FFFFFF");
    metti(QPalette::ToolTipText, "#F1F5F9", "#0F172A");
    metti(QPalette::Text, "#E2E8F0", "#0F172A");
    // By day this equals btn_bg, but the night value differs from the table's #243447, which the
    // sheet uses for the buttons of the configuration panels.
    metti(QPalette::Button, "#1F2937", "#F1F5F9");
    metti(QPalette::ButtonText, "#F1F5F9", "#0F172A");
    metti(QPalette::Highlight, "#1E3A5F", "#DBEAFE");
    metti(QPalette::HighlightedText, "#F1F5F9", "#0F172A");
    // One grey serves both themes.
    metti(QPalette::PlaceholderText, "#64748B", "#64748B");
    metti(QPalette::Link, "#60A5FA", "#1D4ED8");
    metti(QPalette::LinkVisited, "#93C5FD", "#1E40AF");
    // Has to follow the calls above, which fill the disabled group as well: placed earlier, this
    // grey would be overwritten by #0F172A. By night the three roles keep one colour in all
    // groups, and switching from day to night removes the grey, because those calls write the
    // disabled group again.
    if (!n) {
        for (const auto ruolo : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
            p.setColor(QPalette::Disabled, ruolo, QColor("#94A3B8"));
        }
    }
    // Applied in one step once all roles are set, so widgets never see a palette that mixes two
    // themes.
    QApplication::setPalette(p);
}

// Makes the sheet's rules match the widget again. Qt evaluates selectors such as [active="true"]
// when it polishes a widget, and a later setProperty alone does not repeat that.
// HeaderBar::set_nav_active shows the order needed: set the property first, then call this. It
// covers the given widget only, so children whose own properties changed need their own call. A
// null pointer is ignored.
void ripolisci(QWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    // Unpolish comes first so that the style drops what it had set up for the old property value;
    // polish then picks the rules afresh.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    // Only schedules a repaint, so several calls before control returns to the event loop end in a
    // single redraw.
    widget->update();
}

} // namespace quillmere::app
