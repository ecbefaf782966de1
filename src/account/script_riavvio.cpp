#include "account/script_riavvio.h"

#include "account/errore_aggiornamento.h"
#include "account/modelli_script.h"
#include "platform/nativo/sistema.h"

#include <utility>
#include <vector>

namespace quillmere::account {

namespace {

using Sostituzioni = std::vector<std::pair<std::string, std::string>>;

// Replaces every "{{NAME}}" in turn. The search resumes after the inserted value, so a value that
// contains its own placeholder cannot make the loop run forever.
std::string sostituisci(std::string modello, const Sostituzioni& valori) {
    for (const auto& [segnaposto, valore] : valori) {
        const std::string chiave = "{{" + segnaposto + "}}";
        for (auto pos = modello.find(chiave); pos != std::string::npos;
             pos = modello.find(chiave, pos + valore.size())) {
            modello.replace(pos, chiave.size(), valore);
        }
    }
    return modello;
}

// Cuts after the last separator of either kind: "C:\app\Quillmere.exe" gives "Quillmere.exe". A
// path ending in a separator gives an empty name, which the quoting step then rejects.
std::string nome_file(const std::string& percorso) {
    const auto barra = percorso.find_last_of("/\\");
    return barra == std::string::npos ? percorso : percorso.substr(barra + 1);
}

// A double quote would end the quoted `set` value early and a line break would split the command.
// The null has its own search because find_first_of reads its C string only up to the first null.
void controlla_percorso(const std::string& percorso) {
    if (percorso.empty() || percorso.find_first_of("\"\r\n") != std::string::npos ||
        percorso.find('\0') != std::string::npos) {
        throw ErroreAggiornamento("percorso non utilizzabile nello script: " + percorso);
    }
}

// Inside `set "NAME=value"` only "%" still means something to the interpreter.
std::string per_bat(const std::string& valore) {
    controlla_percorso(valore);
    std::string uscita;
    for (const char c : valore) {
        uscita += c == '%' ? std::string("%%") : std::string(1, c);
    }
    return uscita;
}

// A single quote cannot be escaped inside single quotes, so the text is closed, an escaped quote
// added and the text reopened: it's becomes 'it'\''s'.
std::string per_sh(const std::string& valore) {
    controlla_percorso(valore);
    std::string uscita = "'";
    for (const char c : valore) {
        uscita += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return uscita + "'";
}

template <typename Quota> Sostituzioni valori(const ParametriScript& p, Quota quota) {
    return {{"APP_DIR", quota(p.app)},
            {"PACCHETTO", quota(p.pacchetto)},
            {"STAGING", quota(p.staging)},
            {"STATO", quota(p.stato)},
            {"CONFERMA", quota(p.conferma)},
            {"LAUNCHER", quota(p.launcher)},
            {"NOME_LAUNCHER", quota(nome_file(p.launcher))},
            {"LOG_FALLIMENTO", quota(p.log_fallimento)},
            {"LOCK", quota(p.lock)},
            {"SCRIPT", quota(p.script)},
            {"PID", std::to_string(p.pid)},
            {"MAX_TENTATIVI", std::to_string(p.max_tentativi)},
            {"ATTESA_CONFERMA", std::to_string(p.attesa_conferma_s)}};
}

// Existing carriage returns are dropped and one is put before each line feed, so mixed input comes
// out uniform: "a\r\nb\n" becomes "a\r\nb\r\n".
std::string con_crlf(const std::string& testo) {
    std::string uscita;
    uscita.reserve(testo.size() + testo.size() / 16);
    for (const char c : testo) {
        if (c == '\n') {
            uscita += '\r';
        }
        if (c != '\r') {
            uscita += c;
        }
    }
    return uscita;
}

} // namespace

std::string script_bat(const ParametriScript& parametri) {
    return con_crlf(sostituisci(MODELLO_SCRIPT_BAT, valori(parametri, per_bat)));
}

std::string script_sh(const ParametriScript& parametri) {
    return sostituisci(MODELLO_SCRIPT_SH, valori(parametri, per_sh));
}

std::string genera_script_riavvio(const ParametriScript& parametri) {
    return platform::nativo::SU_WINDOWS ? script_bat(parametri) : script_sh(parametri);
}

} // namespace quillmere::account
