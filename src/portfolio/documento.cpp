#include "portfolio/documento.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

#include <QUuid>

namespace quillmere::portfolio {

bool _stato_aperto(std::string_view stato) {
    return stato == STATO_APERTA || stato == STATO_COMPLETA || stato == STATO_PARZIALE ||
           stato == STATO_SPEZZATA;
}

bool _stato_riusabile(std::string_view stato) {
    return _stato_aperto(stato) || stato == STATO_ANNULLATA;
}

Documento documento_vuoto() {
    Documento d = Documento::object();
    d["version"] = 1;
    d["conti"] = Documento::object();
    d["sessioni"] = Documento::array();
    d["movimenti"] = Documento::array();
    d["_sync_versione"] = 0;
    return d;
}

void _assicura_struttura(Documento& documento) {
    if (!documento.is_object()) {
        documento = documento_vuoto();
        return;
    }
    if (!documento["conti"].is_object()) {
        documento["conti"] = Documento::object();
    }
    for (const char* chiave : {"sessioni", "movimenti"}) {
        if (!documento[chiave].is_array()) {
            documento[chiave] = Documento::array();
        }
    }
}

std::string _nuovo_id() {
    const QByteArray hex = QUuid::createUuid().toByteArray(QUuid::Id128);
    return std::string(hex.constData(), 12);
}

namespace {

// Length of the blank code point at the start (or end) of the text, 0 when none. Covers the
// characters that count as white space in text typed or pasted anywhere.
bool _spazio_unicode(char32_t c) {
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool _spazio_ascii(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
}

std::size_t _blank_iniziale(std::string_view t) {
    if (t.empty()) {
        return 0;
    }
    const auto b0 = static_cast<unsigned char>(t[0]);
    if (_spazio_ascii(b0)) {
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0 && t.size() >= 2) {
        const char32_t c = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(t[1]) & 0x3Fu);
        return _spazio_unicode(c) ? 2 : 0;
    }
    if ((b0 & 0xF0) == 0xE0 && t.size() >= 3) {
        const char32_t c = ((b0 & 0x0Fu) << 12) |
                           ((static_cast<unsigned char>(t[1]) & 0x3Fu) << 6) |
                           (static_cast<unsigned char>(t[2]) & 0x3Fu);
        return _spazio_unicode(c) ? 3 : 0;
    }
    return 0;
}

std::size_t _blank_finale(std::string_view t) {
    if (t.empty()) {
        return 0;
    }
    if (_spazio_ascii(static_cast<unsigned char>(t.back()))) {
        return 1;
    }
    for (std::size_t n = 2; n <= 3 && n <= t.size(); ++n) {
        const std::string_view coda = t.substr(t.size() - n);
        if (_blank_iniziale(coda) == n) {
            return n;
        }
    }
    return 0;
}

} // namespace

std::string_view _taglia(std::string_view testo) {
    while (const std::size_t n = _blank_iniziale(testo)) {
        testo.remove_prefix(n);
    }
    while (const std::size_t n = _blank_finale(testo)) {
        testo.remove_suffix(n);
    }
    return testo;
}

const std::string* _campo_testo(const Documento& record, const char* chiave) {
    if (!record.is_object()) {
        return nullptr;
    }
    const auto it = record.find(chiave);
    if (it == record.end() || !it->is_string()) {
        return nullptr;
    }
    return it->get_ptr<const std::string*>();
}

std::string _testo_o(const Documento& record, const char* chiave, std::string_view predefinito) {
    const std::string* t = _campo_testo(record, chiave);
    return t ? *t : std::string(predefinito);
}

std::optional<double> _valore_numero(const Documento& valore) {
    if (valore.is_number()) {
        const double v = valore.get<double>();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (valore.is_string()) {
        // Other devices may have stored a number as text.
        const std::string t(_taglia(valore.get_ref<const std::string&>()));
        if (t.empty()) {
            return std::nullopt;
        }
        char* fine = nullptr;
        errno = 0;
        const double v = std::strtod(t.c_str(), &fine);
        if (fine != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) {
            return std::nullopt;
        }
        return v;
    }
    return std::nullopt;
}

double _numero_o(const Documento& record, const char* chiave, double predefinito) {
    if (!record.is_object()) {
        return predefinito;
    }
    const auto it = record.find(chiave);
    if (it == record.end()) {
        return predefinito;
    }
    return _valore_numero(*it).value_or(predefinito);
}

bool _vero(const Documento& record, const char* chiave) {
    if (!record.is_object()) {
        return false;
    }
    const auto it = record.find(chiave);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

void _ricalcola_stato_sessione(Documento& sessione) {
    if (!sessione.is_object()) {
        return;
    }
    const auto it_gambe = sessione.find("gambe");
    if (it_gambe == sessione.end() || !it_gambe->is_array() || it_gambe->empty()) {
        sessione["stato"] = STATO_APERTA;
        return;
    }
    if (_testo_o(sessione, "stato", "") == STATO_LIQUIDATA) {
        return;
    }
    const Documento& gambe = *it_gambe;
    std::set<std::string, std::less<>> piazzati;
    bool una_piazzata = false;
    for (const auto& g : gambe) {
        if (_testo_o(g, "stato", "") == GAMBA_PIAZZATA) {
            una_piazzata = true;
            const std::string testo = _testo_o(g, "esito", "");
            const std::string_view esito = _taglia(testo);
            if (!esito.empty()) {
                piazzati.emplace(esito);
            }
        }
    }
    if (!una_piazzata) {
        sessione["stato"] = STATO_ANNULLATA;
        return;
    }
    bool attesa_scoperta = false;
    bool non_fatta_scoperta = false;
    for (const auto& g : gambe) {
        const std::string stato = _testo_o(g, "stato", "");
        if (stato != GAMBA_NON_FATTA && stato != GAMBA_IN_ATTESA) {
            continue;
        }
        const std::string testo = _testo_o(g, "esito", "");
        const std::string_view esito = _taglia(testo);
        const bool scoperta = esito.empty() || piazzati.find(esito) == piazzati.end();
        if (scoperta) {
            (stato == GAMBA_NON_FATTA ? non_fatta_scoperta : attesa_scoperta) = true;
        }
    }
    if (!attesa_scoperta && !non_fatta_scoperta) {
        sessione["stato"] = STATO_COMPLETA;
    } else if (non_fatta_scoperta) {
        sessione["stato"] = STATO_SPEZZATA;
    } else {
        sessione["stato"] = STATO_PARZIALE;
    }
}

bool _migra_documento(Documento& documento) {
    if (!documento.is_object()) {
        return false;
    }
    const auto it = documento.find("sessioni");
    if (it == documento.end() || !it->is_array()) {
        return false;
    }
    bool cambiato = false;
    for (auto& s : *it) {
        if (!s.is_object()) {
            continue;
        }
        const auto it_gambe = s.find("gambe");
        if (it_gambe != s.end() && it_gambe->is_array()) {
            for (auto& g : *it_gambe) {
                if (!g.is_object()) {
                    continue;
                }
                const auto it_id = g.find("id");
                const bool manca =
                    it_id == g.end() || it_id->is_null() ||
                    (it_id->is_string() && it_id->get_ref<const std::string&>().empty());
                if (manca) {
                    g["id"] = _nuovo_id();
                    cambiato = true;
                }
            }
        }
        const auto it_stato = s.find("stato");
        if (it_stato != s.end() && it_stato->is_string() &&
            it_stato->get_ref<const std::string&>() == STATO_LIQUIDATA) {
            continue;
        }
        const Documento prima = it_stato == s.end() ? Documento() : *it_stato;
        _ricalcola_stato_sessione(s);
        if (s["stato"] != prima) {
            cambiato = true;
        }
    }
    return cambiato;
}

} // namespace quillmere::portfolio
