/*
 * Keeps each named secret in its own file, protected before writing and unprotected after reading.
 * Both public functions get the file from percorso, so a refused name or a missing data folder
 * stops them before any file is touched.
 */
#include "platform/segreti.h"

#include "platform/cartelle.h"
#include "platform/file_atomico.h"
#include "platform/protezione.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace quillmere::platform {

namespace {

bool nome_valido(std::string_view nome) {
    if (nome.empty() || nome.size() > 64) {
        return false;
    }
    for (const char c : nome) {
        // With no dots or separators allowed, a name cannot lead outside the data folder.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::optional<std::filesystem::path> percorso(std::string_view nome) {
    if (!nome_valido(nome)) {
        return std::nullopt;
    }
    const auto cartella = cartella_quillmere();
    if (!cartella) {
        return std::nullopt;
    }
    return *cartella / ("segreto_" + std::string(nome) + ".txt");
}

} // namespace

bool salva_segreto(std::string_view nome, std::string_view chiaro) {
    const auto file = percorso(nome);
    if (!file) {
        return false;
    }
    if (chiaro.empty()) {
        std::error_code err;
        // Removing a file that does not exist sets no error, so clearing an absent secret
        // succeeds.
        std::filesystem::remove(*file, err);
        return !err;
    }
    const auto protetto = proteggi_segreto(chiaro);
    return protetto && scrivi_file_atomico(*file, *protetto + "\n", nullptr, true);
}

std::optional<std::string> leggi_segreto(std::string_view nome) {
    const auto file = percorso(nome);
    if (!file) {
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string testo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The newline added by salva_segreto has to go, because the strict base64 decoding would
    // refuse it.
    while (!testo.empty() && (testo.back() == '\n' || testo.back() == '\r')) {
        testo.pop_back();
    }
    return sproteggi_segreto(testo);
}

} // namespace quillmere::platform
