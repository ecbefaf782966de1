#include "app/finestra/finestra_principale.h"
#include "app/finestra/pagine_finestra.h"
#include "app/ui/header_bar.h"
#include "board/ui/tabellone_surebet.h"
#include "support/ui/dal_feed.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeView>

using namespace quillmere;
using app::FinestraPrincipale;
using app::PagineFinestra;
using Risposta = FinestraPrincipale::RispostaModifiche;
using quillmere::json;

namespace {

// What a fake page was asked, in order.
struct Chiamate {
    // The answer of is_dirty(); tests set it directly, salva() and discard() update it.
    bool sporca = false;
    bool salva_riesce = true;
    // The after-save step of the fixture writes here too, so one list shows its order relative to
    // "salva".
    std::vector<std::string> elenco;
    // Addresses instead of copies, so a test can tell the window's own configuration from a
    // duplicate.
    std::vector<quillmere::json*> config;
};

// Keeps a reference to a record owned by the test, which can therefore still read the log after
// handing the page itself over to the registry.
class PaginaFinta final : public app::PaginaFinestra {
public:
    explicit PaginaFinta(Chiamate& c)
        : c_(c) {}
    QWidget* widget() const override { return widget_; }
    bool is_dirty() const override { return c_.sporca; }
    bool salva() override {
        c_.elenco.push_back("salva");
        // With salva_riesce false the page stays dirty and the caller gets false, which is how a
        // failed save looks.
        c_.sporca = !c_.salva_riesce;
        return c_.salva_riesce;
    }
    void discard() override {
        c_.elenco.push_back("discard");
        c_.sporca = false;
    }
    void ricarica() override { c_.elenco.push_back("ricarica"); }
    void seleziona_tab(const QString& t) override { c_.elenco.push_back("tab " + t.toStdString()); }
    void usa_config(quillmere::json& config) override { c_.config.push_back(&config); }

private:
    Chiamate& c_;
    QWidget* widget_ = new QWidget(); // the stack takes it at registration
};

json surebet(const std::string& id) {
    return json{{"id", id},
                {"sport", "Calcio"},
                {"match", "Roma vs Lazio"},
                {"mercato", "1X2"},
                {"gambe",
                 {{{"esito", "1"}, {"bookmaker", "snai"}, {"quota", 2.2}},
                  {{"esito", "2"}, {"bookmaker", "sisal"}, {"quota", 2.1}}}}};
}

class PagineDellaFinestra : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window is built, so that paths looked up under LOCALAPPDATA during
        // construction already fall in the temporary directory.
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        finestra = std::make_unique<FinestraPrincipale>(std::nullopt, nullptr);
        // The answer is read from the fixture at call time, so a test can change it between two
        // navigations.
        finestra->domande().modifiche_non_salvate = [this](const QString& titolo) {
            domande.push_back(titolo);
            return risposta;
        };
        finestra->pagine().registra(QStringLiteral("prova"), QStringLiteral("Prova"),
                                    std::make_unique<PaginaFinta>(chiamate),
                                    [this] { chiamate.elenco.push_back("dopo_salva"); });
    }
    // Declared before the window: members are destroyed in reverse order, so the directory
    // outlives it.
    QTemporaryDir dir;
    std::unique_ptr<FinestraPrincipale> finestra;
    Chiamate chiamate;
    std::vector<QString> domande;
    Risposta risposta = Risposta::annulla;
};

} // namespace

TEST_F(PagineDellaFinestra, MostrareUnaPaginaLaRicaricaEScegliILaSottoscheda) {
    finestra->_on_lab_nav("prova");
    EXPECT_EQ(finestra->nav_corrente(), "prova");
    EXPECT_EQ(finestra->stack()->currentWidget(), finestra->pagine().pagina("prova")->widget());
    EXPECT_EQ(chiamate.elenco, std::vector<std::string>{"ricarica"});
    finestra->_on_lab_nav("prova"); // the page already shown: nothing
    EXPECT_EQ(chiamate.elenco.size(), 1u);
    // Unlike a plain navigation, this reloads a page that is already shown, and the tab is
    // selected after the reload.
    finestra->_mostra_config("prova", "Esiti");
    EXPECT_EQ(chiamate.elenco, (std::vector<std::string>{"ricarica", "ricarica", "tab Esiti"}));
    EXPECT_TRUE(domande.empty()); // nothing unsaved: no question
}

// Leaving a page with unsaved changes, by the header and by a row of the board.
TEST_F(PagineDellaFinestra, ModificheNonSalvateSiChiedonoAllaPagina) {
    struct Caso {
        const char* nome;
        Risposta risposta;
        bool salva_riesce;
        bool da_riga;
        bool lascia;
        std::vector<std::string> dopo;
    };
    const Caso casi[] = {
        {"annulla", Risposta::annulla, true, false, false, {}},
        {"salva", Risposta::salva, true, false, true, {"salva", "dopo_salva"}},
        {"salvataggio fallito", Risposta::salva, false, false, false, {"salva"}},
        {"scarta", Risposta::scarta, true, false, true, {"discard"}},
        {"annulla da una riga", Risposta::annulla, true, true, false, {}},
        {"scarta da una riga", Risposta::scarta, true, true, true, {"discard"}},
    };
    test::dal_feed(*finestra, surebet("r"), "1-0", false);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        finestra->_on_lab_nav("surebet");
        finestra->tabellone()->albero()->clearSelection();
        finestra->_on_lab_nav("prova");
        chiamate.elenco.clear();
        chiamate.sporca = true;
        chiamate.salva_riesce = c.salva_riesce;
        domande.clear();
        risposta = c.risposta;

        if (c.da_riga) {
            finestra->tabellone()->albero()->setCurrentIndex(
                finestra->tabellone()->indice_vista("r"));
        } else {
            finestra->header()->pulsante_nav("surebet")->click();
        }

        EXPECT_EQ(domande, std::vector<QString>{"Prova"});
        EXPECT_EQ(chiamate.elenco, c.dopo);
        EXPECT_EQ(finestra->nav_corrente(), c.lascia ? "surebet" : "prova");
        EXPECT_EQ(finestra->stack()->currentIndex() == 0, c.lascia);
        EXPECT_EQ(finestra->header()->pulsante_nav("surebet")->property("active").toBool(),
                  c.lascia);
        chiamate.sporca = false;
    }
}

TEST_F(PagineDellaFinestra, IlSalvataggioDelleImpostazioniPassaLaConfigurazioneAOgniPagina) {
    finestra->_dopo_salva_config("impostazioni");
    ASSERT_EQ(chiamate.config.size(), 1u);
    EXPECT_EQ(chiamate.config[0], &finestra->config());
    EXPECT_TRUE(chiamate.elenco.empty()); // another page's after-save step
}

TEST(PagineFinestra, PosizioniRiservateTitoliEChiaviUniche) {
    QStackedWidget stack;
    // Takes index 0, so "a" and "b" reserve 1 and 2, and "c", which has no reservation, is
    // appended at 3 although it is registered before "b".
    stack.addWidget(new QWidget());
    PagineFinestra pagine(&stack);
    pagine.riserva("a");
    pagine.riserva("b");
    Chiamate c;
    pagine.registra("c", "C", std::make_unique<PaginaFinta>(c));
    pagine.registra("b", "B", std::make_unique<PaginaFinta>(c));
    // One initial widget, two reserved places and "c" make 4: registering "b" fills its place
    // instead of adding another.
    EXPECT_EQ(stack.count(), 4);
    EXPECT_EQ(stack.indexOf(pagine.pagina("b")->widget()), 2);
    EXPECT_EQ(stack.indexOf(pagine.pagina("c")->widget()), 3);
    EXPECT_EQ(pagine.pagina("a"), nullptr);
    EXPECT_EQ(pagine.titolo("b"), "B");
    // A reserved key without a page has a fallback title.
    EXPECT_EQ(pagine.titolo("a"), "Configurazione");
    pagine.dopo_salva("b"); // no after-save step: nothing
    // A key that already has a page is refused before the stack changes, hence the same count
    // below.
    EXPECT_THROW(pagine.registra("b", "B", std::make_unique<PaginaFinta>(c)), std::logic_error);
    EXPECT_EQ(stack.count(), 4);
}
