/*
 * Computes the gestalt ratio by finding the longest common block, then searching the ranges before
 * and after it until nothing matches. Three searches do this work: a bit mask one for bytes with a
 * short second sequence, a plain table for other short input, and Confronto, which indexes the
 * second sequence and applies the popular item rule. Each keeps its pending ranges on an explicit
 * stack and sums the block lengths. The public functions choose the search by size, and the
 * indexed one works in a per-thread scratch space that they must fill with ids first.
 */
#include "settlement/gestalt.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace quillmere::settlement {

namespace {

// Half-open ranges: a from alo up to but not including ahi, b from blo up to but not including
// bhi.
struct Intervallo {
    int alo, ahi, blo, bhi;
};

// After a match of `k` items at a[i], b[j] inside `r`: the ranges before and after it that can
// still hold matches go to `spingi`.
template <class Spingi>
void resto_intorno(const Intervallo& r, int i, int j, int k, Spingi spingi) {
    // A side that is empty in either sequence cannot match and is dropped, so the ranges pushed
    // are never empty and are smaller than r.
    if (r.alo < i && r.blo < j) {
        spingi(Intervallo{r.alo, i, r.blo, j});
    }
    if (i + k < r.ahi && j + k < r.bhi) {
        spingi(Intervallo{i + k, r.ahi, j + k, r.bhi});
    }
}

// Scratch space reused between calls: the ratio runs thousands of times per matching pass.
struct Spazio {
    std::vector<int> a;        // items of a as dense ids; -1 when absent from b
    std::vector<int> b;        // items of b as dense ids
    std::vector<int> conteggi; // per id, then start offsets into `posizioni`
    std::vector<int> posizioni;
    std::vector<int> cursore;
    std::vector<char> popolare;
    std::vector<char32_t> distinti;
    std::vector<int> lung_prec; // run length ending at b[j-1], stored at index j
    std::vector<int> lung_corr;
    // The indexes written in the matching run-length row, so that clearing it costs only as much
    // as was written.
    std::vector<int> toccati_prec;
    std::vector<int> toccati_corr;
    std::vector<Intervallo> pila;
};

// One per thread, so threads need no lock. Each use refills the vectors but keeps their capacity.
thread_local Spazio spazio;

// k equal items starting at a[i] and b[j]; k is 0 when nothing matched.
struct Blocco {
    int i, j, k;
};

// Builds the position index of b on construction, then counts the matches. s.a and s.b must
// already hold ids below distinti, with -1 allowed only in a.
class Confronto final {
public:
    Confronto(Spazio& s, int distinti)
        : s_(s) {
        const int lb = static_cast<int>(s.b.size());
        s.conteggi.assign(static_cast<size_t>(distinti) + 1, 0);
        for (int id : s.b) {
            // Counting at id + 1 lets the loop below turn counts into start offsets in place. For
            // b ids 0, 1, 0 the counts are [0, 2, 1], the offsets become [0, 2, 3] and posizioni
            // becomes [0, 2, 1].
            ++s.conteggi[static_cast<size_t>(id) + 1];
        }
        // Popular items of a long b are left out of the index (they can still extend a match).
        if (lb >= 200) {
            // With 250 items the limit is 250 / 100 + 1 = 3, so an item that occurs 4 times is
            // popular. The negative sign marks it until the offsets are computed.
            const int limite = lb / 100 + 1;
            for (auto& c : s.conteggi) {
                if (c > limite) {
                    c = -c;
                }
            }
        }
        auto& popolare = s.popolare;
        popolare.assign(static_cast<size_t>(distinti), 0);
        int somma = 0;
        for (int id = 0; id < distinti; ++id) {
            int c = s.conteggi[static_cast<size_t>(id) + 1];
            if (c < 0) {
                popolare[static_cast<size_t>(id)] = 1;
                c = 0;
            }
            s.conteggi[static_cast<size_t>(id)] = somma;
            somma += c;
        }
        s.conteggi[static_cast<size_t>(distinti)] = somma;
        s.posizioni.resize(static_cast<size_t>(somma));
        auto& cursore = s.cursore;
        // Each cursor starts at its item's first slot. Filling by increasing j leaves the
        // positions of an item sorted, which the binary search in piu_lungo relies on.
        cursore.assign(s.conteggi.begin(), s.conteggi.end() - 1);
        for (int j = 0; j < lb; ++j) {
            const int id = s.b[static_cast<size_t>(j)];
            if (!popolare[static_cast<size_t>(id)]) {
                s.posizioni[static_cast<size_t>(cursore[static_cast<size_t>(id)]++)] = j;
            }
        }
        // Both rows start at zero, and piu_lungo must hand them back that way because they are not
        // cleared again between ranges.
        s.lung_prec.assign(static_cast<size_t>(lb) + 1, 0);
        s.lung_corr.assign(static_cast<size_t>(lb) + 1, 0);
    }

    // Finds the longest block inside the given ranges. The strict comparison lets the first run
    // found win a tie: lowest i, then lowest j.
    Blocco piu_lungo(int alo, int ahi, int blo, int bhi) {
        const auto& a = s_.a;
        const auto& b = s_.b;
        int besti = alo, bestj = blo, best = 0;
        auto* prec = &s_.lung_prec;
        auto* corr = &s_.lung_corr;
        auto* tprec = &s_.toccati_prec;
        auto* tcorr = &s_.toccati_corr;
        tprec->clear();
        for (int i = alo; i < ahi; ++i) {
            tcorr->clear();
            const int id = a[static_cast<size_t>(i)];
            if (id >= 0) {
                const int* inizio = s_.posizioni.data() + s_.conteggi[static_cast<size_t>(id)];
                const int* fine = s_.posizioni.data() + s_.conteggi[static_cast<size_t>(id) + 1];
                // Positions are sorted, so the search can jump to the first one at or after blo
                // and stop at bhi.
                for (const int* p = std::lower_bound(inizio, fine, blo); p != fine; ++p) {
                    const int j = *p;
                    if (j >= bhi) {
                        break;
                    }
                    // Entry j of the previous row is the run that ended at a[i-1] and b[j-1]; this
                    // match makes it one longer.
                    const int k = (*prec)[static_cast<size_t>(j)] + 1;
                    (*corr)[static_cast<size_t>(j) + 1] = k;
                    tcorr->push_back(j + 1);
                    if (k > best) {
                        besti = i - k + 1;
                        bestj = j - k + 1;
                        best = k;
                    }
                }
            }
            // The older row is wiped before the swap because it becomes the next row to write. A
            // leftover entry would later be read as a run that does not exist.
            for (int t : *tprec) {
                (*prec)[static_cast<size_t>(t)] = 0;
            }
            std::swap(prec, corr);
            std::swap(tprec, tcorr);
        }
        // After the last swap prec is the final row written; wiping it restores the all-zero state
        // for the next range.
        for (int t : *tprec) {
            (*prec)[static_cast<size_t>(t)] = 0;
        }
        // No junk is declared, so every item may extend the match, popular ones included.
        while (besti > alo && bestj > blo &&
               a[static_cast<size_t>(besti) - 1] == b[static_cast<size_t>(bestj) - 1]) {
            --besti;
            --bestj;
            ++best;
        }
        // This also runs when the index found nothing: best is then 0 at the start of both ranges,
        // and equal popular items there still count. An id of -1 in a equals nothing in b, so it
        // ends the block.
        while (besti + best < ahi && bestj + best < bhi &&
               a[static_cast<size_t>(besti + best)] == b[static_cast<size_t>(bestj + best)]) {
            ++best;
        }
        return {besti, bestj, best};
    }

    // Sums the block lengths over all ranges. The stack replaces recursion, and the order in which
    // ranges are taken does not matter because only the total is kept.
    int corrispondenze() {
        auto& pila = s_.pila;
        pila.clear();
        pila.push_back({0, static_cast<int>(s_.a.size()), 0, static_cast<int>(s_.b.size())});
        int totale = 0;
        while (!pila.empty()) {
            const auto r = pila.back();
            pila.pop_back();
            const Blocco m = piu_lungo(r.alo, r.ahi, r.blo, r.bhi);
            if (m.k == 0) {
                continue;
            }
            totale += m.k;
            resto_intorno(r, m.i, m.j, m.k, [&pila](const Intervallo& x) { pila.push_back(x); });
        }
        return totale;
    }

private:
    Spazio& s_;
};

// Short sequences: without popular items the plain run-length table over the range finds the
// same longest match in the same scan order (i, then j, the first strictly longer run wins).
constexpr size_t CELLE_BREVI = 4096;

// Needs la and lb of at most 256, which breve checks: the rows hold 257 cells. A range that
// matches removes one stack entry and adds at most two, and there can be no more than 256 such
// ranges, so the stack fits.
template <class T> int corrispondenze_brevi(const T* a, int la, const T* b, int lb) {
    int prec[CELLE_BREVI / 16 + 1];
    int corr[CELLE_BREVI / 16 + 1];
    Intervallo pila[2 * (CELLE_BREVI / 16) + 2];
    int cima = 0;
    pila[cima++] = {0, la, 0, lb};
    int totale = 0;
    while (cima > 0) {
        const Intervallo r = pila[--cima];
        int besti = r.alo, bestj = r.blo, best = 0;
        // The bound is inclusive because a run ending at b[j] is stored at j + 1, up to index bhi.
        for (int j = r.blo; j <= r.bhi; ++j) {
            prec[j] = 0;
            corr[j] = 0;
        }
        int* p = prec;
        int* c = corr;
        for (int i = r.alo; i < r.ahi; ++i) {
            const T x = a[i];
            for (int j = r.blo; j < r.bhi; ++j) {
                // Run length ending at b[j], stored at j + 1; index blo stays 0.
                const int k = b[j] == x ? p[j] + 1 : 0;
                c[j + 1] = k;
                if (k > best) {
                    besti = i - k + 1;
                    bestj = j - k + 1;
                    best = k;
                }
            }
            // No wiping is needed here: the next row overwrites each cell from blo + 1 to bhi,
            // zeros included.
            std::swap(p, c);
        }
        if (best == 0) {
            continue;
        }
        totale += best;
        resto_intorno(r, besti, bestj, best, [&](const Intervallo& x) { pila[cima++] = x; });
    }
    return totale;
}

// Bytes against a second sequence of at most 64 items: each item of b is a bit, so a row of
// the run-length table only visits the positions that match, in increasing order.
int corrispondenze_maschere(std::string_view a, std::string_view b) {
    // Must be all zero between calls, since the bits are only added with OR. The loop at the end
    // clears just the bytes that b used.
    thread_local std::array<std::uint64_t, 256> maschere{};
    const int la = static_cast<int>(a.size());
    const int lb = static_cast<int>(b.size());
    for (int j = 0; j < lb; ++j) {
        maschere[static_cast<unsigned char>(b[static_cast<size_t>(j)])] |= std::uint64_t{1} << j;
    }
    Intervallo pila[2 * 64 + 2];
    int cima = 0;
    pila[cima++] = {0, la, 0, lb};
    int lung_a[64];
    int lung_b[64];
    int totale = 0;
    while (cima > 0) {
        const Intervallo r = pila[--cima];
        // Shifting a 64-bit value by 64 is undefined, hence the separate case. For blo 2 and bhi
        // 5, alti is 11111 in binary and intervallo 11100, so only positions 2 to 4 remain.
        const std::uint64_t alti =
            r.bhi == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << r.bhi) - 1;
        const std::uint64_t intervallo = alti & ~((std::uint64_t{1} << r.blo) - 1);
        int besti = r.alo, bestj = r.blo, best = 0;
        int* prec = lung_a;
        int* corr = lung_b;
        std::uint64_t maschera_prec = 0;
        for (int i = r.alo; i < r.ahi; ++i) {
            const std::uint64_t m =
                maschere[static_cast<unsigned char>(a[static_cast<size_t>(i)])] & intervallo;
            // x &= x - 1 removes the lowest set bit, so j goes through the matches in rising
            // order.
            for (std::uint64_t x = m; x != 0; x &= x - 1) {
                const int j = std::countr_zero(x);
                // The length arrays are never cleared; the previous row's mask says whether prec[j
                // - 1] is valid. For a "ab" and b "xab", the first row sets corr[1] to 1, and the
                // second finds bit 1 set at j = 2 and gets k = 2, a block at a[0] and b[1].
                const int k = j > 0 && ((maschera_prec >> (j - 1)) & 1) != 0 ? prec[j - 1] + 1 : 1;
                corr[j] = k;
                if (k > best) {
                    besti = i - k + 1;
                    bestj = j - k + 1;
                    best = k;
                }
            }
            maschera_prec = m;
            std::swap(prec, corr);
        }
        if (best == 0) {
            continue;
        }
        totale += best;
        resto_intorno(r, besti, bestj, best, [&](const Intervallo& x) { pila[cima++] = x; });
    }
    for (int j = 0; j < lb; ++j) {
        maschere[static_cast<unsigned char>(b[static_cast<size_t>(j)])] = 0;
    }
    return totale;
}

// Below 200 items in b the popular item rule does not apply, so the plain table gives the same
// result. The side limits protect its fixed arrays and the product limits the work: 64 by 64
// passes, 100 by 50 does not.
template <class T> bool breve(size_t la, size_t lb) {
    return lb < 200 && la <= CELLE_BREVI / 16 && lb <= CELLE_BREVI / 16 && la * lb <= CELLE_BREVI;
}

// Expects the ids already in s.a and s.b. Two empty sequences give 1.0, a single empty one gives
// 0.
double rapporto(Spazio& s, int distinti) {
    const size_t totale = s.a.size() + s.b.size();
    if (totale == 0) {
        return 1.0;
    }
    int m = 0;
    if (!s.a.empty() && !s.b.empty()) {
        Confronto c(s, distinti);
        m = c.corrispondenze();
    }
    return 2.0 * m / static_cast<double>(totale);
}

} // namespace

// For "abcd" and "bcde" the block "bcd" gives M = 3, so the ratio is 2 * 3 / 8 = 0.75.
double rapporto_gestalt(std::u32string_view a, std::u32string_view b) {
    if (breve<char32_t>(a.size(), b.size()) && !a.empty() && !b.empty()) {
        const int m = corrispondenze_brevi(a.data(), static_cast<int>(a.size()), b.data(),
                                           static_cast<int>(b.size()));
        return 2.0 * m / static_cast<double>(a.size() + b.size());
    }
    auto& s = spazio;
    auto& distinti = s.distinti;
    // An item's id is its place among the sorted distinct items of b. Items found only in a need
    // no id, since they can never match.
    distinti.assign(b.begin(), b.end());
    std::sort(distinti.begin(), distinti.end());
    distinti.erase(std::unique(distinti.begin(), distinti.end()), distinti.end());
    auto id_di = [&](char32_t c) {
        // lower_bound may stop at a larger item, so equality is checked before the place is used
        // as an id.
        const auto it = std::lower_bound(distinti.begin(), distinti.end(), c);
        return it != distinti.end() && *it == c ? static_cast<int>(it - distinti.begin()) : -1;
    };
    s.a.resize(a.size());
    s.b.resize(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        s.a[i] = id_di(a[i]);
    }
    for (size_t j = 0; j < b.size(); ++j) {
        s.b[j] = id_di(b[j]);
    }
    return rapporto(s, static_cast<int>(distinti.size()));
}

double rapporto_gestalt_byte(std::string_view a, std::string_view b) {
    // Only b is limited, as its positions must fit in 64 bits; a may have any length.
    if (b.size() <= 64 && !a.empty() && !b.empty()) {
        return 2.0 * corrispondenze_maschere(a, b) / static_cast<double>(a.size() + b.size());
    }
    if (breve<char>(a.size(), b.size()) && !a.empty() && !b.empty()) {
        const int m = corrispondenze_brevi(a.data(), static_cast<int>(a.size()), b.data(),
                                           static_cast<int>(b.size()));
        return 2.0 * m / static_cast<double>(a.size() + b.size());
    }
    auto& s = spazio;
    // Ids are given in order of first appearance in b. They differ from the sorted ids above, but
    // only equality between ids affects the result.
    std::array<int, 256> id_di;
    id_di.fill(-1);
    int distinti = 0;
    s.b.resize(b.size());
    for (size_t j = 0; j < b.size(); ++j) {
        int& id = id_di[static_cast<unsigned char>(b[j])];
        if (id < 0) {
            id = distinti++;
        }
        s.b[j] = id;
    }
    s.a.resize(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        s.a[i] = id_di[static_cast<unsigned char>(a[i])];
    }
    return rapporto(s, distinti);
}

} // namespace quillmere::settlement
