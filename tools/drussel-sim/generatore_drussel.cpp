/*
 * Produces a seeded stream of simulated surebet messages and keeps the live surebets behind it in
 * attive_. prossimo draws the kind of the next message and hands over to nuova, aggiorna,
 * a_rischio, rientro or rimozione, which change that state and return the payload with the id and
 * the value to store, absent after a removal. da_messaggio does the same bookkeeping for
 * ready-made messages. Every draw comes from rng_, so the same seed, calls and times repeat the
 * same stream, and an added or moved draw changes whatever follows it.
 */
#include "generatore_drussel.h"

#include "base/numeri.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace quillmere::sim {

namespace {

using feed::Surebet;

// The three names go out unchanged as mercato, mercato_etichetta and mercato_categoria_filtro. The
// number of outcomes decides the number of legs.
struct MercatoSim {
    const char* mercato;
    const char* etichetta;
    const char* categoria;
    std::vector<const char*> esiti;
};

struct SportSim {
    const char* sport_base;
    const char* competizione;
    bool niche;
    // At least two names are needed, because nuova draws the second team from one position fewer.
    std::vector<const char*> nomi;
    std::vector<MercatoSim> mercati;
    // Every event already in play: a leg marked on one is due for settlement at once.
    bool sempre_in_gioco = false;
};

// The outcomes are spelled both ways on purpose of variety in the data: "O" and "U", or "Over 1.5"
// and "Under 1.5". The crossed lines share the market name "U/O 2.5" with the normal one and
// differ by label and category; with exactly three goals both of their legs win.
const std::vector<MercatoSim> MERCATI_CALCIO{
    {"1X2", "1X2 Finale", "1X2", {"1", "X", "2"}},
    {"GG/NG", "Goal/No Goal", "GG/NG", {"GG", "NG"}},
    {"U/O 2.5", "Under/Over 2.5", "U/O 2.5", {"O", "U"}},
    {"U/O 1.5", "Under/Over 1.5", "U/O 1.5", {"Over 1.5", "Under 1.5"}},
    {"U/O 3.5", "Under/Over 3.5", "U/O 3.5", {"O", "U"}},
    {"Doppia Chance 1X", "Doppia Chance 1X vs 2", "Doppia Chance 1X", {"1X", "2"}},
    {"Doppia Chance X2", "Doppia Chance X2 vs 1", "Doppia Chance X2", {"X2", "1"}},
    {"Doppia Chance 12", "Doppia Chance 12 vs X", "Doppia Chance 12", {"12", "X"}},
    {"U/O 2.5",
     "Over 2.5 / Under 3.5 (linee incrociate)",
     "U/O_INCROCIATO",
     {"Over 2.5", "Under 3.5"}},
};

// Must stay below MERCATI_CALCIO, which is copied in here during start-up in order of definition.
// nuova picks each entry with the same probability, so a sport with several leagues comes up more
// often, and a new entry changes what a given seed produces.
const std::vector<SportSim> SPORT{
    {"Calcio",
     "Serie A",
     false,
     {"Inter",      "Milan",   "Juventus", "Napoli", "Roma",    "Lazio",  "Atalanta",
      "Fiorentina", "Bologna", "Torino",   "Genoa",  "Udinese", "Lecce",  "Cagliari",
      "Empoli",     "Verona",  "Monza",    "Parma",  "Como",    "Venezia"},
     MERCATI_CALCIO},
    {"Calcio",
     "Serie B",
     false,
     {"Palermo", "Sampdoria", "Bari", "Spezia", "Cremonese", "Brescia", "Modena", "Pisa",
      "Sassuolo", "Catanzaro", "Salernitana", "Frosinone", "Reggiana", "Cesena"},
     MERCATI_CALCIO},
    {"Calcio",
     "Premier League",
     false,
     {"Arsenal", "Chelsea", "Liverpool", "Manchester City", "Manchester United", "Tottenham",
      "Newcastle", "Aston Villa", "Brighton", "West Ham"},
     MERCATI_CALCIO},
    // A minor league that only the team and league pages follow.
    {"Calcio",
     "Kolmonen",
     true,
     {"FC Vaajakoski/2", "JPS", "Gnistan", "Keupa", "Metso", "Honka II"},
     MERCATI_CALCIO,
     true},
    {"Tennis",
     "ATP Roma",
     false,
     {"Sinner J.", "Musetti L.", "Berrettini M.", "Arnaldi M.", "Cobolli F.", "Alcaraz C.",
      "Djokovic N.", "Medvedev D.", "Zverev A.", "Rune H."},
     {{"1X2", "Vincente incontro", "1X2", {"1", "2"}},
      {"T/T Set 1", "Vincente 1° set", "T/T Set 1", {"1", "2"}},
      {"U/O 22.5", "Under/Over 22.5 game", "U/O_ALTRI_SPORT", {"O", "U"}}}},
    {"Tennis",
     "WTA Palermo",
     false,
     {"Paolini J.", "Cocciaretto E.", "Bronzetti L.", "Errani S.", "Swiatek I.", "Sabalenka A.",
      "Gauff C.", "Rybakina E."},
     {{"1X2", "Vincente incontro", "1X2", {"1", "2"}},
      {"T/T Set 1", "Vincente 1° set", "T/T Set 1", {"1", "2"}}}},
    {"Basket",
     "Serie A",
     false,
     {"Olimpia Milano", "Virtus Bologna", "Reyer Venezia", "Dinamo Sassari",
      "Pallacanestro Trieste", "Aquila Trento", "Germani Brescia", "Derthona Tortona"},
     {{"1X2", "Testa a testa (suppl. inclusi)", "1X2", {"1", "2"}},
      {"U/O 165.5", "Under/Over 165.5 punti (suppl. inclusi)", "U/O_ALTRI_SPORT", {"O", "U"}}}},
    {"Volley",
     "SuperLega",
     false,
     {"Itas Trentino", "Sir Susa Perugia", "Cucine Lube Civitanova", "Valsa Modena",
      "Gas Sales Piacenza", "Vero Volley Monza"},
     {{"1X2", "Vincente incontro", "1X2", {"1", "2"}},
      {"T/T Set 1", "Vincente 1° set", "T/T Set 1", {"1", "2"}},
      {"U/O 3.5", "Under/Over 3.5 set", "U/O_ALTRI_SPORT", {"O", "U"}}}},
    {"Hockey Su Ghiaccio",
     "ICE Hockey League",
     false,
     {"HC Bolzano", "Asiago Hockey", "Pustertal Wölfe", "Red Bull Salzburg", "Graz 99ers",
      "Klagenfurt"},
     {{"1X2", "1X2 tempi regolamentari", "1X2", {"1", "X", "2"}},
      {"U/O 5.5", "Under/Over 5.5 reti", "U/O_ALTRI_SPORT", {"O", "U"}}}},
    {"Tennis Tavolo",
     "Setka Cup",
     true,
     {"Kovalenko O.", "Horbenko V.", "Marchenko A.", "Tkachenko D.", "Zhukov I.", "Lysenko P."},
     {{"1X2", "Vincente incontro", "1X2", {"1", "2"}}}},
    {"Freccette",
     "PDC Players Championship",
     true,
     {"Littler L.", "Humphries L.", "Van Gerwen M.", "Price G.", "Smith M.", "Wright P."},
     {{"1X2", "Vincente incontro", "1X2", {"1", "2"}}}},
    {"Pallamano",
     "Serie A Gold",
     true,
     {"Conversano", "Fasano", "Bozen", "Cassano Magnago", "Sassari", "Pressano"},
     {{"1X2", "1X2 Finale", "1X2", {"1", "X", "2"}}}},
    {"Futsal",
     "Serie A",
     true,
     {"Meta Catania", "Feldi Eboli", "Napoli Futsal", "Sandro Abate", "L84", "Pesaro"},
     {{"1X2", "1X2 Finale", "1X2", {"1", "X", "2"}}}},
    {"Snooker",
     "UK Championship",
     true,
     {"O'Sullivan R.", "Trump J.", "Selby M.", "Robertson N.", "Higgins J.", "Wilson K."},
     {{"1X2", "Vincente incontro", "1X2", {"1", "2"}}}},
    {"Padel",
     "Premier Padel Roma",
     true,
     {"Coello/Tapia", "Galan/Chingotto", "Lebron/Paquito", "Stupaczuk/Di Nenno"},
     {{"1X2", "Vincente incontro", "1X2", {"1", "2"}},
      {"T/T Set 1", "Vincente 1° set", "T/T Set 1", {"1", "2"}}}},
};

// The bookmaker keys the client knows, in its own order.
const std::array<const char*, 49> BOOKMAKER{
    "eurobet",        "sisal",          "snai",           "goldbet",      "lottomatica",
    "betflag",        "planetwin365",   "gioco_digitale", "daznbet",      "betfair_sportsbook",
    "bet365",         "domusbet",       "stanleybetit",   "leovegasit",   "n888sportit",
    "williamhillit",  "betsson",        "fastbet",        "starcasinoit", "marathonbetit",
    "quigioco",       "stakeit",        "totosi",         "codereit",     "sportbetit",
    "betpointit",     "bwin",           "pokerstars",     "eplay24",      "betwin360",
    "sportium",       "admiralbet",     "betitaly",       "betpassion",   "netbet",
    "casino_sanremo", "casino_venezia", "staryes",        "sunbet",       "bgame",
    "perlaplay",      "netwin",         "vincitu",        "gioca7",       "mylotteries",
    "starvegas",      "elabet",         "winbet",         "zonagioco"};

// These names are in BOOKMAKER as well. nuova draws from this shorter list in 8 % of its attempts,
// so they turn up more often than the others as a leg's bookmaker.
const std::array<const char*, 10> NASCOSTI{
    "bet365",  "elabet",   "netwin",   "winbet",     "eurobet",
    "vincitu", "betitaly", "domusbet", "betpassion", "betfair_sportsbook"};

double due_decimali(double x) {
    return arrotonda(x, 2);
}

// Each run of other characters becomes one hyphen, with none at either end: "Sinner J." gives
// "sinner-j". Bytes outside ASCII count as other characters, so "Wölfe" gives "w-lfe".
std::string slug(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.push_back(c);
        } else if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if (!out.empty() && out.back() != '-') {
            out.push_back('-');
        }
    }
    while (!out.empty() && out.back() == '-') {
        out.pop_back();
    }
    return out;
}

std::string iso(double epoca, bool con_offset_italiano) {
    // The clock is moved one hour ahead and labelled +01:00, so both forms name the same instant:
    // 0 gives 1970-01-01T00:00:00Z or 1970-01-01T01:00:00+01:00. The offset is fixed, with no
    // summer time.
    const auto secondi = static_cast<std::time_t>(epoca) + (con_offset_italiano ? 3600 : 0);
    std::tm tm{};
    gmtime_r(&secondi, &tm);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
    return std::string(buffer) + (con_offset_italiano ? "+01:00" : "Z");
}

std::string url_pagina(const std::string& bookmaker, const std::string& sport,
                       const std::string& match) {
    // Reserved domain: a simulated surebet never sends anyone to a real site.
    return "https://" + bookmaker + ".example/scommesse/" + slug(sport) + "/" + slug(match);
}

// Sorts its own copy, so the caller's order is untouched. The list must not be empty. With an even
// count the two middle values are averaged: 1.9, 2.0, 2.1 and 2.3 give 2.05.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace

GeneratoreDrussel::GeneratoreDrussel(std::uint64_t seme)
    : rng_(seme) {}

double GeneratoreDrussel::uniforme(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(rng_);
}

// Both ends are included, which is why callers pass the size minus one.
int GeneratoreDrussel::intero(int a, int b) {
    return std::uniform_int_distribution<int>(a, b)(rng_);
}

std::string GeneratoreDrussel::id_nuovo() {
    char buffer[24];
    // The mask keeps 48 bits, exactly the 12 hexadecimal digits of the format; with "sb_" and the
    // terminator that takes 16 of the 24 bytes.
    std::snprintf(buffer, sizeof buffer, "sb_%012llx",
                  static_cast<unsigned long long>(rng_() & 0xffffffffffffULL));
    return buffer;
}

// Returns an empty string, without using a draw, when nothing qualifies. The candidates are
// pointers to the map's keys, valid because the map does not change in here; the result is a copy,
// so it survives a later erase.
std::string GeneratoreDrussel::scegli_attiva(bool solo_a_rischio) {
    std::vector<const std::string*> candidati;
    for (const auto& [id, stato] : attive_) {
        if (!solo_a_rischio || stato.rischio) {
            candidati.push_back(&id);
        }
    }
    if (candidati.empty()) {
        return {};
    }
    return *candidati[static_cast<std::size_t>(intero(0, static_cast<int>(candidati.size()) - 1))];
}

// usati is shared by all the legs of one surebet and grows here, so a bookmaker appears only once
// in the whole surebet.
Surebet GeneratoreDrussel::gamba(const std::string& esito, double quota,
                                 const std::string& bookmaker, const std::string& sport,
                                 const std::string& match, std::vector<std::string>& usati) {
    Surebet g = Surebet::object();
    g["esito"] = esito;
    g["bookmaker"] = bookmaker;
    g["quota"] = quota;
    g["url"] = url_pagina(bookmaker, sport, match);
    Surebet alternative = Surebet::array();
    Surebet linee = Surebet::array();
    // The leg's own price is a line too; aggiorna later finds it there by bookmaker.
    linee.push_back({{"bookmaker", bookmaker}, {"quota", quota}, {"url", g["url"]}});
    const int n_alt = intero(0, 3);
    const int n_altri = intero(0, 4);
    // The first n_alt rounds make alternatives, which also become lines; the remaining ones make
    // lines alone.
    for (int i = 0; i < n_alt + n_altri; ++i) {
        std::string altro;
        // After 20 taken names in a row altro is left empty, and the leg simply ends up with fewer
        // lines.
        for (int tentativi = 0; tentativi < 20; ++tentativi) {
            altro = BOOKMAKER[static_cast<std::size_t>(intero(0, BOOKMAKER.size() - 1))];
            if (std::find(usati.begin(), usati.end(), altro) == usati.end()) {
                break;
            }
            altro.clear();
        }
        if (altro.empty()) {
            break;
        }
        usati.push_back(altro);
        const std::string url = url_pagina(altro, sport, match);
        if (i < n_alt) {
            Surebet a = Surebet::object();
            a["bookmaker"] = altro;
            // One alternative in ten has null odds, three in ten repeat the leg's odds and the
            // rest pay 0.01 to 0.08 less. effettiva keeps the real number, so the list of lines
            // has a price in each case.
            const double r = uniforme(0, 1);
            double effettiva = quota;
            if (r < 0.1) {
                a["quota"] = nullptr; // same odds as the leg
            } else if (r < 0.4) {
                a["quota"] = quota;
            } else {
                effettiva = std::max(1.01, due_decimali(quota - uniforme(0.01, 0.08)));
                a["quota"] = effettiva;
            }
            a["url"] = url;
            a["tolta"] = uniforme(0, 1) < 0.05;
            alternative.push_back(std::move(a));
            linee.push_back({{"bookmaker", altro}, {"quota", effettiva}, {"url", url}});
        } else {
            // The other lines pay 85 % to 97 % of the leg's odds: for 2.00, between 1.70 and 1.94.
            linee.push_back({{"bookmaker", altro},
                             {"quota", std::max(1.01, due_decimali(quota * uniforme(0.85, 0.97)))},
                             {"url", url}});
        }
    }
    // Best odds first. No line beats the leg's own, and the stable sort keeps insertion order
    // among equals, so the leg's own line stays at the top.
    std::stable_sort(linee.begin(), linee.end(), [](const Surebet& a, const Surebet& b) {
        return a["quota"].get<double>() > b["quota"].get<double>();
    });
    // The key is left out when there are no alternatives, so readers must cope with its absence.
    if (!alternative.empty()) {
        g["alternative"] = std::move(alternative);
    }
    g["quote_disponibili"] = std::move(linee);
    // A placeholder: the deviation needs the finished lines, and nuova has it computed once the
    // legs are complete.
    g["scarto_dal_consenso"] = nullptr;
    // The draw is made only for tennis, since the sport is tested first; "Tennis Tavolo" does not
    // match.
    if (sport == "Tennis" && uniforme(0, 1) < 0.3) {
        g["escluso_ritiro"] = true;
    }
    return g;
}

// Measures how far the leg's odds stand from the median of the other bookmakers' lines, in
// percent. With 2.10 against 1.90 and 2.00 the median is 1.95 and the result 7.69. Fewer than two
// other prices are no consensus, and the field becomes null.
void GeneratoreDrussel::ricalcola_consenso(Surebet& gambe) {
    for (auto& g : gambe) {
        std::vector<double> altri;
        for (const auto& l : g["quote_disponibili"]) {
            if (l["bookmaker"] != g["bookmaker"] && l["quota"].is_number()) {
                altri.push_back(l["quota"].get<double>());
            }
        }
        if (altri.size() < 2) {
            g["scarto_dal_consenso"] = nullptr;
            continue;
        }
        const double m = mediana(altri);
        g["scarto_dal_consenso"] = due_decimali((g["quota"].get<double>() - m) / m * 100.0);
    }
}

Evento GeneratoreDrussel::nuova(double adesso) {
    const SportSim& sport = SPORT[static_cast<std::size_t>(intero(0, SPORT.size() - 1))];
    const MercatoSim& mercato =
        sport.mercati[static_cast<std::size_t>(intero(0, sport.mercati.size() - 1))];
    const int casa = intero(0, static_cast<int>(sport.nomi.size()) - 1);
    // Drawn from one position fewer and moved past casa, so the teams always differ without a
    // second draw: with casa 2, a drawn 1 stays 1 and a drawn 2 becomes 3.
    int ospite = intero(0, static_cast<int>(sport.nomi.size()) - 2);
    ospite += ospite >= casa ? 1 : 0;
    const std::string match = std::string(sport.nomi[static_cast<std::size_t>(casa)]) + " vs " +
                              sport.nomi[static_cast<std::size_t>(ospite)];

    // Odds whose inverses add up to less than one: a margin of 0.4 % to 5 %.
    const std::size_t n = mercato.esiti.size();
    std::vector<double> pesi(n);
    double somma = 0;
    for (auto& p : pesi) {
        p = uniforme(0.4, 1.6);
        somma += p;
    }
    const double margine = uniforme(0.004, 0.05);
    std::vector<double> quote(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Each outcome's odds are the total weight over its own, raised by the margin, so before
        // rounding the inverses add up to 1 / (1 + margine). Two equal weights and a margin of
        // 0.02 give 2.04 twice, a sum of 0.980.
        quote[i] = std::max(1.02, due_decimali((1.0 + margine) * somma / pesi[i]));
    }
    // Rounding to two decimals can use up a small margin. The highest odds are raised because a
    // step of 0.05 there changes the sum the least.
    for (;;) {
        double inversi = 0;
        for (const double q : quote) {
            inversi += 1.0 / q;
        }
        if (inversi < 0.999) {
            break;
        }
        *std::max_element(quote.begin(), quote.end()) += 0.05;
    }

    Surebet s = Surebet::object();
    const std::string id = id_nuovo();
    s["id"] = id;
    s["sport"] = std::string(sport.sport_base) + " - " + sport.competizione;
    s["sport_base"] = sport.sport_base;
    s["match"] = match;
    s["mercato"] = mercato.mercato;
    s["mercato_etichetta"] = mercato.etichetta;
    s["mercato_categoria_filtro"] = mercato.categoria;
    // One event in twelve is already in play, having started two and a quarter to three
    // hours ago: a leg marked on it is due for settlement at once. One in twelve starts
    // within the next hour (a quarter to one hour away), so that the board has events that
    // start soon. The same draw decides all, so a seed keeps its sequence.
    const double scarto = uniforme(1800, 72 * 3600);
    // A league always in play folds the whole draw into the same window.
    const double frazione =
        (scarto - 1800) / (72 * 3600 - 1800) / (sport.sempre_in_gioco ? 12.0 : 1.0);
    // Start times are rounded down to the quarter hour. This value stands when the draw lies
    // beyond the first two twelfths, that is about 12 to 72 hours ahead.
    double inizio = std::floor((adesso + scarto) / 900.0) * 900.0;
    if (frazione < 1.0 / 12 || sport.sempre_in_gioco) {
        // The first twelfth is stretched over 2700 seconds: frazione 1/24 gives 8100 + 1350 = 9450
        // seconds ago, before rounding.
        inizio = std::floor((adesso - 2.25 * 3600 - frazione * 12 * 2700) / 900.0) * 900.0;
    } else if (frazione < 2.0 / 12) {
        // The second twelfth is stretched over 1800 seconds: frazione 1/8 gives 1800 + 900 = 2700
        // seconds ahead, before rounding.
        inizio = std::floor((adesso + 1800 + (frazione * 12 - 1) * 1800) / 900.0) * 900.0;
    }
    // About half of the start times carry an Italian offset and the rest end in Z, so a reader has
    // to handle both.
    s["commence_time"] = iso(inizio, uniforme(0, 1) < 0.5);
    // Cut to whole milliseconds.
    s["trovata_il"] = std::floor(adesso * 1000.0) / 1000.0;
    s["timestamp"] = std::floor(adesso * 1000.0) / 1000.0;
    // A multiple of 10 between 50 and 600; in the other 40 % of cases the key is absent.
    if (uniforme(0, 1) < 0.6) {
        s["importo_massimo_consigliato"] = static_cast<double>(intero(5, 60) * 10);
    }
    static const std::array<const char*, 3> RISCHI{"Basso", "Medio", "Alto"};
    s["livello_rischio"] = RISCHI[static_cast<std::size_t>(intero(0, 2))];
    static const std::array<const char*, 4> MOTIVI{
        "Quote stabili da tre giri di scansione.",
        "Scarto alto sul consenso: correzione probabile a breve.",
        "Liquidità ridotta sul mercato: puntate contenute.",
        "Evento in diretta a breve: le quote possono cambiare."};
    s["motivo_fattibilita"] = MOTIVI[static_cast<std::size_t>(intero(0, 3))];
    s["is_niche_sport"] = sport.niche;

    std::vector<std::string> usati;
    Surebet gambe = Surebet::array();
    for (std::size_t i = 0; i < n; ++i) {
        std::string book;
        // Repeats until the name is free. It ends because even three legs with seven further lines
        // each take 24 of the 49 names.
        do {
            const bool nascosto = uniforme(0, 1) < 0.08;
            book = nascosto ? NASCOSTI[static_cast<std::size_t>(intero(0, NASCOSTI.size() - 1))]
                            : BOOKMAKER[static_cast<std::size_t>(intero(0, BOOKMAKER.size() - 1))];
        } while (std::find(usati.begin(), usati.end(), book) != usati.end());
        // Registered before gamba runs, or the leg could get its own bookmaker as an alternative.
        usati.push_back(book);
        gambe.push_back(gamba(mercato.esiti[i], quote[i], book, sport.sport_base, match, usati));
    }
    // The scanner's own split for its test budget of 100.
    double inversi = 0;
    for (const double q : quote) {
        inversi += 1.0 / q;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Stakes in proportion to the inverse odds, so that each outcome returns about the same:
        // 2.10 and 2.05 give 49 and 51. Each is rounded on its own, so with three legs the total
        // may miss 100 slightly.
        gambe[i]["stake_arrotondato"] = std::round(100.0 / quote[i] / inversi);
    }
    ricalcola_consenso(gambe);
    s["gambe"] = std::move(gambe);
    // The state gets its own copy, with no risk attached; the event carries the same value as text
    // and as the value to store.
    attive_[id] = Stato{s, std::nullopt};
    return Evento{s.dump(), id, s};
}

// The id must be a live one, since at() throws otherwise; prossimo takes it from scegli_attiva.
Evento GeneratoreDrussel::aggiorna(const std::string& id, double adesso) {
    Stato& st = attive_.at(id);
    Surebet& s = st.surebet;
    for (auto& g : s["gambe"]) {
        const double q = g["quota"].get<double>();
        // The range leans upwards, by 0.01 on average, and the odds never go below 1.02.
        const double nuova_quota = std::max(1.02, due_decimali(q + uniforme(-0.04, 0.06)));
        g["quota"] = nuova_quota;
        // The leg's own line must follow its odds, or the two would contradict each other. The
        // other lines keep their prices, and the order of the list is not redone.
        for (auto& l : g["quote_disponibili"]) {
            if (l["bookmaker"] == g["bookmaker"]) {
                l["quota"] = nuova_quota;
            }
        }
    }
    ricalcola_consenso(s["gambe"]);
    s["timestamp"] = std::floor(adesso * 1000.0) / 1000.0;
    // A full update ends the risk state, so the stored value no longer has the risk fields.
    st.rischio.reset();
    return Evento{s.dump(), id, s};
}

Evento GeneratoreDrussel::a_rischio(const std::string& id) {
    Stato& st = attive_.at(id);
    const Surebet& gambe = st.surebet["gambe"];
    Surebet tolte;
    const double r = uniforme(0, 1);
    // Covers the shapes that gambe_tolte can take: false in 25 % of cases, null in 20 %, an empty
    // list in 10 % and a list with one leg's bookmaker in the remaining 45 %.
    if (r < 0.25) {
        tolte = false;
    } else if (r < 0.45) {
        tolte = nullptr;
    } else if (r < 0.55) {
        tolte = Surebet::array();
    } else {
        tolte = Surebet::array();
        tolte.push_back(gambe[static_cast<std::size_t>(intero(0, gambe.size() - 1))]["bookmaker"]);
    }
    Surebet quote = Surebet::object();
    Surebet linee = Surebet::object();
    for (const auto& g : gambe) {
        // A removed leg gets no current price. When tolte is the boolean false, the second test
        // lets each leg through whatever gamba_tolta answers.
        if (!feed::gamba_tolta(g, tolte) || tolte.is_boolean()) {
            quote[g["bookmaker"].get<std::string>()] =
                std::max(1.01, due_decimali(g["quota"].get<double>() - uniforme(0, 0.05)));
        }
        Surebet righe = Surebet::array();
        for (const auto& l : g["quote_disponibili"]) {
            // Works on a copy, so a zeroed price goes into the message and not into the stored
            // surebet.
            Surebet riga = l;
            if (uniforme(0, 1) < 0.15) {
                riga["quota"] = 0; // no price this round
            }
            righe.push_back(std::move(riga));
        }
        // Lines are keyed by outcome, whereas the current prices above are keyed by bookmaker.
        linee[g["esito"].get<std::string>()] = std::move(righe);
    }
    Surebet msg = Surebet::object();
    msg["id"] = id;
    msg["tipo"] = "a_rischio";
    msg["gambe_tolte"] = tolte;
    msg["quote_attuali"] = quote;
    msg["stato_linee"] = linee;
    // The risk is kept beside the surebet and not merged into it, which is what lets rientro
    // restore the earlier value.
    st.rischio = msg;
    return Evento{msg.dump(), id, valore_hash(st)};
}

Evento GeneratoreDrussel::rientro(const std::string& id) {
    Stato& st = attive_.at(id);
    st.rischio.reset();
    const Surebet msg{{"id", id}, {"tipo", "rientro"}};
    // The payload has just the id and the type, while the value to store is the whole surebet with
    // the odds it had before the risk.
    return Evento{msg.dump(), id, st.surebet};
}

Evento GeneratoreDrussel::rimozione(const std::string& id) {
    // Nothing is left to store afterwards, so the event carries the id with no value.
    attive_.erase(id);
    const Surebet msg{{"id", id}, {"tipo", "rimozione"}};
    return Evento{msg.dump(), id, std::nullopt};
}

// Merges the risk message into a copy of the surebet. Two keys change name on the way:
// quote_attuali becomes quote_attuali_rischio and stato_linee becomes stato_linee_rischio. Without
// a risk none of the four fields is added here.
Surebet GeneratoreDrussel::valore_hash(const Stato& s) const {
    Surebet v = s.surebet;
    if (s.rischio) {
        // A replayed scenario line may lack any of them: null, never a read past the object.
        const auto campo = [&r = *s.rischio](const char* chiave) {
            const auto it = r.find(chiave);
            return it != r.end() ? *it : Surebet();
        };
        v["a_rischio_attivo"] = true;
        v["gambe_tolte"] = campo("gambe_tolte");
        v["quote_attuali_rischio"] = campo("quote_attuali");
        v["stato_linee_rischio"] = campo("stato_linee");
    }
    return v;
}

// A snapshot of the live surebets in the same form as the values carried by the events, risk
// fields included.
std::vector<std::pair<std::string, Surebet>> GeneratoreDrussel::hash_attive() const {
    std::vector<std::pair<std::string, Surebet>> out;
    out.reserve(attive_.size());
    for (const auto& [id, stato] : attive_) {
        out.emplace_back(id, valore_hash(stato));
    }
    return out;
}

Evento GeneratoreDrussel::prossimo(double adesso) {
    const double r = uniforme(0, 1);
    // The draw is made even when fewer than six surebets are live and a new one is forced. With
    // enough of them the shares are 30 % new, 25 % update, 17 % at risk, 13 % return and 15 %
    // removal: 0.6 gives a_rischio with ten live ones, but nuova with four.
    if (attive_.size() < 6 || r < 0.3) {
        return nuova(adesso);
    }
    if (r < 0.55) {
        return aggiorna(scegli_attiva(false), adesso);
    }
    if (r < 0.72) {
        return a_rischio(scegli_attiva(false));
    }
    if (r < 0.85) {
        // Only a surebet at risk can return; when there is none, an ordinary update takes its
        // place.
        if (const std::string id = scegli_attiva(true); !id.empty()) {
            return rientro(id);
        }
        return aggiorna(scegli_attiva(false), adesso);
    }
    return rimozione(scegli_attiva(false));
}

Evento GeneratoreDrussel::da_messaggio(const Surebet& messaggio) {
    Evento e;
    // Raw text goes out exactly as given, with no id and no change of state, so a scenario can
    // include payloads that are not valid messages.
    if (const auto grezzo = messaggio.find("_payload_grezzo");
        grezzo != messaggio.end() && grezzo->is_string()) {
        e.payload = grezzo->get<std::string>();
        return e;
    }
    e.payload = messaggio.dump();
    const std::string id = feed::chiave_riga(messaggio, "");
    // Without an id there is no state to keep, but the message is still sent.
    if (id.empty()) {
        return e;
    }
    switch (feed::tipo_messaggio(messaggio)) {
    case feed::TipoMessaggio::rimozione:
        attive_.erase(id);
        e.id = id;
        break;
    case feed::TipoMessaggio::a_rischio:
        // A risk for a surebet that is not live is sent as it is, but has no state to attach to:
        // the event then has neither id nor value.
        if (auto it = attive_.find(id); it != attive_.end()) {
            it->second.rischio = messaggio;
            e.id = id;
            e.valore_hash = valore_hash(it->second);
        }
        break;
    case feed::TipoMessaggio::rientro:
        if (auto it = attive_.find(id); it != attive_.end()) {
            it->second.rischio.reset();
            e.id = id;
            e.valore_hash = it->second.surebet;
        }
        break;
    case feed::TipoMessaggio::completa:
        // contains() comes first because reading a missing key of a constant object is not
        // allowed. Only a message with at least one leg replaces the stored surebet, and it clears
        // any risk; others are just sent.
        if (messaggio.contains("gambe") && messaggio["gambe"].is_array() &&
            !messaggio["gambe"].empty()) {
            attive_[id] = Stato{messaggio, std::nullopt};
            e.id = id;
            e.valore_hash = messaggio;
        }
        break;
    }
    return e;
}

} // namespace quillmere::sim
