#include "board/rendimento_annuo.h"
#include "board/ui/campo_ricerca.h"
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "support/ui/banco_tabellone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QWidget>

using namespace quillmere;
using namespace quillmere::board;

namespace {

class NotificatoreConta final : public Notificatore {
public:
    void _segnala_opportunita(const json& surebet) override {
        chiavi.push_back(surebet.value("id", ""));
    }
    std::vector<std::string> chiavi;
};

json surebet(const std::string& id, const std::string& sport, const std::string& match,
             const std::string& book1, const std::string& book2) {
    json s = json::parse(R"({"mercato": "1X2", "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "1", "quota": 2.1}, {"esito": "2", "quota": 2.1}]})");
    s["id"] = id;
    s["sport"] = sport;
    s["match"] = match;
    s["gambe"][0]["bookmaker"] = book1;
    s["gambe"][1]["bookmaker"] = book2;
    return s;
}

class RicercaTabellone : public ::testing::Test {
protected:
    RicercaTabellone() {
        banco.tabellone->_on_nuova_surebet(
            surebet("a", "Calcio - Serie A", "Roma vs Lazio", "snai", "sisal"), "1-1", false);
        json b = surebet("b", "Calcio - Liga", "Atlético Madrid vs Sevilla", "daznbet", "sisal");
        b["gambe"][0]["alternative"] = json::parse(R"([{"bookmaker": "goldbet", "quota": 2.05}])");
        banco.tabellone->_on_nuova_surebet(b, "1-2", false);
        banco.tabellone->_on_nuova_surebet(
            surebet("c", "Tennis - ATP Wien", "Müller vs Rossi", "snai", "daznbet"), "1-3", false);
        campo = crea_campo_ricerca(*banco.tabellone, &ospite);
    }

    // The keys shown, and the count the badge reads.
    std::vector<std::string> mostrate() const {
        std::vector<std::string> k;
        for (const char* id : {"a", "b", "c"}) {
            if (banco.tabellone->indice_vista(id).isValid()) {
                k.push_back(id);
            }
        }
        EXPECT_EQ(banco.tabellone->conteggio_visibili(), static_cast<int>(k.size()));
        return k;
    }

    void digita(const QString& testo) {
        campo->clear();
        QTest::keyClicks(campo, testo);
    }

    NotificatoreConta notifiche;
    test::BancoTabellone banco{{.config = {{"budget", 100.0}, {"cooldown_locale_secondi", 120}},
                                .ora = 1'000'000.0,
                                .notificatore = &notifiche}};
    QWidget ospite;
    QLineEdit* campo = nullptr;
};

using Chiavi = std::vector<std::string>;

} // namespace

TEST_F(RicercaTabellone, IlTestoDigitatoRestringeSenzaBadareAdAccentiEMaiuscole) {
    ASSERT_EQ(mostrate(), (Chiavi{"a", "b", "c"}));
    const struct {
        QString testo;
        Chiavi attese;
    } casi[] = {
        {"LAZIO", {"a"}},         // the event, any case
        {"atletico", {"b"}},      // an accent in the event, none typed
        {"MULLER", {"c"}},        // and upper case
        {"Liga", {"b"}},          // the league
        {"serie a", {"a"}},       // league words with a blank
        {"daznbet", {"b", "c"}},  // a leg's bookmaker key
        {"DAZN BET", {"b", "c"}}, // and its name
        {"GOLDBET", {"b"}},       // an alternative's bookmaker
        {"sisal", {"a", "b"}},    //
        {"  roma ", {"a"}},       // blanks at the ends do not count
        {"roma lazio", {}},       // words are not taken apart
        {"zzz", {}},              //
        {"", {"a", "b", "c"}},    // cleared: everything again
    };
    for (const auto& c : casi) {
        digita(c.testo);
        EXPECT_EQ(mostrate(), c.attese) << c.testo.toStdString();
    }
}

TEST_F(RicercaTabellone, LaRigaSelezionataCheRestaVisibileRestaSelezionata) {
    QTreeView* albero = banco.tabellone->albero();
    albero->setCurrentIndex(banco.tabellone->indice_vista("b"));
    banco.tabellone->imposta_chiave_selezionata("b");
    const auto selezionata = [&] {
        const QModelIndexList righe = albero->selectionModel()->selectedRows();
        return righe.size() == 1 ? banco.tabellone->chiave_di(righe.first()) : std::string();
    };
    ASSERT_EQ(selezionata(), "b");

    for (const QString& testo : {QString("s"), QString("sev"), QString("sisal"), QString()}) {
        digita(testo);
        EXPECT_EQ(selezionata(), "b") << testo.toStdString();
        EXPECT_EQ(banco.tabellone->chiave_selezionata(), std::optional<std::string>("b"));
    }

    // Hidden by the search, it is no longer selected; no neighbour takes its place.
    digita("roma");
    EXPECT_TRUE(albero->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(banco.tabellone->chiave_selezionata().has_value());
}

TEST_F(RicercaTabellone, UnaRigaNuovaSegueLaRicercaENotificaComunque) {
    digita("derby");
    notifiche.chiavi.clear();
    banco.tabellone->_on_nuova_surebet(
        surebet("d", "Calcio - Serie A", "Derby della Mole", "snai", "sisal"), "1-4", false);
    banco.tabellone->_on_nuova_surebet(
        surebet("e", "Calcio - Serie A", "Napoli vs Bari", "snai", "sisal"), "1-5", false);
    EXPECT_TRUE(banco.tabellone->indice_vista("d").isValid());
    EXPECT_FALSE(banco.tabellone->indice_vista("e").isValid());
    EXPECT_EQ(banco.tabellone->conteggio_visibili(), 1);
    // The search is a look at the board, not a filter of the alerts.
    EXPECT_EQ(notifiche.chiavi, (Chiavi{"d", "e"}));
    digita("");
    EXPECT_TRUE(banco.tabellone->indice_vista("e").isValid());
    EXPECT_EQ(banco.tabellone->conteggio_visibili(), 5);
}

TEST(RendimentoAnnuo, UnoPerCentoStaseraSopraDueInTreSettimane) {
    const double ora = 1'000'000.0;
    test::BancoTabellone banco{{.config = {{"budget", 100.0}}, .ora = ora}};
    const auto inizio = [&](double tra_s) {
        return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(ora + tra_s), Qt::UTC)
            .toString(Qt::ISODate)
            .toStdString();
    };
    json stasera = surebet("stasera", "Calcio - Serie A", "Roma vs Lazio", "snai", "sisal");
    stasera["commence_time"] = inizio(3 * 3600.0);
    stasera["gambe"][0]["quota"] = 2.02;
    stasera["gambe"][1]["quota"] = 2.02;
    json lontana = surebet("lontana", "Calcio - Serie A", "Inter vs Milan", "snai", "sisal");
    lontana["commence_time"] = inizio(21 * 86400.0);
    lontana["gambe"][0]["quota"] = 2.04;
    lontana["gambe"][1]["quota"] = 2.04;
    banco.tabellone->_on_nuova_surebet(stasera, "1-1", false);
    banco.tabellone->_on_nuova_surebet(lontana, "1-2", false);
    ASSERT_LT(banco.tabellone->record("stasera")->risultato->stake.profitto_reale_pct,
              banco.tabellone->record("lontana")->risultato->stake.profitto_reale_pct);

    banco.tabellone->ordina_per_rendimento_annuo();
    EXPECT_EQ(banco.ordine(), (QStringList{"stasera", "lontana"}));
    // The plain profit puts them the other way round.
    banco.tabellone->_ordina_per_colonna(COL_PROFITTO);
    banco.tabellone->_ordina_per_colonna(COL_PROFITTO);
    EXPECT_EQ(banco.ordine(), (QStringList{"lontana", "stasera"}));

    // Within a day of the end of play the figure stops growing: one day at least.
    EXPECT_EQ(rendimento_annuo_pct(1.0, ora + 600.0, ora), 365.0);
    EXPECT_EQ(rendimento_annuo_pct(1.0, ora - 86400.0, ora), 365.0);
    EXPECT_EQ(rendimento_annuo_pct(2.0, ora + 10 * 86400.0 - DURATA_EVENTO_S, ora), 73.0);
    EXPECT_FALSE(rendimento_annuo_pct(1.0, std::nullopt, ora).has_value());
}
