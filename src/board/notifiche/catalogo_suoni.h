#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

namespace quillmere::board {

struct VoceSuono {
    const char* id;
    const char* etichetta;
    const char* file; // in the system's media folder
};

inline constexpr std::array<VoceSuono, 9> CATALOGO_SUONI{{
    {"notify", "Windows Notify", "Windows Notify.wav"},
    {"ding", "Windows Ding", "Windows Ding.wav"},
    {"exclamation", "Windows Exclamation", "Windows Exclamation.wav"},
    {"alarm01", "Alarm01", "Alarm01.wav"},
    {"alarm10", "Alarm10", "Alarm10.wav"},
    {"ring05", "Ring05", "Ring05.wav"},
    {"balloon", "Windows Balloon", "Windows Balloon.wav"},
    {"chimes", "Chimes", "chimes.wav"},
    {"tada", "Tada", "tada.wav"},
}};

inline constexpr const char* ID_BEEP = "beep";
inline constexpr const char* ETICHETTA_BEEP = "Beep predefinito";
inline constexpr int FREQUENZA_HZ = 1000;
inline constexpr int DURATA_MS = 350;
inline constexpr int RIPETIZIONI = 2;

// `Media` under %WINDIR% (C:\Windows\Media when unset). Elsewhere only WINDIR's Media,
// when WINDIR is set; otherwise no media folder.
std::optional<std::filesystem::path> cartella_media();

// ("beep", "Beep predefinito") first, then every catalogue entry whose file exists.
std::vector<std::pair<QString, QString>> suoni_disponibili();
std::vector<std::pair<QString, QString>>
suoni_disponibili(const std::optional<std::filesystem::path>& cartella);

// The file that plays `suono_id`, or nothing when the tone must play instead.
std::optional<std::filesystem::path>
file_suono(const QString& suono_id, const std::optional<std::filesystem::path>& cartella);

// The tone as a 16-bit mono wave file: RIPETIZIONI tones of FREQUENZA_HZ for DURATA_MS.
QByteArray onda_tono();

} // namespace quillmere::board
