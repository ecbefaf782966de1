#include "app/ui/header_bar.h"
#include "app/ui/stile_app.h"
#include "base/colori_tema.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>

using namespace quillmere::app;
using namespace quillmere::base;

namespace {

// The state is a dynamic property; if it was not set, the invalid QVariant converts to false and
// the widget counts as inactive.
bool attivo(const QWidget* w) {
    return w->property("active").toBool();
}

// Qt draws the tray's message balloon itself, light yellow whatever the palette, with the
// title and text in labels; the stand-in has the same class name for the sheet's selectors.
class QBalloonTip final : public QWidget {
    Q_OBJECT
public:
    // The label has the balloon as parent, which owns it and hands its palette down to it.
    QBalloonTip()
        : QWidget(nullptr, Qt::ToolTip)
        , testo(new QLabel(QStringLiteral("Roma vs Lazio"), this)) {
        // These colours are set on the widget itself, so they stay when the application's palette
        // changes. A style sheet rule can still override them, and that is what the balloon test
        // looks at.
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0xff, 0xff, 0xe1));
        p.setColor(QPalette::WindowText, Qt::black);
        setPalette(p);
    }
    QLabel* testo;
};

// Collects the text before each block in sheet order, with white space collapsed: "QLabel { color:
// red; }" gives "QLabel". Comparing two such lists is therefore sensitive to order and to repeated
// rules.
QStringList selettori(const QString& foglio) {
    QStringList s;
    QRegularExpression re(QStringLiteral("([^{}]+)\\{[^}]*\\}"));
    for (auto it = re.globalMatch(foglio); it.hasNext();) {
        s << it.next().captured(1).simplified();
    }
    return s;
}

} // namespace

TEST(Tema, HeaderNavigazioneEBottoniTema) {
    HeaderBar h;
    // Object names are part of the contract with the style sheets, which select by them, as in
    // QWidget#labHeader; a renamed widget would lose its style without an error.
    EXPECT_EQ(h.objectName(), "labHeader");
    EXPECT_EQ(h.height(), 58);
    EXPECT_EQ(h.tema(), "notte");
    const QStringList chiavi = {"surebet", "conti", "registro", "filtri", "impostazioni"};
    for (const auto& k : chiavi) {
        ASSERT_NE(h.pulsante_nav(k), nullptr) << k.toStdString();
        EXPECT_EQ(h.pulsante_nav(k)->objectName(), "labNavBtn");
        EXPECT_EQ(attivo(h.pulsante_nav(k)), k == "surebet");
    }
    EXPECT_EQ(h.pulsante_nav("conti")->text(), "Conti");
    EXPECT_TRUE(attivo(h.pulsante_notte()));
    EXPECT_FALSE(attivo(h.pulsante_giorno()));

    QSignalSpy nav(&h, &HeaderBar::nav_clicked);
    QSignalSpy tema(&h, &HeaderBar::tema_changed);
    QSignalSpy account(&h, &HeaderBar::account_clicked);
    QSignalSpy esci(&h, &HeaderBar::logout_clicked);

    h.pulsante_nav("filtri")->click();
    // The count is asserted, not just expected, because the next line reads the first recorded
    // signal.
    ASSERT_EQ(nav.count(), 1);
    EXPECT_EQ(nav.at(0).at(0).toString(), "filtri");
    EXPECT_TRUE(attivo(h.pulsante_nav("filtri")));
    EXPECT_FALSE(attivo(h.pulsante_nav("surebet")));
    // The highlight can also be moved from code, and it must leave the button that had it.
    h.set_nav_active("surebet");
    EXPECT_TRUE(attivo(h.pulsante_nav("surebet")));
    EXPECT_FALSE(attivo(h.pulsante_nav("filtri")));

    h.pulsante_notte()->click(); // already the theme: nothing
    EXPECT_EQ(tema.count(), 0);
    h.pulsante_giorno()->click();
    ASSERT_EQ(tema.count(), 1);
    EXPECT_EQ(tema.at(0).at(0).toString(), "giorno");
    EXPECT_TRUE(attivo(h.pulsante_giorno()));
    EXPECT_FALSE(attivo(h.pulsante_notte()));
    // A second click on the theme now in use must not emit again, so the count stays at 1.
    h.pulsante_giorno()->click();
    EXPECT_EQ(tema.count(), 1);

    h.set_tema("qualsiasi"); // anything but "notte" is the light theme, silently
    EXPECT_EQ(h.tema(), "giorno");
    h.set_tema("notte");
    EXPECT_TRUE(attivo(h.pulsante_notte()));
    // The theme went to light and back through set_tema and the count is still 1: a change from
    // code emits nothing, so a slot that answers tema_changed by calling set_tema does not trigger
    // itself.
    EXPECT_EQ(tema.count(), 1);

    h.pulsante_account()->click();
    h.pulsante_esci()->click();
    EXPECT_EQ(account.count(), 1);
    EXPECT_EQ(esci.count(), 1);
    EXPECT_EQ(h.pulsante_esci()->text(), "Esci");
    EXPECT_EQ(h.pulsante_esci()->toolTip(), "Esci dall'account (logout): cancella la sessione "
                                            "locale e torna alla schermata di accesso.");
}

TEST(Tema, HeaderCampoPuntataEChip) {
    HeaderBar h;
    EXPECT_EQ(h.spin_puntata->objectName(), "labPuntataSpin");
    EXPECT_EQ(h.spin_puntata->minimum(), 1.0);
    EXPECT_EQ(h.spin_puntata->maximum(), 1000000.0);
    EXPECT_EQ(h.spin_puntata->decimals(), 0);
    EXPECT_EQ(h.spin_puntata->suffix(), " €");
    EXPECT_EQ(h.lbl_conti->objectName(), "labContiChip");
    EXPECT_EQ(h.lbl_conti->text(), "Disponibile: 0,00 €");
    EXPECT_EQ(h.lbl_in_gioco->objectName(), "labInGiocoChip");
    EXPECT_EQ(h.lbl_in_gioco->text(), "In gioco: 0,00 €");
    EXPECT_NE(h.findChild<QWidget*>("labHeaderRight"), nullptr);
    auto* etichetta = h.findChild<QLabel*>("labPuntataLabel");
    ASSERT_NE(etichetta, nullptr);
    EXPECT_EQ(etichetta->text(), "Puntata");
    EXPECT_EQ(etichetta->toolTip(), "Puntata da distribuire");
    EXPECT_EQ(h.findChild<QLabel*>("labLogo")->text(), "Quillmere");
}

TEST(Tema, FogliDiStileStessiSelettoriEColoriDelleCelleLiberi) {
    EXPECT_EQ(stile_app("notte"), STILE_NOTTE);
    EXPECT_EQ(stile_app("giorno"), STILE_GIORNO);
    EXPECT_EQ(stile_app("sera"), STILE_GIORNO);
    EXPECT_NE(STILE_GIORNO, STILE_NOTTE);
    // A rule present in one sheet alone would leave its widgets without that style in the other
    // theme.
    EXPECT_EQ(selettori(STILE_GIORNO), selettori(STILE_NOTTE));
    for (const QString& foglio : {STILE_GIORNO, STILE_NOTTE}) {
        EXPECT_FALSE(foglio.contains('@'));
        EXPECT_TRUE(
            foglio.contains("QWidget#labHeader { background-color: #0B1F33; color: #F8FAFC; }"));
        // Item rules carry no text colour, so the colours the board sets show through.
        QRegularExpression item(QStringLiteral("::item[^{]*\\{([^}]*)\\}"));
        for (auto it = item.globalMatch(foglio); it.hasNext();) {
            // The pattern wants "color:" at the start or after a character other than a hyphen, so
            // " color: #FFF" is caught while "background-color:" passes.
            EXPECT_FALSE(it.next().captured(1).contains(QRegularExpression("(^|[^-])color:")));
        }
    }
    EXPECT_TRUE(STILE_GIORNO.contains(
        "background-color: #FFFFFF;\n  border: 1px solid #DBE2EA; border-radius: 10px;"));
    EXPECT_TRUE(STILE_NOTTE.contains(
        "background-color: #151F32;\n  border: 1px solid #2A3A52; border-radius: 10px;"));
}

TEST(Tema, PaletteEColoriCondivisi) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    _applica_palette(app, "notte");
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#0B1220"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor("#1E3A5F"));
    _applica_palette(app, "giorno");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#EEF2F6"));
    // The disabled group is checked on its own, since a palette holds separate colours for it.
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Text), QColor("#94A3B8"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Link), QColor("#1D4ED8"));

    // The light palette was applied just above, yet the shared colours are still the dark ones:
    // they change through _imposta_colori_tema, so a theme switch has to make both calls. This
    // check also needs the dark theme to be in force when the test begins.
    EXPECT_EQ(colori_tema().tema, "notte");
    EXPECT_EQ(colori_tema().quota_salita, QColor("#4ADE80"));
    _imposta_colori_tema("giorno");
    EXPECT_EQ(colori_tema().quota_tolta, QColor("#e0b23c"));
    EXPECT_EQ(colori_tema().colore_rischio("Alto"), QColor("#DC2626"));
    // An unknown risk level yields a colour as well, here #1E293B in the light theme.
    EXPECT_EQ(colori_tema().colore_rischio("?"), QColor("#1E293B"));
    // This also leaves the dark theme in force, as the start of this test expects if it is run
    // again.
    _imposta_colori_tema("notte");
    EXPECT_EQ(colori_tema().a_rischio_rimozione, QColor("#422006"));

    // These colours take the theme as an argument, so both sets can be compared without switching
    // anything.
    const auto giorno = _colori_dettaglio("giorno");
    const auto notte = _colori_dettaglio("notte");
    EXPECT_EQ(giorno.value("quota_tolta"), "#B45309");
    EXPECT_EQ(notte.value("avviso_bg"), "#452B08");
    for (const char* b : {"btn_apri", "btn_segna", "btn_copertura", "btn_copertura_emergenza"}) {
        // The disabled rule must come last: between equally specific rules of a style sheet, the
        // later one wins.
        EXPECT_TRUE(notte.value(b).endsWith(notte.value("btn_disabilitato"))) << b;
        EXPECT_TRUE(notte.value(b).contains("border-radius: 6px; font-size: 12px;")) << b;
    }
    EXPECT_TRUE(
        giorno.value("btn_apri")
            .contains("background-color: #EFF6FF; color: #1D4ED8; border: 1px solid #93C5FD;"));
    EXPECT_TRUE(notte.value("btn_copertura_emergenza")
                    .contains("font-weight: 700; min-height: 44px; min-width: 110px;"));
}

TEST(Tema, IlFumettoDellAreaDiNotificaSiLeggeInEntrambiITemi) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    for (const char* tema : {"notte", "giorno"}) {
        _applica_palette(app, tema);
        // Palette and sheet are in place before the balloon is created, so it is styled with both
        // from its first show.
        app->setStyleSheet(stile_app(tema));
        QBalloonTip fumetto;
        fumetto.show();
        QApplication::processEvents();
        const QColor testo = fumetto.testo->palette().color(QPalette::WindowText);
        // The balloon's background is light yellow in both themes, so its text must be dark.
        // Lightness runs from 0 for black to 1 for white; a near white such as #F8FAFC has about
        // 0.98 and would fail.
        EXPECT_LT(testo.lightnessF(), 0.35) << tema << " " << testo.name().toStdString();
    }
    // The sheet applies to the whole application and would otherwise stay on for later tests.
    app->setStyleSheet(QString());
}

#include "test_tema.moc"

// Every drop-down opens as a list of its visible entries (at most 15 for the bookmakers), not as
// a menu as tall as the screen.
TEST(Tema, LeTendineMostranoAlPiuLeVociVisibili) {
    for (const char* tema : {"notte", "giorno"}) {
        QComboBox c;
        c.setStyleSheet(stile_app(tema));
        QStyleOptionComboBox opzioni;
        opzioni.initFrom(&c);
        EXPECT_EQ(c.style()->styleHint(QStyle::SH_ComboBox_Popup, &opzioni, &c), 0) << tema;
    }
}

// A control reached by Tab shows a ring in both themes.
TEST(Tema, IlFuocoSiVedeInEntrambiITemi) {
    for (const char* tema : {"notte", "giorno"}) {
        qApp->setStyleSheet(stile_app(tema));
        HeaderBar h;
        h.set_tema(QString::fromLatin1(tema));
        h.resize(1280, 58);
        h.show();
        QApplication::setActiveWindow(&h);
        QApplication::processEvents();
        QPushButton semplice(QStringLiteral("Chiudi"), &h);
        QCheckBox casella(QStringLiteral("Mantieni"), &h);
        semplice.move(600, 10);
        casella.move(700, 10);
        semplice.show();
        casella.show();
        for (QWidget* w : std::vector<QWidget*>{h.pulsante_nav("conti"), h.pulsante_giorno(),
                                                h.pulsante_esci(), &semplice, &casella}) {
            h.spin_puntata->setFocus();
            QApplication::processEvents();
            const QImage senza = w->grab().toImage();
            w->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            ASSERT_TRUE(w->hasFocus());
            const QImage con = w->grab().toImage();
            EXPECT_NE(senza, con) << tema << " " << w->objectName().toStdString();
        }
    }
    qApp->setStyleSheet(QString());
}
