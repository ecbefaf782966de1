#include "base/commissione.h"

#include <cmath>
#include <string>

namespace quillmere::base {

namespace {

constexpr double MASSIMA = 99.99;

} // namespace

double commissione_valida(double percentuale) {
    if (!std::isfinite(percentuale) || !(percentuale > 0.0)) {
        return 0.0;
    }
    return percentuale > MASSIMA ? MASSIMA : percentuale;
}

double quota_netta(double quota, double commissione_pct) {
    const double c = commissione_valida(commissione_pct);
    if (c == 0.0 || !(quota > 0.0)) {
        return quota;
    }
    return 1.0 + (quota - 1.0) * (1.0 - c / 100.0);
}

double ritorno_netto(double stake, double quota, double commissione_pct) {
    return stake * quota_netta(quota, commissione_pct);
}

double commissione_in_tabella(const Config& tabella, std::string_view bookmaker) {
    if (!tabella.is_object() || tabella.empty()) {
        return 0.0;
    }
    const auto voce = tabella.find(std::string(bookmaker));
    if (voce == tabella.end() || !voce->is_number()) {
        return 0.0;
    }
    return commissione_valida(voce->get<double>());
}

double commissione_book(const Config& config, std::string_view bookmaker) {
    if (!config.is_object()) {
        return 0.0;
    }
    const auto tabella = config.find(CHIAVE_COMMISSIONI);
    return tabella == config.end() ? 0.0 : commissione_in_tabella(*tabella, bookmaker);
}

void imposta_commissione_book(Config& config, std::string_view bookmaker, double percentuale) {
    if (!config.is_object() || bookmaker.empty()) {
        return;
    }
    Config& tabella = config[CHIAVE_COMMISSIONI];
    if (!tabella.is_object()) {
        tabella = Config::object();
    }
    const double c = commissione_valida(percentuale);
    if (c == 0.0) {
        tabella.erase(std::string(bookmaker));
    } else {
        tabella[std::string(bookmaker)] = c;
    }
}

} // namespace quillmere::base
