/*
 * Maps sound ids to files in the system's media folder and builds the fallback tone in memory. The
 * list offered to the user and the lookup at play time use the same catalogue and the same
 * existence test, but each checks the disk anew, so a file removed in between leads to the tone.
 * Both take the folder as an argument, and no folder means that only the tone is available.
 */
#include "board/notifiche/catalogo_suoni.h"

#include "platform/nativo/suono.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <system_error>

#include <QtEndian>

namespace quillmere::board {

std::optional<std::filesystem::path> cartella_media() {
    const std::string cartella = platform::nativo::cartella_suoni_di_sistema();
    if (cartella.empty()) {
        return std::nullopt;
    }
    // Going through u8string makes the path read the bytes as UTF-8; a plain std::string would be
    // read in the system's narrow encoding on Windows.
    return std::filesystem::path(std::u8string(cartella.begin(), cartella.end()));
}

std::vector<std::pair<QString, QString>> suoni_disponibili() {
    return suoni_disponibili(cartella_media());
}

std::vector<std::pair<QString, QString>>
suoni_disponibili(const std::optional<std::filesystem::path>& cartella) {
    std::vector<std::pair<QString, QString>> voci{
        {QString::fromLatin1(ID_BEEP), QString::fromUtf8(ETICHETTA_BEEP)}};
    if (!cartella) {
        return voci;
    }
    for (const auto& v : CATALOGO_SUONI) {
        // The overload with an error code does not throw on file system errors; an unreadable
        // entry simply counts as absent.
        std::error_code err;
        if (std::filesystem::is_regular_file(*cartella / v.file, err)) {
            voci.emplace_back(QString::fromLatin1(v.id), QString::fromUtf8(v.etichetta));
        }
    }
    return voci;
}

std::optional<std::filesystem::path>
file_suono(const QString& suono_id, const std::optional<std::filesystem::path>& cartella) {
    if (suono_id.isEmpty() || suono_id == QLatin1String(ID_BEEP) || !cartella) {
        return std::nullopt;
    }
    for (const auto& v : CATALOGO_SUONI) {
        if (suono_id == QLatin1String(v.id)) {
            std::error_code err;
            const auto percorso = *cartella / v.file;
            if (std::filesystem::is_regular_file(percorso, err)) {
                return percorso;
            }
            // Ids are unique in the catalogue, so a known id without its file ends the search.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QByteArray onda_tono() {
    constexpr int campionamento = 22050;
    constexpr int pausa_ms = 60; // two distinct tones, as two system beeps sound
    // Integer division drops the half sample: 22050 * 350 / 1000 = 7717. The pause takes 1323
    // samples, so two tones and one pause make 16757 samples, or 33514 bytes.
    constexpr int campioni_tono = campionamento * DURATA_MS / 1000;
    constexpr int campioni_pausa = campionamento * pausa_ms / 1000;
    constexpr int campioni = RIPETIZIONI * campioni_tono + (RIPETIZIONI - 1) * campioni_pausa;
    constexpr int byte_dati = campioni * 2;

    // The header takes 44 bytes, and zero filling already provides the silence of the pause.
    QByteArray wav(44 + byte_dati, '\0');
    char* p = wav.data();
    auto scrivi32 = [](char* d, quint32 v) {
        qToLittleEndian(v, d);
    };
    auto scrivi16 = [](char* d, quint16 v) {
        qToLittleEndian(v, d);
    };
    std::memcpy(p, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 + 33514 - 8 = 33550.
    scrivi32(p + 4, 36 + byte_dati);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    scrivi32(p + 16, 16);
    scrivi16(p + 20, 1); // PCM
    scrivi16(p + 22, 1); // mono
    scrivi32(p + 24, campionamento);
    // One mono sample takes 2 bytes, hence 44100 bytes per second and the block size of 2 below.
    scrivi32(p + 28, campionamento * 2);
    scrivi16(p + 32, 2);
    scrivi16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    scrivi32(p + 40, byte_dati);

    char* dati = p + 44;
    // Counts samples across both tones, not bytes; the write position doubles it.
    int indice = 0;
    for (int r = 0; r < RIPETIZIONI; ++r) {
        for (int i = 0; i < campioni_tono; ++i) {
            // Short ramps at both ends avoid clicks.
            const double rampa = std::min({1.0, i / 200.0, (campioni_tono - i) / 200.0});
            const double v = std::sin(2.0 * std::numbers::pi * FREQUENZA_HZ * i / campionamento);
            // The factor 0.4 keeps the peak near 13106, well inside the 16-bit range.
            const auto campione = static_cast<qint16>(v * rampa * 0.4 * 32767);
            qToLittleEndian(campione, dati + 2 * indice++);
        }
        if (r + 1 < RIPETIZIONI) {
            indice += campioni_pausa;
        }
    }
    return wav;
}

} // namespace quillmere::board
