#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace quillmere::lab_auth_server {

// Slows down password guessing: after a few failed sign-ins of one account, or many from one
// address, every further attempt must wait a delay that doubles with each failure. While it
// waits, attempts are refused without looking at the password.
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
    // when it may try now.
    std::optional<std::int64_t> attesa(const std::string& account, const std::string& indirizzo,
                                       Orologio::time_point adesso = Orologio::now());
    void fallito(const std::string& account, const std::string& indirizzo,
                 Orologio::time_point adesso = Orologio::now());
    // A right password clears the account and the address.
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
