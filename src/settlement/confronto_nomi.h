#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere::settlement {

// A normalised team name prepared for many comparisons: its letters counted once, so that
// an upper bound of its similarity costs a few additions.
struct NomeConfronto {
    explicit NomeConfronto(std::string normalizzato);

    // Longer names take the general path: their counts could not be held in 16 bits.
    static constexpr std::size_t MAX_LUNGHEZZA = 4096;

    std::string nome;
    // a-z, 0-9, blank, then zeros: a multiple of 8 lanes, so comparing counts vectorises.
    std::array<std::uint16_t, 40> conteggi{};
    bool solo_simboli_noti = true;

    // Words as (offset, length) into `nome`; all of them when `parole_tutte`.
    static constexpr int MAX_PAROLE = 8;
    std::array<std::array<unsigned, 2>, MAX_PAROLE> parole{};
    int n_parole = 0;
    bool parole_tutte = true;
    int n_distinte = 0;            // distinct words, counted up to 3
    std::array<int, 2> distinte{}; // indices into `parole` of the first two distinct words
    // One bit per word, chosen by its text: a word whose bit is missing is not in the name.
    std::array<std::uint64_t, MAX_PAROLE> bit_parole{};
    std::uint64_t maschera_parole = 0;

    std::string_view parola(int k) const {
        return std::string_view(nome).substr(parole[static_cast<size_t>(k)][0],
                                             parole[static_cast<size_t>(k)][1]);
    }
    bool ha_parola(std::string_view p) const;
};

// Same value as `similarita_normalizzati` of the two names.
double similarita_confronto(const NomeConfronto& a, const NomeConfronto& b);

// A value never below `similarita_confronto` of the two names.
double limite_similarita(const NomeConfronto& a, const NomeConfronto& b);

} // namespace quillmere::settlement
