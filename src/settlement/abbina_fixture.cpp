#include "settlement/abbina_fixture.h"

#include "base/numeri.h"
#include "base/tempo_iso.h"
#include "base/testo.h"
#include "settlement/confronto_nomi.h"
#include "settlement/marcatori_squadra.h"
#include "settlement/memoria_nomi.h"
#include "settlement/testo_utf8.h"
#include "settlement/vornic_esiti.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quillmere::settlement {

namespace {

struct ChiaveSport {
    std::string_view nome;
    int id;
};

constexpr std::array<ChiaveSport, 15> DIRETTA_SPORT_ID = {{
    {"calcio", 1},
    {"soccer", 1},
    {"tennis", 2},
    {"basket", 3},
    {"basketball", 3},
    {"hockey", 4},
    {"baseball", 6},
    {"pallamano", 7},
    {"handball", 7},
    {"volley", 12},
    {"pallavolo", 12},
    {"volleyball", 12},
    {"cricket", 13},
    {"rugby league", 19},
    {"rugby", 22},
}};

const std::vector<int> DIRETTA_SPORT_FALLBACK = {1, 2, 3, 12, 6, 4, 7};

// These spans are in microseconds, the unit of the parsed instants. Thirty-six hours is
// 129,600,000,000, too much for a 32-bit int, hence the 64-bit type.
constexpr std::int64_t MICRO_ORA = 3600LL * 1000000LL;
constexpr std::int64_t SCARTO_MASSIMO = 36 * MICRO_ORA;
constexpr std::int64_t SCARTO_BONUS = 3 * MICRO_ORA;
constexpr double BONUS_ORARIO = 0.05;

} // namespace

std::vector<int> sport_ids_da_sessione(std::string_view sport) {
    const std::string testo = testo_semplice(sport);
    const auto contiene = [&](std::string_view s) {
        return testo.find(s) != std::string::npos;
    };
    if (testo.empty()) {
        return DIRETTA_SPORT_FALLBACK;
    }
    // Table tennis has no id of its own.
    if (contiene("tennis tavolo") || contiene("tennistavolo") || contiene("ping pong")) {
        return DIRETTA_SPORT_FALLBACK;
    }
    if (contiene("rugby league")) {
        return {19};
    }
    if (contiene("rugby")) {
        return {22, 19};
    }
    auto chiavi = DIRETTA_SPORT_ID;
    std::stable_sort(chiavi.begin(), chiavi.end(),
                     [](const auto& x, const auto& y) { return x.nome.size() > y.nome.size(); });
    for (const auto& c : chiavi) {
        if (contiene(c.nome)) {
            return {c.id};
        }
    }
    return DIRETTA_SPORT_FALLBACK;
}

std::string estrai_campionato_da_sport(std::string_view sport) {
    const auto testo = rifila(sport);
    const size_t pos = testo.find(" - ");
    if (pos == std::string_view::npos) {
        return {};
    }
    // Only the first separator cuts: "Calcio - Serie C - Girone A" gives "Serie C - Girone A".
    return std::string(rifila(testo.substr(pos + 3)));
}

std::vector<QDateTime> giorni_da_chiedere(std::string_view commence_time) {
    const QDateTime t = base::data_ora_da_iso(rifila(commence_time), base::SenzaOffset::utc);
    if (!t.isValid()) {
        return {QDateTime::currentDateTime()};
    }
    return {t, t.addSecs(24 * 3600), t.addSecs(-24 * 3600)};
}

namespace {

// Prepares each row's names and kickoff afresh.
class PreparaOgniVolta final {
public:
    // The reference lasts until the next call with the same posto. Home and away need separate
    // slots because abbina_con still uses the home name after it has asked for the away one.
    const NomeConfronto& nome(const std::string& grezzo, int posto) {
        auto& n = posto == 0 ? casa_ : trasferta_;
        n.emplace(normalizza_nome(grezzo));
        return *n;
    }
    static std::optional<std::int64_t> istante(const std::string& iso) {
        return base::microsecondi_da_iso(rifila(iso), base::SenzaOffset::utc);
    }

private:
    std::optional<NomeConfronto> casa_;
    std::optional<NomeConfronto> trasferta_;
};

// Takes them from a run's memory.
class PreparaDaMemoria final {
public:
    explicit PreparaDaMemoria(MemoriaNomi& memoria)
        : memoria_(memoria) {
        // Runs once for each search, before the first name or time is taken from the shared
        // memory.
        memoria_.inizia_ricerca();
    }
    const NomeConfronto& nome(const std::string& grezzo, int) { return memoria_.nome(grezzo); }
    std::optional<std::int64_t> istante(const std::string& iso) { return memoria_.istante(iso); }

private:
    MemoriaNomi& memoria_;
};

AbbinamentoFixture in_ordine_della_sessione(const RigaFixture& migliore, bool incrociata,
                                            double confidenza) {
    AbbinamentoFixture r;
    r.confidenza = confidenza;
    // Always in the session's order, so the outcome is computed for the right team.
    if (incrociata) {
        // Goals must move with their teams: a row "Roma 2, Lazio 1" found for the session "Lazio -
        // Roma" becomes home Lazio with 1 and away Roma with 2.
        r.home = migliore.away;
        r.away = migliore.home;
        r.home_goals = migliore.away_goals;
        r.away_goals = migliore.home_goals;
    } else {
        r.home = migliore.home;
        r.away = migliore.away;
        r.home_goals = migliore.home_goals;
        r.away_goals = migliore.away_goals;
    }
    r.fixture_id = migliore.fixture_id;
    r.kickoff = migliore.kickoff;
    r.sport_id = migliore.sport_id;
    r.fonte = migliore.fonte;
    return r;
}

// Prepara supplies nome(text, place) and istante(text), so both overloads score rows by the same
// rules. The session's own names are prepared once here, outside the loop.
template <typename Prepara>
std::optional<AbbinamentoFixture> abbina_con(std::string_view match, std::string_view commence_time,
                                             const std::vector<RigaFixture>& righe, double soglia,
                                             Prepara& prepara) {
    const auto squadre = spezza_match(match);
    if (!squadre) {
        return std::nullopt;
    }
    const NomeConfronto casa(normalizza_nome(squadre->first));
    const NomeConfronto trasferta(normalizza_nome(squadre->second));
    const auto m_casa = MarcatoriSquadra::di(squadre->first);
    const auto m_trasferta = MarcatoriSquadra::di(squadre->second);
    // A row whose best possible score stays below the threshold can never be the answer:
    // it could only ever be replaced by a row that reaches the threshold.
    const double minimo_utile = soglia - 0.001;
    const auto inizio = base::microsecondi_da_iso(rifila(commence_time), base::SenzaOffset::utc);

    // Points into righe, which must stay unchanged during the scan; the result is built from
    // copies of its fields.
    const RigaFixture* migliore = nullptr;
    bool migliore_incrociata = false;
    double confidenza_migliore = 0.0;
    for (const auto& riga : righe) {
        bool bonus = false;
        // Time counts only when both instants can be read. Otherwise the row stays in, with
        // neither exclusion nor bonus.
        if (inizio && riga.kickoff) {
            if (const auto k = prepara.istante(*riga.kickoff)) {
                const std::int64_t scarto = std::llabs(*k - *inizio);
                // Both limits are inclusive: a gap of exactly 36 hours is kept, and one of exactly
                // 3 hours earns the bonus.
                if (scarto > SCARTO_MASSIMO) {
                    continue;
                }
                bonus = scarto <= SCARTO_BONUS;
            }
        }
        const double extra = bonus ? BONUS_ORARIO : 0.0;
        const NomeConfronto& rh = prepara.nome(riga.home, 0);
        // Either orientation pairs the home team with one of the session's teams: when neither
        // can reach the threshold even beside a perfect second team, the away name is not read.
        const double casa_rh = limite_similarita(casa, rh);
        const double trasferta_rh = limite_similarita(trasferta, rh);
        // With a threshold of 0.78 the score must reach 0.779. A home bound of 0.55 gives at most
        // (0.55 + 1) / 2 = 0.775 and fails, but with the time bonus it reaches 0.825 and the away
        // name is read.
        if ((casa_rh + 1.0) / 2 + extra < minimo_utile &&
            (trasferta_rh + 1.0) / 2 + extra < minimo_utile) {
            continue;
        }
        const NomeConfronto& ra = prepara.nome(riga.away, 1);
        // The first average is for the direct pairing, the second for the crossed one. Dropping a
        // row here relies on limite_similarita never being lower than similarita_confronto for the
        // same names; a lower bound would lose real matches.
        const double limite = std::max((casa_rh + limite_similarita(trasferta, ra)) / 2,
                                       (limite_similarita(casa, ra) + trasferta_rh) / 2);
        if (limite + extra < minimo_utile) {
            continue;
        }
        // Different sides of one club (women, youth, reserves, City and United) never match:
        // an orientation that pairs them scores nothing.
        const auto m_home = MarcatoriSquadra::di(riga.home);
        const auto m_away = MarcatoriSquadra::di(riga.away);
        const double diretta =
            m_casa.compatibili(m_home) && m_trasferta.compatibili(m_away)
                ? (similarita_confronto(casa, rh) + similarita_confronto(trasferta, ra)) / 2
                : 0.0;
        const double incrociata =
            m_casa.compatibili(m_away) && m_trasferta.compatibili(m_home)
                ? (similarita_confronto(casa, ra) + similarita_confronto(trasferta, rh)) / 2
                : 0.0;
        double punteggio = std::max(diretta, incrociata);
        if (bonus) {
            punteggio += BONUS_ORARIO;
        }
        // An earlier row keeps its place against an equal score.
        if (migliore == nullptr || punteggio > confidenza_migliore) {
            migliore = &riga;
            // When both orientations score the same, the row's own order is kept.
            migliore_incrociata = incrociata > diretta;
            confidenza_migliore = arrotonda(std::min(punteggio, 1.0), 3);
        }
    }
    // Written as a negated comparison so that a threshold that is not a number gives no match.
    if (migliore == nullptr || !(confidenza_migliore >= soglia)) {
        return std::nullopt;
    }
    return in_ordine_della_sessione(*migliore, migliore_incrociata, confidenza_migliore);
}

} // namespace

std::optional<AbbinamentoFixture> abbina_fixture(std::string_view match,
                                                 std::string_view commence_time,
                                                 const std::vector<RigaFixture>& righe,
                                                 double soglia) {
    PreparaOgniVolta prepara;
    return abbina_con(match, commence_time, righe, soglia, prepara);
}

std::optional<AbbinamentoFixture> abbina_fixture(std::string_view match,
                                                 std::string_view commence_time,
                                                 const std::vector<RigaFixture>& righe,
                                                 MemoriaNomi& memoria, double soglia) {
    PreparaDaMemoria prepara(memoria);
    return abbina_con(match, commence_time, righe, soglia, prepara);
}

} // namespace quillmere::settlement
