#pragma once

#include "stakes/ricerca_comune.h"
#include "stakes/stake_calc.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quillmere::stakes::ricerca {

// Three legs or more: the Cartesian product of the leg windows, first leg slowest, keeping only
// combinations whose total in steps is admissible, scanned in that order with the keep rule of
// `batte`. Whole branches are left out when no completion can be admissible or change what the
// scan keeps, and the last leg only runs over the values that make the total admissible.
class RicercaMolteGambe final {
public:
    RicercaMolteGambe(std::span<const double> quote, double target, double step);

    // False when a window cannot be built or the windows together exceed the cap.
    bool prepara(std::span<const double> centri, double finestra, IntervalloPassi totali);

    // Writes the kept split; false when there is no candidate at all. Without `anticipo` the
    // scan runs from the first candidate (the way it runs when no clear leader is found).
    bool cerca(std::span<double> stakes_migliori, bool anticipo = true);

private:
    enum class Modo { scansione, raccolta };
    struct Raccolto {
        Valori valori;
        std::size_t indice; // of its steps in k_raccolti_
    };

    bool anticipa();
    bool stima_iniziale(double& roi_massimo);
    void considera(const Valori& v);
    void raccogli(const Valori& v);
    bool promettente(std::size_t d, double p, double m) const;
    std::int64_t passi_totale(double p, std::int64_t k) const;
    void intervallo_ultima(double p, std::int64_t& kl, std::int64_t& kh) const;
    std::int64_t primo_utile(double p, double m, double o, std::int64_t kl, std::int64_t kh) const;
    void visita(std::size_t d, double p, double m, bool sul_percorso);
    void ultima_gamba(double p, double m, bool sul_percorso);

    static constexpr std::size_t GAMBE_IN_LINEA = 9;

    std::span<const double> o_;
    std::span<const double> centri_;
    std::size_t n_;
    double s_;
    double target_;
    double inv_s_;
    double rumore_;
    std::int64_t ka_ = 0;
    std::int64_t kb_ = -1;
    double t_basso_ = 0.0;
    double t_alto_ = 0.0;
    Buffer<std::int64_t, GAMBE_IN_LINEA> primo_;
    Buffer<std::int64_t, GAMBE_IN_LINEA> ultimo_;
    Buffer<std::int64_t, GAMBE_IN_LINEA> k_;
    Buffer<std::int64_t, GAMBE_IN_LINEA> k_migliore_;
    Buffer<std::int64_t, GAMBE_IN_LINEA> k_ripresa_;
    Buffer<double, GAMBE_IN_LINEA + 1> q_;    // sum of 1/odds of legs d..
    Buffer<double, GAMBE_IN_LINEA + 1> wmin_; // smallest total of legs d..
    Buffer<double, GAMBE_IN_LINEA + 1> wmax_; // largest total of legs d..
    Buffer<double, GAMBE_IN_LINEA + 1> mcap_; // largest possible minimum return of legs d..

    Modo modo_ = Modo::scansione;
    // Below this ratio of minimum return to total a candidate cannot matter any more.
    double soglia_;
    bool presente_ = false;
    Valori migliore_{};
    double roi_massimo_ = 0.0;
    bool troppi_ = false;
    std::vector<Raccolto> raccolti_;
    std::vector<std::int64_t> k_raccolti_;
};

} // namespace quillmere::stakes::ricerca
