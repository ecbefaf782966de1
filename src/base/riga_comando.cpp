/*
 * Parses a command line against options declared beforehand and builds the matching help text. The
 * declaring methods return the object so that they can be chained, and they must run before leggi,
 * which fills letti_ with pairs of option and value and posizionali_ with the other arguments. The
 * query methods then work on those two lists without changing them. Where a method returns an
 * optional int, empty means go on and a number is the exit code to end with.
 */
#include "base/riga_comando.h"

#include "base/numeri.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace quillmere {

namespace {

// A left part that needs more than this, its two-blank gap included, does not widen the column;
// its description starts on the next line instead.
constexpr std::size_t COLONNA_MASSIMA = 26;

void scrivi(std::FILE* flusso, std::string_view testo) {
    std::fwrite(testo.data(), 1, testo.size(), flusso);
    std::fflush(flusso);
}

// The two overloads let fuori_intervallo be a single template for both number types.
std::string testo_limite(double v) {
    return testo_breve(v);
}

std::string testo_limite(long long v) {
    return std::to_string(v);
}

// One option of the help: the left part, then the description aligned in its column.
void riga_aiuto(std::string& uscita, const std::string& sinistra, const std::string& descrizione,
                std::size_t colonna) {
    uscita += "  " + sinistra;
    // The two extra blanks match those before the left part. With colonna 10, a left part of 8
    // characters gets two blanks of padding, so its description starts after 12 characters, as do
    // the continuation lines.
    std::string rientro(colonna + 2, ' ');
    if (sinistra.size() + 2 > colonna) {
        uscita += "\n" + rientro;
    } else {
        uscita += std::string(colonna - sinistra.size(), ' ');
    }
    for (const char c : descrizione) {
        uscita += c;
        if (c == '\n') {
            uscita += rientro;
        }
    }
    uscita += '\n';
}

} // namespace

RigaComando::RigaComando(std::string programma, std::string sinossi, std::string descrizione)
    : programma_(std::move(programma))
    , sinossi_(std::move(sinossi))
    , descrizione_(std::move(descrizione)) {}

RigaComando& RigaComando::interruttore(std::string nome, std::string descrizione) {
    voci_.push_back({std::move(nome), {}, std::move(descrizione), false});
    return *this;
}

RigaComando& RigaComando::opzione(std::string nome, std::string segnaposto,
                                  std::string descrizione) {
    voci_.push_back({std::move(nome), std::move(segnaposto), std::move(descrizione), true});
    return *this;
}

// Until this is called both limits are 0, so a positional argument is an error unless
// fino_al_comando is set.
RigaComando& RigaComando::argomenti(std::size_t minimo, std::size_t massimo) {
    minimo_ = minimo;
    massimo_ = massimo;
    return *this;
}

RigaComando& RigaComando::fino_al_comando() {
    fino_al_comando_ = true;
    return *this;
}

// An empty line leaves `--version` without special meaning: leggi looks it up like other options
// and aiuto does not list it.
RigaComando& RigaComando::versione(std::string riga) {
    versione_ = std::move(riga);
    return *this;
}

RigaComando& RigaComando::nota(std::string testo) {
    nota_ = std::move(testo);
    return *this;
}

// The result points into voci_, so it is valid only until another option is declared.
const RigaComando::Voce* RigaComando::trova(std::string_view nome) const {
    const auto it =
        std::find_if(voci_.begin(), voci_.end(), [&](const Voce& v) { return v.nome == nome; });
    return it == voci_.end() ? nullptr : &*it;
}

bool RigaComando::sembra_opzione(std::string_view a) const {
    // "-50" and "-" are values (an amount, standard input), not options.
    return a.size() >= 2 && a[0] == '-' &&
           (a[1] == '-' || (a[1] >= 'a' && a[1] <= 'z') || (a[1] >= 'A' && a[1] <= 'Z'));
}

std::optional<int> RigaComando::leggi(int argc, const char* const* argv) {
    // Results of an earlier call are dropped, so the same object can read another command line.
    letti_.clear();
    posizionali_.clear();
    bool solo_argomenti = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // Once the command word is stored nothing more is interpreted, not even "--" or "--help",
        // so these reach the subcommand.
        if (fino_al_comando_ && !posizionali_.empty()) {
            posizionali_.push_back(a);
            continue;
        }
        if (solo_argomenti || !sembra_opzione(a)) {
            posizionali_.push_back(a);
            continue;
        }
        // The marker itself is not stored; whatever follows is positional even when it starts with
        // a dash.
        if (a == "--") {
            solo_argomenti = true;
            continue;
        }
        std::string nome = a;
        std::optional<std::string> valore;
        // Only names with two dashes are split, at the first "=": "--a=b=c" gives "--a" and "b=c",
        // and "--a=" gives a value that is present but empty. "-x=1" is looked up whole as a name.
        if (const auto uguale = a.find('='); a.rfind("--", 0) == 0 && uguale != std::string::npos) {
            nome = a.substr(0, uguale);
            valore = a.substr(uguale + 1);
        }
        // Help and version act as soon as they are met: a mistake earlier on the line is reported
        // first, one later on is not seen.
        if (nome == "--help" || nome == "-h") {
            scrivi(stdout, aiuto());
            return 0;
        }
        if (nome == "--version" && !versione_.empty()) {
            scrivi(stdout, versione_ + "\n");
            return 0;
        }
        const Voce* voce = trova(nome);
        if (voce == nullptr) {
            return errore("opzione sconosciuta: " + nome);
        }
        if (!voce->con_valore) {
            // The test is for presence, so an empty value, as in "--nome=", is refused as well.
            if (valore) {
                return errore(nome + ": non vuole un valore");
            }
            letti_.emplace_back(nome, std::string());
            continue;
        }
        if (!valore) {
            // The next argument is taken whatever it looks like: in "--a --b", where --a wants a
            // value, "--b" becomes that value.
            if (i + 1 >= argc) {
                return errore(nome + ": manca il valore " + voce->segnaposto);
            }
            valore = argv[++i];
        }
        letti_.emplace_back(nome, *valore);
    }
    // The counts are checked after the loop, so a wrong option is reported before a missing
    // argument.
    if (posizionali_.size() < minimo_) {
        return errore(posizionali_.empty() ? "manca un argomento" : "mancano argomenti");
    }
    // With fino_al_comando_ the extra arguments belong to the subcommand and have no upper limit.
    // Otherwise index massimo_ is the first one too many.
    if (!fino_al_comando_ && posizionali_.size() > massimo_) {
        return errore("argomento inatteso: " + posizionali_[massimo_]);
    }
    return std::nullopt;
}

bool RigaComando::presente(std::string_view nome) const {
    return std::any_of(letti_.begin(), letti_.end(),
                       [&](const auto& l) { return l.first == nome; });
}

std::optional<std::string> RigaComando::valore(std::string_view nome) const {
    // Searching from the end makes the last occurrence win when an option is repeated.
    for (auto it = letti_.rbegin(); it != letti_.rend(); ++it) {
        if (it->first == nome) {
            return it->second;
        }
    }
    return std::nullopt;
}

std::vector<std::string> RigaComando::valori(std::string_view nome) const {
    std::vector<std::string> r;
    for (const auto& [n, v] : letti_) {
        if (n == nome) {
            r.push_back(v);
        }
    }
    return r;
}

template <class T>
std::optional<int> RigaComando::fuori_intervallo(std::string_view nome, const std::string& testo,
                                                 T minimo, T massimo) const {
    // A maximum equal to the largest value of the type, as in the default arguments, means no
    // upper limit, so the message then names only the minimum.
    const std::string limite =
        massimo == std::numeric_limits<T>::max()
            ? "deve essere almeno " + testo_limite(minimo)
            : "deve essere tra " + testo_limite(minimo) + " e " + testo_limite(massimo);
    return errore(std::string(nome) + ": " + limite + ": " + testo);
}

std::optional<int> RigaComando::numero(std::string_view nome, double& dove, double minimo,
                                       double massimo) const {
    const auto testo = valore(nome);
    if (!testo) {
        return std::nullopt;
    }
    const auto v = leggi_decimale(*testo);
    if (!v) {
        return errore(std::string(nome) + ": numero non valido: " + *testo);
    }
    if (*v < minimo || *v > massimo) {
        return fuori_intervallo(nome, *testo, minimo, massimo);
    }
    // `dove` is written only after both checks have passed, so a rejected value also leaves the
    // caller's number as it was.
    dove = *v;
    return std::nullopt;
}

std::optional<int> RigaComando::intero(std::string_view nome, long long& dove, long long minimo,
                                       long long massimo) const {
    const auto testo = valore(nome);
    if (!testo) {
        return std::nullopt;
    }
    long long v = 0;
    const char* fine = testo->data() + testo->size();
    const auto [p, err] = std::from_chars(testo->data(), fine, v);
    // from_chars stops at the first character it cannot use, so `p` must reach the end: "12x" is
    // invalid. On overflow it still passes over all the digits, so an overlong number gets the
    // range message below. A leading plus is refused here, though numero accepts it.
    if (testo->empty() || err == std::errc::invalid_argument || p != fine) {
        return errore(std::string(nome) + ": numero intero non valido: " + *testo);
    }
    if (err == std::errc::result_out_of_range || v < minimo || v > massimo) {
        return fuori_intervallo(nome, *testo, minimo, massimo);
    }
    dove = v;
    return std::nullopt;
}

int RigaComando::errore(std::string_view messaggio) const {
    scrivi(stderr,
           programma_ + ": " + std::string(messaggio) + "\nProva '" + programma_ + " --help'.\n");
    return 2;
}

std::string RigaComando::aiuto() const {
    std::string t = "Uso: " + programma_ + (sinossi_.empty() ? "" : " " + sinossi_) + "\n";
    if (!descrizione_.empty()) {
        t += "\n" + descrizione_ + "\n";
    }
    // The rows are collected before any is printed, because the column depends on all the left
    // parts.
    std::vector<std::pair<std::string, std::string>> righe;
    for (const Voce& v : voci_) {
        righe.emplace_back(v.con_valore ? v.nome + " " + v.segnaposto : v.nome, v.descrizione);
    }
    righe.emplace_back("-h, --help", "mostra questo aiuto ed esce");
    if (!versione_.empty()) {
        righe.emplace_back("--version", "mostra la versione ed esce");
    }
    // The widest left part that fits sets the column. "-h, --help" has 10 characters and is
    // present in each help text, so the column is at least 12.
    std::size_t colonna = 0;
    for (const auto& [sinistra, _] : righe) {
        if (sinistra.size() + 2 <= COLONNA_MASSIMA) {
            colonna = std::max(colonna, sinistra.size() + 2);
        }
    }
    t += "\nOpzioni:\n";
    for (const auto& [sinistra, descrizione] : righe) {
        riga_aiuto(t, sinistra, descrizione, colonna);
    }
    if (!nota_.empty()) {
        t += "\n" + nota_;
        if (nota_.back() != '\n') {
            t += '\n';
        }
    }
    return t;
}

} // namespace quillmere
