/*
 * Turns the `id` of a surebet into one text key, whether JSON holds it as text or number.
 */
#include "base/id_surebet.h"

namespace quillmere::base {

std::optional<std::string> id_surebet(const nlohmann::ordered_json& surebet) {
    if (!surebet.is_object()) {
        return std::nullopt;
    }
    const auto it = surebet.find("id");
    if (it == surebet.end()) {
        return std::nullopt;
    }
    if (it->is_string()) {
        const auto& testo = it->get_ref<const std::string&>();
        return testo.empty() ? std::nullopt : std::optional<std::string>(testo);
    }
    if (it->is_number()) {
        // The number 7 and the text "7" give the same key, but 7.0 gives "7.0".
        return it->dump();
    }
    return std::nullopt;
}

} // namespace quillmere::base
