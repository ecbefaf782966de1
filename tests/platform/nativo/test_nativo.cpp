// One table of cases for the native layer, built and run on Linux and (cross-built) on
// Windows: the same behaviour is expected from both implementations.
#include "aiuto_nativo.h"
#include "figlio.h"
#include "platform/nativo/blocco_file.h"
#include "platform/nativo/cartella_locale.h"
#include "platform/nativo/processo.h"

#ifdef _WIN32
#include "platform/nativo/dpapi.h"

// windows.h first: the others need its types.
// clang-format off
#include <windows.h>
#include <dpapi.h>
// clang-format on
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace quillmere::platform::nativo;
using namespace quillmere::test;

namespace {

// --- process alive ---------------------------------------------------------------------

struct CasoProcesso {
    const char* nome;
    // Returns the id to ask about. A child is built in the caller's optional, not in the lambda,
    // because its destructor would kill and collect it before the test has put its question.
    std::function<std::int64_t(std::optional<Figlio>&)> prepara;
    bool vivo;
};

class ProcessoVivo : public testing::TestWithParam<CasoProcesso> {};

TEST_P(ProcessoVivo, RispondeSecondoLoStatoDelProcesso) {
    std::optional<Figlio> figlio;
    const std::int64_t pid = GetParam().prepara(figlio);
    EXPECT_EQ(processo_vivo(pid), GetParam().vivo);
}

// The last two ids belong to no single process. On POSIX kill() takes 0 as the caller's own group
// and -1 as every process it may signal, so an id passed on unfiltered could look alive.
INSTANTIATE_TEST_SUITE_P(
    Casi, ProcessoVivo,
    testing::Values(CasoProcesso{"questo", [](auto&) { return processo_corrente(); }, true},
                    CasoProcesso{"figlio_in_corso",
                                 [](std::optional<Figlio>& f) {
                                     f.emplace(std::vector<std::string>{"dormi"});
                                     return f->pid();
                                 },
                                 true},
                    CasoProcesso{"figlio_finito_non_raccolto",
                                 [](std::optional<Figlio>& f) {
                                     f.emplace(std::vector<std::string>{"esci"});
                                     // The child has ended but its id is still taken: a zombie on
                                     // POSIX, an open handle on Windows. The mere existence of the
                                     // id must not count as life; a plain kill(pid, 0) still
                                     // succeeds on a zombie.
                                     f->aspetta_fine();
                                     return f->pid();
                                 },
                                 false},
                    CasoProcesso{"figlio_finito_e_raccolto",
                                 [](std::optional<Figlio>& f) {
                                     f.emplace(std::vector<std::string>{"esci"});
                                     // Here the id has been given back to the system before the
                                     // question is asked.
                                     EXPECT_EQ(f->raccogli(), 0);
                                     return f->pid();
                                 },
                                 false},
                    CasoProcesso{"zero", [](auto&) { return std::int64_t{0}; }, false},
                    CasoProcesso{"negativo", [](auto&) { return std::int64_t{-1}; }, false}),
    [](const auto& info) { return std::string(info.param.nome); });

// --- local data folder -----------------------------------------------------------------

struct CasoCartella {
    const char* nome;
    const char* utente; // the user folder's name, UTF-8
};

class CartellaLocale : public testing::TestWithParam<CasoCartella> {};

TEST_P(CartellaLocale, LocalAppDataConNomiNonAsciiArrivaIntatta) {
    CartellaTemporanea tmp;
    const fs::path locale = tmp.percorso() / da_utf8(GetParam().utente) / "AppData" / "Local";
    fs::create_directories(locale);
    // The folder exists under its real name first; only then does the variable point to it, as
    // UTF-8 text.
    const VariabileTemporanea variabile("LOCALAPPDATA", in_utf8(locale));

    const std::string letta = cartella_dati_locale();
    EXPECT_EQ(letta, in_utf8(locale));
    // The text works as a path: a file made through it is found in the real folder.
    const fs::path file = da_utf8(letta) / "Quillmere" / "prova.txt";
    fs::create_directories(file.parent_path());
    { std::ofstream(file) << "x"; }
    // Looks through the original path, not the text read back. A name garbled the same way on
    // writing and reading would pass the comparison above but create a different folder.
    EXPECT_TRUE(fs::exists(locale / "Quillmere" / "prova.txt"));
}

// The names grow harder to convert: plain ASCII, two-byte UTF-8 sequences with a space, three-byte
// ones, and a four-byte one that takes a surrogate pair in UTF-16.
INSTANTIATE_TEST_SUITE_P(Casi, CartellaLocale,
                         testing::Values(CasoCartella{"ascii", "mario"},
                                         CasoCartella{"accenti", "Zo\xc3\xab J\xc3\xb8rgensen"},
                                         CasoCartella{"ideogrammi", "\xe5\xb1\xb1\xe7\x94\xb0"},
                                         CasoCartella{"fuori_bmp", "u\xf0\x9f\x98\x80"}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(CartellaLocale, SenzaVariabileUnaCartellaDelSistema) {
    const VariabileTemporanea variabile("LOCALAPPDATA", std::nullopt);
    // The fallback depends on the machine, so the test can only ask that there is one.
    EXPECT_FALSE(cartella_dati_locale().empty());
}

// --- file lock between two processes ---------------------------------------------------

TEST(BloccoFile, TenutoDaUnProcessoVistoDallAltro) {
    CartellaTemporanea tmp;
    const fs::path file = tmp.percorso() / "portafoglio.lock";
    const fs::path pronto = tmp.percorso() / "pronto";
    const fs::path fine = tmp.percorso() / "fine";
    // The child creates pronto only once it holds the lock, so waiting for that file rules out
    // asking too early. It then looks for fine every 50 ms, at most 600 times, and so gives up
    // after about 30 s.
    Figlio figlio({"tieni", in_utf8(file), in_utf8(pronto), in_utf8(fine)});
    ASSERT_TRUE(attendi_file(pronto));

    std::error_code err;
    BloccoFile mio = BloccoFile::prendi(file, false, err);
    EXPECT_FALSE(mio.tenuto());
    EXPECT_EQ(err, std::errc::resource_unavailable_try_again);

    { std::ofstream(fine) << "fine"; }
    // Collecting comes before the next attempt: the child may notice fine up to 50 ms late and
    // holds the lock until it returns. Code 0 also shows that it had the lock, since tieni returns
    // 2 otherwise.
    EXPECT_EQ(figlio.raccogli(), 0);
    mio = BloccoFile::prendi(file, false, err);
    EXPECT_TRUE(mio.tenuto()) << err.message();

    // Now held here: another process is refused at once, and takes it once released.
    EXPECT_EQ(Figlio({"prova", in_utf8(file)}).raccogli(), 3);
    mio.rilascia();
    EXPECT_EQ(Figlio({"prova", in_utf8(file)}).raccogli(), 0);
}

TEST(BloccoFile, LiberatoQuandoIlProcessoMuore) {
    CartellaTemporanea tmp;
    const fs::path file = tmp.percorso() / "portafoglio.lock";
    const fs::path pronto = tmp.percorso() / "pronto";
    {
        // Nobody creates "mai", so the child does not let go by itself while the test runs. The
        // end of the block kills and collects it, and the lock is asked for only after the process
        // is gone.
        Figlio figlio({"tieni", in_utf8(file), in_utf8(pronto), in_utf8(tmp.percorso() / "mai")});
        ASSERT_TRUE(attendi_file(pronto));
    } // killed
    std::error_code err;
    EXPECT_TRUE(BloccoFile::prendi(file, true, err).tenuto()) << err.message();
}

TEST(BloccoFile, CartellaInesistenteDaUnErrore) {
    CartellaTemporanea tmp;
    std::error_code err;
    EXPECT_FALSE(BloccoFile::prendi(tmp.percorso() / "manca" / "x.lock", false, err).tenuto());
    EXPECT_TRUE(err);
    // A missing folder must not look like a lock held elsewhere: a caller could retry the second
    // for ever, but the first does not pass by waiting.
    EXPECT_NE(err, std::errc::resource_unavailable_try_again);
}

#ifdef _WIN32
// --- user data protection (Windows only) -----------------------------------------------

Byte byte_di(const std::string& testo) {
    return Byte(testo.begin(), testo.end());
}

TEST(Dpapi, AndataERitorno) {
    // The second text has its length given because the zero byte would end it after one character.
    // The third, 70000 bytes, does not fit a 16-bit length.
    for (const std::string& chiaro :
         {std::string("token-segreto"), std::string("a\0b\xff", 4), std::string(70000, 'k')}) {
        const auto blob = proteggi_utente(byte_di(chiaro));
        ASSERT_TRUE(blob);
        EXPECT_NE(*blob, byte_di(chiaro));
        EXPECT_EQ(sproteggi_utente(*blob), byte_di(chiaro));
    }
}

TEST(Dpapi, RifiutaUnBlobNonNostro) {
    const auto blob = proteggi_utente(byte_di("token-segreto"));
    ASSERT_TRUE(blob);
    Byte alterato = *blob;
    // In the sealed data: wine leaves the blob's header unchecked (Windows does not).
    alterato[alterato.size() - 30] ^= 0x40;
    Byte troncato(blob->begin(), blob->begin() + static_cast<std::ptrdiff_t>(blob->size() / 2));

    // Made by the system under another secret (as another program or user would have it).
    Byte entropia = byte_di("altro-programma");
    // 13 is the length of "token-segreto" without its final zero. The cast is needed because
    // DATA_BLOB has no const pointer; the call only reads the input.
    DATA_BLOB in{static_cast<DWORD>(13),
                 reinterpret_cast<BYTE*>(const_cast<char*>("token-segreto"))};
    DATA_BLOB extra{static_cast<DWORD>(entropia.size()), entropia.data()};
    DATA_BLOB out{};
    ASSERT_TRUE(::CryptProtectData(&in, L"altro", &extra, nullptr, nullptr,
                                   CRYPTPROTECT_UI_FORBIDDEN, &out));
    // Copied before LocalFree, since the system allocated the buffer behind out.
    const Byte estraneo(out.pbData, out.pbData + out.cbData);
    ::LocalFree(out.pbData);

    const std::pair<const char*, Byte> rifiutati[] = {{"alterato", alterato},
                                                      {"troncato", troncato},
                                                      {"altro segreto", estraneo},
                                                      {"vuoto", Byte{}},
                                                      {"non un blob", byte_di("non un blob")}};
    // Each refusal has to come back as an empty result; the name tells which blob was accepted
    // instead.
    for (const auto& [nome, blob_rifiutato] : rifiutati) {
        EXPECT_FALSE(sproteggi_utente(blob_rifiutato)) << nome;
    }
}
#endif

} // namespace
