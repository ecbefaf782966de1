#pragma once

#include "feed/messaggio_surebet.h"

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quillmere::sim {

// One change for Redis: the stream payload, and what happens to the snapshot hash.
struct Evento {
    std::string payload; // JSON text of the message (or any text, for a replayed raw payload)
    std::string id;      // surebet the hash change is about; empty: none
    std::optional<feed::Surebet> valore_hash; // new hash value; nothing with `id`: delete it
};

// Produces the upstream scanner's traffic: new and updated surebets, "a_rischio" with every
// form of `gambe_tolte`, "rientro" and "rimozione", keeping the live set it would hold in the
// hash. The same seed gives the same sequence (times aside).
class GeneratoreDrussel final {
public:
    explicit GeneratoreDrussel(std::uint64_t seme);

    Evento prossimo(double adesso);
    // Applies a message read from a scenario to the live set, as the scanner would.
    Evento da_messaggio(const feed::Surebet& messaggio);
    std::size_t attive() const { return attive_.size(); }
    // The snapshot hash as it should be now: each live surebet's ID and value.
    std::vector<std::pair<std::string, feed::Surebet>> hash_attive() const;

private:
    struct Stato {
        feed::Surebet surebet;
        std::optional<feed::Surebet> rischio; // the last "a_rischio" while at risk
    };

    Evento nuova(double adesso);
    Evento aggiorna(const std::string& id, double adesso);
    Evento a_rischio(const std::string& id);
    Evento rientro(const std::string& id);
    Evento rimozione(const std::string& id);
    feed::Surebet valore_hash(const Stato& s) const;
    std::string scegli_attiva(bool solo_a_rischio);
    double uniforme(double a, double b);
    int intero(int a, int b);
    std::string id_nuovo();
    feed::Surebet gamba(const std::string& esito, double quota, const std::string& bookmaker,
                        const std::string& sport, const std::string& match,
                        std::vector<std::string>& usati);
    void ricalcola_consenso(feed::Surebet& gambe);

    std::mt19937_64 rng_;
    std::map<std::string, Stato> attive_;
};

} // namespace quillmere::sim
