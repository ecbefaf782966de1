// Messages queued together are handled as one batch: the board must end exactly as it does when
// the same messages are dispatched one at a time, and each entry is acknowledged only once its
// batch is in the tree.
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "support/ui/banco_tabellone.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeView>

using namespace quillmere;
using namespace quillmere::board;

namespace {

// The keys are recorded by the single call only, while insieme counts how many times the batch
// call was used, whatever the number of surebets in it.
class NotificatoreLotti final : public Notificatore {
public:
    void _segnala_opportunita(const json& surebet) override {
        chiavi.push_back(surebet.value("id", ""));
    }
    void _segnala_opportunita_insieme(const std::vector<json>& surebet) override {
        ++insieme;
        // Passed on to the base class, so that counting the call does not replace what a batch
        // normally does.
        Notificatore::_segnala_opportunita_insieme(surebet);
    }
    std::vector<std::string> chiavi;
    int insieme = 0;
};

// A full message with two legs and one alternative. Raising q1 raises the profit, about 3.7% at
// 2.05 and 7.4% at 2.2 with the default q2, so the odds alone decide where a row lands when sorted
// by profit.
json completa(const std::string& id, double q1, double q2 = 2.10) {
    json s = json::parse(R"({"sport": "Calcio - Serie A", "mercato": "1X2",
        "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "1", "bookmaker": "snai"}, {"esito": "2", "bookmaker": "sisal",
                   "alternative": [{"bookmaker": "goldbet", "quota": 2.0}]}]})");
    s["id"] = id;
    s["match"] = "Casa " + id + " vs Ospiti";
    s["gambe"][0]["quota"] = q1;
    s["gambe"][1]["quota"] = q2;
    return s;
}

// A message with no legs, which acts on a row already on the board.
json di_tipo(const std::string& id, const char* tipo) {
    return json{{"id", id}, {"tipo", tipo}};
}

struct Messaggio {
    json surebet;
    bool catch_up = false;
};

struct Banco {
    // Declared before the bench, which holds a pointer to it; the bench is destroyed first.
    NotificatoreLotti notifiche;
    // Entry ids in the order in which the board reported them as handled.
    std::vector<QString> conferme;
    test::BancoTabellone banco{{.config = {{"budget", 100.0}, {"cooldown_locale_secondi", 120}},
                                .ora = 1'000'000.0,
                                .notificatore = &notifiche}};

    Banco() {
        QObject::connect(banco.tabellone.get(), &TabelloneSurebet::voce_gestita,
                         [this](const QString& id) { conferme.push_back(id); });
    }

    // Every row as the user reads it: key, hidden or not, then each cell of it and its sub-rows.
    std::vector<std::string> quadro() const {
        std::vector<std::string> out;
        for (const test::Linea& r : banco.righe_albero()) {
            out.push_back(r.data(0, RUOLO_ID_SUREBET).toString().toStdString() +
                          (r.isHidden() ? " nascosta" : ""));
            const auto celle = [&out](const test::Linea& x) {
                QStringList testi;
                for (int c = 0; c < NUMERO_COLONNE; ++c) {
                    testi << x.text(c);
                }
                out.push_back(testi.join('|').toStdString());
            };
            celle(r);
            for (int g = 0; g < r.childCount(); ++g) {
                celle(r.child(g));
                for (int a = 0; a < r.child(g).childCount(); ++a) {
                    celle(r.child(g).child(a));
                }
            }
        }
        return out;
    }
};

// Rows tie on no sort value: how equal rows end up is the tree's own business.
struct Caso {
    const char* nome;
    std::vector<int> clic; // header clicks before the messages
    std::vector<Messaggio> messaggi;
};

// The multiplier scatters the odds between 2.05 and 2.15, so the rows do not arrive already
// sorted: the first four have 2.050, 2.087, 2.124 and 2.060.
std::vector<Messaggio> raffica_nuove(int n) {
    std::vector<Messaggio> m;
    for (int i = 0; i < n; ++i) {
        m.push_back({completa("r" + std::to_string(i), 2.05 + 0.001 * ((i * 37) % 101))});
    }
    return m;
}

// Each case sets a trap for the batch: a row created and removed within it, a row refreshed after
// the last sort, catch-up entries to drop yet confirm, and a burst of 300 rows. In the third case
// the removal of "a" is a catch-up entry, so "a" must still be there at the end.
std::vector<Caso> casi() {
    return {
        {"senza ordinamento: nuove in cima, aggiornamenti, rimozione di una riga dello stesso "
         "lotto",
         {},
         {{completa("a", 2.2)},
          {completa("b", 2.3)},
          {completa("a", 2.25)},
          {completa("c", 2.1)},
          {di_tipo("c", "rimozione")},
          {completa("d", 2.4)}}},
        {"profitto crescente, rischio dopo un messaggio completo dello stesso lotto",
         {COL_PROFITTO},
         {{completa("a", 2.10)},
          {completa("b", 2.3)},
          {completa("c", 2.15)},
          {completa("b", 2.14)},
          {completa("d", 2.18)},
          // Refreshed after the sort of "d" and left where it was, as no sort follows.
          {json{{"id", "a"}, {"tipo", "a_rischio"}, {"quote_attuali", {{"snai", 2.5}}}}},
          {di_tipo("a", "rientro")}}},
        {"profitto decrescente, recuperi scartati ma confermati",
         {COL_PROFITTO, COL_PROFITTO},
         {{completa("a", 2.2)},
          {completa("x", 2.3), true},
          {completa("b", 2.4)},
          {di_tipo("a", "rimozione"), true},
          {completa("c", 2.25)}}},
        {"raffica di righe nuove ordinata per profitto", {COL_PROFITTO}, raffica_nuove(300)},
    };
}

// Turns the event loop until the queue is empty. The limit of 30 seconds makes a stuck queue end
// in failed checks instead of a test that never finishes.
void fino_a_coda_vuota(const TabelloneSurebet& t) {
    QElapsedTimer orologio;
    orologio.start();
    while (t.messaggi_in_coda() > 0 && orologio.elapsed() < 30000) {
        QCoreApplication::processEvents();
    }
    // One more turn for events still posted when the last message left the queue.
    QCoreApplication::processEvents();
}

} // namespace

// One board handles each message on the spot and serves as the reference; the other only queues
// them and works when the event loop turns. Both get the same header clicks, messages and entry
// ids.
TEST(TabelloneLotti, UnLottoFinisceComeIMessaggiUnoAllaVolta) {
    for (const Caso& caso : casi()) {
        SCOPED_TRACE(caso.nome);
        Banco uno;
        Banco lotto;
        // The order is set while the boards are empty, so each new row has to find its own place.
        for (const int c : caso.clic) {
            uno.banco.tabellone->_ordina_per_colonna(c);
            lotto.banco.tabellone->_ordina_per_colonna(c);
        }
        std::vector<QString> ids;
        for (std::size_t i = 0; i < caso.messaggi.size(); ++i) {
            const Messaggio& m = caso.messaggi[i];
            ids.push_back(QStringLiteral("7-%1").arg(i));
            uno.banco.tabellone->_on_nuova_surebet(m.surebet, ids.back(), m.catch_up);
            lotto.banco.tabellone->accoda_messaggio(m.surebet, ids.back(), m.catch_up);
        }
        // Nothing is confirmed before the event loop has turned and the batch is in the tree.
        EXPECT_TRUE(lotto.conferme.empty());
        fino_a_coda_vuota(*lotto.banco.tabellone);

        EXPECT_EQ(lotto.quadro(), uno.quadro());
        // The state behind the cells is compared as well, since two boards can look alike and
        // still differ in which rows they hold at risk.
        EXPECT_EQ(lotto.banco.tabellone->a_rischio(), uno.banco.tabellone->a_rischio());
        EXPECT_EQ(lotto.banco.tabellone->conteggio_visibili(),
                  uno.banco.tabellone->conteggio_visibili());
        // Same keys in the same order: a batch may neither drop a notification nor shuffle them.
        EXPECT_EQ(lotto.notifiche.chiavi, uno.notifiche.chiavi);
        // If anything was notified, it must have gone through the batch call at least once. More
        // than once is allowed, as the queue may be emptied in several batches.
        EXPECT_GE(lotto.notifiche.insieme, lotto.notifiche.chiavi.empty() ? 0 : 1);
        EXPECT_EQ(uno.conferme, ids);
        // The entries dropped as catch-up are in this list too, and the confirmations keep the
        // order of arrival.
        EXPECT_EQ(lotto.conferme, ids);
    }
}

// A selected row that a batch hides leaves the selection and the detail panel empty, as one
// message at a time does; one that stays visible has its detail refreshed.
TEST(TabelloneLotti, SelezioneDopoIlLotto) {
    Banco b;
    b.banco.tabellone->_on_nuova_surebet(completa("s", 2.2), "1-0", false);
    b.banco.tabellone->_on_nuova_surebet(completa("t", 2.2), "1-1", false);
    int aggiornati = 0;
    int svuotati = 0;
    // Counts how often the detail is asked to refresh, and checks that it is for the selected row
    // alone.
    QObject::connect(b.banco.tabellone.get(), &TabelloneSurebet::dettaglio_da_aggiornare,
                     [&](const QString& chiave) {
                         EXPECT_EQ(chiave, "s");
                         ++aggiornati;
                     });
    QObject::connect(b.banco.tabellone.get(), &TabelloneSurebet::dettaglio_da_svuotare,
                     [&] { ++svuotati; });
    b.banco.tabellone->imposta_chiave_selezionata("s");
    b.banco.tabellone->accoda_messaggio(completa("s", 2.25), "1-2", false);
    b.banco.tabellone->accoda_messaggio(completa("s", 2.3), "1-3", false);
    fino_a_coda_vuota(*b.banco.tabellone);
    // Two messages for the same row in one batch cost one refresh, after the last of them.
    EXPECT_EQ(aggiornati, 1);
    EXPECT_EQ(svuotati, 0);

    // The row yields about 9.8%, far below 50, so its next message hides it.
    b.banco.config["soglia_profitto_minimo_locale"] = 50.0;
    b.banco.tabellone->accoda_messaggio(completa("s", 2.3), "1-4", false);
    fino_a_coda_vuota(*b.banco.tabellone);
    EXPECT_EQ(svuotati, 1);
    // The key must go along with the panel, or later updates would still treat the hidden row as
    // the selected one.
    EXPECT_FALSE(b.banco.tabellone->chiave_selezionata().has_value());
    // The row "t" yields less than the new threshold too, but no message came for it: the batch
    // reconsiders the rows it touches and leaves "t" visible.
    EXPECT_EQ(b.banco.tabellone->conteggio_visibili(), 1);
}
