#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <zip.h>

namespace quillmere::account {

struct ChiudiZip {
    void operator()(zip_t* z) const;
};
using Zip = std::unique_ptr<zip_t, ChiudiZip>;

// The archive opened for reading with its headers checked against each other; null when it
// is not a zip.
Zip apri_zip(const std::filesystem::path& file);

// An entry name with backslashes read as "/".
std::string con_barre(std::string_view nome);

// A name from the archive as it may be shown: printable, bounded.
std::string mostrabile(std::string_view nome);

// Raises ErroreAggiornamento: "Pacchetto di aggiornamento non valido: {dettaglio} ...".
[[noreturn]] void non_valido(const std::string& dettaglio);

// The file type in an entry's mode bits (S_IFMT), whatever system the entry says made it.
zip_uint32_t tipo_voce(zip_t* z, zip_uint64_t indice);

// Refuses an entry that is a link or anything else than a plain file or folder by its mode
// bits: an extractor that reads them as a link would write one.
void controlla_tipo(zip_t* z, zip_uint64_t indice, const std::string& nome);

// The size an entry declares once unpacked.
std::optional<zip_uint64_t> dimensione_dichiarata(zip_t* z, zip_uint64_t indice);

} // namespace quillmere::account
