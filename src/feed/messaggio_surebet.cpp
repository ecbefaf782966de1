/*
 * Decodes payload text into JSON objects and answers questions about them: the kind, the row key,
 * whether a leg is dropped and which `quota` applies. The functions share no state and work on
 * their arguments alone. `dividi_snapshot` turns one stored value back into messages, with the
 * same key rule, `chiave_riga`, for the message it builds.
 */
#include "feed/messaggio_surebet.h"

#include "base/annidamento_json.h"
#include "base/campi_json.h"
#include "base/id_surebet.h"

#include <charconv>
#include <cmath>

namespace quillmere::feed {

TipoMessaggio tipo_messaggio(const Surebet& messaggio) {
    const Surebet* tipo = campo(messaggio, "tipo");
    // The string check must come before `get_ref`, which throws on another type; a `tipo` that is
    // a number thus counts as a full surebet.
    if (tipo == nullptr || !tipo->is_string()) {
        return TipoMessaggio::completa;
    }
    const auto& t = tipo->get_ref<const std::string&>();
    if (t == "rimozione") {
        return TipoMessaggio::rimozione;
    }
    if (t == "a_rischio") {
        return TipoMessaggio::a_rischio;
    }
    if (t == "rientro") {
        return TipoMessaggio::rientro;
    }
    return TipoMessaggio::completa;
}

std::optional<std::string_view> nome_tipo(TipoMessaggio tipo) {
    switch (tipo) {
    case TipoMessaggio::rimozione:
        return "rimozione";
    case TipoMessaggio::a_rischio:
        return "a_rischio";
    case TipoMessaggio::rientro:
        return "rientro";
    case TipoMessaggio::completa:
        break;
    }
    return std::nullopt;
}

std::string chiave_riga(const Surebet& messaggio, std::string_view id_entry) {
    return base::id_surebet(messaggio).value_or(std::string(id_entry));
}

bool gamba_tolta(const Surebet& gamba, const Surebet& gambe_tolte) {
    // Null drops every leg, which is why `dividi_snapshot` writes false when `gambe_tolte` is
    // missing: a null there would drop them all.
    if (gambe_tolte.is_null()) {
        return true;
    }
    if (!gambe_tolte.is_array()) {
        return false;
    }
    const Surebet* bookmaker = campo(gamba, "bookmaker");
    if (bookmaker == nullptr || !bookmaker->is_string()) {
        return false;
    }
    for (const auto& voce : gambe_tolte) {
        if (voce == *bookmaker) {
            return true;
        }
    }
    return false;
}

std::optional<double> quota_effettiva(const Surebet& alternativa, const Surebet& gamba) {
    // Tests presence, not value: a `quota` of 0 in the alternative is returned without looking at
    // the leg.
    if (auto q = numero_campo(alternativa, "quota")) {
        return q;
    }
    return numero_campo(gamba, "quota");
}

SnapshotDiviso dividi_snapshot(Surebet valore, std::string_view id_campo) {
    SnapshotDiviso diviso;
    // A value that is not an object passes through unchanged, with no second message.
    if (!valore.is_object()) {
        diviso.surebet = std::move(valore);
        return diviso;
    }
    if (!id_campo.empty() && !valore.contains("id")) {
        valore["id"] = std::string(id_campo);
    }
    if (vero_campo(valore, "a_rischio_attivo")) {
        // Built from copies while the snapshot fields are still in place; they are erased from the
        // surebet only afterwards.
        Surebet msg = Surebet::object();
        msg["id"] = chiave_riga(valore, id_campo);
        msg["tipo"] = "a_rischio";
        const auto tolte = valore.find("gambe_tolte");
        msg["gambe_tolte"] = tolte != valore.end() ? *tolte : Surebet(false);
        const auto quote = valore.find("quote_attuali_rischio");
        msg["quote_attuali"] = quote != valore.end() ? *quote : Surebet::object();
        const auto linee = valore.find("stato_linee_rischio");
        msg["stato_linee"] = linee != valore.end() ? *linee : Surebet::object();
        diviso.a_rischio = std::move(msg);
    }
    for (const char* nome :
         {"a_rischio_attivo", "gambe_tolte", "quote_attuali_rischio", "stato_linee_rischio"}) {
        // Erasing an absent key does nothing, so this also suits values that were not at risk.
        valore.erase(nome);
    }
    diviso.surebet = std::move(valore);
    return diviso;
}

PayloadDecodificato decodifica_payload(std::string_view testo) {
    PayloadDecodificato esito;
    // Checked on the raw text, before a deep tree exists that would have to be walked recursively.
    if (!base::annidamento_entro(testo, PROFONDITA_MASSIMA_PAYLOAD)) {
        esito.errore =
            "annidamento oltre " + std::to_string(PROFONDITA_MASSIMA_PAYLOAD) + " livelli";
        return esito;
    }
    try {
        Surebet valore = Surebet::parse(testo.begin(), testo.end());
        // Valid JSON such as `[1]` stops here, with "array" in the error text; `messaggio` stays
        // empty.
        if (!valore.is_object()) {
            esito.errore =
                std::string("il payload non e' un oggetto JSON (") + valore.type_name() + ")";
            return esito;
        }
        esito.messaggio = std::move(valore);
    } catch (const nlohmann::json::exception& e) {
        esito.errore = e.what();
    }
    return esito;
}

} // namespace quillmere::feed
