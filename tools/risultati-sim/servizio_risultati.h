#pragma once

#include "comune/ascolto_http.h"
#include "partite_sim.h"

#include <atomic>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <QDate>

namespace quillmere::sim {

// How one source answers: normally, late, with an error status, with an empty day or with a
// body that cannot be read.
struct Comportamento {
    enum class Modo { normale, errore, vuoto, malformato, bloccato };
    Modo modo = Modo::normale;
    int stato = 500;    // for Modo::errore
    int ritardo_ms = 0; // before any answer
};

// Every source's paths on one server; behaviours can change while it runs through
// POST /__sim/comportamento, and GET /__sim/stato says who it is and what it was asked.
class ServizioRisultati final {
public:
    ServizioRisultati(std::vector<PartitaSim> partite,
                      std::map<std::string, Comportamento> comportamenti);

    // Binds 127.0.0.1:porta (0: any); returns the port or -1.
    int apri(const std::string& host, int porta);
    void servi();
    void ferma();

    static bool leggi_comportamento(const std::string& testo, std::string& fonte, Comportamento& c,
                                    std::string& errore);

private:
    void registra_percorsi();
    // The matches of a day that a source knows and that are over, for a sport (0: any).
    std::vector<const PartitaSim*> del_giorno(const std::string& fonte, const QDate& data,
                                              int sport_id, bool data_utc) const;
    // Every match a source knows that is over, whatever its day.
    std::vector<const PartitaSim*> finite(const std::string& fonte) const;
    // Counts the request; false when the behaviour already answered it.
    bool prepara(const std::string& fonte, httplib::Response& res);
    void rispondi(const std::string& fonte, httplib::Response& res, std::string corpo,
                  const char* tipo);

    httplib::Server server_;
    strumenti::AscoltoHttp ascolto_{server_};
    std::vector<PartitaSim> partite_;
    mutable std::mutex mutex_;
    std::map<std::string, Comportamento> comportamenti_;
    std::map<std::string, long long> richieste_;
};

} // namespace quillmere::sim
