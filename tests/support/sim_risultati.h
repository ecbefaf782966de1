#pragma once

#include "base/vornic_config.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <QProcess>
#include <QTemporaryDir>

namespace quillmere::test {

// A real risultati-sim on 127.0.0.1 with its own matches file in a temporary folder. It picks
// its own port and the fixture checks, through /__sim/stato, that the server answering is
// the process it started.
class SimRisultati final {
public:
    // `partite`: the JSON list the simulator is given; `extra`: more arguments (--fonte ...).
    explicit SimRisultati(const nlohmann::ordered_json& partite,
                          const std::vector<std::string>& extra = {});
    ~SimRisultati();
    SimRisultati(const SimRisultati&) = delete;
    SimRisultati& operator=(const SimRisultati&) = delete;

    bool pronto() const { return porta_ > 0; }
    std::string indirizzo() const { return "127.0.0.1:" + std::to_string(porta_); }
    std::string url() const { return "http://" + indirizzo(); }

    // The configuration keys that point every source at this simulator.
    nlohmann::ordered_json config() const;
    // The program's default configuration with those keys on top.
    base::Config config_completa() const;
    // How many requests each source received.
    nlohmann::ordered_json richieste() const;
    long long richieste_di(const std::string& fonte) const;
    // Changes how a source answers: "normale", "lento", "errore", "vuoto", "malformato".
    bool imposta(const std::string& fonte, const std::string& modo, int valore = 0) const;

private:
    QTemporaryDir cartella_;
    QProcess processo_;
    int porta_ = 0;
};

// A kick-off `ore` hours before now, ISO 8601 UTC.
std::string ore_fa(double ore);

} // namespace quillmere::test
