#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace quillmere::lab_auth_server {

// Slows down password guessing: after a few sign-in attempts of one account, or many from one
// address, that were not right, every further attempt must wait a delay that doubles with
// each one. Each attempt counts as it begins, before the slow password check, so that many
// guesses sent at once cannot all reach the check; a right password takes its own attempt
// back. While a key waits, attempts are refused without looking at the password.
class FrenoAccessi final {
public:
    using Orologio = std::chrono::steady_clock;

    struct Regole {
        int tentativi_liberi_account = 5;
        int tentativi_liberi_indirizzo = 20;
        std::chrono::seconds primo_ritardo{1};
        std::chrono::seconds ritardo_massimo{600};
        // A key with no failure for this long is forgotten.
        std::chrono::seconds memoria{3600};
    };

    FrenoAccessi();
    explicit FrenoAccessi(Regole regole);

    // Seconds still to wait before this account may try again from this address; nothing
    // when it may try now, and then this attempt is counted against both.
    std::optional<std::int64_t> prenota(const std::string& account, const std::string& indirizzo,
                                        Orologio::time_point adesso = Orologio::now());
    // A wrong password: the wait of both keys runs from now, when the answer is known.
    void fallito(const std::string& account, const std::string& indirizzo,
                 Orologio::time_point adesso = Orologio::now());
    // A right password: the account's count is cleared; the address gives back only this
    // attempt, so that signing in to one's own account never clears guesses at others.
    void riuscito(const std::string& account, const std::string& indirizzo);

private:
    struct Voce {
        int falliti = 0;
        Orologio::time_point ultimo_fallimento{};
    };

    std::optional<std::int64_t> attesa_voce(const std::string& chiave, int liberi,
                                            Orologio::time_point adesso) const;
    void registra(const std::string& chiave, Orologio::time_point adesso);
    void dimentica_vecchie(Orologio::time_point adesso);

    Regole regole_;
    std::mutex mutex_;
    std::unordered_map<std::string, Voce> voci_;
};

} // namespace quillmere::lab_auth_server
