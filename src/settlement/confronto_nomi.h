#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quillmere::settlement {

// A normalised team name prepared for many comparisons: its letters counted once, so that
// an upper bound of its similarity costs a few additions.
struct NomeConfronto {
    explicit NomeConfronto(std::string normalizzato);

    std::string nome;
    std::array<int, 37> conteggi{}; // a-z, 0-9, blank
    bool solo_simboli_noti = true;

    // Words as (offset, length) into `nome`; all of them when `parole_tutte`.
    static constexpr int MAX_PAROLE = 8;
    std::array<std::array<unsigned, 2>, MAX_PAROLE> parole{};
    int n_parole = 0;
    bool parole_tutte = true;
    int n_distinte = 0;            // distinct words, counted up to 3
    std::array<int, 2> distinte{}; // indices into `parole` of the first two distinct words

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
