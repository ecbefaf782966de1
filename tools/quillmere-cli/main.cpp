#include "base/riga_comando.h"
#include "base/versione.h"
#include "comandi.h"

#include <cstdio>
#include <string>

namespace {

struct Comando {
    const char* nome;
    int (*esegui)(int, char**);
    const char* descrizione;
};

constexpr Comando COMANDI[] = {
    {"stakes", quillmere::cli::comando_stakes, "ripartizione delle puntate di una surebet"},
    {"portafoglio", quillmere::cli::comando_portafoglio,
     "riepilogo, statistiche, movimenti ed export"},
    {"esiti", quillmere::cli::comando_esiti, "esiti vincenti e rimborsati da un punteggio"},
    {"similarita", quillmere::cli::comando_similarita, "similarita' tra nomi di squadre"},
    {"abbina", quillmere::cli::comando_abbina, "abbina una sessione a una fixture"},
    {"ascolta", quillmere::cli::comando_ascolta, "consuma il flusso Redis senza interfaccia"},
    {"liquida", quillmere::cli::comando_liquida,
     "liquida il portafoglio dalle fonti dei risultati"},
};

quillmere::RigaComando riga_comando() {
    std::string comandi = "Comandi:\n";
    for (const auto& c : COMANDI) {
        std::string nome = c.nome;
        // Pads the name to a fixed column; resize would also cut a name longer than 14 characters.
        // The longest now is "portafoglio", with 11.
        nome.resize(14, ' ');
        comandi += "  " + nome + c.descrizione + "\n";
    }
    comandi += "\n'quillmere-cli COMANDO --help' descrive le opzioni di ogni comando.\n";
    quillmere::RigaComando r("quillmere-cli", "COMANDO [opzioni]",
                             "Il compagno a riga di comando di Quillmere.");
    // Parsing has to stop at the command name, so that the options after it are left for the
    // subcommand.
    r.fino_al_comando()
        .versione(std::string("quillmere-cli ") + quillmere::VERSIONE_PUBBLICA + " (build " +
                  std::to_string(quillmere::VERSIONE_LAB) + ")")
        .nota(comandi);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    quillmere::RigaComando r = riga_comando();
    if (const auto fine = r.leggi(argc - 1, argv + 1)) {
        return *fine;
    }
    if (r.posizionali().empty()) {
        return r.errore("manca il comando");
    }
    const std::string& nome = r.posizionali().front();
    for (const auto& c : COMANDI) {
        if (nome == c.nome) {
            // The subcommand reads what follows its own name.
            const int primo = argc - static_cast<int>(r.posizionali().size()) + 1;
            return c.esegui(argc - primo, argv + primo);
        }
    }
    return r.errore("comando sconosciuto: " + nome);
}
