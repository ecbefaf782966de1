// The check of a document before it is taken as the portfolio, whether it comes from the file
// or from the service: every field an operation trusts, and the owner.
#include "portfolio/verifica_documento.h"

#include <gtest/gtest.h>

namespace {

using quillmere::portfolio::Documento;
using quillmere::portfolio::motivi_documento_non_valido;

// A sound document of one account, one settled session with two legs and their movements.
Documento sano() {
    return Documento::parse(R"({
      "version": 1,
      "conti": {"snai": {"disponibile": 125.5, "note": "", "aggiornato_il": "2026-07-22T20:00:00+02:00"}},
      "sessioni": [{"id": "aaaaaaaaaaaa", "stato": "liquidata", "pnl_realizzato": -3.25,
                    "gambe": [{"id": "bbbbbbbbbbbb", "esito": "1", "stake": 10.0, "quota_giocata": 2.1,
                               "quota_alert": 2.15, "stato": "piazzata"},
                              {"id": "cccccccccccc", "esito": "2", "stake": null, "quota_giocata": null,
                               "quota_alert": null, "stato": "in_attesa"}]}],
      "movimenti": [{"id": "dddddddddddd", "tipo": "deposito", "bookmaker": "snai", "importo": 135.5}],
      "_sync_versione": 4,
      "proprietario": "mario@example.com"
    })");
}

TEST(VerificaDocumento, UnDocumentoSanoPassaEUnoGuastoDiceDove) {
    struct Caso {
        const char* nome;
        const char* puntatore; // JSON pointer of the field changed
        Documento valore;
        const char* motivo; // part of the reason; empty: the document passes
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Caso> casi = {
        {"sano", "/version", 1, ""},
        {"saldo 1e308", "/conti/snai/disponibile", 1e308, "conto snai: disponibile fuori"},
        {"saldo -1e308", "/conti/snai/disponibile", -1e308, "fuori dai limiti"},
        {"saldo al limite", "/conti/snai/disponibile", -1e12, ""},
        {"saldo infinito", "/conti/snai/disponibile", inf, "fuori dai limiti"},
        {"saldo in testo", "/conti/snai/disponibile", "125.50", "disponibile non e' un numero"},
        {"saldo nullo", "/conti/snai/disponibile", nullptr, ""},
        {"conto non oggetto", "/conti/snai", 5, ""},
        {"importo in testo", "/movimenti/0/importo", "135.5",
         "movimento 1: importo non e' un numero"},
        {"importo enorme", "/movimenti/0/importo", 2e12, "movimento 1: importo fuori"},
        {"stake 1e308", "/sessioni/0/gambe/0/stake", 1e308,
         "sessione 1, gamba 1: stake non valido"},
        {"stake negativo", "/sessioni/0/gambe/0/stake", -500.0, "stake non valido"},
        {"stake zero", "/sessioni/0/gambe/0/stake", 0.0, "stake non valido"},
        {"stake in testo", "/sessioni/0/gambe/0/stake", "10", "stake non e' un numero"},
        {"pnl enorme", "/sessioni/0/pnl_realizzato", -1e13, "sessione 1: pnl_realizzato fuori"},
        {"gambe non lista", "/sessioni/0/gambe", "x", ""},
        {"gamba non oggetto", "/sessioni/0/gambe/0", 3, ""},
        {"sessioni non lista", "/sessioni", Documento::object(), "sessioni non e' una lista"},
        {"conti non oggetto", "/conti", Documento::array(), "conti non e' un oggetto"},
        {"movimenti nulli", "/movimenti", nullptr, ""},
        {"proprietario altro", "/proprietario", "luigi@example.com", "un altro account"},
        {"proprietario non testo", "/proprietario", 7, "proprietario non e' un testo"},
        {"proprietario in maiuscolo con spazi", "/proprietario", "mario@example.com", ""},
    };
    for (const auto& c : casi) {
        Documento d = sano();
        d[Documento::json_pointer(c.puntatore)] = c.valore;
        const auto motivi = motivi_documento_non_valido(d, " Mario@Example.com ");
        if (std::string(c.motivo).empty()) {
            EXPECT_TRUE(motivi.empty()) << c.nome << ": " << (motivi.empty() ? "" : motivi[0]);
            continue;
        }
        ASSERT_EQ(motivi.size(), 1u) << c.nome;
        EXPECT_NE(motivi[0].find(c.motivo), std::string::npos) << c.nome << ": " << motivi[0];
    }
}

TEST(VerificaDocumento, SenzaAccountOgniProprietarioTestualePassaENienteCambia) {
    Documento d = sano();
    d["proprietario"] = "luigi@example.com";
    const Documento prima = d;
    EXPECT_TRUE(motivi_documento_non_valido(d).empty()) << "the default file has no account";
    EXPECT_EQ(d, prima);
    EXPECT_FALSE(motivi_documento_non_valido(Documento::array()).empty());
    EXPECT_TRUE(motivi_documento_non_valido(Documento::object()).empty())
        << "missing keys are the load's business";
}

TEST(VerificaDocumento, UnDocumentoGuastoOvunqueDaPochiMotivi) {
    Documento d = sano();
    for (int i = 0; i < 1000; ++i) {
        d["movimenti"].push_back({{"importo", "1"}});
    }
    const auto motivi = motivi_documento_non_valido(d);
    EXPECT_FALSE(motivi.empty());
    EXPECT_LE(motivi.size(), 8u);
}

} // namespace
