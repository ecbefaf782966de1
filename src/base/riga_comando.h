#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The command line of one program or subcommand, as every Unix tool reads it: declared
// options (also written --nome=valore), `--help` on standard output with exit code 0,
// `--version` where the program gives one, and a wrong invocation named on standard error
// ("opzione sconosciuta: --bogus") with exit code 2.
class RigaComando final {
public:
    // `programma` as the user types it ("quillmere-cli ascolta"); `sinossi` follows it in
    // the usage line ("--redis-url URL [opzioni]").
    RigaComando(std::string programma, std::string sinossi, std::string descrizione = {});

    // An option that takes no value.
    RigaComando& interruttore(std::string nome, std::string descrizione);
    // An option followed by one value, shown as `segnaposto` in the help.
    RigaComando& opzione(std::string nome, std::string segnaposto, std::string descrizione);
    // How many arguments that are not options are accepted.
    RigaComando& argomenti(std::size_t minimo, std::size_t massimo);
    // The first argument that is not an option ends the reading: it and everything after it
    // are left to a subcommand.
    RigaComando& fino_al_comando();
    // `--version` prints this line on standard output and ends with exit code 0.
    RigaComando& versione(std::string riga);
    // Text printed after the options in the help.
    RigaComando& nota(std::string testo);

    // Reads the arguments after the program's name. Nothing: the program goes on; otherwise
    // the exit code to end with (0 after --help or --version, 2 after a wrong invocation,
    // already written on standard error).
    std::optional<int> leggi(int argc, const char* const* argv);

    bool presente(std::string_view nome) const;
    // The last value given for the option.
    std::optional<std::string> valore(std::string_view nome) const;
    // Every value given for an option that may be repeated, in order.
    std::vector<std::string> valori(std::string_view nome) const;
    const std::vector<std::string>& posizionali() const { return posizionali_; }

    // The option's number in [minimo, massimo] into `dove`, left alone when the option is
    // absent. Decimals take "," or "." whatever the locale. A value that is not a number or
    // is out of range is written as an error: the result is then the exit code 2.
    std::optional<int> numero(std::string_view nome, double& dove, double minimo,
                              double massimo = std::numeric_limits<double>::max()) const;
    std::optional<int> intero(std::string_view nome, long long& dove, long long minimo,
                              long long massimo = std::numeric_limits<long long>::max()) const;

    // Writes "programma: messaggio" and a hint to --help on standard error; returns 2.
    int errore(std::string_view messaggio) const;
    std::string aiuto() const;

private:
    struct Voce {
        std::string nome;
        std::string segnaposto;
        std::string descrizione;
        bool con_valore = false;
    };
    const Voce* trova(std::string_view nome) const;
    bool sembra_opzione(std::string_view argomento) const;
    template <class T>
    std::optional<int> fuori_intervallo(std::string_view nome, const std::string& testo, T minimo,
                                        T massimo) const;

    std::string programma_;
    std::string sinossi_;
    std::string descrizione_;
    std::string versione_;
    std::string nota_;
    std::vector<Voce> voci_;
    std::size_t minimo_ = 0;
    std::size_t massimo_ = 0;
    bool fino_al_comando_ = false;
    std::vector<std::pair<std::string, std::string>> letti_;
    std::vector<std::string> posizionali_;
};

} // namespace quillmere
