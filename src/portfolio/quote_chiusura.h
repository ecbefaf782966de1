#pragma once

#include "base/tempo_iso.h"
#include "portfolio/documento.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::portfolio {

class Archivio;

// Stores `quota` as the closing odds (`quota_chiusura`) of every placed leg of an open session
// of the surebet with that outcome and bookmaker, when the event is known to start after
// `quando`. True when a stored value changed.
bool annota_quota_chiusura(Documento& documento, std::string_view surebet_id,
                           std::string_view esito, std::string_view bookmaker, double quota,
                           base::Istante quando);

// Keeps, for the board's stream of prices, the last odds seen for each placed leg before its
// event began. It knows the legs to watch from a load of the portfolio, taken again after
// `invalida` or when older than a minute, so that prices of surebets nobody played cost no
// file access; a price that changes a leg is written at once as one locked update.
class OsservatoreQuoteChiusura final {
public:
    using Orologio = std::chrono::steady_clock;

    explicit OsservatoreQuoteChiusura(Archivio& archivio)
        : archivio_(archivio) {}

    // Every price a surebet message carries: each leg's odds and its alternatives', and for an
    // at-risk message the fresh state of its lines.
    void osserva_messaggio(const Documento& surebet, base::Istante ora);
    void osserva(std::string_view surebet_id, std::string_view esito, std::string_view bookmaker,
                 double quota, base::Istante quando);
    // The portfolio changed: the legs to watch are read again at the next price.
    void invalida() { letto_il_.reset(); }

private:
    struct Gamba {
        std::string esito;
        std::string bookmaker;
        base::Istante inizio;
        std::optional<double> ultima;
    };
    struct Prezzo {
        std::string esito;
        std::string bookmaker;
        double quota;
    };
    void aggiorna_elenco();
    void applica(const std::string& surebet_id, const std::vector<Prezzo>& prezzi,
                 base::Istante quando);

    Archivio& archivio_;
    std::map<std::string, std::vector<Gamba>, std::less<>> da_seguire_;
    std::optional<Orologio::time_point> letto_il_;
};

} // namespace quillmere::portfolio
