#include "base/campi_json.h"
#include "base/tempo_iso.h"
#include "generatore_drussel.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using namespace quillmere;

// Where the simulated events start, seen from the moment each one first appears.
struct Inizi {
    int in_gioco = 0;
    int entro_l_ora = 0;
    int piu_tardi = 0;
    double primo_entro_l_ora = 1e9; // seconds to go, the nearest start within the hour
};

Inizi inizi(std::uint64_t seme, int messaggi) {
    sim::GeneratoreDrussel generatore(seme);
    const double ora = 1'797'000'000; // on no quarter hour
    std::set<std::string> visti;
    Inizi r;
    for (int i = 0; i < messaggi; ++i) {
        const double adesso = ora + i * 0.5;
        const auto e = generatore.prossimo(adesso);
        const json s = json::parse(e.payload, nullptr, false);
        if (!s.is_object() || !s.contains("commence_time") || !visti.insert(e.id).second) {
            continue;
        }
        const auto quando =
            base::microsecondi_da_iso(testo_campo(s, "commence_time"), base::SenzaOffset::utc);
        if (!quando) {
            ADD_FAILURE() << s.dump();
            continue;
        }
        const double mancano = static_cast<double>(*quando) / 1e6 - adesso;
        if (mancano <= 0) {
            ++r.in_gioco;
        } else if (mancano <= 3600) {
            ++r.entro_l_ora;
            r.primo_entro_l_ora = std::min(r.primo_entro_l_ora, mancano);
        } else {
            ++r.piu_tardi;
        }
    }
    return r;
}

TEST(GeneratoreDrussel, AlcuniEventiInizianoEntroLOraAltriSonoInGiocoOPiuTardi) {
    for (const std::uint64_t seme : {1ULL, 20261221ULL, 987654321ULL}) {
        const Inizi r = inizi(seme, 3000);
        SCOPED_TRACE(seme);
        EXPECT_GT(r.in_gioco, 0);
        EXPECT_GT(r.piu_tardi, r.entro_l_ora);
        // Enough to see on the board, and not starting the moment they appear.
        EXPECT_GE(r.entro_l_ora, 5);
        EXPECT_GE(r.primo_entro_l_ora, 15 * 60);
    }
}

} // namespace
