#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace quillmere::portfolio {

// Reads a configuration value, taking the default when it is missing or of an unusable type.
bool config_bool(const nlohmann::ordered_json& config, const char* chiave, bool predefinito);
double config_numero(const nlohmann::ordered_json& config, const char* chiave, double predefinito);
QString config_testo(const nlohmann::ordered_json& config, const char* chiave,
                     const QString& predefinito);

} // namespace quillmere::portfolio
