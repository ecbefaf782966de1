#include "pacchetti_test.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>
#include <zip.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

namespace quillmere::test {

std::string byte_casuali(std::size_t n, unsigned seme) {
    // The standard fixes this generator's sequence, so a seed gives the same bytes on each
    // platform.
    std::mt19937 generatore(seme);
    std::string dati(n, '\0');
    for (char& c : dati) {
        c = static_cast<char>(generatore() & 0xff);
    }
    return dati;
}

bool scrivi_zip(const std::filesystem::path& percorso, const std::vector<VoceZip>& voci) {
    int errore = 0;
    zip_t* z = zip_open(percorso.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &errore);
    if (!z) {
        return false;
    }
    for (const VoceZip& v : voci) {
        zip_source_t* sorgente = zip_source_buffer(z, v.contenuto.data(), v.contenuto.size(), 0);
        const zip_int64_t indice =
            sorgente ? zip_file_add(z, v.nome.c_str(), sorgente, ZIP_FL_ENC_RAW) : -1;
        if (indice < 0) {
            zip_source_free(sorgente);
            zip_discard(z);
            return false;
        }
        const auto i = static_cast<zip_uint64_t>(indice);
        zip_set_file_compression(z, i, v.compressa ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        const zip_uint32_t modo = v.modo           ? v.modo
                                  : v.collegamento ? 0120777
                                                   : (v.eseguibile ? 0100755 : 0100644);
        zip_file_set_external_attributes(z, i, 0, static_cast<zip_uint8_t>(v.sistema), modo << 16);
    }
    return zip_close(z) == 0;
}

bool dichiara_dimensione(const std::filesystem::path& zip, const std::string& nome,
                         std::uint32_t dimensione) {
    std::string dati = leggi_file(zip);
    const auto scrivi = [&dati, dimensione](std::size_t pos) {
        for (int i = 0; i < 4; ++i) {
            dati[pos + static_cast<std::size_t>(i)] =
                static_cast<char>((dimensione >> (8 * i)) & 0xff);
        }
    };
    // Local header: size at 22, name at 30; central header: size at 24, name at 46.
    int trovati = 0;
    for (const auto& [firma, campo, inizio_nome] :
         {std::tuple{std::string("PK\3\4"), 22, 30}, std::tuple{std::string("PK\1\2"), 24, 46}}) {
        for (auto pos = dati.find(firma); pos != std::string::npos;
             pos = dati.find(firma, pos + 1)) {
            if (dati.compare(pos + static_cast<std::size_t>(inizio_nome), nome.size(), nome) == 0) {
                scrivi(pos + static_cast<std::size_t>(campo));
                ++trovati;
            }
        }
    }
    if (trovati != 2) {
        return false;
    }
    scrivi_file(zip, dati);
    return true;
}

VoceZip marcatore_build(int build, const std::string& radice) {
    return {radice + "_internal/.quillmere-installata",
            "Quillmere 9.9.9 (build " + std::to_string(build) + ")\n"};
}

std::string zip_in_memoria(std::vector<VoceZip> voci, std::size_t riempitivo) {
    if (riempitivo > 0) {
        // Beside the other entries: inside their root folder when they all have it.
        const bool radice =
            !voci.empty() && std::all_of(voci.begin(), voci.end(), [](const auto& v) {
                return v.nome.rfind("Quillmere/", 0) == 0;
            });
        voci.push_back({std::string(radice ? "Quillmere/" : "") + "_internal/dati.bin",
                        byte_casuali(riempitivo)});
    }
    QTemporaryDir cartella;
    const std::filesystem::path file = cartella.filePath(QStringLiteral("p.zip")).toStdString();
    return scrivi_zip(file, voci) ? leggi_file(file) : std::string();
}

std::string sha256_di(const std::string& dati) {
    return QCryptographicHash::hash(QByteArray::fromStdString(dati), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

} // namespace quillmere::test
