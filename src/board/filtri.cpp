/*
 * Decides whether a surebet is shown and keeps the filter lists inside the JSON configuration in
 * order. The filter checks compare a surebet's sport, market and bookmakers with the exclusion
 * lists, while the registration functions add values seen in surebets to the lists of known ones.
 * Both sides derive sport and market keys through the same helpers, so a key registered here is
 * the one an exclusion is later compared with. The only shared state is the caller's configuration
 * object, and the functions that edit it return whether it changed. `_precarica_elenchi_filtro`
 * also rewrites excluded sports as normalised keys, the form the filter looks up.
 */
#include "board/filtri.h"

#include "base/campi_json.h"
#include "base/testo.h"
#include "board/definizioni.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace quillmere::board {

namespace {

// The blanks belong to the separator, so a hyphen inside a name, as in "A-B", does not split it.
constexpr std::string_view TRATTINO = " - ";
constexpr std::string_view LINEETTA = " \xE2\x80\x93 "; // en dash between blanks

bool inizia_con(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(0, p.size()) == p;
}

// The static sport keys from the longest to the shortest.
const std::vector<std::string>& chiavi_sport_per_lunghezza() {
    // Built once, on the first call; later calls return the same sorted list.
    static const std::vector<std::string> chiavi = [] {
        std::vector<std::string> c;
        for (const auto& v : SPORT_DISPONIBILI()) {
            c.push_back(v.chiave);
        }
        std::stable_sort(c.begin(), c.end(), [](const std::string& a, const std::string& b) {
            return a.size() > b.size();
        });
        return c;
    }();
    return chiavi;
}

// Returns the array under `chiave`, creating it when absent and replacing a value of another type,
// whose content is lost. The reference points into `config`, so adding another key to `config` may
// invalidate it.
json& lista_in(json& config, const std::string& chiave) {
    json& l = config[chiave];
    if (!l.is_array()) {
        l = json::array();
    }
    return l;
}

json& oggetto_in(json& config, const std::string& chiave) {
    json& o = config[chiave];
    if (!o.is_object()) {
        o = json::object();
    }
    return o;
}

// Replaces each entry by its sport key and drops later duplicates (and empty keys when asked).
// Linear: a list grown by years of live discoveries must not slow the start-up.
json pulisci_sport(const json& lista, bool togli_vuote) {
    json out = json::array();
    if (!lista.is_array()) {
        return out;
    }
    std::unordered_set<std::string> visti;
    visti.reserve(lista.size());
    for (const auto& v : lista) {
        if (!v.is_string()) {
            continue;
        }
        const std::string& grezzo = v.get_ref<const std::string&>();
        // Two entries can become equal here: "X - Y" and "X" both give "X", and only the first is
        // kept. The fallback serves just the empty string, which survives once unless
        // `togli_vuote` is set.
        std::string chiave = _normalizza_chiave_sport(grezzo).value_or(grezzo);
        if (togli_vuote && chiave.empty()) {
            continue;
        }
        if (visti.insert(chiave).second) {
            out.push_back(std::move(chiave));
        }
    }
    return out;
}

void completa(json& config, const std::vector<VoceDefinita>& statiche, const std::string& noti,
              const std::string& etichette) {
    // References into an ordered object do not survive an insertion: create both first.
    oggetto_in(config, etichette);
    lista_in(config, noti);
    json& lista = config[noti];
    json& labels = config[etichette];
    std::unordered_set<std::string> presenti;
    presenti.reserve(lista.size());
    for (const auto& v : lista) {
        if (v.is_string()) {
            presenti.insert(v.get<std::string>());
        }
    }
    for (const auto& v : statiche) {
        // Missing static entries go to the end, so the order already stored is preserved.
        if (presenti.insert(v.chiave).second) {
            lista.push_back(v.chiave);
        }
        // Written even for keys already listed, so a stored label of a static entry gives way to
        // the current one; labels of other keys stay as they are.
        labels[v.chiave] = v.etichetta;
    }
}

// Rebuilds the list without hidden bookmakers; entries that are not strings are kept.
void togli_nascosti(json& config, const std::string& chiave) {
    json& lista = lista_in(config, chiave);
    json out = json::array();
    for (const auto& v : lista) {
        if (v.is_string() && bookmaker_nascosto(v.get_ref<const std::string&>())) {
            continue;
        }
        out.push_back(v);
    }
    lista = std::move(out);
}

} // namespace

std::string _categoria_mercato(const json& surebet) {
    std::string categoria = testo_campo(surebet, "mercato_categoria_filtro");
    if (!categoria.empty()) {
        return categoria;
    }
    return testo_campo(surebet, "mercato");
}

// Tries an exact static key, then the longest static key followed by a separator, then the text
// before a separator, and finally the value unchanged. Only an empty input gives nullopt.
std::optional<std::string> _normalizza_chiave_sport(const std::string& valore) {
    if (valore.empty()) {
        return std::nullopt;
    }
    for (const auto& v : SPORT_DISPONIBILI()) {
        if (v.chiave == valore) {
            return valore;
        }
    }
    // Longest first matters when one key begins another: with keys "A" and "A - B", the value "A -
    // B - C" must give "A - B", not "A".
    for (const auto& chiave : chiavi_sport_per_lunghezza()) {
        if (inizia_con(valore, chiave)) {
            const std::string_view resto = std::string_view(valore).substr(chiave.size());
            // A bare prefix is not enough: without the separator, a key "Tennis" would also claim
            // "Tennistavolo".
            if (inizia_con(resto, TRATTINO) || inizia_con(resto, LINEETTA)) {
                return chiave;
            }
        }
    }
    // The hyphen is tried first wherever it stands, so with no static key matching, "A – B - C" is
    // cut to "A – B".
    for (const std::string_view sep : {TRATTINO, LINEETTA}) {
        const auto pos = valore.find(sep);
        if (pos != std::string::npos) {
            std::string prima(rifila(std::string_view(valore).substr(0, pos)));
            // A value that starts with the separator has nothing before it and is returned whole
            // rather than as an empty key.
            return prima.empty() ? valore : prima;
        }
    }
    return valore;
}

std::string _sport_per_filtro(const json& surebet) {
    const std::string base = testo_campo(surebet, "sport_base");
    if (!base.empty()) {
        return _normalizza_chiave_sport(base).value_or(base);
    }
    // An empty result means the sport is unknown, and the sport exclusion is then skipped.
    return _normalizza_chiave_sport(testo_campo(surebet, "sport")).value_or(std::string{});
}

bool _riga_passa_filtri(const json& surebet, double profitto_reale_pct, const json& config) {
    return passa_soglia_profitto(profitto_reale_pct, soglia_profitto_minimo(config)) &&
           passa_filtri_surebet(surebet, config);
}

double soglia_profitto_minimo(const json& config) {
    return numero_campo(config, "soglia_profitto_minimo_locale").value_or(0.0);
}

bool passa_soglia_profitto(double profitto_reale_pct, double soglia) {
    // Zero profit fails even with a threshold of 0 or below, while a profit equal to a positive
    // threshold passes: 1.5 against 1.5 is accepted.
    return profitto_reale_pct > 0.0 && profitto_reale_pct >= soglia;
}

bool passa_filtri_surebet(const json& surebet, const json& config) {
    if (vero_campo(config, "nascondi_niche_sport") && vero_campo(surebet, "is_niche_sport")) {
        return false;
    }
    const std::string sport = _sport_per_filtro(surebet);
    if (!sport.empty() && contiene_testo(array_campo(config, "sport_esclusi"), sport)) {
        return false;
    }
    const std::string mercato = _categoria_mercato(surebet);
    if (!mercato.empty() && contiene_testo(array_campo(config, "mercati_esclusi"), mercato)) {
        return false;
    }
    const json& esclusi = array_campo(config, "bookmaker_esclusi");
    const json& gambe = array_campo(surebet, "gambe");
    // One excluded bookmaker on any leg discards the whole surebet.
    for (const auto& gamba : gambe) {
        if (contiene_testo(esclusi, testo_campo(gamba, "bookmaker"))) {
            return false;
        }
    }
    // Hidden bookmakers are rejected whatever the configuration says.
    for (const auto& gamba : gambe) {
        if (bookmaker_nascosto(testo_campo(gamba, "bookmaker"))) {
            return false;
        }
    }
    return true;
}

json impostazioni_filtri_surebet(const json& config) {
    json f = json::object();
    // These are the keys `passa_filtri_surebet` reads from the configuration, without the profit
    // threshold; a filter key added there belongs here too.
    for (const char* chiave :
         {"nascondi_niche_sport", "sport_esclusi", "mercati_esclusi", "bookmaker_esclusi"}) {
        f[chiave] = campo_o(config, chiave);
    }
    return f;
}

bool _precarica_elenchi_filtro(json& config) {
    if (!config.is_object()) {
        return false;
    }
    // The full copy lets the return value reflect the net result of all the steps below, not each
    // intermediate edit.
    const json prima = config;
    config["sport_noti"] = pulisci_sport(campo_o(config, "sport_noti", json::array()), false);
    config["sport_esclusi"] = pulisci_sport(campo_o(config, "sport_esclusi", json::array()), true);
    completa(config, SPORT_DISPONIBILI(), "sport_noti", "sport_etichette");
    completa(config, BOOKMAKER_SELEZIONABILI(), "bookmaker_noti", "bookmaker_etichette");
    completa(config, MERCATI_DISPONIBILI(), "mercati_noti", "mercati_etichette");
    // Hidden bookmakers keep a label even though the lists lose them. This reference must not be
    // used after the calls below, which may insert keys into `config`.
    json& labels_book = oggetto_in(config, "bookmaker_etichette");
    for (const auto& nascosto : BOOKMAKER_NASCOSTI()) {
        const std::string etichetta = etichetta_statica(BOOKMAKER_DISPONIBILI(), nascosto);
        if (!etichetta.empty()) {
            labels_book[nascosto] = etichetta;
        }
    }
    // Runs after `completa`, which may append entries to the same list.
    togli_nascosti(config, "bookmaker_noti");
    togli_nascosti(config, "bookmaker_esclusi");
    return config != prima;
}

// Appends a value not yet listed and returns true only then; empty values, duplicates and hidden
// bookmakers leave the list alone.
bool _registra_valore_osservato(json& config, const std::string& chiave_config,
                                const std::string& valore) {
    if (valore.empty() || !config.is_object()) {
        return false;
    }
    if (chiave_config == "bookmaker_noti" && bookmaker_nascosto(valore)) {
        return false;
    }
    json& lista = lista_in(config, chiave_config);
    if (contiene_testo(lista, valore)) {
        return false;
    }
    lista.push_back(valore);
    return true;
}

bool registra_valori_surebet(json& config, const json& surebet) {
    bool cambiata = _registra_valore_osservato(config, "sport_noti", _sport_per_filtro(surebet));
    const std::string mercato = _categoria_mercato(surebet);
    // The call stands left of `||` so that it runs even when `cambiata` is already true; swapped,
    // short-circuiting would skip the registration.
    cambiata = _registra_valore_osservato(config, "mercati_noti", mercato) || cambiata;
    if (!mercato.empty()) {
        // The grouped label takes precedence; the surebet's own label is used only when there is
        // none.
        std::string etichetta = etichetta_categoria_raggruppata(mercato);
        if (etichetta.empty()) {
            etichetta = testo_campo(surebet, "mercato_etichetta");
        }
        if (!etichetta.empty() && config.is_object()) {
            json& labels = oggetto_in(config, "mercati_etichette");
            // Checked for markets already known too, so a changed label is updated while an
            // identical one does not report a change.
            if (testo_campo(labels, mercato) != etichetta || !labels.contains(mercato)) {
                labels[mercato] = etichetta;
                cambiata = true;
            }
        }
    }
    for (const auto& gamba : array_campo(surebet, "gambe")) {
        cambiata =
            _registra_valore_osservato(config, "bookmaker_noti", testo_campo(gamba, "bookmaker")) ||
            cambiata;
        // Bookmakers offered as alternatives become known as well, although the filter looks only
        // at the bookmaker of the leg itself.
        for (const auto& alt : array_campo(gamba, "alternative")) {
            cambiata = _registra_valore_osservato(config, "bookmaker_noti",
                                                  testo_campo(alt, "bookmaker")) ||
                       cambiata;
        }
    }
    return cambiata;
}

} // namespace quillmere::board
