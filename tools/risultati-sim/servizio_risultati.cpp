/*
 * Runs an HTTP server that answers in the formats of several results sources, from one list of
 * matches, and can be told to misbehave for a chosen source. The constructor stores the matches
 * and registers the routes; binding the port comes after that. A source route first calls prepara,
 * which counts the request, waits if told to, and may write a faulty answer itself. If it returns
 * true, the route picks matches with del_giorno or finite, builds the body and passes it to
 * rispondi. The match list is only read once the service is built, while counters and behaviours
 * change between requests and are guarded by mutex_. Two routes under /__sim/ report the state and
 * change a behaviour.
 */
#include "servizio_risultati.h"

#include "corpi_fonti.h"
#include "corpo_aiscore.h"
#include "pagine_sim.h"
#include "settlement/fonte_futbol24.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

#include <QDateTime>
#include <QTimeZone>

namespace quillmere::sim {

namespace {

using json = nlohmann::ordered_json;

// A derived match counts as over this long after kick-off.
constexpr std::int64_t DURATA_PARTITA_S = 105 * 60;

bool stesso_sport(int sport_partita, int sport_chiesto) {
    // Zero asks for any sport. The pairing of 19 and 22 works one way only: a request for 19 also
    // gets matches of 22, but a request for 22 does not get those of 19.
    if (sport_chiesto == 0 || sport_partita == sport_chiesto) {
        return true;
    }
    return sport_chiesto == 19 && sport_partita == 22;
}

QDate data_compatta(const std::string& s) {
    // Text that is not a real day gives an invalid date, which equals no match day, so the request
    // ends with an empty list instead of an error.
    return QDate::fromString(QString::fromStdString(s), QStringLiteral("yyyyMMdd"));
}

QDate data_trattini(const std::string& s) {
    return QDate::fromString(QString::fromStdString(s), Qt::ISODate);
}

} // namespace

ServizioRisultati::ServizioRisultati(std::vector<PartitaSim> partite,
                                     std::map<std::string, Comportamento> comportamenti)
    : partite_(std::move(partite))
    , comportamenti_(std::move(comportamenti)) {
    // The handlers registered here capture this, so the object must stay at the same address and
    // outlive the running server.
    registra_percorsi();
}

int ServizioRisultati::apri(const std::string& host, int porta) {
    // Port 0 lets the system choose a free port, and the result is the port actually bound. In
    // both branches a failure gives -1.
    if (porta == 0) {
        return server_.bind_to_any_port(host);
    }
    return server_.bind_to_port(host, porta) ? porta : -1;
}

void ServizioRisultati::servi() {
    ascolto_.ascolta();
}

void ServizioRisultati::ferma() {
    ascolto_.ferma();
}

std::vector<const PartitaSim*> ServizioRisultati::del_giorno(const std::string& fonte,
                                                             const QDate& data, int sport_id,
                                                             bool data_utc) const {
    // The pointers refer to elements of partite_, so they hold only while the service exists and
    // that vector is left alone.
    std::vector<const PartitaSim*> scelte;
    const auto ora = QDateTime::currentSecsSinceEpoch();
    for (const auto& p : partite_) {
        // The zone decides which day a match belongs to: a kick-off at 23:30 UTC is already on the
        // next day for a machine two hours ahead.
        const QDateTime inizio = data_utc
                                     ? QDateTime::fromSecsSinceEpoch(p.kickoff, QTimeZone::utc())
                                     : QDateTime::fromSecsSinceEpoch(p.kickoff);
        // A derived match that starts at 20:00 is listed from 21:45 on; one given as finished is
        // listed at once, even if its kick-off lies in the future.
        if (p.fonti.contains(fonte) && inizio.date() == data &&
            stesso_sport(p.sport_id, sport_id) &&
            (p.gia_finita || p.kickoff + DURATA_PARTITA_S <= ora)) {
            scelte.push_back(&p);
        }
    }
    return scelte;
}

std::vector<const PartitaSim*> ServizioRisultati::finite(const std::string& fonte) const {
    std::vector<const PartitaSim*> scelte;
    const auto ora = QDateTime::currentSecsSinceEpoch();
    for (const auto& p : partite_) {
        // Unlike del_giorno this ignores the day and keeps only sport 1, as the team and league
        // pages show results from all dates.
        if (p.fonti.contains(fonte) && p.sport_id == 1 &&
            (p.gia_finita || p.kickoff + DURATA_PARTITA_S <= ora)) {
            scelte.push_back(&p);
        }
    }
    return scelte;
}

bool ServizioRisultati::prepara(const std::string& fonte, httplib::Response& res) {
    Comportamento c;
    {
        // The behaviour is copied inside this short block so that the wait and the answer below
        // run without the lock. Sleeping while holding it would stall requests for the other
        // sources too. Requests that end in a simulated fault are counted as well.
        const std::lock_guard blocco(mutex_);
        ++richieste_[fonte];
        if (const auto it = comportamenti_.find(fonte); it != comportamenti_.end()) {
            c = it->second;
        }
    }
    if (c.ritardo_ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.ritardo_ms));
    }
    // False means the response is already filled in and the route must return without touching it.
    // The empty mode takes the default branch: it is the day lookup in registra_percorsi that
    // turns it into an empty list, so the body keeps its normal format.
    switch (c.modo) {
    case Comportamento::Modo::errore:
        res.status = c.stato;
        res.set_content("errore simulato", "text/plain");
        return false;
    case Comportamento::Modo::bloccato:
        res.set_content(pagina_ip_bloccato(), "text/html; charset=utf-8");
        return false;
    case Comportamento::Modo::malformato:
        // The body is declared as JSON but breaks off inside an array and holds a control byte and
        // a byte that is not valid UTF-8, so a client fails while parsing it, not on the status or
        // the type.
        res.set_content("{\"Stages\": [ {\"Events\": \x01\xff <html>", "application/json");
        return false;
    default:
        return true;
    }
}

void ServizioRisultati::rispondi(const std::string& fonte, httplib::Response& res,
                                 std::string corpo, const char* tipo) {
    (void)fonte;
    res.set_content(std::move(corpo), tipo);
}

void ServizioRisultati::registra_percorsi() {
    // Takes mutex_ itself, so it is called only after prepara has released it.
    const auto vuoto = [this](const std::string& fonte) {
        const std::lock_guard blocco(mutex_);
        const auto it = comportamenti_.find(fonte);
        return it != comportamenti_.end() && it->second.modo == Comportamento::Modo::vuoto;
    };
    // Captures the other lambda by value, as the routes do with this one: the handlers run long
    // after this method has returned, when references to its locals would dangle.
    const auto giorno = [this, vuoto](const std::string& fonte, const QDate& data, int sport,
                                      bool utc) {
        return vuoto(fonte) ? std::vector<const PartitaSim*>{}
                            : del_giorno(fonte, data, sport, utc);
    };

    server_.Get(R"(/x/feed/f_(\d+)_(-?\d+)_1_it_1)", [this, giorno](const auto& req, auto& res) {
        if (!prepara("diretta", res)) {
            return;
        }
        const int sport = std::stoi(req.matches[1].str());
        // The second number in the path is an offset in days from the current local date: f_1_-1
        // asks for sport 1 yesterday.
        const QDate data = QDate::currentDate().addDays(std::stoi(req.matches[2].str()));
        rispondi("diretta", res, corpo_diretta(giorno("diretta", data, sport, false)),
                 "text/plain; charset=utf-8");
    });
    server_.Get(
        R"(/v1/api/app/date/([a-z-]+)/(\d{8})/1)", [this, giorno](const auto& req, auto& res) {
            if (!prepara("livescore", res)) {
                return;
            }
            const int sport = sport_da_slug_livescore(req.matches[1].str());
            // A negative number stands for a sport name that was not recognised. Here the answer
            // is a normal body without matches, whereas the sofascore route replies 404.
            const auto partite =
                sport < 0 ? std::vector<const PartitaSim*>{}
                          : giorno("livescore", data_compatta(req.matches[2].str()), sport, false);
            rispondi("livescore", res, corpo_livescore(partite), "application/json");
        });
    server_.Get("/api/data/matches", [this, giorno](const auto& req, auto& res) {
        if (!prepara("fotmob", res)) {
            return;
        }
        // The request names no sport, so 1 is fixed below. A missing date parameter leads to an
        // empty list.
        const QDate data = data_compatta(req.get_param_value("date"));
        rispondi("fotmob", res, corpo_fotmob(giorno("fotmob", data, 1, false)), "application/json");
    });
    server_.Get(R"(/api/v1/sport/([a-z-]+)/scheduled-events/(\d{4}-\d{2}-\d{2}))",
                [this, giorno](const auto& req, auto& res) {
                    if (!prepara("sofascore", res)) {
                        return;
                    }
                    const int sport = sport_da_slug_sofascore(req.matches[1].str());
                    if (sport < 0) {
                        res.status = 404;
                        return;
                    }
                    const QDate data = data_trattini(req.matches[2].str());
                    rispondi("sofascore", res,
                             corpo_sofascore(giorno("sofascore", data, sport, false)),
                             "application/json");
                });
    server_.Get("/v1/web/api/matches", [this, giorno](const auto& req, auto& res) {
        if (!prepara("aiscore", res)) {
            return;
        }
        const QDate data = data_compatta(req.get_param_value("date"));
        rispondi("aiscore", res, corpo_aiscore(giorno("aiscore", data, 1, false)),
                 "application/octet-stream");
    });
    server_.Get(R"(/team/([^/]+)/([^/?]+))", [this](const auto& req, auto& res) {
        if (!prepara("futbol24", res)) {
            return;
        }
        const std::string paese = req.matches[1].str();
        const std::string slug = req.matches[2].str();
        std::vector<const PartitaSim*> scelte;
        for (const auto* p : finite("futbol24")) {
            // The country must match exactly, and the slug may be that of either side, so one
            // match appears on the pages of both teams. Slugs are made with the function from the
            // settlement code, so a change there also changes the paths answered here.
            if (p->paese == paese && (settlement::_slug_futbol24(p->home) == slug ||
                                      settlement::_slug_futbol24(p->away) == slug)) {
                scelte.push_back(p);
            }
        }
        // With no match the not-found page goes out without an error status, so a client has to
        // recognise it by its content.
        rispondi("futbol24", res,
                 scelte.empty() ? pagina_non_trovata() : pagina_futbol24(slug, scelte),
                 "text/html; charset=utf-8");
    });
    server_.Get(R"(/en/football/(team|league)/([^/?]+))", [this](const auto& req, auto& res) {
        if (!prepara("scoremer", res)) {
            return;
        }
        const bool lega = req.matches[1].str() == "league";
        const std::string slug = req.matches[2].str();
        std::vector<const PartitaSim*> scelte;
        for (const auto* p : finite("scoremer")) {
            // Only one league has a page. A match belongs to it if its championship contains
            // "kolmonen" in upper or lower case, so "Miesten Kolmonen" counts and an empty
            // championship does not. Other league slugs find nothing and end in the 404 below.
            const bool in_lega =
                lega && slug == LEGA_KOLMONEN_SCOREMER &&
                QString::fromStdString(p->campionato).toLower().contains("kolmonen");
            if (in_lega ||
                (!lega && (slug_scoremer(p->home) == slug || slug_scoremer(p->away) == slug))) {
                scelte.push_back(p);
            }
        }
        if (scelte.empty()) {
            res.status = 404;
            res.set_content(pagina_non_trovata(), "text/html; charset=utf-8");
            return;
        }
        rispondi("scoremer", res, pagina_scoremer(slug, scelte), "text/html; charset=utf-8");
    });
    const auto api = [this, giorno](const std::string& fonte, const char* intestazione_chiave) {
        // Builds one handler per source. The source name is copied into it because the parameter
        // is gone once this returns; the header name is a plain pointer and must point to text
        // that lasts, as the string literals passed below do.
        return [this, giorno, fonte, intestazione_chiave](const httplib::Request& req,
                                                          httplib::Response& res) {
            if (!prepara(fonte, res)) {
                return;
            }
            // Only the presence of the header is tested; its value is not compared with anything.
            if (req.get_header_value(intestazione_chiave).empty()) {
                rispondi(fonte, res, corpo_api_senza_chiave(), "application/json");
                return;
            }
            const QDate data = data_trattini(req.get_param_value("date"));
            // These two sources use UTC days, unlike the other day lookups, which use local ones.
            // Near midnight the same match can therefore be listed under different dates.
            rispondi(fonte, res, corpo_api_football(giorno(fonte, data, 1, true), data),
                     "application/json");
        };
    };
    server_.Get("/fixtures", api("apisports", "x-apisports-key"));
    server_.Get("/v3/fixtures", api("rapidapi", "x-rapidapi-key"));

    server_.Get("/__sim/stato", [this](const httplib::Request&, httplib::Response& res) {
        json stato = json::object();
        stato["servizio"] = "risultati-sim";
        stato["pid"] = static_cast<long long>(::getpid());
        stato["partite"] = partite_.size();
        json richieste = json::object();
        {
            // The lock covers only the copying of the counters. This route does not go through
            // prepara, so asking for the state changes no counter.
            const std::lock_guard blocco(mutex_);
            for (const auto& [fonte, n] : richieste_) {
                richieste[fonte] = n;
            }
        }
        stato["richieste"] = std::move(richieste);
        res.set_content(stato.dump(), "application/json");
    });
    server_.Post(
        "/__sim/comportamento", [this](const httplib::Request& req, httplib::Response& res) {
            std::string fonte;
            std::string errore;
            Comportamento c;
            const json corpo = json::parse(req.body, nullptr, false);
            if (!corpo.is_object() || !corpo.contains("fonte") || !corpo["fonte"].is_string()) {
                res.status = 400;
                res.set_content("serve {\"fonte\", \"modo\", \"stato\"?, \"ritardo_ms\"?}",
                                "text/plain");
                return;
            }
            std::string testo = corpo.value("modo", "normale");
            // The JSON fields are turned into the text form that leggi_comportamento reads, so
            // both ways of setting a behaviour share its checks: source fotmob, mode lento and
            // ritardo_ms 250 become "fotmob=lento:250". A missing status counts as 500, a missing
            // delay as 0.
            if (testo == "errore") {
                testo += ":" + std::to_string(corpo.value("stato", 500));
            } else if (testo == "lento") {
                testo += ":" + std::to_string(corpo.value("ritardo_ms", 0));
            }
            if (!leggi_comportamento(corpo["fonte"].get<std::string>() + "=" + testo, fonte, c,
                                     errore)) {
                res.status = 400;
                res.set_content(errore, "text/plain");
                return;
            }
            // Reached only after a valid request, so a refused one leaves the old behaviour in
            // place. The entry is replaced whole: a delay set earlier does not survive a switch to
            // another mode.
            const std::lock_guard blocco(mutex_);
            comportamenti_[fonte] = c;
            res.set_content("{\"ok\":true}", "application/json");
        });
}

bool ServizioRisultati::leggi_comportamento(const std::string& testo, std::string& fonte,
                                            Comportamento& c, std::string& errore) {
    // Without an equals sign the whole text is taken as the source and the mode stays empty, which
    // is refused at the end as unknown.
    const size_t uguale = testo.find('=');
    fonte = testo.substr(0, uguale);
    if (std::find(FONTI_SIM.begin(), FONTI_SIM.end(), fonte) == FONTI_SIM.end()) {
        errore = "fonte sconosciuta: " + fonte;
        return false;
    }
    const std::string modo = uguale == std::string::npos ? "" : testo.substr(uguale + 1);
    const size_t due_punti = modo.find(':');
    const std::string nome = modo.substr(0, due_punti);
    const std::string numero = due_punti == std::string::npos ? "" : modo.substr(due_punti + 1);
    const auto intero = [&numero, &errore](int& out) {
        char* fine = nullptr;
        const long v = std::strtol(numero.c_str(), &fine, 10);
        // The whole text must be a number: "12x" stops before its end and is refused. Empty text
        // needs its own test, since strtol would read it as 0 and stop at the terminator. A
        // refused number leaves the output untouched.
        if (numero.empty() || *fine != '\0' || v < 0 || v > 600000) {
            errore = "numero non valido: " + numero;
            return false;
        }
        out = static_cast<int>(v);
        return true;
    };
    // Clears what the caller passed in, so fields that the chosen mode does not set have their
    // defaults.
    c = Comportamento{};
    if (nome == "normale") {
        return true;
    }
    if (nome == "lento") {
        return intero(c.ritardo_ms);
    }
    if (nome == "errore") {
        c.modo = Comportamento::Modo::errore;
        // The number has to be read first, because the range tests look at the value it has just
        // stored.
        return intero(c.stato) && c.stato >= 100 && c.stato <= 599;
    }
    if (nome == "vuoto") {
        c.modo = Comportamento::Modo::vuoto;
        return true;
    }
    if (nome == "bloccato") {
        c.modo = Comportamento::Modo::bloccato;
        return true;
    }
    if (nome == "malformato") {
        c.modo = Comportamento::Modo::malformato;
        return true;
    }
    errore = "modo sconosciuto: " + modo +
             " (normale, lento:MS, errore:STATO, vuoto, malformato, bloccato)";
    return false;
}

} // namespace quillmere::sim
