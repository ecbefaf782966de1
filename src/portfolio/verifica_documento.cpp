#include "portfolio/verifica_documento.h"

#include "portfolio/archivio.h"
#include "portfolio/conti.h"

namespace quillmere::portfolio {

namespace {

// Enough to say what is wrong; a document wrong everywhere does not need a line per field.
constexpr std::size_t MOTIVI_MASSIMI = 8;

class Verifica final {
public:
    explicit Verifica(std::vector<std::string>& motivi)
        : motivi_(motivi) {}

    void motivo(std::string testo) {
        if (motivi_.size() < MOTIVI_MASSIMI) {
            motivi_.push_back(std::move(testo));
        }
    }

    // A field that, when present and not null, is an amount.
    void importo(const Documento& record, const char* chiave, const std::string& dove) {
        const auto v = valore(record, chiave);
        if (!v) {
            return;
        }
        if (!v->is_number()) {
            motivo(dove + ": " + chiave + " non e' un numero");
        } else if (!importo_valido(v->get<double>())) {
            motivo(dove + ": " + chiave + " fuori dai limiti (" + v->dump() + ")");
        }
    }

    void stake(const Documento& gamba, const std::string& dove) {
        const auto v = valore(gamba, "stake");
        if (!v) {
            return;
        }
        if (!v->is_number()) {
            motivo(dove + ": stake non e' un numero");
        } else if (!(v->get<double>() > 0.0) || !importo_valido(v->get<double>())) {
            motivo(dove + ": stake non valido (" + v->dump() + ")");
        }
    }

private:
    static std::optional<Documento> valore(const Documento& record, const char* chiave) {
        const auto it = record.find(chiave);
        if (it == record.end() || it->is_null()) {
            return std::nullopt;
        }
        return *it;
    }

    std::vector<std::string>& motivi_;
};

// A list or map that is present must have its shape; null stands for empty.
bool forma(Verifica& v, const Documento& documento, const char* chiave, bool oggetto) {
    const auto it = documento.find(chiave);
    if (it == documento.end() || it->is_null()) {
        return false;
    }
    if (oggetto ? !it->is_object() : !it->is_array()) {
        v.motivo(std::string(chiave) + (oggetto ? " non e' un oggetto" : " non e' una lista"));
        return false;
    }
    return true;
}

void verifica_conti(Verifica& v, const Documento& conti) {
    for (const auto& [chiave, conto] : conti.items()) {
        const std::string dove = "conto " + chiave;
        if (conto.is_object()) {
            v.importo(conto, "disponibile", dove);
        }
    }
}

void verifica_sessioni(Verifica& v, const Documento& sessioni) {
    for (std::size_t i = 0; i < sessioni.size(); ++i) {
        const Documento& s = sessioni[i];
        const std::string dove = "sessione " + std::to_string(i + 1);
        if (!s.is_object()) {
            continue;
        }
        v.importo(s, "pnl_realizzato", dove);
        const auto gambe = s.find("gambe");
        if (gambe == s.end() || !gambe->is_array()) {
            continue;
        }
        for (std::size_t j = 0; j < gambe->size(); ++j) {
            const Documento& g = (*gambe)[j];
            const std::string dove_gamba = dove + ", gamba " + std::to_string(j + 1);
            if (g.is_object()) {
                v.stake(g, dove_gamba);
            }
        }
    }
}

void verifica_movimenti(Verifica& v, const Documento& movimenti) {
    for (std::size_t i = 0; i < movimenti.size(); ++i) {
        const Documento& m = movimenti[i];
        const std::string dove = "movimento " + std::to_string(i + 1);
        if (m.is_object()) {
            v.importo(m, "importo", dove);
        }
    }
}

} // namespace

std::vector<std::string> motivi_documento_non_valido(const Documento& documento,
                                                     std::string_view proprietario) {
    std::vector<std::string> motivi;
    Verifica v(motivi);
    if (!documento.is_object()) {
        v.motivo("il documento non e' un oggetto");
        return motivi;
    }
    if (const auto it = documento.find(CHIAVE_PROPRIETARIO); it != documento.end()) {
        if (!it->is_string()) {
            v.motivo("proprietario non e' un testo");
        } else if (!proprietario.empty() &&
                   it->get_ref<const std::string&>() != _account_proprietario(proprietario)) {
            v.motivo("il documento appartiene a un altro account");
        }
    }
    if (forma(v, documento, "conti", true)) {
        verifica_conti(v, documento["conti"]);
    }
    if (forma(v, documento, "sessioni", false)) {
        verifica_sessioni(v, documento["sessioni"]);
    }
    if (forma(v, documento, "movimenti", false)) {
        verifica_movimenti(v, documento["movimenti"]);
    }
    return motivi;
}

std::string unisci_motivi(const std::vector<std::string>& motivi) {
    std::string r;
    for (const auto& m : motivi) {
        r += (r.empty() ? "" : "; ") + m;
    }
    return r;
}

} // namespace quillmere::portfolio
