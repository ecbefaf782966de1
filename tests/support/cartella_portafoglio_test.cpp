/*
 * Gives each test an empty portfolio store in its own temporary folder, plus helpers to read,
 * write and list the files there.
 */
#include "support/cartella_portafoglio_test.h"

#include <fstream>
#include <sstream>

void CartellaPortafoglioTest::SetUp() {
    ASSERT_TRUE(temporanea_.isValid());
    qputenv("LOCALAPPDATA", temporanea_.path().toUtf8());
    // Drops a hook left by an earlier test, since it is shared by the whole process.
    quillmere::portfolio::registra_hook_salvataggio({});
    // Must follow the change of LOCALAPPDATA, from which the default path is taken.
    percorso_ = quillmere::portfolio::imposta_percorso_per_account(std::nullopt);
    cartella_ = percorso_.parent_path();
}

void CartellaPortafoglioTest::TearDown() {
    quillmere::portfolio::registra_hook_salvataggio({});
}

std::string CartellaPortafoglioTest::leggi(const std::filesystem::path& p) {
    // Binary mode keeps line endings as they are; a missing file reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void CartellaPortafoglioTest::scrivi(const std::filesystem::path& p, const std::string& testo) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << testo;
}

std::vector<std::filesystem::path> CartellaPortafoglioTest::altri_file() const {
    std::vector<std::filesystem::path> r;
    // The order of the entries is unspecified, so callers should not rely on it.
    for (const auto& e : std::filesystem::directory_iterator(cartella_)) {
        if (e.path() != percorso_ && e.path().extension() != ".lock") {
            r.push_back(e.path());
        }
    }
    return r;
}
