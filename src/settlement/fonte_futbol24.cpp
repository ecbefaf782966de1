#include "settlement/fonte_futbol24.h"

#include "base/testo.h"
#include "settlement/aiuti_fonti.h"
#include "settlement/pagina_futbol24.h"
#include "settlement/pagine_risultati.h"
#include "settlement/vornic_esiti.h"

#include <algorithm>
#include <array>
#include <set>

namespace quillmere::settlement {

namespace {

constexpr auto TIMEOUT_BACKUP_HTTP_S = std::chrono::seconds(8);
constexpr std::size_t PAGINA_MINIMA = 2000;
constexpr std::size_t SLUG_MASSIMI = 4;

constexpr std::array<std::string_view, 34> FUTBOL24_COUNTRIES = {
    "Finland",  "Sweden",      "Norway",         "Denmark",     "Iceland",     "Estonia",
    "Latvia",   "Lithuania",   "Poland",         "New-Zealand", "Australia",   "England",
    "Germany",  "Italy",       "Spain",          "France",      "Netherlands", "Belgium",
    "Austria",  "Switzerland", "Czech-Republic", "Slovakia",    "Hungary",     "Romania",
    "Portugal", "Greece",      "Turkey",         "Brazil",      "Argentina",   "USA",
    "Mexico",   "Japan",       "South-Korea",    "Chile"};

struct PaesePerCampionato {
    std::vector<std::string_view> parole;
    std::string_view paese;
};

// The words are searched as substrings of the lowercased hint, so they must be written in lower
// case. Several rows can match, and table order sets their priority: "Serie A Brazil" contains
// "serie a" and "brazil", so Italy comes first and Brazil second. The country must be spelled as
// in _FUTBOL24_COUNTRIES, or it would be tried twice under two names.
const std::vector<PaesePerCampionato>& campionato_paesi() {
    static const std::vector<PaesePerCampionato> tabella = {
        {{"new zealand", "new-zealand", "northern league", "southern league", "chatham"},
         "New-Zealand"},
        {{"a-league", "australia", "npl "}, "Australia"},
        {{"kolmonen", "kakkonen", "veikkausliiga", "finland", "ylkkönen", "ykkonen"}, "Finland"},
        {{"allsvenskan", "superettan", "sweden"}, "Sweden"},
        {{"eliteserien", "obos", "norway"}, "Norway"},
        {{"superliga", "denmark"}, "Denmark"},
        {{"serie a", "serie b", "serie c", "italy", "italia"}, "Italy"},
        {{"la liga", "segunda", "spain"}, "Spain"},
        {{"bundesliga", "germany"}, "Germany"},
        {{"premier league", "championship", "england", "efl"}, "England"},
        {{"ligue 1", "ligue 2", "france"}, "France"},
        {{"eredivisie", "netherlands", "holland"}, "Netherlands"},
        {{"mls", "usl", "usa", "united states"}, "USA"},
        {{"j1", "j2", "j-league", "japan"}, "Japan"},
        {{"k league", "south korea", "korea"}, "South-Korea"},
        {{"brazil", "brasileirao", "serie a brazil"}, "Brazil"},
        {{"argentina", "primera"}, "Argentina"},
    };
    return tabella;
}

// The comparison ignores ASCII case, so "-ii" and "-II" are the same ending.
bool finisce_con(std::string_view s, std::string_view coda) {
    return s.size() >= coda.size() &&
           minuscolo_ascii(s.substr(s.size() - coda.size())) == minuscolo_ascii(coda);
}

std::string sostituisci_coda(std::string s, std::string_view coda, std::string_view nuova) {
    if (finisce_con(s, coda)) {
        s.replace(s.size() - coda.size(), coda.size(), nuova);
    }
    return s;
}

// Keeps the order of first insertion, which is the order in which pages are tried, and drops empty
// strings.
void aggiungi_unico(std::vector<std::string>& elenco, std::string v) {
    if (!v.empty() && std::find(elenco.begin(), elenco.end(), v) == elenco.end()) {
        elenco.push_back(std::move(v));
    }
}

// The text is searched as well because an error page can be long enough to pass the length test.
bool pagina_mancante(const std::optional<std::string>& pagina) {
    return !pagina || caratteri_utf8(*pagina) < PAGINA_MINIMA ||
           pagina->find("Page Not Found") != std::string::npos ||
           pagina->find("page not found") != std::string::npos;
}

} // namespace

// Letter case is kept, and characters outside ASCII letters, digits and hyphens are dropped, not
// transliterated: "Bodø / Glimt" becomes "Bod-Glimt". A name with no usable character gives an
// empty slug.
std::string _slug_futbol24(std::string_view nome) {
    std::string t(rifila(nome));
    for (const std::string_view trattino : {"/", "\u2013", "\u2014"}) {
        for (auto p = t.find(trattino); p != std::string::npos; p = t.find(trattino, p + 1)) {
            t.replace(p, trattino.size(), "-");
        }
    }
    std::string slug;
    bool spazio = false;
    for (const char c : t) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            spazio = true;
            continue;
        }
        // A run of white space becomes one hyphen, written only when another character follows, so
        // trailing blanks add nothing.
        if (spazio) {
            slug.push_back('-');
            spazio = false;
        }
        const bool tenuto =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (tenuto && !(c == '-' && !slug.empty() && slug.back() == '-')) {
            slug.push_back(c);
        }
    }
    std::string pulito;
    // The second pass is needed because the hyphen for a space is added without looking at the
    // previous one: "A - B" is "A--B" at this point and "A-B" after it. Leading hyphens go here
    // too.
    for (const char c : slug) {
        if (!(c == '-' && (pulito.empty() || pulito.back() == '-'))) {
            pulito.push_back(c);
        }
    }
    while (!pulito.empty() && pulito.back() == '-') {
        pulito.pop_back();
    }
    return pulito;
}

// Reserve teams may be listed with "II" or "2", so both spellings are produced, the given one
// first: "KuPS II" gives "KuPS-II" and "KuPS-2", while "KuPS 2" gives the same two in reverse.
// Other names give a single slug.
std::vector<std::string> _slug_variants_futbol24(std::string_view nome) {
    const std::string slug = _slug_futbol24(nome);
    std::vector<std::string> varianti;
    aggiungi_unico(varianti, slug);
    aggiungi_unico(varianti, sostituisci_coda(sostituisci_coda(slug, "-II", "-2"), "II", "2"));
    aggiungi_unico(varianti, sostituisci_coda(slug, "-2", "-II"));
    return varianti;
}

std::vector<std::string> _ordina_paesi_futbol24(std::string_view hint_campionato) {
    const std::string testo = minuscolo(hint_campionato);
    std::vector<std::string> paesi;
    for (const auto& riga : campionato_paesi()) {
        const bool vale = std::any_of(riga.parole.begin(), riga.parole.end(), [&](auto parola) {
            return testo.find(parola) != std::string::npos;
        });
        if (vale) {
            aggiungi_unico(paesi, std::string(riga.paese));
        }
    }
    for (const auto paese : FUTBOL24_COUNTRIES) {
        aggiungi_unico(paesi, std::string(paese));
    }
    return paesi;
}

FonteFutbol24::FonteFutbol24(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi)
    : http_(std::move(http))
    , indirizzi_(std::move(indirizzi)) {}

std::vector<RigaFixture> FonteFutbol24::fixture_del_giorno(const RichiestaFonte& richiesta) {
    return fetch_fixtures_futbol24(richiesta.giorno, richiesta.hint_match,
                                   richiesta.hint_campionato);
}

std::vector<RigaFixture>
FonteFutbol24::fetch_fixtures_futbol24(const QDateTime& giorno, const std::string& hint_match,
                                       const std::string& hint_campionato) {
    const auto match = spezza_match(hint_match);
    if (indirizzi_.base.empty() || !match) {
        return {};
    }
    const QDate data = data_calendario(giorno);
    const std::string chiave = data_trattini(data) + "|" + minuscolo(rifila(hint_match));
    auto& tabelle = http_->tabelle();
    if (tabelle.miss_futbol24(chiave, std::chrono::steady_clock::now())) {
        return {};
    }
    std::vector<std::string> slug;
    for (const auto& nome : {match->first, match->second}) {
        for (auto& v : _slug_variants_futbol24(nome)) {
            aggiungi_unico(slug, std::move(v));
        }
    }
    slug.resize(std::min(slug.size(), SLUG_MASSIMI));
    const IntestazioniHttp intestazioni{{"Referer", indirizzi_.referer}, {"Accept", "text/html"}};
    std::set<std::string> chiesti;
    std::vector<RigaFixture> raccolte;
    int mancate = 0;
    for (const auto& paese : _ordina_paesi_futbol24(hint_campionato)) {
        for (const auto& s : slug) {
            if (mancate >= MISS_CONSECUTIVI_FUTBOL24) {
                break;
            }
            const std::string percorso = "/team/" + paese + "/" + s;
            if (!chiesti.insert(percorso).second) {
                continue;
            }
            const auto pagina = http_->_http_get_text(indirizzi_.base + percorso, intestazioni,
                                                      TIMEOUT_BACKUP_HTTP_S, "Futbol24");
            if (pagina_mancante(pagina)) {
                ++mancate;
                continue;
            }
            mancate = 0;
            const auto righe = _parse_futbol24_team_html(*pagina, data);
            const bool trovata = std::any_of(righe.begin(), righe.end(), [&](const auto& r) {
                return riga_della_partita(r, *match, false);
            });
            raccolte.insert(raccolte.end(), righe.begin(), righe.end());
            if (trovata) {
                return raccolte;
            }
        }
        if (mancate >= MISS_CONSECUTIVI_FUTBOL24 || chiesti.size() >= FUTBOL24_MAX_URL) {
            break;
        }
    }
    if (raccolte.empty()) {
        tabelle.segna_miss_futbol24(chiave, std::chrono::steady_clock::now() + FUTBOL24_MISS_TTL_S);
    }
    return raccolte;
}

} // namespace quillmere::settlement
