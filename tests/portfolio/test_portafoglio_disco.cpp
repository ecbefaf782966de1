#include "support/cartella_portafoglio_test.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace quillmere::portfolio;

namespace {

std::string cattura_stdout(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

std::filesystem::perms permessi(const std::filesystem::path& p) {
    return std::filesystem::status(p).permissions() & std::filesystem::perms::mask;
}

constexpr auto SOLO_UTENTE =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

} // namespace

class DiscoTest : public CartellaPortafoglioTest {
protected:
    void deposito(double importo) {
        archivio_->aggiornamento_bloccato(
            [&](Documento& d) { regola_disponibile(d, "snai", importo, "", "deposito"); });
    }

    std::vector<std::string> nomi_nella_cartella() const {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(cartella_)) {
            r.push_back(e.path().filename().string());
        }
        std::sort(r.begin(), r.end());
        return r;
    }
};

// A portfolio named like the temporary or the lock file of another keeps its own name and
// gets helpers of other names, so a save never writes the target in place.
TEST_F(DiscoTest, NomiTemporaneoEBloccoMaiUgualiAlFile) {
    for (const char* nome : {"conti.tmp", "conti.lock", "CONTI.TMP", "conti"}) {
        SCOPED_TRACE(nome);
        std::filesystem::remove_all(cartella_);
        std::filesystem::create_directories(cartella_);
        const auto file = cartella_ / nome;
        usa_file(file);
        deposito(10);
        deposito(5);
        EXPECT_EQ(archivio_->carica()["conti"]["snai"]["disponibile"], 15.0);
        const Documento d = Documento::parse(leggi(file));
        EXPECT_EQ(d["movimenti"].size(), 2u);
        for (const auto& n : nomi_nella_cartella()) {
            EXPECT_TRUE(n == nome || n.find(".lock") != std::string::npos) << n;
        }
    }
}

// The first save into a folder not yet there creates it.
TEST_F(DiscoTest, PrimoSalvataggioInUnaCartellaNuova) {
    const auto file = cartella_ / "nuova" / "sotto" / "conti.json";
    usa_file(file);
    deposito(3);
    EXPECT_EQ(Documento::parse(leggi(file))["conti"]["snai"]["disponibile"], 3.0);
}

// A write that fails half-way leaves the file as it was, also when its name ends in ".tmp".
TEST_F(DiscoTest, ScritturaInterrottaNonToccaIlFile) {
    const auto file = cartella_ / "conti.tmp";
    usa_file(file);
    deposito(10);
    const std::string prima = leggi(file);
    Documento grande = archivio_->carica();
    for (int i = 0; i < 200; ++i) {
        regola_disponibile(grande, "snai", 1, std::string(50, 'x'), "deposito");
    }
    struct rlimit limite {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limite), 0);
    const auto segnale = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit piccolo = limite;
    piccolo.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &piccolo), 0);
    EXPECT_THROW(archivio_->salva(grande), ErroreFilePortafoglio);
    ::setrlimit(RLIMIT_FSIZE, &limite);
    std::signal(SIGXFSZ, segnale);
    EXPECT_EQ(leggi(file), prima);
}

// Only content that does not parse is damage. A folder in the file's place, or a file that
// cannot be opened, stops the load: nothing is moved, nothing is written, and writers refuse.
TEST_F(DiscoTest, ErroreDiLetturaNonEDanno) {
    std::filesystem::create_directory(percorso_);
    std::filesystem::path dentro = percorso_ / "non toccare";
    scrivi(dentro, "x");
    const auto prima = nomi_nella_cartella();
    EXPECT_THROW(archivio_->carica(), ErroreFilePortafoglio);
    EXPECT_THROW(archivio_->carica_in_lettura(), ErroreFilePortafoglio);
    EXPECT_FALSE(archivio_->carica_o_niente());
    EXPECT_THROW(deposito(10), ErroreFilePortafoglio);
    EXPECT_EQ(nomi_nella_cartella().size(), prima.size() + 1) << "solo il file di lock";
    EXPECT_TRUE(std::filesystem::is_directory(percorso_));
    EXPECT_EQ(leggi(dentro), "x");
}

// Bytes after the document, a NUL byte among them, are damage: the file is kept aside and the
// next save cannot lose what followed.
TEST_F(DiscoTest, ByteDopoIlDocumentoSonoDanno) {
    const std::string documento = testo_documento(documento_vuoto());
    for (const std::string& contenuto :
         {documento + std::string("\0{\"altro\": 1}", 13), documento + "{\"altro\": 1}",
          std::string("{\"_sync_versione\": 0,\0 \"conti\": {}}", 35)}) {
        for (const auto& f : altri_file()) {
            std::filesystem::remove(f);
        }
        scrivi(percorso_, contenuto);
        const std::string log = cattura_stdout([this] { archivio_->carica(); });
        EXPECT_NE(log.find("file illeggibile"), std::string::npos) << log;
        const auto copie = altri_file();
        ASSERT_EQ(copie.size(), 1u);
        EXPECT_EQ(leggi(copie[0]), contenuto);
    }
}

// Saving through a symbolic link replaces the link's target and keeps the link.
TEST_F(DiscoTest, CollegamentoSimbolicoScrittoAttraverso) {
    const auto altrove = cartella_ / "altrove";
    std::filesystem::create_directory(altrove);
    const auto vero = altrove / "vero.json";
    deposito(7);
    std::filesystem::rename(percorso_, vero);
    std::filesystem::create_symlink("altrove/vero.json", percorso_);
    deposito(3);
    EXPECT_TRUE(std::filesystem::is_symlink(percorso_));
    EXPECT_EQ(Documento::parse(leggi(vero))["conti"]["snai"]["disponibile"], 10.0);
    EXPECT_FALSE(std::filesystem::exists(cartella_ / "vornic_portafoglio_lab.tmp"));
    EXPECT_FALSE(std::filesystem::exists(altrove / "vero.tmp"));

    // A link to a file not yet there is written through as well.
    std::filesystem::remove(vero);
    deposito(1);
    EXPECT_TRUE(std::filesystem::is_symlink(percorso_));
    EXPECT_EQ(Documento::parse(leggi(vero))["conti"]["snai"]["disponibile"], 1.0);
}

// New portfolio files are the user's alone; an existing file keeps the mode it was given.
TEST_F(DiscoTest, PermessiDelFile) {
    const mode_t vecchia = ::umask(0022);
    deposito(1);
    EXPECT_EQ(permessi(percorso_), SOLO_UTENTE);
    std::filesystem::permissions(percorso_, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_write |
                                                std::filesystem::perms::group_read);
    deposito(1);
    EXPECT_EQ(permessi(percorso_), SOLO_UTENTE | std::filesystem::perms::group_read);
    std::filesystem::permissions(percorso_, SOLO_UTENTE);
    deposito(1);
    EXPECT_EQ(permessi(percorso_), SOLO_UTENTE);
    ::umask(vecchia);
}

// Addresses that share a slug never share a file: the owner is recorded in the document, a
// file that records another account is left to it, and a file without one is adopted.
TEST_F(DiscoTest, IndirizziConLoStessoSlug) {
    const auto file_mario = usa_account("Mario.Rossi@x.it");
    EXPECT_EQ(file_mario.filename(), "vornic_portafoglio_lab_mario_rossi_x_it.json");
    deposito(100);
    EXPECT_EQ(archivio_->carica()[CHIAVE_PROPRIETARIO], "mario.rossi@x.it");

    const auto file_altro = usa_account("mario-rossi@x.it");
    EXPECT_NE(file_altro, file_mario);
    EXPECT_EQ(file_altro.parent_path(), file_mario.parent_path());
    EXPECT_TRUE(std::regex_match(file_altro.filename().string(),
                                 std::regex("vornic_portafoglio_lab_mario_rossi_x_it_[0-9a-f]{8}"
                                            "\\.json")))
        << file_altro;
    EXPECT_EQ(archivio_->carica()["conti"].size(), 0u);
    deposito(1);
    EXPECT_EQ(usa_account("mario-rossi@x.it"), file_altro);
    EXPECT_EQ(archivio_->carica()[CHIAVE_PROPRIETARIO], "mario-rossi@x.it");
    EXPECT_NE(usa_account("mario_rossi@x.it"), file_altro);

    // The owner's other spelling finds its own file, with its money.
    EXPECT_EQ(usa_account(" MARIO.ROSSI@X.IT "), file_mario);
    EXPECT_EQ(archivio_->carica()["conti"]["snai"]["disponibile"], 100.0);
    const auto file_jos = usa_account("jos@x.it");
    deposito(1);
    const auto file_jose = usa_account("josé@x.it");
    EXPECT_NE(file_jose, file_jos);
    EXPECT_EQ(archivio_->carica()["conti"].size(), 0u);

    // A file from before owners were recorded goes to the first account that loads it.
    Documento vecchio = documento_vuoto();
    regola_disponibile(vecchio, "eurobet", 20, "", "deposito");
    const auto file_anna = cartella_ / "vornic_portafoglio_lab_anna_x_it.json";
    scrivi(file_anna, testo_documento(vecchio));
    EXPECT_EQ(usa_account("anna@x.it"), file_anna);
    EXPECT_EQ(archivio_->carica()["conti"]["eurobet"]["disponibile"], 20.0);
    EXPECT_EQ(Documento::parse(leggi(file_anna))[CHIAVE_PROPRIETARIO], "anna@x.it");
    EXPECT_NE(usa_account("anna-@x.it"), file_anna);
}

// Read-only loads move nothing and write nothing, even on damage.
TEST_F(DiscoTest, CaricaInLetturaNonToccaNiente) {
    Documento d = documento_vuoto();
    d["sessioni"] =
        Documento::array({{{"id", "s1"}, {"stato", "aperta"}, {"gambe", {{{"esito", "1"}}}}}});
    const std::string da_migrare = testo_documento(d);
    for (const std::string& contenuto : {std::string("{ guasto"), std::string("[1]"),
                                         std::string("{\"conti\": {}}"), da_migrare}) {
        scrivi(percorso_, contenuto);
        const auto prima = nomi_nella_cartella();
        cattura_stdout([this] { archivio_->carica_in_lettura(); });
        EXPECT_EQ(nomi_nella_cartella(), prima);
        EXPECT_EQ(leggi(percorso_), contenuto);
    }
}
