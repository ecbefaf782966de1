// Where the native layer meets another process: the detached start of a script, the
// standard streams of a program without a console, the report of a program that faults.
// The same cases run on Linux and, cross-built, on Windows.
#include "aiuto_nativo.h"
#include "figlio.h"
#include "platform/nativo/avvio_staccato.h"
#include "platform/nativo/processo.h"

#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;
using namespace quillmere::platform::nativo;
using namespace quillmere::test;

namespace {

// --- detached start like a double click ------------------------------------------------

// A script that runs the helper, which writes its id and stays until told to end.
fs::path script_che_segna(const fs::path& cartella, const fs::path& segno, const fs::path& fine) {
#ifdef _WIN32
    // Names relative to the script's folder, where it starts: wine's cmd reads a script in
    // the code page only, whatever chcp says.
    const fs::path script = cartella / "avvia.bat";
    scrivi_tutto(script, "@\"" + programma_figlio() + "\" segna \"" + in_utf8(segno.filename()) +
                             "\" \"" + in_utf8(fine.filename()) + "\"\r\n");
#else
    const fs::path script = cartella / "avvia.sh";
    scrivi_tutto(script, "exec '" + programma_figlio() + "' segna '" + in_utf8(segno) + "' '" +
                             in_utf8(fine) + "'\n");
#endif
    return script;
}

class AvvioStaccato : public testing::TestWithParam<const char*> {};

TEST_P(AvvioStaccato, LoScriptParteEVivePerContoSuo) {
    CartellaTemporanea tmp;
    const fs::path cartella = tmp.percorso() / da_utf8(GetParam());
    fs::create_directories(cartella);
    const fs::path segno = cartella / "pid.txt";
    const fs::path fine = cartella / "fine";
    const fs::path script = script_che_segna(cartella, segno, fine);

    ASSERT_EQ(avvia_script_staccato(script), "");
    ASSERT_TRUE(attendi_file(segno, 30)) << "lo script non e' partito";
    const std::int64_t pid = std::stoll(leggi_tutto(segno));
    EXPECT_NE(pid, processo_corrente());
    EXPECT_TRUE(processo_vivo(pid));

    scrivi_tutto(fine, "fine");
    EXPECT_TRUE(attendi([pid] { return !processo_vivo(pid); }, 30));
}

INSTANTIATE_TEST_SUITE_P(Cartelle, AvvioStaccato,
                         testing::Values("semplice", "con spazi", "Zo\xc3\xab \xe5\xb1\xb1"),
                         [](const auto& info) { return "caso" + std::to_string(info.index); });

// --- standard streams without a console ------------------------------------------------

struct CasoFlussi {
    const char* nome;
    SenzaFlussi senza;
    int codice;          // 1: standard output seen, + 2: standard error seen
    const char* nel_log; // what the missing streams wrote into the log
};

class FlussiStandard : public testing::TestWithParam<CasoFlussi> {};

TEST_P(FlussiStandard, IFlussiMancantiFinisconoNelLogInCoda) {
    CartellaTemporanea tmp;
    const fs::path log = tmp.percorso() / da_utf8("log \xc3\xa8.txt");
    scrivi_tutto(log, "prima\n");
    Figlio figlio({"flussi", in_utf8(log)}, GetParam().senza);
    EXPECT_EQ(figlio.raccogli(), GetParam().codice);
    EXPECT_EQ(leggi_tutto(log), std::string("prima\n") + GetParam().nel_log);
}

INSTANTIATE_TEST_SUITE_P(Casi, FlussiStandard,
                         testing::Values(CasoFlussi{"entrambi", {false, false}, 3, ""},
                                         CasoFlussi{"senza_uscita", {true, false}, 2, "uscita\n"},
                                         CasoFlussi{"senza_errore", {false, true}, 1, "errore\n"},
                                         CasoFlussi{
                                             "senza_console", {true, true}, 0, "uscita\nerrore\n"}),
                         [](const auto& info) { return std::string(info.param.nome); });

// --- fault report ----------------------------------------------------------------------

struct CasoGuasto {
    const char* tipo;
    const char* motivo; // in the report, the same words on both systems
};

class RapportoGuasti : public testing::TestWithParam<CasoGuasto> {};

// "--- YYYY-MM-DD HH:MM:SS ---"
bool riga_data(const std::string& riga) {
    const std::string forma = "--- dddd-dd-dd dd:dd:dd ---";
    if (riga.size() != forma.size()) {
        return false;
    }
    for (std::size_t i = 0; i < forma.size(); ++i) {
        const bool cifra = std::isdigit(static_cast<unsigned char>(riga[i])) != 0;
        if (forma[i] == 'd' ? !cifra : riga[i] != forma[i]) {
            return false;
        }
    }
    return true;
}

TEST_P(RapportoGuasti, IlProcessoCheCadeScriveIlSuoRapporto) {
    CartellaTemporanea tmp;
    const fs::path rapporto = tmp.percorso() / da_utf8("crash \xc3\xa0.txt");
    scrivi_tutto(rapporto, "voce precedente\n");
    Figlio figlio({"guasto", GetParam().tipo, in_utf8(rapporto)}, {false, true});
    EXPECT_NE(figlio.raccogli(), 0);

    const std::string testo = leggi_tutto(rapporto);
    ASSERT_EQ(testo.rfind("voce precedente\n\n", 0), 0u) << testo;
    const std::size_t inizio = std::string("voce precedente\n\n").size();
    const std::size_t fine_data = testo.find('\n', inizio);
    ASSERT_NE(fine_data, std::string::npos) << testo;
    EXPECT_TRUE(riga_data(testo.substr(inizio, fine_data - inizio))) << testo;
    EXPECT_EQ(testo.find("\n--- ", fine_data), std::string::npos) << "una voce sola: " << testo;
    EXPECT_NE(testo.find(GetParam().motivo), std::string::npos) << testo;
    const std::size_t stack = testo.find("\nStack:\n");
    ASSERT_NE(stack, std::string::npos) << testo;
    EXPECT_GT(testo.size(), stack + 10) << "nessun frame: " << testo;
}

INSTANTIATE_TEST_SUITE_P(Casi, RapportoGuasti,
                         testing::Values(CasoGuasto{"memoria", "(accesso non valido alla memoria)"},
                                         CasoGuasto{"divisione", "(errore aritmetico)"},
                                         CasoGuasto{"interruzione", "SIGABRT (interruzione)"},
                                         CasoGuasto{"pila", "Stack:"}),
                         [](const auto& info) { return std::string(info.param.tipo); });

} // namespace
