/*
 * Drives the loading, typed reading, saving and migration of the JSON settings against a throwaway
 * folder tree. A test writes raw files into the executable folder or the data folder, calls
 * carica, salva or _cartella_base, and then checks both the object it gets back and the bytes left
 * on disk. The folder override, the environment variable and the choice of key store belong to the
 * whole process, so the fixture sets them before the test body touches any setting. Log lines are
 * caught from standard output, which makes silence something a test can check too.
 */
#include "base/lettura_config.h"
#include "base/vornic_config.h"
#include "platform/cartelle.h"
#include "platform/deposito_chiave.h"
#include "support/file_prova.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include <QTemporaryDir>

using namespace quillmere::base;
namespace fs = std::filesystem;
namespace platform = quillmere::platform;

namespace {

using quillmere::test::leggi_file;
using quillmere::test::scrivi_file;

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1. The log
// test relies on this to require exactly one finished line.
int righe(const std::string& testo) {
    return static_cast<int>(std::count(testo.begin(), testo.end(), '\n'));
}

// Builds two separate folders under one temporary root: exe_ is where migration copies from, dati_
// is where the settings live. Neither holds a file at the start, so a test that wants a
// configuration has to write it.
class Configurazione : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on with
        // an unusable root.
        ASSERT_TRUE(dir_.isValid());
        radice_ = fs::path(dir_.path().toStdString());
        exe_ = radice_ / "exe";
        dati_ = radice_ / "dati" / "Quillmere";
        fs::create_directories(exe_);
        fs::create_directories(dati_);
        // The variable names the parent folder only; the settings are expected one level below it,
        // in Quillmere, which is why dati_ has one more component than this value.
        qputenv("LOCALAPPDATA", (radice_ / "dati").string().c_str());
        platform::imposta_cartella_eseguibile(exe_);
        platform::imposta_deposito_chiave(platform::DepositoChiave::file);
    }
    // Drops the override before dir_ is destroyed, so later tests in the same process do not look
    // into a deleted folder.
    void TearDown() override { platform::imposta_cartella_eseguibile(std::nullopt); }
    fs::path file_config() const { return dati_ / NOME_FILE_CONFIG; }

    QTemporaryDir dir_;
    fs::path radice_, exe_, dati_;
};

} // namespace

TEST_F(Configurazione, SenzaFileDaIDefaultInCopieSeparate) {
    EXPECT_EQ(PERCORSO_CONFIG(), file_config());
    Config a = carica();
    ASSERT_EQ(a.size(), 51u);
    EXPECT_EQ(a, valori_default());
    // The dumped text also fixes the number's type: 100 and 100.0 compare equal as JSON values,
    // but only the floating one prints as "100.0".
    EXPECT_EQ(a["budget"].dump(), "100.0");
    EXPECT_EQ(a["cooldown_locale_secondi"].dump(), "120");
    EXPECT_EQ(a["soglia_freschezza_minuti"].dump(), "5");
    EXPECT_EQ(a["evidenza_nuove_secondi"].dump(), "10");
    EXPECT_EQ(a["inizio_vicino_minuti"].dump(), "60");
    EXPECT_EQ(a["solo_inizio_vicino"].dump(), "false");
    EXPECT_EQ(a["notifica_desktop_attiva"].dump(), "false");
    EXPECT_EQ(a["risultati_soglia_match"], 0.78);
    EXPECT_EQ(a["suono_notifica"], "tada");
    EXPECT_EQ(a["tema_ui"], "notte");
    EXPECT_EQ(a["risultati_api_provider"], "auto");
    EXPECT_TRUE(a["sport_etichette"].is_object());
    EXPECT_TRUE(a["sport_esclusi"].is_array());
    EXPECT_EQ(a.begin().key(), "budget");
    // Changes a plain value and a nested array in the first copy. If the two loads shared storage,
    // the second would show 5.0 or "calcio".
    a["budget"] = 5.0;
    a["sport_esclusi"].push_back("calcio");
    const Config b = carica();
    EXPECT_EQ(b["budget"], 100.0);
    EXPECT_TRUE(b["sport_esclusi"].empty());
    // Loading alone must not create the file; it appears only on a save.
    EXPECT_FALSE(fs::exists(file_config()));
}

// Keys present in the file replace the defaults one by one, and a key the program does not know
// survives both the load and the next save.
TEST_F(Configurazione, IlFilePrevaleChiavePerChiaveEConservaLeIgnote) {
    scrivi_file(file_config(), R"({"budget": 50, "sport_esclusi": ["tennis"],
        "sport_etichette": {"calcio": "Calcio"}, "chiave_futura": {"a": [1, 2.0]}})");
    Config c = carica();
    EXPECT_EQ(c["budget"], 50);
    EXPECT_EQ(c["sport_esclusi"], Config::array({"tennis"}));
    EXPECT_EQ(c["sport_etichette"], Config({{"calcio", "Calcio"}}));
    EXPECT_EQ(c["precisione_stake_euro"], 1.0);
    // The 51 default keys plus the unknown chiave_futura make 52; the other keys in the file were
    // already among the defaults.
    EXPECT_EQ(c.size(), 52u);

    c["bookmaker_etichette"]["snai"] = "SNAI €";
    salva(c);
    const std::string testo = leggi_file(file_config());
    // Fixes the two-space indentation and shows that the integer 50 is not turned into 50.0 by the
    // merge.
    EXPECT_NE(testo.find("\n  \"budget\": 50,"), std::string::npos) << testo;
    EXPECT_NE(testo.find("\"SNAI €\""), std::string::npos);
    EXPECT_NE(testo.find("\"chiave_futura\""), std::string::npos);
    const Config riletta = carica();
    // Inside an unknown key the number types must last through the round trip as well: 1 stays an
    // integer and 2.0 stays floating.
    EXPECT_EQ(riletta["chiave_futura"]["a"].dump(), "[1,2.0]");
    EXPECT_EQ(riletta, c);
#ifndef _WIN32
    // The user's settings are readable by the user alone.
    EXPECT_EQ(std::filesystem::status(file_config()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

// Valid JSON that is not an object, such as an array or a bare string, is treated like broken
// text: defaults and one log line. A lone null is the exception checked at the end.
TEST_F(Configurazione, FileIlleggibileDaIDefaultUnaRigaDiLogEResta) {
    // A value nested far too deep is refused before parsing: copying it would overflow the stack.
    const std::string profondo =
        "{\"budget\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
    for (const std::string& contenuto :
         {std::string(), std::string("non json"), std::string("[1, 2]"), std::string("\"testo\""),
          std::string("{\"budget\": "), std::string("\xff\xfe{}"), profondo}) {
        scrivi_file(file_config(), contenuto);
        ::testing::internal::CaptureStdout();
        const Config c = carica();
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(c, valori_default()) << contenuto.substr(0, 40);
        EXPECT_EQ(righe(log), 1) << log.substr(0, 200);
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" check.
        EXPECT_EQ(log.rfind("[vornic_config] " + file_config().string() + " illeggibile (", 0), 0u)
            << log;
        EXPECT_NE(log.find("), uso i valori di default."), std::string::npos) << log;
        // The bad file stays byte for byte as it was, so falling back to the defaults does not
        // destroy what the user had written.
        EXPECT_EQ(leggi_file(file_config()), contenuto);
    }
    // A null document gives the defaults without a log line, unlike the contents above.
    scrivi_file(file_config(), "null");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(carica(), valori_default());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// Each reader judges the stored type by itself and falls back for that key alone, so one bad value
// does not spoil the others.
TEST_F(Configurazione, ILettoriUsanoIlDefaultSeIlTipoNonServe) {
    Config c = valori_default();
    c["budget"] = "cento";
    // A floating value is good enough for the integer reader when it is whole: 90.0 is read as 90.
    c["cooldown_locale_secondi"] = 90.0;
    // Zero is not taken as false; the boolean reader ignores the number and returns the default,
    // true.
    c["audio_attivo"] = 0;
    c["suono_notifica"] = Config::array();
    // A list is filtered rather than refused: the 3 is dropped and the two texts keep their order.
    c["sport_esclusi"] = {"calcio", 3, "tennis"};
    c["sport_etichette"] = Config::array({"x"});
    c["auth_api_url"] = "  ";
    c["risultati_api_provider"] = " ";
    c["risultati_api_key"] = "  k1  ";
    EXPECT_EQ(leggi_numero(c, "budget"), 100.0);
    EXPECT_EQ(leggi_intero(c, "cooldown_locale_secondi"), 90);
    EXPECT_TRUE(leggi_bool(c, "audio_attivo"));
    EXPECT_EQ(leggi_testo(c, "suono_notifica"), "tada");
    EXPECT_EQ(leggi_lista_testi(c, "sport_esclusi"),
              (std::vector<std::string>{"calcio", "tennis"}));
    EXPECT_TRUE(leggi_etichette(c, "sport_etichette").empty());
    EXPECT_EQ(indirizzo_servizio(c), DEFAULT_AUTH_API_URL);
    EXPECT_EQ(provider_risultati(c), "auto");
    EXPECT_EQ(chiave_api_risultati(c), "k1");
    // When the whole document is not an object, the reader still answers with the default instead
    // of throwing.
    EXPECT_EQ(leggi_numero(Config::array(), "budget"), 100.0);

    // The theme is compared exactly, so "Giorno" with a capital falls back to "notte" just like an
    // unknown word or a number.
    for (const auto& [tema, atteso] :
         std::vector<std::pair<Config, std::string>>{{"giorno", "giorno"},
                                                     {"notte", "notte"},
                                                     {"Giorno", "notte"},
                                                     {"sera", "notte"},
                                                     {7, "notte"}}) {
        c["tema_ui"] = tema;
        EXPECT_EQ(tema_config(c), atteso) << tema;
    }
    c["auth_api_url"] = " https://servizio.example/api ";
    EXPECT_EQ(indirizzo_servizio(c), "https://servizio.example/api");
}

TEST_F(Configurazione, MigrazioneCopiaUnaVoltaENonCancella) {
    scrivi_file(exe_ / "vornic_config_lab.json", R"({"budget": 70})");
    scrivi_file(exe_ / "vornic_portafoglio_lab.json", "{}");
    scrivi_file(exe_ / "vornic_portafoglio_lab_mario.json", "{\"conti\": []}");
    scrivi_file(exe_ / "gui_client_log.txt", "riga\n");
    scrivi_file(exe_ / "altro.json", "{}");
    // Moves the log's time back 48 hours, so that a copy stamped with the current time would fail
    // the comparison further down.
    const auto vecchio = fs::last_write_time(exe_ / "gui_client_log.txt") - std::chrono::hours(48);
    fs::last_write_time(exe_ / "gui_client_log.txt", vecchio);

    // Asking for the base folder is also what triggers the copy, so this call has to come after
    // the old files are in place.
    EXPECT_EQ(_cartella_base(), dati_);
    for (const char* nome : {"vornic_config_lab.json", "vornic_portafoglio_lab.json",
                             "vornic_portafoglio_lab_mario.json", "gui_client_log.txt"}) {
        EXPECT_EQ(leggi_file(dati_ / nome), leggi_file(exe_ / nome)) << nome;
    }
    // Only recognised names are copied; an unrelated JSON file beside the executable is left out.
    EXPECT_FALSE(fs::exists(dati_ / "altro.json"));
    EXPECT_EQ(fs::last_write_time(dati_ / "gui_client_log.txt"), vecchio);
    EXPECT_EQ(carica()["budget"], 70);

    // Second start: the configuration is there, nothing more is copied.
    scrivi_file(exe_ / "gui_client_crash.txt", "x");
    _cartella_base();
    EXPECT_FALSE(fs::exists(dati_ / "gui_client_crash.txt"));
    EXPECT_TRUE(fs::exists(exe_ / "vornic_config_lab.json"));
}

TEST_F(Configurazione, MigrazioneNullaSeLaDestinazioneHaGiaLaConfigurazione) {
    fs::create_directories(dati_);
    scrivi_file(dati_ / "vornic_config_lab.json", "{}");
    scrivi_file(exe_ / "vornic_config_lab.json", R"({"budget": 70})");
    scrivi_file(exe_ / "vornic_portafoglio_lab.json", "{}");
    _cartella_base();
    EXPECT_EQ(leggi_file(dati_ / "vornic_config_lab.json"), "{}");
    // The decision is made once for the whole set, not file by file: the portfolio is missing
    // here, yet it is not copied because the configuration exists.
    EXPECT_FALSE(fs::exists(dati_ / "vornic_portafoglio_lab.json"));

    // A development tree never migrates.
    fs::remove(dati_ / "vornic_config_lab.json");
    // The configuration was just removed, so without this marker the next call would migrate as in
    // the previous test.
    scrivi_file(exe_ / ".quillmere-sviluppo", radice_.string());
    _cartella_base();
    EXPECT_FALSE(fs::exists(dati_ / "vornic_config_lab.json"));
}

TEST_F(Configurazione, ChiaveApiSpostataInArchivioProtettoEMaiNelLog) {
    const std::string chiave = "SEGRETA-4f9a-7788";
    scrivi_file(file_config().string(),
                R"({"budget": 20, "risultati_api_key": ")" + chiave + "\"}");
    ::testing::internal::CaptureStdout();
    Config c = carica();
    EXPECT_EQ(c["risultati_api_key"], chiave);
    // Once protected, the key leaves the file at once.
    EXPECT_EQ(leggi_file(file_config()).find(chiave), std::string::npos);
    // Moving the key out rewrites the file, and the other settings must come through unchanged.
    EXPECT_NE(leggi_file(file_config()).find("\"budget\": 20"), std::string::npos);
    salva(c);
    // The file no longer holds the key, so this load has to fetch it from the key store and put it
    // back into the object.
    EXPECT_EQ(carica()["risultati_api_key"], chiave);
    c["risultati_api_key"] = "NUOVA-1234";
    salva(c);
    EXPECT_EQ(carica()["risultati_api_key"], "NUOVA-1234");
    const std::string log = ::testing::internal::GetCapturedStdout();

    const std::string testo = leggi_file(file_config());
    EXPECT_NE(testo.find("\"risultati_api_key\": \"\""), std::string::npos) << testo;
    // Looks at each file in the data folder, not just the configuration, so that neither the old
    // nor the new key is left readable anywhere in it.
    for (const auto& voce : fs::directory_iterator(dati_)) {
        const std::string contenuto = leggi_file(voce.path());
        EXPECT_EQ(contenuto.find("SEGRETA"), std::string::npos) << voce.path();
        EXPECT_EQ(contenuto.find("NUOVA-1234"), std::string::npos) << voce.path();
    }
    EXPECT_EQ(log.find("SEGRETA"), std::string::npos);

    c["risultati_api_key"] = "";
    salva(c);
    EXPECT_EQ(carica()["risultati_api_key"], "");
}

TEST_F(Configurazione, SalvataggioFallitoSegnalaEdEIntero) {
    salva(carica());
    Config c = carica();
    c["budget"] = 33.0;
    fs::remove(file_config());
    // Puts a directory where the file should go. The child inside keeps it from being removed or
    // replaced like an empty one, which forces the save to fail.
    fs::create_directories(file_config() / "occupato");
    EXPECT_THROW(salva(c), std::runtime_error);
    EXPECT_EQ(c["budget"], 33.0);
    // A document that is not an object is refused before it can replace the settings.
    EXPECT_THROW(salva(Config::array()), std::runtime_error);
    fs::remove_all(file_config());
    salva(c);
    EXPECT_EQ(carica()["budget"], 33.0);
    // Exactly one entry may remain, so the failed saves must not leave temporary files behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dati_), fs::directory_iterator()), 1);
}
