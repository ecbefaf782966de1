#include "freno_accessi.h"

#include <algorithm>

namespace quillmere::lab_auth_server {

namespace {

// Beyond this many keys the forgotten ones are swept on the next failure.
constexpr std::size_t VOCI_MASSIME = 100000;

// The prefixes keep an account and an address with the same text from sharing a counter.
std::string chiave_account(const std::string& account) {
    return "a:" + account;
}

std::string chiave_indirizzo(const std::string& indirizzo) {
    return "i:" + indirizzo;
}

} // namespace

FrenoAccessi::FrenoAccessi()
    : FrenoAccessi(Regole{}) {}

FrenoAccessi::FrenoAccessi(Regole regole)
    : regole_(regole) {}

std::optional<std::int64_t> FrenoAccessi::attesa_voce(const std::string& chiave, int liberi,
                                                      Orologio::time_point adesso) const {
    const auto it = voci_.find(chiave);
    if (it == voci_.end() || it->second.falliti < liberi) {
        return std::nullopt;
    }
    // The delay doubles with every failure past the free ones.
    const int oltre = std::min(it->second.falliti - liberi, 30);
    // With the default rules the fifth failure of an account gives 1 second, the sixth 2 and the
    // fifteenth 1024, cut to 600. The cap of 30 on the exponent keeps the shift in range however
    // high the count grows.
    const auto ritardo = std::min<std::chrono::seconds>(
        regole_.primo_ritardo * (std::int64_t{1} << oltre), regole_.ritardo_massimo);
    const auto fine = it->second.ultimo_fallimento + ritardo;
    if (adesso >= fine) {
        return std::nullopt;
    }
    // Rounded up, so that 0.3 seconds left is reported as 1 and a caller who waits that long is
    // not early.
    const auto resto = std::chrono::ceil<std::chrono::seconds>(fine - adesso).count();
    return std::max<std::int64_t>(resto, 1);
}

std::optional<std::int64_t> FrenoAccessi::prenota(const std::string& account,
                                                  const std::string& indirizzo,
                                                  Orologio::time_point adesso) {
    const std::lock_guard lock(mutex_);
    const auto a = attesa_voce(chiave_account(account), regole_.tentativi_liberi_account, adesso);
    const auto i =
        attesa_voce(chiave_indirizzo(indirizzo), regole_.tentativi_liberi_indirizzo, adesso);
    if (a || i) {
        return std::max(a.value_or(0), i.value_or(0));
    }
    if (voci_.size() > VOCI_MASSIME) {
        dimentica_vecchie(adesso);
    }
    registra(chiave_account(account), adesso);
    registra(chiave_indirizzo(indirizzo), adesso);
    return std::nullopt;
}

void FrenoAccessi::registra(const std::string& chiave, Orologio::time_point adesso) {
    Voce& v = voci_[chiave];
    // After a quiet spell longer than memoria the count restarts, so this failure is number 1 even
    // if no sweep removed the entry.
    if (v.falliti > 0 && adesso - v.ultimo_fallimento > regole_.memoria) {
        v.falliti = 0;
    }
    ++v.falliti;
    v.ultimo_fallimento = adesso;
}

void FrenoAccessi::dimentica_vecchie(Orologio::time_point adesso) {
    for (auto it = voci_.begin(); it != voci_.end();) {
        it = adesso - it->second.ultimo_fallimento > regole_.memoria ? voci_.erase(it)
                                                                     : std::next(it);
    }
}

void FrenoAccessi::fallito(const std::string& account, const std::string& indirizzo,
                           Orologio::time_point adesso) {
    const std::lock_guard lock(mutex_);
    for (const std::string& chiave : {chiave_account(account), chiave_indirizzo(indirizzo)}) {
        if (const auto it = voci_.find(chiave); it != voci_.end()) {
            it->second.ultimo_fallimento = std::max(it->second.ultimo_fallimento, adesso);
        }
    }
}

void FrenoAccessi::riuscito(const std::string& account, const std::string& indirizzo) {
    const std::lock_guard lock(mutex_);
    voci_.erase(chiave_account(account));
    const auto it = voci_.find(chiave_indirizzo(indirizzo));
    if (it != voci_.end() && --it->second.falliti <= 0) {
        voci_.erase(it);
    }
}

} // namespace quillmere::lab_auth_server
