#include "portfolio/estratto_conto.h"

#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testo.h"

#include <map>
#include <set>

namespace quillmere::portfolio {

namespace {

std::string book_movimento(const Documento& m) {
    return std::string(rifila(testo_campo(m, "bookmaker", "")));
}

bool passa(const Documento& m, const FiltroMovimenti& f) {
    if (!f.tipo.empty() && testo_campo(m, "tipo", "") != f.tipo) {
        return false;
    }
    if (!f.bookmaker.empty() && book_movimento(m) != f.bookmaker) {
        return false;
    }
    if (!f.inizio && !f.fine) {
        return true;
    }
    const std::string testo = testo_campo(m, "ts", "");
    const auto ts = base::istante_da_iso(rifila(testo), base::SenzaOffset::locale);
    return ts && (!f.inizio || *ts >= *f.inizio) && (!f.fine || *ts <= *f.fine);
}

std::vector<std::string> distinti(const Documento& documento, bool tipo) {
    std::set<std::string> r;
    for (const auto& m : array_campo(documento, "movimenti")) {
        const std::string v = tipo ? testo_campo(m, "tipo", "") : book_movimento(m);
        if (!v.empty()) {
            r.insert(v);
        }
    }
    return {r.begin(), r.end()};
}

} // namespace

std::vector<RigaEstratto> estratto_conto(const Documento& documento,
                                         const FiltroMovimenti& filtro) {
    const Documento& movimenti = array_campo(documento, "movimenti");
    const Documento& conti = oggetto_campo(documento, "conti");
    // Balance after each movement, walking back from the current balance of each account.
    std::map<std::string, double> dopo;
    std::map<std::string, double> somma;
    for (const auto& m : movimenti) {
        somma[book_movimento(m)] += numero_o(m, "importo", 0.0, Lettura::anche_testo);
    }
    for (const auto& [book, totale] : somma) {
        const auto conto = conti.find(book);
        dopo[book] = conto != conti.end()
                         ? numero_o(*conto, "disponibile", 0.0, Lettura::anche_testo)
                         : totale;
    }
    std::vector<double> saldi(movimenti.size(), 0.0);
    for (std::size_t i = movimenti.size(); i-- > 0;) {
        const Documento& m = movimenti[i];
        double& saldo = dopo[book_movimento(m)];
        saldi[i] = arrotonda(saldo, 2);
        saldo -= numero_o(m, "importo", 0.0, Lettura::anche_testo);
    }
    std::vector<RigaEstratto> r;
    for (std::size_t i = 0; i < movimenti.size(); ++i) {
        if (movimenti[i].is_object() && passa(movimenti[i], filtro)) {
            r.push_back({i, saldi[i]});
        }
    }
    return r;
}

std::vector<std::string> tipi_movimenti(const Documento& documento) {
    return distinti(documento, true);
}

std::vector<std::string> bookmaker_movimenti(const Documento& documento) {
    return distinti(documento, false);
}

} // namespace quillmere::portfolio
