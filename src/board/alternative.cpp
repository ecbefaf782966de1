#include "board/alternative.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testi_importi.h"
#include "base/testo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace quillmere::board {

namespace {

// Presence in the map makes an account; a balance of 0 counts too.
bool in_conti(const std::string& bookmaker, const MappaSaldi& saldi) {
    return saldi.find(bookmaker) != saldi.end();
}

// Anything that is not a number ranks as 0, behind real odds.
double quota_o_zero(const json& q) {
    return numero(q).value_or(0.0);
}

// A price from a line or a message: a number other than 0.
std::optional<double> prezzo(const json& q) {
    const auto n = numero(q);
    if (n && *n != 0.0) {
        return n;
    }
    return std::nullopt;
}

// Secondary order: the account key with the preference on, else the key in lower case.
bool prima_per_conti(const std::string& a, const std::string& b, const MappaSaldi& saldi,
                     bool preferenza) {
    if (preferenza) {
        return _chiave_ordinamento_book_conti(a, saldi) < _chiave_ordinamento_book_conti(b, saldi);
    }
    return minuscolo_ascii(a) < minuscolo_ascii(b);
}

} // namespace

// Keys compare field by field, smallest first: accounts before others, then the larger balance
// (hence the minus sign), then the name. With A at 50, B at 200 and C absent the keys are (0, -50,
// "a"), (0, -200, "b") and (1, 0, "c"), so the order is B, A, C.
ChiaveConti _chiave_ordinamento_book_conti(const std::string& bookmaker, const MappaSaldi& saldi) {
    const auto it = saldi.find(bookmaker);
    if (it == saldi.end()) {
        return {1, 0.0, minuscolo_ascii(bookmaker)};
    }
    return {0, -it->second, minuscolo_ascii(bookmaker)};
}

// Compares at two decimals: 2.104 and 2.096 both give 2.10 and match, while 2.104 and 2.106 give
// 2.10 and 2.11 and do not. A value that is not a number matches nothing, not even another such
// value.
bool _quote_equivalenti(const json& a, const json& b) {
    const auto x = numero(a);
    const auto y = numero(b);
    if (!x || !y) {
        return false;
    }
    if (*x == *y) {
        return true;
    }
    // Values this far apart never round to the same two decimals.
    if (std::fabs(*x - *y) > 0.011) {
        return false;
    }
    return arrotonda(*x, 2) == arrotonda(*y, 2);
}

// An alternative without a price of its own is ranked at the leg's price.
json _quota_effettiva_alternativa(const json& alternativa, const json& quota_gamba) {
    const json q = campo_o(alternativa, "quota");
    if (!q.is_null()) {
        return q;
    }
    return quota_gamba;
}

// Without a current price the last one seen stands in, as promuovi records it for a dropped
// bookmaker, rather than the leg's price.
json quota_vista_alternativa(const json& alternativa) {
    const json q = campo_o(alternativa, "quota");
    return q.is_null() ? campo_o(alternativa, "ultima_quota_vista") : q;
}

namespace {

// Live alternatives first, then higher effective odds, then the account preference.
auto confronto_alternative(const json& quota_gamba, const MappaSaldi& saldi, bool preferenza) {
    // Holds references to the odds and the balances, so it must not outlive either.
    return [&quota_gamba, &saldi, preferenza](const json& a, const json& b) {
        const bool ta = vero_campo(a, "tolta");
        const bool tb = vero_campo(b, "tolta");
        if (ta != tb) {
            return !ta;
        }
        const double qa = quota_o_zero(_quota_effettiva_alternativa(a, quota_gamba));
        const double qb = quota_o_zero(_quota_effettiva_alternativa(b, quota_gamba));
        if (qa != qb) {
            return qa > qb;
        }
        return prima_per_conti(testo_campo(a, "bookmaker"), testo_campo(b, "bookmaker"), saldi,
                               preferenza);
    };
}

} // namespace

json _ordina_alternative_per_conti(const json& alternative, const json& quota_gamba,
                                   const MappaSaldi& saldi, bool preferenza) {
    if (!alternative.is_array()) {
        return json::array();
    }
    std::vector<json> voci(alternative.begin(), alternative.end());
    // Stable, so entries equal on every criterion keep their incoming order.
    std::stable_sort(voci.begin(), voci.end(),
                     confronto_alternative(quota_gamba, saldi, preferenza));
    return json(voci);
}

// Unlike an alternative, an option without a price counts as 0 here instead of borrowing the
// leg's, and `tolta` plays no part.
json _ordina_opzioni_quota_per_conti(const json& opzioni, const MappaSaldi& saldi,
                                     bool preferenza) {
    if (!opzioni.is_array()) {
        return json::array();
    }
    std::vector<json> voci(opzioni.begin(), opzioni.end());
    std::stable_sort(voci.begin(), voci.end(), [&](const json& a, const json& b) {
        const double qa = quota_o_zero(campo_o(a, "quota"));
        const double qb = quota_o_zero(campo_o(b, "quota"));
        if (qa != qb) {
            return qa > qb;
        }
        return prima_per_conti(testo_campo(a, "bookmaker"), testo_campo(b, "bookmaker"), saldi,
                               preferenza);
    });
    return json(voci);
}

// Swaps the leg's main bookmaker with an alternative of equivalent odds when the account order
// ranks that one first. With main X at 2.10 without an account and Y at 2.10 with one, Y becomes
// main and X joins the alternatives.
void _applica_preferenza_conti_su_gamba(json& gamba, const MappaSaldi& saldi, bool preferenza,
                                        std::set<std::string> esclusi) {
    if (!preferenza || !gamba.is_object()) {
        return;
    }
    auto it_alt = gamba.find("alternative");
    if (it_alt == gamba.end() || !it_alt->is_array() || it_alt->empty()) {
        return;
    }
    const std::string principale = testo_campo(gamba, "bookmaker");
    // The leg's present bookmaker stays eligible, even when another leg has it too.
    esclusi.erase(principale);
    const json quota_principale = campo_o(gamba, "quota");

    struct Candidato {
        int indice_alt; // -1 for the main bookmaker
        std::string bookmaker;
    };
    std::vector<Candidato> candidati;
    if (!principale.empty() && !quota_principale.is_null()) {
        candidati.push_back({-1, principale});
    }
    json& alternative = *it_alt;
    for (int i = 0; i < static_cast<int>(alternative.size()); ++i) {
        const json& alt = alternative[static_cast<std::size_t>(i)];
        const std::string bk = testo_campo(alt, "bookmaker");
        if (vero_campo(alt, "tolta") || bk.empty() || esclusi.count(bk) != 0) {
            continue;
        }
        // Only odds equal at two decimals qualify, so the swap does not trade away visible odds.
        // When the main price is not a number, no alternative gets in.
        if (_quote_equivalenti(_quota_effettiva_alternativa(alt, quota_principale),
                               quota_principale)) {
            candidati.push_back({i, bk});
        }
    }
    const bool qualcuno_in_conti =
        std::any_of(candidati.begin(), candidati.end(),
                    [&](const auto& c) { return in_conti(c.bookmaker, saldi); });
    // Two candidates and an account among them are needed; otherwise the main bookmaker stays,
    // wherever its name would sort.
    if (candidati.size() >= 2 && qualcuno_in_conti) {
        std::stable_sort(candidati.begin(), candidati.end(), [&](const auto& a, const auto& b) {
            return _chiave_ordinamento_book_conti(a.bookmaker, saldi) <
                   _chiave_ordinamento_book_conti(b.bookmaker, saldi);
        });
        const Candidato& vincitore = candidati.front();
        if (vincitore.indice_alt >= 0) {
            // A copy, because the entry is erased from the list before its price and page are
            // read.
            const json alt = alternative[static_cast<std::size_t>(vincitore.indice_alt)];
            json ex = json::object();
            ex["bookmaker"] = principale;
            const json url_principale = campo_o(gamba, "url");
            if (!url_principale.is_null()) {
                ex["url"] = url_principale;
            }
            ex["quota"] = quota_principale;
            ex["tolta"] = false;
            // Alternatives first: writing a new key into the leg moves its members.
            alternative.erase(static_cast<std::size_t>(vincitore.indice_alt));
            alternative.push_back(std::move(ex));
            gamba["bookmaker"] = vincitore.bookmaker;
            const json q = campo_o(alt, "quota");
            if (!q.is_null()) {
                gamba["quota"] = q;
            }
            const json url = campo_o(alt, "url");
            if (!url.is_null()) {
                gamba["url"] = url;
            }
        }
    }
    // Sorted in place: the refresh runs this for every leg of every row.
    const json quota_gamba = campo_o(gamba, "quota");
    // Looked up afresh, because adding a key to the leg may have invalidated `it_alt` and
    // `alternative`.
    json::array_t& voci = gamba["alternative"].get_ref<json::array_t&>();
    std::stable_sort(voci.begin(), voci.end(), confronto_alternative(quota_gamba, saldi, true));
}

// A leg may not take a bookmaker that is main on another leg. With mains A and B, a switch of leg
// 0 to C bars C from leg 1 and frees A for it, which is why `principali` is updated after each
// leg.
void _applica_preferenza_conti_alle_gambe(json& surebet, const MappaSaldi& saldi, bool preferenza) {
    if (!preferenza || !surebet.is_object()) {
        return;
    }
    auto it = surebet.find("gambe");
    if (it == surebet.end() || !it->is_array()) {
        return;
    }
    json& gambe = *it;
    std::vector<std::string> principali;
    for (const auto& g : gambe) {
        principali.push_back(testo_campo(g, "bookmaker"));
    }
    for (std::size_t i = 0; i < gambe.size(); ++i) {
        std::set<std::string> esclusi;
        for (std::size_t j = 0; j < principali.size(); ++j) {
            if (j != i && !principali[j].empty()) {
                esclusi.insert(principali[j]);
            }
        }
        _applica_preferenza_conti_su_gamba(gambe[i], saldi, true, std::move(esclusi));
        principali[i] = testo_campo(gambe[i], "bookmaker");
    }
}

// Turns the list stored under an outcome into an object keyed by bookmaker. A name that occurs
// twice keeps its last entry, and a missing outcome gives an empty object.
json _lookup_stato_linea(const json& stato_linee, const std::string& esito) {
    json out = json::object();
    if (!stato_linee.is_object()) {
        return out;
    }
    const auto it = stato_linee.find(esito);
    if (it == stato_linee.end() || !it->is_array()) {
        return out;
    }
    for (const auto& voce : *it) {
        const std::string bk = testo_campo(voce, "bookmaker");
        if (!bk.empty()) {
            out[bk] = voce;
        }
    }
    return out;
}

// Merges the line into the leg's available odds by bookmaker: line prices overwrite, bookmakers
// absent from the line stay, new ones are added. Entries without a name are left out of the
// rebuilt list, and an empty line changes nothing.
void _aggiorna_quote_disponibili_da_linea(json& gamba, const json& linea) {
    if (!linea.is_object() || linea.empty() || !gamba.is_object()) {
        return;
    }
    json voci = json::object();
    for (const auto& v : array_campo(gamba, "quote_disponibili")) {
        const std::string bk = testo_campo(v, "bookmaker");
        if (!bk.empty()) {
            voci[bk] = v;
        }
    }
    for (const auto& [bk, voce] : linea.items()) {
        // No price in the line leaves the older entry as it was.
        const auto q = prezzo(campo_o(voce, "quota"));
        if (!q) {
            continue;
        }
        // For a new bookmaker operator[] adds a null, which the next test turns into an object.
        json& dest = voci[bk];
        if (!dest.is_object()) {
            dest = json::object();
            dest["bookmaker"] = bk;
        }
        dest["quota"] = campo_o(voce, "quota");
        const json url = campo_o(voce, "url");
        if (!url.is_null()) {
            dest["url"] = url;
        }
    }
    std::vector<json> elenco;
    for (auto& [bk, v] : voci.items()) {
        elenco.push_back(v);
    }
    std::stable_sort(elenco.begin(), elenco.end(), [](const json& a, const json& b) {
        return quota_o_zero(campo_o(a, "quota")) > quota_o_zero(campo_o(b, "quota"));
    });
    gamba["quote_disponibili"] = json(elenco);
}

namespace {

// Being a set, the result has no duplicates; entries other than strings are passed over.
std::set<std::string> insieme_tolte(const json& gambe_tolte) {
    std::set<std::string> tolte;
    for (const auto& v : gambe_tolte) {
        if (v.is_string()) {
            tolte.insert(v.get<std::string>());
        }
    }
    return tolte;
}

// The main bookmaker's price from the line, or else from the message's current prices. With a
// list of dropped legs (`tolte`), a price found takes the bookmaker off it; a line entry
// without a price puts it on.
void rinfresca_quota_principale(json& gamba, const json& linea, const json& quote_attuali,
                                std::set<std::string>* tolte) {
    const std::string principale = testo_campo(gamba, "bookmaker");
    const bool in_linea = linea.contains(principale);
    // A line entry outranks the message even when it has no price: the message is asked only when
    // the line does not name the bookmaker. With no price and no line entry, both the old price
    // and the dropped state stay.
    const json q =
        in_linea ? campo_o(linea[principale], "quota") : campo_o(quote_attuali, principale);
    if (prezzo(q)) {
        gamba["quota"] = q;
        if (tolte != nullptr) {
            tolte->erase(principale);
        }
    } else if (in_linea && tolte != nullptr) {
        tolte->insert(principale);
    }
}

// The leg's alternatives with the line's prices and pages, or their own, all live again.
json alternative_rinfrescate(const json& gamba, const json& linea) {
    const json quota_gamba = campo_o(gamba, "quota");
    json rinfrescate = json::array();
    // Only the leg's existing alternatives are rebuilt; a bookmaker that appears just in the line
    // is not added.
    for (const auto& alt : array_campo(gamba, "alternative")) {
        const std::string bk = testo_campo(alt, "bookmaker");
        // Built from nothing, so other fields of the old entry, `ultima_quota_vista` among them,
        // are not carried over.
        json nuova = json::object();
        nuova["bookmaker"] = campo_o(alt, "bookmaker");
        const json voce = linea.contains(bk) ? linea[bk] : json(nullptr);
        const json q_linea = campo_o(voce, "quota");
        const json q_propria = campo_o(alt, "quota");
        // The line's price comes first, then the alternative's own, then the leg's: with 0 in the
        // line, an own price of 2.05 stays 2.05.
        if (prezzo(q_linea)) {
            nuova["quota"] = q_linea;
        } else if (!q_propria.is_null()) {
            nuova["quota"] = q_propria;
        } else {
            nuova["quota"] = quota_gamba;
        }
        const json url_linea = campo_o(voce, "url");
        const json url_propria = campo_o(alt, "url");
        if (!url_linea.is_null()) {
            nuova["url"] = url_linea;
        } else if (!url_propria.is_null()) {
            nuova["url"] = url_propria;
        }
        nuova["tolta"] = false;
        rinfrescate.push_back(std::move(nuova));
    }
    return rinfrescate;
}

struct Candidato {
    // A position in the refreshed list, valid only while that list keeps its order.
    std::size_t indice;
    std::string bookmaker;
    double quota;
};

// Alternatives with a price whose bookmaker is not the main one of another leg, best odds
// first; equal odds put the accounts first when one of them is an account.
std::vector<Candidato> candidati_promozione(const json& rinfrescate,
                                            const std::vector<std::string>& principali,
                                            std::size_t gamba, const MappaSaldi& saldi,
                                            bool preferenza) {
    std::vector<Candidato> candidati;
    for (std::size_t k = 0; k < rinfrescate.size(); ++k) {
        const json& alt = rinfrescate[k];
        const auto q = prezzo(campo_o(alt, "quota"));
        const std::string bk = testo_campo(alt, "bookmaker");
        if (!q) {
            continue;
        }
        bool di_altra_gamba = false;
        for (std::size_t j = 0; j < principali.size(); ++j) {
            // The leg's own main bookmaker does not bar a candidate; only those of the other legs
            // do.
            if (j != gamba && principali[j] == bk) {
                di_altra_gamba = true;
            }
        }
        if (!di_altra_gamba) {
            candidati.push_back({k, bk, *q});
        }
    }
    std::stable_sort(candidati.begin(), candidati.end(),
                     [](const auto& a, const auto& b) { return a.quota > b.quota; });
    // Each pass handles one run of identical odds: 2.10, 2.10, 2.05 gives the runs [0, 2) and [2,
    // 3). Only the order within a run changes, so the highest odds stay in front.
    for (std::size_t inizio = 0; inizio < candidati.size();) {
        std::size_t fine = inizio;
        while (fine < candidati.size() && candidati[fine].quota == candidati[inizio].quota) {
            ++fine;
        }
        const double q = candidati[inizio].quota;
        // The account order applies when an account has equivalent odds anywhere in the list, not
        // just in this run; otherwise the names decide.
        const bool usa_conti =
            preferenza && std::any_of(candidati.begin(), candidati.end(), [&](const auto& c) {
                return _quote_equivalenti(c.quota, q) && in_conti(c.bookmaker, saldi);
            });
        std::stable_sort(candidati.begin() + static_cast<std::ptrdiff_t>(inizio),
                         candidati.begin() + static_cast<std::ptrdiff_t>(fine),
                         [&](const auto& a, const auto& b) {
                             return prima_per_conti(a.bookmaker, b.bookmaker, saldi, usa_conti);
                         });
        inizio = fine;
    }
    return candidati;
}

// The best alternative replaces the main bookmaker when that one dropped, when it pays more,
// or, with the preference on, at equal odds when it is a better-placed account.
bool va_promosso(const Candidato& best, const std::string& principale, bool principale_tolta,
                 const json& quota_principale, const MappaSaldi& saldi, bool preferenza) {
    if (principale_tolta) {
        return true;
    }
    // A main bookmaker that is not dropped but has no numeric price keeps its place, since there
    // is nothing to compare with.
    const auto q_princ = numero(quota_principale);
    if (!q_princ) {
        return false;
    }
    // Compared unrounded: 2.104 beats 2.10 although both round to 2.10.
    if (best.quota > *q_princ) {
        return true;
    }
    // Here the alternative pays the same or slightly less, for example 2.096 against 2.10. It wins
    // only as an account, and only if the main one is no account or ranks behind it by balance and
    // then name.
    return preferenza && _quote_equivalenti(best.quota, *q_princ) && best.bookmaker != principale &&
           in_conti(best.bookmaker, saldi) &&
           (!in_conti(principale, saldi) ||
            _chiave_ordinamento_book_conti(principale, saldi) >
                _chiave_ordinamento_book_conti(best.bookmaker, saldi));
}

// The best alternative becomes the leg's bookmaker; the former main one joins the
// alternatives, dropped when it was.
void promuovi(json& gamba, const Candidato& best, const json& rinfrescate, bool principale_tolta,
              const MappaSaldi& saldi, bool preferenza) {
    // Taken before the leg is overwritten, as the entry for the former main bookmaker needs the
    // old price.
    const json quota_gamba = campo_o(gamba, "quota");
    const json alt_best = rinfrescate[best.indice];
    json ex = json::object();
    ex["bookmaker"] = campo_o(gamba, "bookmaker");
    const json url_principale = campo_o(gamba, "url");
    if (!url_principale.is_null()) {
        ex["url"] = url_principale;
    }
    // A dropped bookmaker gets no current price; the leg's last one moves to `ultima_quota_vista`,
    // where quota_vista_alternativa finds it.
    ex["quota"] = principale_tolta ? json(nullptr) : quota_gamba;
    ex["tolta"] = principale_tolta;
    if (principale_tolta && !quota_gamba.is_null()) {
        ex["ultima_quota_vista"] = quota_gamba;
    }

    gamba["bookmaker"] = best.bookmaker;
    gamba["quota"] = campo_o(alt_best, "quota");
    const json url_best = campo_o(alt_best, "url");
    if (!url_best.is_null()) {
        gamba["url"] = url_best;
    }

    json nuove = json::array();
    nuove.push_back(std::move(ex));
    for (std::size_t k = 0; k < rinfrescate.size(); ++k) {
        if (k != best.indice) {
            nuove.push_back(rinfrescate[k]);
        }
    }
    // Ranked against the leg's new price, already written above.
    gamba["alternative"] =
        _ordina_alternative_per_conti(nuove, campo_o(gamba, "quota"), saldi, preferenza);
}

} // namespace

json _promuovi_alternative_se_serve(json& surebet, const json& gambe_tolte,
                                    const json& quote_attuali, const json& stato_linee,
                                    const MappaSaldi& saldi, bool preferenza) {
    if (!surebet.is_object()) {
        return gambe_tolte;
    }
    auto it_gambe = surebet.find("gambe");
    if (it_gambe == surebet.end() || !it_gambe->is_array() || it_gambe->empty()) {
        return gambe_tolte;
    }
    json& gambe = *it_gambe;
    const bool con_lista = gambe_tolte.is_array();
    std::set<std::string> ancora_tolte =
        con_lista ? insieme_tolte(gambe_tolte) : std::set<std::string>();
    std::vector<std::string> principali;
    for (const auto& g : gambe) {
        principali.push_back(testo_campo(g, "bookmaker"));
    }

    for (std::size_t i = 0; i < gambe.size(); ++i) {
        json& gamba = gambe[i];
        if (!gamba.is_object()) {
            continue;
        }
        const json linea = _lookup_stato_linea(stato_linee, testo_campo(gamba, "esito"));
        _aggiorna_quote_disponibili_da_linea(gamba, linea);
        // Must run before the alternatives are rebuilt, since those without any price borrow the
        // leg's.
        rinfresca_quota_principale(gamba, linea, quote_attuali,
                                   con_lista ? &ancora_tolte : nullptr);

        json rinfrescate = alternative_rinfrescate(gamba, linea);
        if (rinfrescate.empty() || !con_lista) {
            // A leg that had no `alternative` key does not gain an empty one.
            if (gamba.contains("alternative")) {
                gamba["alternative"] = std::move(rinfrescate);
            }
            continue;
        }

        const std::string principale = testo_campo(gamba, "bookmaker");
        const json quota_gamba = campo_o(gamba, "quota");
        const bool principale_tolta = ancora_tolte.count(principale) != 0;
        // A dropped bookmaker may still have its old price in the leg; null keeps that price out
        // of the comparison.
        const json quota_principale = principale_tolta ? json(nullptr) : quota_gamba;
        const std::vector<Candidato> candidati =
            candidati_promozione(rinfrescate, principali, i, saldi, preferenza);
        if (candidati.empty() || !va_promosso(candidati.front(), principale, principale_tolta,
                                              quota_principale, saldi, preferenza)) {
            gamba["alternative"] =
                _ordina_alternative_per_conti(rinfrescate, quota_gamba, saldi, preferenza);
            continue;
        }
        const Candidato& best = candidati.front();
        promuovi(gamba, best, rinfrescate, principale_tolta, saldi, preferenza);
        // The promoted bookmaker is live again, while a dropped former main one stays on the list.
        ancora_tolte.erase(best.bookmaker);
        // Later legs must see the new holder, or two legs could be promoted to the same bookmaker.
        principali[i] = best.bookmaker;
    }

    if (!con_lista) {
        return gambe_tolte;
    }
    // Comes out in name order without duplicates, because it is read from a set.
    json out = json::array();
    for (const auto& bk : ancora_tolte) {
        out.push_back(bk);
    }
    return out;
}

// 0.0 stands for no price: an index out of range, or a leg without a numeric one.
double quota_stream(const json& surebet, int indice) {
    const json& gambe = array_campo(surebet, "gambe");
    if (indice < 0 || static_cast<std::size_t>(indice) >= gambe.size()) {
        return 0.0;
    }
    return numero_campo(gambe[static_cast<std::size_t>(indice)], "quota").value_or(0.0);
}

void pulisci_quote_manuali(QuoteManuali& quote, const json& surebet) {
    const auto n = static_cast<int>(array_campo(surebet, "gambe").size());
    for (auto it = quote.begin(); it != quote.end();) {
        // A manual price survives only if its leg exists, it is finite and above 1, and it differs
        // from the stream: against 2.10, 2.1003 goes and 2.11 stays.
        const bool resta = it->first >= 0 && it->first < n && std::isfinite(it->second) &&
                           it->second > 1.0 &&
                           std::fabs(it->second - quota_stream(surebet, it->first)) >= 0.0005;
        // erase returns the following element, so the loop does not step from a removed one.
        it = resta ? std::next(it) : quote.erase(it);
    }
}

namespace {
std::string o_punto_interrogativo(std::string_view s) {
    const std::string_view t = rifila(s);
    return t.empty() ? "?" : std::string(t);
}
} // namespace

DomandaQuotaManuale domanda_quota_manuale(const json& surebet, const QuoteManuali& quote,
                                          int indice) {
    DomandaQuotaManuale d;
    const json& gambe = array_campo(surebet, "gambe");
    const json gamba = (indice >= 0 && static_cast<std::size_t>(indice) < gambe.size())
                           ? gambe[static_cast<std::size_t>(indice)]
                           : json::object();
    d.stream = quota_stream(surebet, indice);
    const auto it = quote.find(indice);
    const double attuale = it != quote.end() ? it->second : d.stream;
    d.titolo = "Quota vista sul sito";
    d.etichetta = etichetta_book(std::string(rifila(testo_campo(gamba, "bookmaker")))) +
                  " \xC2\xB7 " + o_punto_interrogativo(testo_campo(gamba, "esito")) +
                  "\nQuota stream: " + testo_quota_fissa(d.stream, 2) +
                  "\n\nSe sul book e' gia' diversa, inseriscila: ricalcolo subito le puntate "
                  "(solo su questa surebet).";
    d.iniziale = attuale > 1.0 ? attuale : std::max(d.stream, 1.01);
    return d;
}

void applica_quota_manuale(QuoteManuali& quote, int indice, double valore, double stream) {
    // Entering the stream price removes the manual one. The range of `valore` is not tested here;
    // pulisci_quote_manuali removes values of 1 or less.
    if (std::fabs(valore - stream) <= 0.0005) {
        quote.erase(indice);
    } else {
        quote[indice] = valore;
    }
}

} // namespace quillmere::board
