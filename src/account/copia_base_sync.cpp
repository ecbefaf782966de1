#include "account/copia_base_sync.h"

#include "base/annidamento_json.h"
#include "base/campi_json.h"
#include "portfolio/archivio.h"
#include "portfolio/file_portafoglio.h"

#include <system_error>

namespace quillmere::account {

namespace {

// As deep as the portfolio file may be.
constexpr int ANNIDAMENTO_MASSIMO_BASE = 1000;

// The mode of the portfolio file, given to the base before it is replaced (the replacement
// keeps the mode of the file it replaces) and after a first write.
void allinea_permessi(const std::filesystem::path& portafoglio, const std::filesystem::path& base) {
    std::error_code e;
    const auto modo = std::filesystem::status(portafoglio, e).permissions();
    if (e || !std::filesystem::exists(base, e)) {
        return;
    }
    if (std::filesystem::status(base, e).permissions() != modo) {
        std::filesystem::permissions(base, modo, e);
    }
}

} // namespace

std::filesystem::path percorso_base_sync(const std::filesystem::path& portafoglio) {
    std::filesystem::path base = portafoglio;
    base.replace_extension(".base_sync.json");
    return base;
}

std::optional<portfolio::Documento> leggi_base_sync(const std::filesystem::path& portafoglio) {
    const std::filesystem::path base = percorso_base_sync(portafoglio);
    std::error_code e;
    if (!std::filesystem::is_regular_file(base, e)) {
        return std::nullopt;
    }
    try {
        const std::string testo = portfolio::FilePortafoglio::leggi(base);
        if (!base::annidamento_entro(testo, ANNIDAMENTO_MASSIMO_BASE)) {
            return std::nullopt;
        }
        portfolio::Documento copia = portfolio::Documento::parse(testo, nullptr, false);
        if (copia.is_discarded() || !copia.is_object()) {
            return std::nullopt;
        }
        return copia;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void scrivi_base_sync(const std::filesystem::path& portafoglio, const portfolio::Documento& copia) {
    const std::filesystem::path base = percorso_base_sync(portafoglio);
    std::filesystem::path temporaneo = base;
    temporaneo.replace_extension(".tmp");
    allinea_permessi(portafoglio, base);
    portfolio::FilePortafoglio::scrivi_atomico(base, temporaneo, portfolio::testo_documento(copia));
    allinea_permessi(portafoglio, base);
}

bool stessi_dati(const portfolio::Documento& a, const portfolio::Documento& b) {
    for (const char* chiave : {"version", "conti", "sessioni", "movimenti"}) {
        const json* x = campo(a, chiave);
        const json* y = campo(b, chiave);
        if (x != y && (!x || !y || *x != *y)) {
            return false;
        }
    }
    return true;
}

} // namespace quillmere::account
