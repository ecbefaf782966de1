/*
 * Checks the platform layer against real files in a throwaway folder tree: where data, program and
 * temporary files go, how files are replaced, how secrets are stored and which addresses reach the
 * browser. The fixture steers the code through environment variables and process-wide setters, and
 * the tests then look at returned paths, file modes and contents. Within a test the steps are
 * ordered: later checks rely on the variables and files left by earlier ones.
 */
#include "platform/browser.h"
#include "platform/cartelle.h"
#include "platform/deposito_chiave.h"
#include "platform/file_atomico.h"
#include "platform/protezione.h"
#include "platform/segreti.h"
#include "platform/tipo_build.h"
#include "support/file_prova.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

using namespace quillmere::platform;
namespace fs = std::filesystem;

namespace {

using quillmere::test::leggi_file;
using quillmere::test::scrivi_file;

// SetUp sets the variables and the program folder again for each test, so a value changed in one
// test body does not reach the next. TearDown puts back only the program folder and the URL
// opener.
class Piattaforma : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // own folder.
        ASSERT_TRUE(dir_.isValid());
        radice_ = fs::path(dir_.path().toStdString());
        fs::create_directories(radice_ / "dati");
        fs::create_directories(radice_ / "exe");
        fs::create_directories(radice_ / "tmp");
        qputenv("LOCALAPPDATA", (radice_ / "dati").string().c_str());
        qputenv("TMPDIR", (radice_ / "tmp").string().c_str());
        qunsetenv("XDG_RUNTIME_DIR");
        imposta_cartella_eseguibile(radice_ / "exe");
        // The secrets test looks for the key as a file under the data folder, which needs this
        // choice of store.
        imposta_deposito_chiave(DepositoChiave::file);
    }
    void TearDown() override {
        imposta_cartella_eseguibile(std::nullopt);
        // The opener set by the URL test captures a local vector by reference, so it must not stay
        // registered once that test has returned.
        imposta_apritore_url({});
    }
    QTemporaryDir dir_;
    fs::path radice_;
};

// The name carries the user id, for example Quillmere-1000 for uid 1000.
std::string privata_in_tmp() {
    return "Quillmere-" + std::to_string(::getuid());
}

mode_t permessi(const fs::path& p) {
    // Starting from zero means that a failed lstat gives mode 0, which cannot pass for 0700. lstat
    // looks at a link itself, not at its target.
    struct stat info {};
    ::lstat(p.c_str(), &info);
    return info.st_mode & 0777;
}

} // namespace

TEST_F(Piattaforma, CartellaTemporaneaPerUtenteSoloSeFidata) {
    const fs::path runtime = radice_ / "runtime";
    const fs::path in_tmp = radice_ / "tmp" / privata_in_tmp();
    // prepara runs after the cleanup in the loop below, so it starts with neither folder present.
    // An empty attesa means that the function must give no folder at all.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        std::optional<fs::path> attesa;
    };
    // The two levels fail differently. An unsuitable XDG_RUNTIME_DIR only moves the choice to the
    // folder under TMPDIR, while an unsuitable folder there ends in nullopt.
    const std::vector<Caso> casi{
        {"runtime privato",
         [&] {
             fs::create_directory(runtime);
             fs::permissions(runtime, fs::perms::owner_all);
             qputenv("XDG_RUNTIME_DIR", runtime.c_str());
         },
         runtime / "Quillmere"},
        {"senza runtime", [] {}, in_tmp},
        {"runtime aperto a tutti",
         [&] {
             fs::create_directory(runtime);
             fs::permissions(runtime, fs::perms::all);
             qputenv("XDG_RUNTIME_DIR", runtime.c_str());
         },
         in_tmp},
        {"runtime relativo", [] { qputenv("XDG_RUNTIME_DIR", "relativo"); }, in_tmp},
        {"scrivibile da altri",
         [&] {
             fs::create_directory(in_tmp);
             fs::permissions(in_tmp, fs::perms::all);
         },
         std::nullopt},
        {"scrivibile dal gruppo",
         [&] {
             // The mode is set in a separate step because the umask could remove the group write
             // bit at creation.
             fs::create_directory(in_tmp);
             ::chmod(in_tmp.c_str(), 0770);
         },
         std::nullopt},
        {"collegamento",
         [&] {
             // The target is a private folder of the same user, so the link is the only reason
             // left for the refusal.
             fs::create_directory(radice_ / "altrove");
             ::chmod((radice_ / "altrove").c_str(), 0700);
             fs::create_directory_symlink(radice_ / "altrove", in_tmp);
         },
         std::nullopt},
        {"un file", [&] { scrivi_file(in_tmp, "x"); }, std::nullopt},
        {"di un altro utente",
         [&] {
             fs::create_directory(in_tmp);
             ::chmod(in_tmp.c_str(), 0700);
             // Giving a folder away needs root. For other users the test short-circuits and
             // removes the folder, so the case becomes a missing folder that the function creates,
             // and in_tmp is expected.
             if (::getuid() != 0 || ::chown(in_tmp.c_str(), 65534, 65534) != 0) {
                 fs::remove(in_tmp);
             }
         },
         ::getuid() == 0 ? std::nullopt : std::optional<fs::path>(in_tmp)},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        qunsetenv("XDG_RUNTIME_DIR");
        // With an error code, a removal that fails does not throw and end the whole table.
        std::error_code err;
        fs::remove_all(runtime, err);
        fs::remove(in_tmp, err);
        fs::remove_all(in_tmp, err);
        caso.prepara();
        const auto cartella = cartella_temporanea_utente();
        EXPECT_EQ(cartella, caso.attesa);
        if (cartella) {
            EXPECT_TRUE(fs::is_directory(*cartella));
            // In the case without a runtime folder nothing exists beforehand, so this also checks
            // the mode the function gives to a folder it creates.
            EXPECT_EQ(permessi(*cartella), 0700u);
        }
    }
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST_F(Piattaforma, CartellaDatiSecondoIlTipoDiBuild) {
    EXPECT_EQ(tipo_build(), TipoBuild::installata);
    EXPECT_EQ(cartella_quillmere(), radice_ / "dati" / "Quillmere");
    EXPECT_TRUE(fs::is_directory(radice_ / "dati" / "Quillmere"));
    EXPECT_EQ(cartella_file_programma(), radice_ / "exe");

    // A folder that cannot be created falls back to the temporary folder.
    scrivi_file(radice_ / "file", "x");
    // The parent is a regular file, so creation fails even for root, whom folder permissions would
    // not stop.
    qputenv("LOCALAPPDATA", (radice_ / "file" / "sotto").string().c_str());
    EXPECT_EQ(cartella_quillmere(), radice_ / "tmp" / privata_in_tmp());

    // Development tree: the marker names the source tree; data beside the program
    // unless LOCALAPPDATA points elsewhere.
    fs::create_directories(radice_ / "sorgenti");
    // The marker ends with a newline, yet the path expected below has none: the reader has to
    // strip it.
    scrivi_file(radice_ / "exe" / MARCATORE_SVILUPPO, (radice_ / "sorgenti").string() + "\n");
    EXPECT_EQ(tipo_build(), TipoBuild::sviluppo);
    EXPECT_EQ(cartella_file_programma(), radice_ / "sorgenti");
    // An empty value counts as unset here, which sends the data beside the program.
    qputenv("LOCALAPPDATA", "");
    EXPECT_EQ(cartella_quillmere(), radice_ / "exe");
    qputenv("LOCALAPPDATA", (radice_ / "dati").string().c_str());
    EXPECT_EQ(cartella_quillmere(), radice_ / "dati" / "Quillmere");
}

TEST_F(Piattaforma, ScritturaAtomicaSostituisceOLasciaIlVecchio) {
    const auto file = radice_ / "dati" / "f.json";
    std::string errore;
    ASSERT_TRUE(scrivi_file_atomico(file, "uno", &errore)) << errore;
    ASSERT_TRUE(scrivi_file_atomico(file, "due", &errore, true)) << errore;
    EXPECT_EQ(leggi_file(file), "due");
    // The mode is read after the write that passes the extra true argument; the mode left by the
    // first write is not checked.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A missing parent folder is an error with a message; it is not created on the way.
    EXPECT_FALSE(scrivi_file_atomico(radice_ / "manca" / "f.json", "tre", &errore));
    EXPECT_FALSE(errore.empty());
    // Only the file itself remains: no temporary left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(radice_ / "dati"), fs::directory_iterator()), 1);
}

TEST_F(Piattaforma, SegretoProtettoTornaUgualeEResisteAlleAlterazioni) {
    for (const std::string chiaro : {"", "chiave-api-123", "àèì €\n\x01"}) {
        const auto protetto = proteggi_segreto(chiaro);
        ASSERT_TRUE(protetto.has_value());
        // An empty string is found at position 0 of any text, so for that case the search uses
        // 0x7f, a byte the loop below excludes from the output.
        EXPECT_EQ(protetto->find(chiaro.empty() ? "\x7f" : chiaro), std::string::npos);
        for (const unsigned char c : *protetto) {
            EXPECT_TRUE(c >= 0x20 && c < 0x7f) << *protetto;
        }
        EXPECT_EQ(sproteggi_segreto(*protetto), chiaro);
    }
    // Nothing in the test creates this file: it appears as a side effect of the first
    // proteggi_segreto.
    const auto chiave_file = radice_ / "dati" / "Quillmere" / NOME_FILE_CHIAVE;
    struct stat st {};
    ASSERT_EQ(::stat(chiave_file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::file_size(chiave_file), LUNGHEZZA_CHIAVE);

    auto alterato = *proteggi_segreto("segreto");
    // Choosing between A and B guarantees a real change even when the character is already an A.
    alterato[alterato.size() - 3] = alterato[alterato.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(sproteggi_segreto(alterato).has_value());
    // Malformed input gives an empty result rather than an exception: no prefix, a prefix alone,
    // and a prefix followed by characters that do not decode.
    EXPECT_FALSE(sproteggi_segreto("segreto").has_value());
    EXPECT_FALSE(sproteggi_segreto("sb1:").has_value());
    EXPECT_FALSE(sproteggi_segreto("sb1:%%%").has_value());

    // Another user's data folder (another key) cannot read it back.
    const auto protetto = *proteggi_segreto("segreto");
    fs::create_directories(radice_ / "altro");
    // This takes effect only if the key is looked up through the data folder at each call, not
    // kept from the earlier ones.
    qputenv("LOCALAPPDATA", (radice_ / "altro").string().c_str());
    EXPECT_FALSE(sproteggi_segreto(protetto).has_value());
}

TEST_F(Piattaforma, SegretiConNomeSiSalvanoProtetti) {
    ASSERT_TRUE(salva_segreto("risultati_api_key", "abc-123-xyz"));
    EXPECT_EQ(leggi_segreto("risultati_api_key"), "abc-123-xyz");
    const auto file = radice_ / "dati" / "Quillmere" / "segreto_risultati_api_key.txt";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(leggi_file(file).find("abc-123-xyz"), std::string::npos);

    // Saving an empty value deletes the file, and reading then gives no value instead of an empty
    // string.
    ASSERT_TRUE(salva_segreto("risultati_api_key", ""));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(leggi_segreto("risultati_api_key").has_value());

    // The name becomes part of a file name, so separators, capitals, spaces and an empty name are
    // refused.
    for (const char* nome : {"", "../fuori", "a/b", "Maiuscolo", "con spazio"}) {
        EXPECT_FALSE(salva_segreto(nome, "x")) << nome;
    }
}

TEST_F(Piattaforma, SoloIndirizziWebSiAprono) {
    std::vector<std::string> aperti;
    imposta_apritore_url([&aperti](const std::string& url) {
        aperti.push_back(url);
        return true;
    });
    const std::pair<const char*, bool> casi[] = {
        {"https://www.snai.it/sport?sb-evidenzia=2.10|3.40", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/a b", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& [url, atteso] : casi) {
        EXPECT_EQ(apri_url(url), atteso) << url;
    }
    // Refused addresses must not reach the opener: only the three accepted ones are recorded.
    EXPECT_EQ(aperti.size(), 3u);
}
