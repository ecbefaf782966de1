#include "base/colori_tema.h"
#include "copertura/ui/finestra_copertura_emergenza.h"
#include "portfolio/ui/finestra_segna_giocata.h"
#include "support/cartella_portafoglio_test.h"
#include "support/surebet_prova.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace quillmere;
using namespace quillmere::board;
namespace pf = quillmere::portfolio;
using quillmere::test::linea_prova;
using quillmere::test::surebet_prova;

namespace {

json risultato_due_vie() {
    return quillmere::test::risultato_prova(
        {}, {{50.0},
             {52.0,
              {linea_prova("sisal", 2.00, "https://sisal.example/ev?id=7"),
               linea_prova("Goldbet", 1.90)}}});
}

DatiCopertura dati_ancora() {
    DatiCopertura d;
    d.surebet = surebet_prova();
    d.gambe = risultato_due_vie()["gambe"];
    d.indice_ancora = 0;
    d.decimali = 2;
    return d;
}

// Records what the window asks outside itself.
struct Registro {
    // The window's store, which the recorded marks never reach.
    QTemporaryDir cartella;
    pf::Archivio archivio{cartella.filePath(QStringLiteral("portafoglio.json")).toStdString()};
    std::vector<SegnaCopertura> segnate;
    std::vector<std::pair<QString, bool>> messaggi;
    std::vector<std::string> url;

    AzioniCopertura azioni() {
        AzioniCopertura a;
        a.segna = [this](QWidget*, const SegnaCopertura& s) -> std::optional<CoperturaSegnata> {
            segnate.push_back(s);
            return CoperturaSegnata{s.quota, s.stake};
        };
        a.messaggio = [this](QWidget*, const QString& titolo, const QString& testo, bool avviso) {
            EXPECT_EQ(titolo, QStringLiteral("Copertura di emergenza"));
            messaggi.emplace_back(testo, avviso);
        };
        a.apri_url = [this](const std::string& u) {
            url.push_back(u);
            return true;
        };
        return a;
    }
};

QString colore(const QColor& c) {
    return c.name();
}

} // namespace

TEST(FinestraCoperturaEmergenza, CalcolaEsempioERicalcolaAOgniCambio) {
    Registro reg;
    FinestraCoperturaEmergenza f(reg.archivio, dati_ancora(), nullptr, reg.azioni());
    const auto& colori = quillmere::base::colori_tema();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Copertura di emergenza"));
    EXPECT_EQ(f.lbl_titolo()->text(),
              QStringLiteral("<b>Alfa - Beta</b> - Testa a testa<br>Gamba gia' piazzata: "
                             "<b>1</b> su <b>snai</b>"));
    EXPECT_EQ(f.spin_stake()->value(), 50.0);
    EXPECT_EQ(f.spin_quota()->value(), 2.10);
    ASSERT_EQ(f.numero_righe(), 1);
    ASSERT_EQ(f.combo_riga(0)->count(), 2);
    EXPECT_EQ(f.combo_riga(0)->itemText(0), QStringLiteral("Sisal  @2.0"));
    EXPECT_EQ(f.combo_riga(0)->itemText(1), QStringLiteral("Goldbet  @1.9"));
    EXPECT_EQ(f.lbl_stake_riga(0)->text(), QStringLiteral("punta 52.50€"));
    EXPECT_EQ(f.lbl_risultato()->text(),
              QStringLiteral("Puntando in totale 102.50€, risultato GARANTITO (uguale qualunque "
                             "esito): +2.50€ (profitto)."));
    EXPECT_TRUE(f.lbl_risultato()->styleSheet().contains(colore(colori.quota_salita)));

    f.combo_riga(0)->setCurrentIndex(1);
    EXPECT_EQ(f.lbl_stake_riga(0)->text(), QStringLiteral("punta 55.26€"));
    EXPECT_EQ(f.lbl_risultato()->text(),
              QStringLiteral("Puntando in totale 105.26€, risultato GARANTITO (esito peggiore): "
                             "-0.27€ (perdita)."));
    EXPECT_TRUE(f.lbl_risultato()->styleSheet().contains(colore(colori.quota_scesa)));

    f.spin_stake()->setValue(100.0);
    EXPECT_EQ(f.lbl_stake_riga(0)->text(), QStringLiteral("punta 110.53€"));
    f.spin_quota()->setValue(2.0);
    EXPECT_EQ(f.lbl_stake_riga(0)->text(), QStringLiteral("punta 105.26€"));

    // "Apri" opens the option's page with its odds to highlight; Goldbet has none.
    f.apri_riga(0);
    EXPECT_TRUE(reg.url.empty());
    f.combo_riga(0)->setCurrentIndex(0);
    f.apri_riga(0);
    ASSERT_EQ(reg.url.size(), 1u);
    EXPECT_NE(reg.url[0].find("sb-evidenzia=2.0"), std::string::npos);
}

// At whole-euro precision the cover marked is the 52 € shown, not the 52.50 € computed.
TEST(FinestraCoperturaEmergenza, SegnaLoStakeMostrato) {
    Registro reg;
    DatiCopertura dati = dati_ancora();
    dati.decimali = 0;
    FinestraCoperturaEmergenza f(reg.archivio, dati, nullptr, reg.azioni());
    EXPECT_EQ(f.lbl_stake_riga(0)->text(), QStringLiteral("punta 52€"));
    f.segna_riga(0);
    ASSERT_EQ(reg.segnate.size(), 1u);
    EXPECT_DOUBLE_EQ(reg.segnate[0].stake, 52.0);
}

TEST(FinestraCoperturaEmergenza, OgniCoperturaSegnataToglieIlBookFinoAdEsaurimento) {
    Registro reg;
    FinestraCoperturaEmergenza f(reg.archivio, dati_ancora(), nullptr, reg.azioni());
    QSignalSpy spia(&f, &FinestraCoperturaEmergenza::copertura_registrata);

    f.segna_riga(0);
    ASSERT_EQ(reg.segnate.size(), 1u);
    EXPECT_EQ(reg.segnate[0].esito, "2");
    EXPECT_EQ(reg.segnate[0].bookmaker, "sisal");
    EXPECT_DOUBLE_EQ(reg.segnate[0].quota, 2.0);
    EXPECT_DOUBLE_EQ(reg.segnate[0].stake, 52.5);
    EXPECT_EQ(spia.count(), 1);
    ASSERT_EQ(reg.messaggi.size(), 1u);
    EXPECT_EQ(reg.messaggi[0].first,
              QStringLiteral("Copertura registrata: 2 su Sisal a 2.0 - stake 52.50 €."));
    EXPECT_FALSE(reg.messaggi[0].second);
    ASSERT_EQ(f.combo_riga(0)->count(), 1);
    EXPECT_EQ(f.combo_riga(0)->itemText(0), QStringLiteral("Goldbet  @1.9"));
    EXPECT_EQ(f.lbl_stake_riga(0)->text(), QStringLiteral("punta 55.26€"));

    // The last option marked: the row has nothing left and the result is incomplete.
    f.segna_riga(0);
    EXPECT_EQ(spia.count(), 2);
    EXPECT_EQ(reg.segnate.back().bookmaker, "Goldbet");
    ASSERT_EQ(f.combo_riga(0)->count(), 1);
    EXPECT_EQ(f.combo_riga(0)->itemText(0), QStringLiteral("nessuna quota disponibile"));
    EXPECT_FALSE(f.opzione_selezionata(0));
    EXPECT_EQ(f.lbl_stake_riga(0)->text(), QStringLiteral("nessuna quota disponibile"));
    EXPECT_EQ(f.lbl_risultato()->text(),
              QStringLiteral("Copertura incompleta: manca una quota per almeno un esito, "
                             "impossibile garantire un risultato certo."));

    // Nothing left to mark: a warning, no dialog, no signal.
    f.segna_riga(0);
    EXPECT_EQ(reg.segnate.size(), 2u);
    EXPECT_EQ(spia.count(), 2);
    ASSERT_EQ(reg.messaggi.size(), 3u);
    EXPECT_EQ(reg.messaggi[2].first,
              QStringLiteral("Nessuna quota disponibile da segnare per questa gamba."));
    EXPECT_TRUE(reg.messaggi[2].second);
}

TEST(FinestraCoperturaEmergenza, CoperturaAnnullataNonCambiaNulla) {
    Registro reg;
    AzioniCopertura azioni = reg.azioni();
    azioni.segna = [](QWidget*, const SegnaCopertura&) -> std::optional<CoperturaSegnata> {
        return std::nullopt;
    };
    FinestraCoperturaEmergenza f(reg.archivio, dati_ancora(), nullptr, azioni);
    QSignalSpy spia(&f, &FinestraCoperturaEmergenza::copertura_registrata);
    f.segna_riga(0);
    EXPECT_EQ(spia.count(), 0);
    EXPECT_EQ(f.combo_riga(0)->count(), 2);
    EXPECT_TRUE(reg.messaggi.empty());
}

class CoperturaConPortafoglio : public CartellaPortafoglioTest {};

// From the clicked leg to the cover in the portfolio file, through the real mark-played dialog.
TEST_F(CoperturaConPortafoglio, SegnaLaCoperturaNelPortafoglioDallUltimaSegna) {
    RichiestaCopertura r;
    r.surebet = surebet_prova();
    r.risultato = risultato_due_vie();
    r.indice_gamba = 1;
    r.su_scoperta = true;

    Registro reg;
    AzioniCopertura azioni = reg.azioni();
    bool aperta = false;
    azioni.esegui = [&](FinestraCoperturaEmergenza&) {
        aperta = true;
    };
    int registrate = 0;

    // Nothing placed yet: the refusal, no window.
    EXPECT_FALSE(apri_finestra_copertura(
        *archivio_, nullptr, r, [&] { ++registrate; }, azioni));
    EXPECT_FALSE(aperta);
    ASSERT_EQ(reg.messaggi.size(), 1u);
    EXPECT_TRUE(reg.messaggi[0].first.startsWith(QStringLiteral("Segna prima almeno una gamba")));

    archivio_->aggiornamento_bloccato([&](pf::Documento& d) {
        pf::segna_giocata(d, pf::ArgomentiSegnaGiocata{r.surebet, "1", "snai", 2.2, 40.0, 2.2});
    });

    std::vector<QString> domande;
    azioni.segna = [&](QWidget* parent,
                       const SegnaCopertura& s) -> std::optional<CoperturaSegnata> {
        pf::FinestraSegnaGiocata dialogo(*archivio_, s.surebet, s.esito, s.bookmaker, s.quota,
                                         s.stake, parent,
                                         {[&](QWidget*, const QString&, const QString& t) {
                                              domande.push_back(t);
                                              return true;
                                          },
                                          {}});
        dialogo.salva();
        if (dialogo.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return CoperturaSegnata{dialogo.spin_quota()->value(), dialogo.spin_stake()->value()};
    };
    azioni.esegui = [&](FinestraCoperturaEmergenza& f) {
        aperta = true;
        // The anchor is the mark in the portfolio; the failed sisal is not offered.
        EXPECT_EQ(f.spin_stake()->value(), 40.0);
        EXPECT_EQ(f.spin_quota()->value(), 2.2);
        ASSERT_EQ(f.numero_righe(), 1);
        ASSERT_EQ(f.combo_riga(0)->count(), 1);
        EXPECT_EQ(f.combo_riga(0)->itemText(0), QStringLiteral("Goldbet  @1.9"));
        f.segna_riga(0);
    };
    EXPECT_TRUE(apri_finestra_copertura(
        *archivio_, nullptr, r, [&] { ++registrate; }, azioni));
    EXPECT_TRUE(aperta);
    EXPECT_EQ(registrate, 1);
    EXPECT_EQ(domande.size(), 1u); // no Goldbet account: the balance question

    const pf::Documento d = archivio_->carica();
    ASSERT_EQ(d["sessioni"].size(), 1u);
    const auto& gamba = d["sessioni"][0]["gambe"][1];
    EXPECT_EQ(gamba["esito"], "2");
    EXPECT_EQ(gamba["bookmaker"], "Goldbet");
    EXPECT_EQ(gamba["stato"], "piazzata");
    EXPECT_DOUBLE_EQ(gamba["stake"].get<double>(), 46.32); // 40 x 2.2 / 1.9
    EXPECT_DOUBLE_EQ(d["conti"]["Goldbet"]["disponibile"].get<double>(), -46.32);
    EXPECT_EQ(d["sessioni"][0]["stato"], "completa");
}
