#include "account/copie_sync.h"

#include "base/log.h"
#include "base/motivo_sistema.h"
#include "portfolio/archivio.h"
#include "portfolio/errore_portafoglio.h"
#include "portfolio/file_portafoglio.h"
#include "portfolio/verifica_documento.h"

#include <system_error>

#include <QDateTime>

namespace quillmere::account {

namespace {

using json = nlohmann::ordered_json;

bool vuota(const json& documento) {
    for (const char* chiave : {"conti", "sessioni", "movimenti"}) {
        const auto it = documento.find(chiave);
        if (it != documento.end() && (it->is_object() || it->is_array()) && !it->empty()) {
            return false;
        }
    }
    return true;
}

std::filesystem::path accanto(const std::filesystem::path& portafoglio, const std::string& nome) {
    return portafoglio.parent_path() / (portafoglio.stem().string() + "." + nome + ".json");
}

void scrivi_accanto(const std::filesystem::path& percorso, const json& documento) {
    std::filesystem::path temporaneo = percorso;
    temporaneo.replace_extension(".tmp");
    portfolio::FilePortafoglio::scrivi_atomico(percorso, temporaneo,
                                               portfolio::testo_documento(documento));
}

} // namespace

std::vector<std::string> motivi_copia_rifiutata(const json& ricevuta,
                                                const portfolio::Documento& locale,
                                                std::string_view proprietario) {
    auto motivi = portfolio::motivi_documento_non_valido(ricevuta, proprietario);
    if (motivi.empty() && vuota(ricevuta) && !vuota(locale)) {
        motivi.emplace_back("la copia del servizio e' vuota");
    }
    return motivi;
}

std::optional<std::filesystem::path>
conserva_copia_rifiutata(const std::filesystem::path& portafoglio, const json& ricevuta) {
    const QString quando = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const auto percorso = accanto(portafoglio, "ricevuto-non-valido-" + quando.toStdString());
    try {
        scrivi_accanto(percorso, ricevuta);
        return percorso;
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio_sync] copia rifiutata non conservata: ") +
                 e.what());
        return std::nullopt;
    }
}

void conserva_prima_del_sync(const std::filesystem::path& portafoglio,
                             const portfolio::Documento& locale) {
    // A device that never saved has nothing to keep, and perhaps no folder yet.
    std::error_code err;
    if (!std::filesystem::exists(portafoglio, err)) {
        return;
    }
    scrivi_accanto(accanto(portafoglio, "prima-del-sync"), locale);
}

std::optional<std::string> motivo_disco(const std::exception& errore) {
    if (const auto* e = dynamic_cast<const portfolio::ErroreFilePortafoglio*>(&errore)) {
        return e->motivo().empty() ? std::string(e->what()) : e->motivo();
    }
    if (const auto* e = dynamic_cast<const std::system_error*>(&errore)) {
        return motivo_sistema(e->code());
    }
    return std::nullopt;
}

} // namespace quillmere::account
