// Files, folders, environment and sound of the native layer: one table of cases run on
// Linux and, cross-built, on Windows.
#include "aiuto_nativo.h"
#include "platform/nativo/ambiente.h"
#include "platform/nativo/cartella_locale.h"
#include "platform/nativo/sistema.h"
#include "platform/nativo/sostituzione_file.h"
#include "platform/nativo/suonatore_nativo.h"
#include "platform/nativo/suono.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using namespace quillmere::platform::nativo;
using namespace quillmere::test;

namespace {

// The order is whatever the system gives. That is enough for comparing with a list of one name;
// more names would need sorting first.
std::vector<std::string> nomi_in(const fs::path& cartella) {
    std::vector<std::string> nomi;
    for (const auto& voce : fs::directory_iterator(cartella)) {
        nomi.push_back(in_utf8(voce.path().filename()));
    }
    return nomi;
}

// --- replacing a file whole ------------------------------------------------------------

struct CasoSostituzione {
    const char* nome;
    const char* file; // UTF-8
    // Without a value there is no file yet and the replacement has to create it.
    std::optional<std::string> vecchio;
    std::string nuovo;
    bool temporaneo_rimasto; // a temporary file of an interrupted write is there already
};

class SostituzioneFile : public testing::TestWithParam<CasoSostituzione> {};

TEST_P(SostituzioneFile, IlNuovoContenutoInteroENessunTemporaneo) {
    const auto& caso = GetParam();
    CartellaTemporanea tmp;
    const fs::path file = tmp.percorso() / da_utf8(caso.file);
    fs::path temporaneo = file;
    temporaneo += ".tmp";
    if (caso.vecchio) {
        scrivi_tutto(file, *caso.vecchio);
    }
    if (caso.temporaneo_rimasto) {
        // The leftover is longer than the new text: 5000 bytes against the 5 of "nuovo". If it
        // were reopened without being emptied, 4995 old bytes would follow the new ones into the
        // file.
        scrivi_tutto(temporaneo, std::string(5000, 'z'));
    }
    const auto esito =
        sostituisci_file(file, temporaneo, caso.nuovo, PermessiFile::come_il_vecchio, false);
    // The result converts to true on failure, hence the reversed check.
    ASSERT_FALSE(esito) << esito.codice.message();
    EXPECT_EQ(leggi_tutto(file), caso.nuovo);
    // One comparison covers two things: the name arrived unchanged, and no temporary file is left
    // beside it.
    EXPECT_EQ(nomi_in(tmp.percorso()), std::vector<std::string>{caso.file});
}

// The sizes go from none to 3 << 20, that is 3145728 bytes, and one text shrinks from 10000 bytes
// to 5, so an old tail would show. The six arbitrary bytes include a zero and a line end that text
// mode on Windows would alter.
INSTANTIATE_TEST_SUITE_P(
    Casi, SostituzioneFile,
    testing::Values(
        CasoSostituzione{"nuovo", "p.json", std::nullopt, "{}", false},
        CasoSostituzione{"piu_corto", "p.json", std::string(10000, 'x'), "breve", false},
        CasoSostituzione{"vuoto", "p.json", "vecchio", "", false},
        CasoSostituzione{"byte_qualsiasi", "p.json", "v", std::string("a\0b\xff\r\n", 6), false},
        CasoSostituzione{"oltre_un_blocco", "p.json", "v", std::string(3 << 20, 'g'), false},
        CasoSostituzione{"nome_non_ascii", "portafoglio \xc3\xa0\xc3\xa9 \xe5\xb1\xb1.json", "v",
                         "nuovo", false},
        CasoSostituzione{"temporaneo_rimasto", "p.json", "v", "nuovo", true}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(SostituzioneFile, UnFallimentoLasciaIlVecchioENessunTemporaneo) {
    CartellaTemporanea tmp;
    const fs::path& c = tmp.percorso();
    // A folder where the file should be: the rename cannot replace it.
    fs::create_directories(c / "cartella" / "dentro");
    scrivi_tutto(c / "vecchio.json", "vecchio");
    scrivi_tutto(c / "altrui.tmp", "di un altro");
    struct Caso {
        const char* nome;
        fs::path file, temporaneo;
        bool esclusivo;
        // The step at which the replacement must report its failure.
        PassoSostituzione passo;
    };
    // The second case asks for exclusive creation while the temporary file exists, so it stops at
    // crea. The third gets as far as writing its temporary file and fails only at the rename.
    const Caso casi[] = {
        {"cartella_mancante", c / "manca" / "f.json", c / "manca" / "f.tmp", false,
         PassoSostituzione::crea},
        {"temporaneo_altrui", c / "vecchio.json", c / "altrui.tmp", true, PassoSostituzione::crea},
        {"al_posto_di_una_cartella", c / "cartella", c / "cartella.tmp", false,
         PassoSostituzione::sostituisci},
    };
    for (const auto& caso : casi) {
        const auto esito = sostituisci_file(caso.file, caso.temporaneo, "nuovo",
                                            PermessiFile::predefiniti, caso.esclusivo);
        EXPECT_TRUE(esito) << caso.nome;
        EXPECT_EQ(esito.passo, caso.passo) << caso.nome;
    }
    // After the failures the old file and the other's temporary file keep their content. The
    // temporary file made by the third case is gone, and the missing folder was not created on the
    // way.
    EXPECT_EQ(leggi_tutto(c / "vecchio.json"), "vecchio");
    EXPECT_EQ(leggi_tutto(c / "altrui.tmp"), "di un altro");
    EXPECT_TRUE(fs::is_directory(c / "cartella" / "dentro"));
    EXPECT_FALSE(fs::exists(c / "cartella.tmp"));
    EXPECT_FALSE(fs::exists(c / "manca"));
}

#ifndef _WIN32
TEST(SostituzioneFile, PermessiDelNuovoFile) {
    CartellaTemporanea tmp;
    const auto modo = [](const fs::path& f) {
        struct stat st {};
        ::stat(f.c_str(), &st);
        // Drops the file type bits: a regular file's 0100600 becomes 0600.
        return st.st_mode & 07777;
    };
    const fs::path f = tmp.percorso() / "f";
    ASSERT_FALSE(
        sostituisci_file(f, tmp.percorso() / "t", "1", PermessiFile::come_il_vecchio, true));
    EXPECT_EQ(modo(f), 0600u) << "nuovo: dell'utente soltanto";
    ::chmod(f.c_str(), 0640);
    // Creation is exclusive and the temporary name is the same each time, so this also fails if
    // the previous call left "t" behind.
    ASSERT_FALSE(
        sostituisci_file(f, tmp.percorso() / "t", "2", PermessiFile::come_il_vecchio, true));
    EXPECT_EQ(modo(f), 0640u) << "il modo del vecchio resta";
    // The old file has 0640 at this point, so 0600 can only come from the requested permissions.
    ASSERT_FALSE(sostituisci_file(f, tmp.percorso() / "t", "3", PermessiFile::solo_utente, true));
    EXPECT_EQ(modo(f), 0600u);
}
#endif

// --- environment and folders -----------------------------------------------------------

TEST(Ambiente, VariabiliInUtf8) {
    const std::string valori[] = {"mario", "Zo\xc3\xab \xe5\xb1\xb1 u\xf0\x9f\x98\x80", ""};
    for (const std::string& valore : valori) {
        const VariabileTemporanea v("QUILLMERE_PROVA_NATIVO", valore);
        EXPECT_EQ(variabile_ambiente("QUILLMERE_PROVA_NATIVO"), valore);
    }
    // An absent variable is told apart from one that is set: the answer is nullopt, not a text.
    const VariabileTemporanea assente("QUILLMERE_PROVA_NATIVO", std::nullopt);
    EXPECT_EQ(variabile_ambiente("QUILLMERE_PROVA_NATIVO"), std::nullopt);
}

TEST(Ambiente, IlProgrammaConosceIlSuoPercorso) {
    const fs::path exe = da_utf8(percorso_eseguibile());
    EXPECT_TRUE(fs::is_regular_file(exe)) << in_utf8(exe);
    // stem() drops the .exe, so one name serves both systems. Renaming the test program means
    // changing it here too.
    EXPECT_EQ(exe.stem(), "test_nativo");
}

TEST(CartellaTemporaneaUtente, DentroLaCartellaTemporaneaDellUtente) {
    CartellaTemporanea tmp;
    const fs::path privata = tmp.percorso() / da_utf8("Zo\xc3\xab \xe5\xb1\xb1");
    fs::create_directory(privata);
    // Sets exactly 0700 whatever the umask left; a runtime directory under XDG_RUNTIME_DIR is
    // meant to be open to its owner alone.
    fs::permissions(privata, fs::perms::owner_all, fs::perm_options::replace);
    // Windows takes TMP (then TEMP), the others XDG_RUNTIME_DIR.
    const VariabileTemporanea a("TMP", in_utf8(privata));
    const VariabileTemporanea b("TEMP", in_utf8(privata));
    const VariabileTemporanea c("XDG_RUNTIME_DIR", in_utf8(privata));
    const std::string cartella = cartella_temporanea_utente();
    EXPECT_EQ(da_utf8(cartella), privata / "Quillmere");
    EXPECT_TRUE(fs::is_directory(privata / "Quillmere"));
    // The folder exists by now, and finding it there must not count as a failure or lead to
    // another name.
    EXPECT_EQ(cartella_temporanea_utente(), cartella) << "la seconda volta la stessa";
}

// --- sound on a machine without audio ----------------------------------------------------

// A 16-bit mono wave of `ms` milliseconds of silence.
std::string onda(int ms) {
    // 16 bytes for each millisecond, so always whole samples: 200 ms give 3200 bytes. The product
    // is made in 32 bits and wraps above 268435 ms.
    const std::uint32_t dati = 8000u * 2u * static_cast<std::uint32_t>(ms) / 1000u;
    std::string w;
    // Lowest byte first, as RIFF wants, whatever the machine's own order: 8000 is written as 40 1F
    // 00 00.
    const auto u32 = [&w](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            w += static_cast<char>((v >> (8 * i)) & 0xff);
        }
    };
    const auto u16 = [&w](std::uint16_t v) {
        w += static_cast<char>(v & 0xff);
        w += static_cast<char>(v >> 8);
    };
    w += "RIFF";
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk, 8 of the
    // data header, then the samples.
    u32(36 + dati);
    w += "WAVEfmt ";
    // The fmt chunk has 16 bytes: format 1 (PCM), 1 channel, 8000 samples a second, 16000 bytes a
    // second, 2 bytes per sample frame, 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    w += "data";
    u32(dati);
    w.append(dati, '\0');
    return w;
}

// The call ends, whatever it answers: an absent or stuck audio device must not hold it.
template <typename Chiamata> bool finisce(Chiamata chiamata) {
    // launch::async forces a thread of its own. A deferred call would not start during wait_for,
    // which would then never report ready.
    auto futuro = std::async(std::launch::async, chiamata);
    return futuro.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

TEST(Suono, LeChiamateDelSistemaTornano) {
    CartellaTemporanea tmp;
    const fs::path wave = tmp.percorso() / da_utf8("suono \xc3\xa8.wav");
    scrivi_tutto(wave, onda(200));
    // Only the return counts; without an audio device an error is a fair answer.
    EXPECT_TRUE(finisce([&] { return suona_file_wave(wave); }));
    EXPECT_TRUE(finisce([] { return suona_tono(1000, 100); }));
    // A missing file never plays the system's default sound in its place.
    std::error_code mancante;
    // The assignment runs on the other thread. The future being ready orders it before the check
    // below.
    EXPECT_TRUE(finisce([&] { return mancante = suona_file_wave(tmp.percorso() / "no.wav"); }));
    EXPECT_TRUE(mancante);
}

TEST(Suono, IlSuonatoreNonFaAspettareEDiceCosaNonVa) {
    CartellaTemporanea tmp;
    const fs::path lungo = tmp.percorso() / "lungo.wav";
    scrivi_tutto(lungo, onda(3000));
    // Guards righe, which the player's callback may fill from another thread. Both are declared
    // outside the block so that they outlive the player.
    std::mutex m;
    std::vector<std::string> righe;
    {
        SuonatoreNativo suonatore([&](const std::string& riga) {
            const std::lock_guard lock(m);
            righe.push_back(riga);
        });
        const auto prima = std::chrono::steady_clock::now();
        EXPECT_TRUE(suonatore.avvia({lungo, 1000, 350, 2}));
        // The limit is half the length of the sound, so a call that played it to the end could not
        // pass.
        EXPECT_LT(std::chrono::steady_clock::now() - prima, std::chrono::milliseconds(1500))
            << "avvia aspetta la fine di un suono di 3 s";
        ASSERT_TRUE(attendi([&] { return !suonatore.occupato(); }, 30));

        {
            const std::lock_guard lock(m);
            // Without audio the first sound may have left lines of its own; the checks below are
            // about the missing file only.
            righe.clear();
        }
        ASSERT_TRUE(suonatore.avvia({tmp.percorso() / "manca.wav", 1000, 50, 1}));
        ASSERT_TRUE(attendi([&] { return !suonatore.occupato(); }, 30));
    }
    // The player has been destroyed by now, so the lines are read without the lock.
    ASSERT_FALSE(righe.empty());
    // rfind with position 0 tests the beginning only. The first line must name the file that
    // failed and announce the tone played in its place.
    EXPECT_EQ(righe[0].rfind("Riproduzione di ", 0), 0u) << righe[0];
    EXPECT_NE(righe[0].find("manca.wav"), std::string::npos) << righe[0];
    EXPECT_NE(righe[0].find("suono il tono"), std::string::npos) << righe[0];
}

TEST(Suono, CartellaDeiSuoniDiSistema) {
    {
        const VariabileTemporanea v("WINDIR", "C:\\Finestre \xc3\xa8");
        // The variable is followed on both systems; only the separator before Media differs.
        const std::string attesa =
            SU_WINDOWS ? "C:\\Finestre \xc3\xa8\\Media" : "C:\\Finestre \xc3\xa8/Media";
        EXPECT_EQ(cartella_suoni_di_sistema(), attesa);
    }
    const VariabileTemporanea v("WINDIR", std::nullopt);
    // Without the variable a usual location is assumed on Windows alone.
    EXPECT_EQ(cartella_suoni_di_sistema(), SU_WINDOWS ? "C:\\Windows\\Media" : "");
}

} // namespace
