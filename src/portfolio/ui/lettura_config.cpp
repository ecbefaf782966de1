/*
 * Looks up one key in a JSON configuration and falls back to the caller's default unless the value
 * has the expected JSON type. Nothing is converted between types: the number 1 or the text "true"
 * gives config_bool its default.
 */
#include "portfolio/ui/lettura_config.h"

namespace quillmere::portfolio {

bool config_bool(const nlohmann::ordered_json& config, const char* chiave, bool predefinito) {
    const auto it = config.find(chiave);
    return it != config.end() && it->is_boolean() ? it->get<bool>() : predefinito;
}

// Integers and decimals both pass is_number, so 5 is read as 5.0, while the text "5" gives the
// default.
double config_numero(const nlohmann::ordered_json& config, const char* chiave, double predefinito) {
    const auto it = config.find(chiave);
    return it != config.end() && it->is_number() ? it->get<double>() : predefinito;
}

QString config_testo(const nlohmann::ordered_json& config, const char* chiave,
                     const QString& predefinito) {
    const auto it = config.find(chiave);
    return it != config.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : predefinito;
}

} // namespace quillmere::portfolio
