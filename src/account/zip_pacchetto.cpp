#include "account/zip_pacchetto.h"

#include "account/errore_aggiornamento.h"
#include "account/percorsi_aggiornamento.h"

namespace quillmere::account {

namespace fs = std::filesystem;

void ChiudiZip::operator()(zip_t* z) const {
    zip_discard(z);
}

Zip apri_zip(const fs::path& file) {
    int errore = 0;
    return Zip(zip_open(testo_percorso(file).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &errore));
}

std::string con_barre(std::string_view nome) {
    std::string n(nome);
    for (char& c : n) {
        if (c == '\\') {
            c = '/';
        }
    }
    return n;
}

std::string mostrabile(std::string_view nome) {
    std::string n;
    for (const char c : nome.substr(0, 120)) {
        n += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    }
    return nome.size() > 120 ? n + "..." : n;
}

[[noreturn]] void non_valido(const std::string& dettaglio) {
    throw ErroreAggiornamento("Pacchetto di aggiornamento non valido: " + dettaglio +
                              " Aggiornamento non applicato.");
}

zip_uint32_t tipo_voce(zip_t* z, zip_uint64_t indice) {
    zip_uint8_t sistema = 0;
    zip_uint32_t attributi = 0;
    if (zip_file_get_external_attributes(z, indice, 0, &sistema, &attributi) != 0) {
        return 0;
    }
    return (attributi >> 16) & 0170000;
}

void controlla_tipo(zip_t* z, zip_uint64_t indice, const std::string& nome) {
    constexpr zip_uint32_t LINK = 0120000, FILE = 0100000, CARTELLA = 0040000;
    const zip_uint32_t tipo = tipo_voce(z, indice);
    if (tipo == LINK) {
        non_valido("la voce \"" + mostrabile(nome) + "\" e' un collegamento simbolico.");
    }
    if (tipo != 0 && tipo != FILE && tipo != CARTELLA) {
        non_valido("la voce \"" + mostrabile(nome) + "\" non e' un file ne' una cartella.");
    }
}

std::optional<zip_uint64_t> dimensione_dichiarata(zip_t* z, zip_uint64_t indice) {
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(z, indice, ZIP_FL_ENC_RAW, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) {
        return std::nullopt;
    }
    return info.size;
}

} // namespace quillmere::account
