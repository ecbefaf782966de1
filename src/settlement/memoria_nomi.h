#pragma once

#include "settlement/confronto_nomi.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace quillmere::settlement {

// Team names and kickoff times prepared once for a settlement run: the sessions of a run are
// matched against the same rows of a day, and preparing a name costs far more than finding it
// again. Bounded: a search that starts with more than `capienza` entries starts from empty.
class MemoriaNomi final {
public:
    explicit MemoriaNomi(std::size_t capienza = 200'000)
        : capienza_(capienza) {}

    // Called before a search; what it returns afterwards stays valid until the next call.
    void inizia_ricerca();

    const NomeConfronto& nome(const std::string& grezzo);
    // Microseconds since the epoch of an ISO 8601 time; nothing when unreadable.
    std::optional<std::int64_t> istante(const std::string& iso);

    std::size_t dimensione() const { return nomi_.size() + istanti_.size(); }

private:
    std::size_t capienza_;
    std::unordered_map<std::string, NomeConfronto> nomi_;
    std::unordered_map<std::string, std::optional<std::int64_t>> istanti_;
};

} // namespace quillmere::settlement
