// One automatic settlement run over a portfolio, headless, with the code the program's
// worker runs: one JSON line per candidate session, then a summary line.
#include "base/lettura_config.h"
#include "base/riga_comando.h"
#include "base/vornic_config.h"
#include "comandi.h"
#include "portfolio/archivio.h"
#include "portfolio/liquidazione/liquidazione_portafoglio.h"
#include "settlement/fonti_http.h"
#include "settlement/impostazioni_fonti.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace quillmere::cli {

namespace {

namespace st = quillmere::settlement;
using json = nlohmann::ordered_json;

RigaComando riga_comando() {
    RigaComando r("quillmere-cli liquida", "[--file F | --account EMAIL] [--config FILE]",
                  "Una liquidazione automatica del portafoglio, come la fa il programma: una riga\n"
                  "JSON per sessione candidata, poi una di riepilogo; il log va su stderr.");
    r.opzione("--file", "F", "il file del portafoglio da usare")
        .opzione("--account", "EMAIL", "il portafoglio dell'account (predefinito: quello comune)")
        .opzione(
            "--config", "FILE",
            "configurazione da cui leggere le fonti dei risultati\n(senza: quella dell'utente)")
        .nota("Esce con 0 a liquidazione compiuta, 1 se non e' riuscita.\n");
    return r;
}

// The log goes to standard error for the whole command; the JSON lines to the real output.
class UscitaJson final {
public:
    // Duplicates the real output, then points descriptor 1 at standard error, so even code that
    // prints to stdout directly cannot mix with the JSON. The flush comes first, so text already
    // buffered still reaches the real output.
    UscitaJson() {
        std::fflush(stdout);
        const int copia = ::dup(::fileno(stdout));
        if (copia >= 0) {
            uscita_ = ::fdopen(copia, "w");
            ::dup2(::fileno(stderr), ::fileno(stdout));
        }
    }
    // The order matters: stdout is flushed while it still leads to standard error, so late log
    // text does not land among the JSON lines. The real output is then put back on descriptor 1
    // before its copy is closed.
    ~UscitaJson() {
        std::fflush(stdout);
        if (uscita_ != nullptr) {
            std::fflush(uscita_);
            ::dup2(::fileno(uscita_), ::fileno(stdout));
            std::fclose(uscita_);
        }
    }
    // A copy would share the same FILE and close it twice.
    UscitaJson(const UscitaJson&) = delete;
    UscitaJson& operator=(const UscitaJson&) = delete;

    void riga(const json& j) {
        // If the output could not be duplicated, no redirection took place and stdout is still the
        // real output.
        FILE* f = uscita_ != nullptr ? uscita_ : stdout;
        const std::string testo = j.dump(-1, ' ', false, json::error_handler_t::replace);
        std::fwrite(testo.data(), 1, testo.size(), f);
        std::fputc('\n', f);
        std::fflush(f);
    }

private:
    // Owned by this object and closed in the destructor; null when there is nothing to restore.
    FILE* uscita_ = nullptr;
};

// The settings as the program reads them: the file's keys over the defaults.
base::Config config_da_file(const std::string& percorso) {
    std::ifstream in(percorso, std::ios::binary);
    if (!in) {
        throw std::runtime_error("impossibile leggere " + percorso);
    }
    std::stringstream testo;
    testo << in.rdbuf();
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // either. Broken JSON and a valid list therefore end in the same error.
    const json letto = json::parse(testo.str(), nullptr, false);
    if (!letto.is_object()) {
        throw std::runtime_error(percorso + ": serve un oggetto JSON");
    }
    base::Config config = base::valori_default();
    // Each top-level key replaces the default whole: a nested object in the file is not merged
    // with the default one, so inner keys it leaves out are gone.
    for (const auto& [chiave, valore] : letto.items()) {
        config[chiave] = valore;
    }
    return config;
}

// Sessions with any other outcome count only in "candidate", so the figures need not add up. With
// outcomes non_decisa, non_decisa and non_trovata among five candidates, it reports 5, 2 and 1,
// while "liquidate" is taken from the run itself.
json riepilogo(const st::EsitoLiquidazionePortafoglio& esito) {
    int non_decise = 0;
    int non_trovate = 0;
    for (const auto& c : esito.candidati) {
        non_decise += c.esito == "non_decisa" ? 1 : 0;
        non_trovate += c.esito == "non_trovata" ? 1 : 0;
    }
    json r = json::object();
    r["candidate"] = esito.candidati.size();
    r["liquidate"] = esito.liquidate;
    r["non_decise"] = non_decise;
    r["non_trovate"] = non_trovate;
    return r;
}

} // namespace

int comando_liquida(int argc, char** argv) {
    RigaComando r = riga_comando();
    if (const auto fine = r.leggi(argc, argv)) {
        return *fine;
    }
    const std::optional<std::string> file = r.valore("--file");
    const std::optional<std::string> account = r.valore("--account");
    const std::optional<std::string> percorso_config = r.valore("--config");
    if (file && account) {
        return r.errore("--file e --account non vanno insieme");
    }
    UscitaJson uscita;
    try {
        const base::Config config =
            percorso_config ? config_da_file(*percorso_config) : base::carica();
        portfolio::Archivio archivio(
            file ? portfolio::FileAccount{std::filesystem::absolute(*file), {}}
                 : portfolio::file_per_account(account));
        st::ParametriLiquidazione parametri;
        parametri.api_key = base::chiave_api_risultati(config);
        parametri.provider = base::provider_risultati(config);
        parametri.soglia = base::leggi_numero(config, "risultati_soglia_match");
        const auto fonti = st::crea_registro_fonti_http(st::ImpostazioniFonti::da_config(config),
                                                        st::crea_accesso_http_fonti());
        const auto esito = st::esegui_liquidazione_portafoglio(archivio, parametri, *fonti);
        for (const auto& c : esito.candidati) {
            uscita.riga(c.in_json());
        }
        uscita.riga(riepilogo(esito));
        return 0;
    } catch (const std::exception& e) {
        uscita.riga(json{{"errore", e.what()}});
        return 1;
    }
}

} // namespace quillmere::cli
