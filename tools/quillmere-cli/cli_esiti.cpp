// Outcome rules and fixture matching over JSON lines: one result line per input line.
#include "base/campi_json.h"
#include "base/riga_comando.h"
#include "base/testo.h"
#include "comandi.h"
#include "settlement/abbina_fixture.h"
#include "settlement/vornic_esiti.h"

#include <cstdio>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace quillmere::cli {

namespace {

using json = nlohmann::ordered_json;
namespace st = quillmere::settlement;

// A line that cannot be read: its text goes back as {"errore": ...}.
class RigaNonValida final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Null gives an empty text, unless obbligatorio is set, when it throws. A number, list or object
// throws in both cases. An empty string is accepted even when the field is required, because only
// the type is checked.
std::string testo(const json& in, const char* chiave, bool obbligatorio = false) {
    const json v = campo_o(in, chiave);
    if (v.is_string()) {
        return v.get<std::string>();
    }
    if (v.is_null() && !obbligatorio) {
        return {};
    }
    throw RigaNonValida(std::string("'") + chiave + "' deve essere un testo");
}

// Accepts 2 but refuses 2.0, "2", null and -1. The type test comes first, so get is not called on
// a non-number. An unsigned value too large for long long, such as 9223372036854775808, turns
// negative in the conversion and is refused too.
long long punteggio(const json& in, const char* chiave) {
    const json v = campo_o(in, chiave);
    if (!v.is_number_integer() || v.get<long long>() < 0) {
        throw RigaNonValida(std::string("'") + chiave + "' deve essere un intero non negativo");
    }
    return v.get<long long>();
}

// Starts from an explicit array so that an empty set is written as [] and not as null.
json lista(const st::InsiemeEtichette& s) {
    auto r = json::array();
    for (const auto& e : s) {
        r.push_back(e);
    }
    return r;
}

// Both scores are required, while the two market texts and the list of outcomes may be null. Any
// bad field throws RigaNonValida, which elabora turns into the answer for that line.
json esiti(const json& in) {
    const long long home = punteggio(in, "home");
    const long long away = punteggio(in, "away");
    const std::string mercato = testo(in, "mercato");
    const std::string etichetta = testo(in, "mercato_etichetta");
    st::InsiemeEtichette etichette;
    const json voci = campo_o(in, "esiti");
    // Null leaves the set empty and the rules are still applied. Otherwise one element that is not
    // a text rejects the whole line, while empty texts are just skipped.
    if (!voci.is_null()) {
        if (!voci.is_array()) {
            throw RigaNonValida("'esiti' deve essere una lista di testi");
        }
        for (const auto& e : voci) {
            if (!e.is_string()) {
                throw RigaNonValida("'esiti' deve essere una lista di testi");
            }
            if (!e.get_ref<const std::string&>().empty()) {
                etichette.insert(e.get<std::string>());
            }
        }
    }
    const auto sessione =
        st::esito_sessione_da_punteggio(home, away, mercato, etichetta, etichette);
    json r;
    r["categoria"] = st::categoria_mercato(mercato, etichetta);
    // Reported beside the session outcome, computed from the same inputs, so that the two sets of
    // winners can be compared in one line.
    r["vincenti_da_punteggio"] =
        lista(st::esiti_vincenti_da_punteggio(home, away, mercato, etichetta, etichette));
    r["esiti_vincenti"] = lista(sessione.esiti_vincenti);
    r["esiti_rimborsati"] = lista(sessione.esiti_rimborsati);
    r["push"] = st::push_over_under(home, away, mercato, etichetta);
    return r;
}

// The score is computed from the texts as given, not from the normalized forms, which are returned
// only to be seen next to it.
json similarita(const json& in) {
    const std::string a = testo(in, "a", true);
    const std::string b = testo(in, "b", true);
    json r;
    r["a_norm"] = st::normalizza_nome(a);
    r["b_norm"] = st::normalizza_nome(b);
    r["similarita"] = st::similarita(a, b);
    return r;
}

json abbina(const json& in) {
    const std::string match = testo(in, "match", true);
    const std::string commence = testo(in, "commence_time");
    const json voci = campo_o(in, "righe");
    // Unlike "esiti" above, null is refused here. An empty list passes and goes on to the matching
    // with no rows.
    if (!voci.is_array()) {
        throw RigaNonValida("'righe' deve essere una lista di righe fixture");
    }
    std::vector<st::RigaFixture> righe;
    for (size_t i = 0; i < voci.size(); ++i) {
        std::string errore;
        auto r = st::RigaFixture::da_json(voci[i], errore);
        if (!r) {
            // The first unreadable row ends the whole line. The index counts from zero, so a fault
            // in the second row is reported as "riga 1: ...".
            throw RigaNonValida("riga " + std::to_string(i) + ": " + errore);
        }
        righe.push_back(std::move(*r));
    }
    // The default holds only when "soglia" is null. A given number replaces it, and an integer
    // such as 1 is accepted as well as 0.78.
    double soglia = st::SOGLIA_MATCH_DEFAULT;
    const json s = campo_o(in, "soglia");
    if (!s.is_null()) {
        if (!s.is_number()) {
            throw RigaNonValida("'soglia' deve essere un numero");
        }
        soglia = s.get<double>();
    }
    const auto m = st::abbina_fixture(match, commence, righe, soglia);
    // No match is a valid result, not an error: the output line is then the bare word null.
    return m ? m->in_json() : json(nullptr);
}

// The shared loop of the three commands below: f receives a parsed object and returns the answer.
// It reports bad input by throwing RigaNonValida or a json exception, the two kinds caught here.
int elabora(int argc, char** argv, const char* comando, const char* esempio,
            const std::function<json(const json&)>& f) {
    RigaComando r(std::string("quillmere-cli ") + comando, "< righe JSON",
                  std::string("Legge un oggetto JSON per riga da stdin e scrive una riga JSON per "
                              "ogni riga\nletta ({\"errore\": \"...\"} per una riga illeggibile). "
                              "Esempio di riga:\n  ") +
                      esempio);
    if (const auto fine = r.leggi(argc, argv)) {
        return *fine;
    }
    std::string riga;
    while (std::getline(std::cin, riga)) {
        // Blank lines produce no output, so a caller that pairs answers with inputs must count
        // only the others.
        if (rifila(riga).empty()) {
            continue;
        }
        json uscita;
        // The try sits inside the loop, so a bad line costs only its own answer and the next one
        // is still read.
        try {
            const json in = json::parse(riga);
            if (!in.is_object()) {
                throw RigaNonValida("la riga deve essere un oggetto JSON");
            }
            uscita = f(in);
        } catch (const json::exception& e) {
            uscita = {{"errore", std::string("JSON non valido: ") + e.what()}};
        } catch (const RigaNonValida& e) {
            uscita = {{"errore", e.what()}};
        }
        std::cout << uscita.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
        // Flushed at each line so that a process writing one request and waiting for its answer on
        // a pipe does not hang.
        std::cout.flush();
    }
    // Also returned when some lines failed, so callers must look for "errore" in the answers.
    return 0;
}

} // namespace

int comando_esiti(int argc, char** argv) {
    return elabora(argc, argv, "esiti",
                   "{\"home\": 2, \"away\": 1, \"mercato\": \"U/O 2.5\", \"mercato_etichetta\": "
                   "\"\", \"esiti\": [\"Over 2.5\", \"Under 2.5\"]}",
                   esiti);
}

int comando_similarita(int argc, char** argv) {
    return elabora(argc, argv, "similarita", "{\"a\": \"Malmo FF\", \"b\": \"Malmo\"}", similarita);
}

// The sample is help text only: its [...] is not valid JSON, and pasted as it is would be answered
// with an error line.
int comando_abbina(int argc, char** argv) {
    return elabora(argc, argv, "abbina",
                   "{\"match\": \"A vs B\", \"commence_time\": \"2026-07-22T18:00:00Z\", "
                   "\"righe\": [...], \"soglia\": 0.78}",
                   abbina);
}

} // namespace quillmere::cli
