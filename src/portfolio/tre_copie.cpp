#include "portfolio/tre_copie.h"

#include <map>

namespace quillmere::portfolio {

namespace {

using Indice = std::map<std::string, const Documento*, std::less<>>;

std::string chiave_di(const Documento& record) {
    if (record.is_object()) {
        const auto id = record.find("id");
        if (id != record.end() && id->is_string() && !id->get_ref<const std::string&>().empty()) {
            return "i" + id->get<std::string>();
        }
    }
    return "t" + record.dump();
}

// Keys in list order; a key seen before gets its occurrence number.
std::vector<std::pair<std::string, const Documento*>> voci(const Documento& lista) {
    std::vector<std::pair<std::string, const Documento*>> r;
    if (!lista.is_array()) {
        return r;
    }
    std::map<std::string, int, std::less<>> viste;
    for (const auto& record : lista) {
        std::string chiave = chiave_di(record);
        const int n = viste[chiave]++;
        if (n > 0) {
            chiave += "#" + std::to_string(n);
        }
        r.emplace_back(std::move(chiave), &record);
    }
    return r;
}

Indice indice(const std::vector<std::pair<std::string, const Documento*>>& voci) {
    Indice r;
    for (const auto& [chiave, record] : voci) {
        r.emplace(chiave, record);
    }
    return r;
}

const Documento* in(const Indice& i, const std::string& chiave) {
    const auto it = i.find(chiave);
    return it == i.end() ? nullptr : it->second;
}

} // namespace

std::vector<TreCopie> confronta_tre_copie(const Documento& base, const Documento& locale,
                                          const Documento& remoto) {
    const auto vb = voci(base);
    const auto vl = voci(locale);
    const auto vr = voci(remoto);
    const Indice ib = indice(vb);
    const Indice il = indice(vl);
    const Indice ir = indice(vr);
    std::vector<TreCopie> r;
    for (const auto& [chiave, record] : vr) {
        r.push_back({chiave, in(ib, chiave), in(il, chiave), record});
    }
    for (const auto& [chiave, record] : vl) {
        if (!in(ir, chiave)) {
            r.push_back({chiave, in(ib, chiave), record, nullptr});
        }
    }
    for (const auto& [chiave, record] : vb) {
        if (!in(ir, chiave) && !in(il, chiave)) {
            r.push_back({chiave, record, nullptr, nullptr});
        }
    }
    return r;
}

const Documento* scelta_a_tre(const Documento* base, const Documento* locale,
                              const Documento* remoto) {
    const auto uguali = [](const Documento* a, const Documento* b) {
        return a == b || (a && b && *a == *b);
    };
    if (uguali(locale, base)) {
        return remoto;
    }
    if (uguali(remoto, base)) {
        return locale;
    }
    return remoto ? remoto : locale;
}

} // namespace quillmere::portfolio
