/*
 * Splits a budget over the legs of a bet, either once from options or as a service that answers
 * requests line by line. With no arguments each line of standard input goes to the JSON responder
 * and its answer is written back; otherwise the odds and amounts are parsed, checked and printed
 * as a table. Both ways leave the calculation to the stakes library, so what is done here is
 * reading text and formatting results.
 */
#include "base/numeri.h"
#include "base/riga_comando.h"
#include "comandi.h"
#include "stakes/riga_stakes.h"
#include "stakes/stake_calc.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::cli {

namespace {

// Lives in the unnamed namespace, so it does not clash with the function of the same name in the
// other command sources.
RigaComando riga_comando() {
    RigaComando r(
        "quillmere-cli stakes", "--quote Q1,Q2[,...] --budget EURO [opzioni]",
        "Con le opzioni stampa la ripartizione delle puntate; senza opzioni legge una\n"
        "richiesta JSON per riga da stdin, {\"quote\": [2.1, 2.0], \"budget\": 100,\n"
        "\"precisione\": 1, \"finestra\": 5}, e scrive una riga JSON per ogni riga letta.");
    r.opzione("--quote", "Q1,Q2", "le quote delle gambe; una quota vuota o \"null\" manca")
        .opzione("--budget", "EURO", "il budget da ripartire")
        .opzione("--precisione", "EURO", "arrotondamento delle puntate (1)")
        .opzione("--finestra", "EURO", "ricerca di un ritorno migliore entro il budget (5)");
    return r;
}

// Accepts the text when all of it is one finite number. from_chars works on a view without a
// terminating zero, ignores the locale and does not skip spaces or a plus sign, so "2.1x", " 2.1"
// and "+2.1" are refused. It does read "inf" and "nan", hence the last test.
std::optional<double> leggi_numero(std::string_view testo) {
    double valore = 0.0;
    const auto [fine, err] = std::from_chars(testo.data(), testo.data() + testo.size(), valore);
    if (testo.empty() || err != std::errc{} || fine != testo.data() + testo.size() ||
        !std::isfinite(valore)) {
        return std::nullopt;
    }
    return valore;
}

// "2.10,2.00" -> odds; an empty item or "null" is a leg without odds.
bool leggi_quote(std::string_view testo, std::vector<std::optional<double>>& quote) {
    // Each turn takes the text up to the next comma; without one, substr with npos takes the rest.
    // "2.10,,2.00" gives three legs with the middle one empty, and a trailing comma adds an empty
    // leg. On failure the list keeps the items read so far, so the caller must not use it.
    while (true) {
        const auto virgola = testo.find(',');
        const std::string_view voce = testo.substr(0, virgola);
        if (voce.empty() || voce == "null") {
            quote.emplace_back();
        } else {
            const auto q = leggi_numero(voce);
            if (!q) {
                return false;
            }
            quote.emplace_back(*q);
        }
        if (virgola == std::string_view::npos) {
            return true;
        }
        testo.remove_prefix(virgola + 1);
    }
}

// Always adds at least one space, so text that overflows its column does not touch the next.
// "10.00 €" is 9 bytes but 7 characters, and gets 5 spaces in a column of 12.
std::string colonna(const std::string& testo, std::size_t larghezza) {
    // Width in characters, not bytes: the euro sign takes three bytes.
    std::size_t caratteri = 0;
    for (unsigned char c : testo) {
        caratteri += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return testo + std::string(caratteri < larghezza ? larghezza - caratteri : 1, ' ');
}

void stampa_tabella(const std::vector<std::optional<double>>& quote, double budget,
                    double precisione, double finestra) {
    const stakes::RisultatoStake r =
        stakes::ottimizza_stakes_roi(quote, budget, precisione, finestra);
    // Stakes and budgets are shown with the decimals that suit the rounding step, while returns
    // and profit have two.
    const int dec = stakes::decimali_per_precisione(precisione);
    std::printf("%s%s%s%s\n", colonna("Gamba", 7).c_str(), colonna("Quota", 10).c_str(),
                colonna("Puntata", 12).c_str(), "Ritorno");
    // The odds are looked up by the index of the result's leg, so the result must hold the legs in
    // input order and no more of them than there are odds. A leg without odds shows "-".
    for (std::size_t i = 0; i < r.gambe.size(); ++i) {
        const std::string q = quote[i] ? testo_breve(*quote[i]) : "-";
        std::printf("%s%s%s%s\n", colonna(std::to_string(i + 1), 7).c_str(), colonna(q, 10).c_str(),
                    colonna(testo_fisso(r.gambe[i].stake, dec) + " \u20ac", 12).c_str(),
                    (testo_fisso(r.gambe[i].ritorno, 2) + " \u20ac").c_str());
    }
    std::printf("\nBudget richiesto:   %s \u20ac\n", testo_fisso(budget, dec).c_str());
    std::printf("Totale puntato:     %s \u20ac\n", testo_fisso(r.budget_reale, dec).c_str());
    std::printf("Ritorno garantito:  %s \u20ac\n", testo_fisso(r.ritorno_garantito, 2).c_str());
    std::printf("Profitto:           %s \u20ac (%s%%)\n", testo_fisso(r.profitto_reale, 2).c_str(),
                testo_fisso(r.profitto_reale_pct, 2).c_str());
    std::printf("%s\n", r.migliorato ? "Ripartizione ottimizzata entro la finestra del budget."
                                     : "Ripartizione proporzionale: gia' ottimale.");
}

// Runs until the input ends and then returns 0; the content of a request does not affect the exit
// code. Empty lines are answered too, which keeps answers matched to requests by position.
int modalita_righe() {
    std::string riga;
    while (std::getline(std::cin, riga)) {
        // getline removes just the line feed, so input with Windows line ends would leave a
        // carriage return behind the JSON.
        if (!riga.empty() && riga.back() == '\r') {
            riga.pop_back();
        }
        const std::string risposta = stakes::risposta_riga_stakes(riga);
        std::fwrite(risposta.data(), 1, risposta.size(), stdout);
        std::fputc('\n', stdout);
        // Flushed at every line, because a program talking through a pipe may wait for this answer
        // before it sends its next request.
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

// The count excludes the command's own name, so zero means it was called bare and selects line
// mode.
int comando_stakes(int argc, char** argv) {
    if (argc == 0) {
        return modalita_righe();
    }
    RigaComando r = riga_comando();
    if (const auto fine = r.leggi(argc, argv)) {
        return *fine;
    }
    const auto testo_quote = r.valore("--quote");
    if (!testo_quote || !r.presente("--budget")) {
        return r.errore("servono --quote e --budget (o nessuna opzione, per leggere da stdin)");
    }
    std::vector<std::optional<double>> quote;
    if (!leggi_quote(*testo_quote, quote)) {
        return r.errore("--quote: quote non valide: " + *testo_quote);
    }
    double budget = 0.0;
    // These defaults stand for the options the user leaves out, so they must be set before the
    // parsing below.
    double precisione = stakes::PRECISIONE_STAKE_EURO_DEFAULT;
    double finestra = stakes::FINESTRA_OTTIMIZZAZIONE_EURO;
    // A value here is the exit code of a rejected number; leaving at once means that no table is
    // printed from partly read options.
    if (const auto e = r.numero("--budget", budget, 0.0)) {
        return *e;
    }
    if (const auto e = r.numero("--precisione", precisione, 0.0)) {
        return *e;
    }
    if (const auto e = r.numero("--finestra", finestra, 0.0)) {
        return *e;
    }
    stampa_tabella(quote, budget, precisione, finestra);
    return 0;
}

} // namespace quillmere::cli
