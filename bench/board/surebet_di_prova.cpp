#include "surebet_di_prova.h"

#include <fstream>
#include <string>
#include <unistd.h>

namespace quillmere::bench {

namespace {

const char* BOOK[] = {"snai",         "sisal",   "goldbet",    "lottomatica", "betflag",
                      "planetwin365", "daznbet", "leovegasit", "bwin"};

} // namespace

json surebet_di_prova(int i, double spostamento) {
    json s = json::object();
    s["id"] = "sb" + std::to_string(i);
    s["sport"] = "Calcio - Serie A";
    s["match"] = "Casa " + std::to_string(i) + " vs Ospiti";
    s["mercato"] = "1X2";
    s["commence_time"] = "2030-01-01T20:45:00+01:00";
    s["trovata_il"] = 1.9e9 + i;
    s["timestamp"] = 1.9e9 + i;
    json gambe = json::array();
    for (int g = 0; g < 3; ++g) {
        json gamba = {{"esito", g == 0 ? "1" : (g == 1 ? "X" : "2")},
                      {"bookmaker", BOOK[(i + g * 3) % 9]},
                      {"quota", 3.2 + 0.01 * (i % 7) + spostamento},
                      {"url", "https://book.example/ev" + std::to_string(i)},
                      {"scarto_dal_consenso", 0.1 * g}};
        gamba["alternative"] = json::array(
            {{{"bookmaker", BOOK[(i + g * 3 + 1) % 9]}, {"quota", 3.2 + 0.01 * (i % 7)}},
             {{"bookmaker", BOOK[(i + g * 3 + 2) % 9]}, {"quota", 3.1}}});
        gambe.push_back(std::move(gamba));
    }
    s["gambe"] = std::move(gambe);
    return s;
}

json snapshot_di_prova(int righe) {
    json l = json::array();
    for (int i = 0; i < righe; ++i) {
        l.push_back(surebet_di_prova(i));
    }
    return l;
}

double memoria_residente_kb() {
    std::ifstream f("/proc/self/statm");
    long pagine_totali = 0;
    long residenti = 0;
    f >> pagine_totali >> residenti;
    return static_cast<double>(residenti) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

} // namespace quillmere::bench
