#include "board/freschezza.h"

#include <algorithm>
#include <cmath>

namespace quillmere::board {

namespace {

constexpr double SOGLIA_DEFAULT_MIN = 5.0;

void conferma(MemoriaConferme& memoria, const std::pair<std::string, std::string>& coppia,
              double adesso, bool dal_ripristino) {
    // A restored surebet is no new confirmation: it only fills gaps and never replaces a time
    // already held. A live one overwrites both the time and the restored mark.
    if (dal_ripristino) {
        memoria.try_emplace(coppia, ConfermaQuota{adesso, true});
    } else {
        memoria[coppia] = ConfermaQuota{adesso, false};
    }
}

} // namespace

void registra_conferme(MemoriaConferme& memoria, const json& surebet, double adesso,
                       bool dal_ripristino) {
    for (const json& gamba : array_campo(surebet, "gambe")) {
        const std::string esito = testo_campo(gamba, "esito");
        conferma(memoria, {esito, testo_campo(gamba, "bookmaker")}, adesso, dal_ripristino);
        for (const json& alt : array_campo(gamba, "alternative")) {
            std::string bookmaker = testo_campo(alt, "bookmaker");
            // A dropped alternative is not confirmed now, but an earlier entry of its own stays in
            // the memory.
            if (!vero_campo(alt, "tolta")) {
                conferma(memoria, {esito, bookmaker.empty() ? "?" : bookmaker}, adesso,
                         dal_ripristino);
            }
        }
    }
}

std::optional<double> eta_quota(const MemoriaConferme& memoria,
                                const std::pair<std::string, std::string>& coppia, double adesso) {
    const auto it = memoria.find(coppia);
    if (it == memoria.end()) {
        return std::nullopt;
    }
    return eta_conferma(it->second, adesso);
}

double eta_conferma(const ConfermaQuota& conferma, double adesso) {
    // The system clock may step back: an age never goes below zero.
    return std::max(0.0, adesso - conferma.il);
}

std::string testo_eta_quota(double secondi, bool limite_inferiore) {
    if (!std::isfinite(secondi) || secondi < 0) {
        secondi = 0;
    }
    const auto s = static_cast<long long>(secondi);
    std::string testo;
    if (s < 60) {
        testo = std::to_string(s) + "s";
    } else if (s < 3600) {
        testo = std::to_string(s / 60) + "min";
    } else if (s < 86400) {
        testo = std::to_string(s / 3600) + "h";
    } else {
        testo = std::to_string(s / 86400) + "g";
    }
    return limite_inferiore ? "\xE2\x89\xA5" + testo : testo;
}

double soglia_freschezza_secondi(const json& config) {
    const double minuti = numero_campo(config, "soglia_freschezza_minuti").value_or(0.0);
    // A missing, zero, negative or non-finite setting falls back to 5 minutes, so 300 seconds; 2.5
    // gives 150.
    return (std::isfinite(minuti) && minuti > 0 ? minuti : SOGLIA_DEFAULT_MIN) * 60.0;
}

bool eta_oltre_soglia(double secondi, const json& config) {
    // An age equal to the threshold already counts as over.
    return secondi >= soglia_freschezza_secondi(config);
}

double eta_massima_quote_secondi(const json& config) {
    const double minuti = numero_campo(config, "nascondi_quote_vecchie_minuti").value_or(0.0);
    return std::isfinite(minuti) && minuti > 0.0 ? minuti * 60.0 : 0.0;
}

std::optional<EtaPiuVecchia> eta_gamba_piu_vecchia(const MemoriaConferme& memoria,
                                                   const json& surebet, double adesso) {
    std::optional<EtaPiuVecchia> peggiore;
    for (const json& gamba : array_campo(surebet, "gambe")) {
        const auto it =
            memoria.find({testo_campo(gamba, "esito"), testo_campo(gamba, "bookmaker")});
        if (it == memoria.end()) {
            continue;
        }
        const double eta = eta_conferma(it->second, adesso);
        if (!peggiore || eta > peggiore->secondi) {
            peggiore = EtaPiuVecchia{eta, it->second.dal_ripristino, it->first.second};
        }
    }
    return peggiore;
}

} // namespace quillmere::board
