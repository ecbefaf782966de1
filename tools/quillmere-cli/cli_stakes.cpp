#include "base/numeri.h"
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

void uso_stakes() {
    std::fprintf(
        stderr, "Uso: quillmere-cli stakes --quote Q1,Q2[,...] --budget EURO [--precisione EURO]"
                " [--finestra EURO]\n"
                "     quillmere-cli stakes < richieste.jsonl\n\n"
                "Con le opzioni stampa la ripartizione delle puntate; senza opzioni legge una\n"
                "richiesta JSON per riga da stdin, {\"quote\": [2.1, 2.0], \"budget\": 100,\n"
                "\"precisione\": 1, \"finestra\": 5}, e scrive una riga JSON per ogni riga letta.\n"
                "Una quota vuota o \"null\" conta come mancante.\n");
}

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
    const int dec = stakes::decimali_per_precisione(precisione);
    std::printf("%s%s%s%s\n", colonna("Gamba", 7).c_str(), colonna("Quota", 10).c_str(),
                colonna("Puntata", 12).c_str(), "Ritorno");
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

int modalita_righe() {
    std::string riga;
    while (std::getline(std::cin, riga)) {
        if (!riga.empty() && riga.back() == '\r') {
            riga.pop_back();
        }
        const std::string risposta = stakes::risposta_riga_stakes(riga);
        std::fwrite(risposta.data(), 1, risposta.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int comando_stakes(int argc, char** argv) {
    if (argc == 0) {
        return modalita_righe();
    }
    std::vector<std::optional<double>> quote;
    bool con_quote = false;
    std::optional<double> budget;
    double precisione = stakes::PRECISIONE_STAKE_EURO_DEFAULT;
    double finestra = stakes::FINESTRA_OTTIMIZZAZIONE_EURO;
    for (int i = 0; i < argc; ++i) {
        const std::string_view opzione = argv[i];
        if (opzione == "--help" || opzione == "-h") {
            uso_stakes();
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "Opzione senza valore o sconosciuta: %s\n\n", argv[i]);
            uso_stakes();
            return 2;
        }
        const std::string_view valore = argv[++i];
        if (opzione == "--quote") {
            quote.clear();
            if (!leggi_quote(valore, quote)) {
                std::fprintf(stderr, "Quote non valide: %s\n", argv[i]);
                return 2;
            }
            con_quote = true;
            continue;
        }
        const auto numero = leggi_numero(valore);
        if (opzione != "--budget" && opzione != "--precisione" && opzione != "--finestra") {
            std::fprintf(stderr, "Opzione sconosciuta: %s\n\n", argv[i - 1]);
            uso_stakes();
            return 2;
        }
        if (!numero) {
            std::fprintf(stderr, "Valore non numerico per %s: %s\n", argv[i - 1], argv[i]);
            return 2;
        }
        if (opzione == "--budget") {
            budget = *numero;
        } else if (opzione == "--precisione") {
            precisione = *numero;
        } else {
            finestra = *numero;
        }
    }
    if (!con_quote || !budget) {
        std::fprintf(stderr, "Servono --quote e --budget.\n\n");
        uso_stakes();
        return 2;
    }
    stampa_tabella(quote, *budget, precisione, finestra);
    return 0;
}

} // namespace quillmere::cli
