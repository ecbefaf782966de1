#include "support/cartella_portafoglio_test.h"

#include <fstream>
#include <sstream>

void CartellaPortafoglioTest::SetUp() {
    ASSERT_TRUE(temporanea_.isValid());
    qputenv("LOCALAPPDATA", temporanea_.path().toUtf8());
    percorso_ = usa_account(std::nullopt);
    cartella_ = percorso_.parent_path();
}

std::filesystem::path CartellaPortafoglioTest::usa_account(std::optional<std::string_view> email) {
    archivio_.reset();
    archivio_ = std::make_shared<quillmere::portfolio::Archivio>(
        quillmere::portfolio::file_per_account(email));
    return archivio_->percorso();
}

void CartellaPortafoglioTest::usa_file(const std::filesystem::path& file) {
    archivio_.reset();
    archivio_ = std::make_shared<quillmere::portfolio::Archivio>(file);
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
