#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::feed {

inline constexpr const char* NOME_FILE_CURSORE = "ultimo_id_redis_lab.txt";

// Where the stream cursor lives. Only the primary is required.
struct PercorsiCursore {
    std::filesystem::path primario;
    std::optional<std::filesystem::path> alternato;
    std::optional<std::filesystem::path> legacy;
    std::optional<std::filesystem::path> ex_marchio;
};

// The per-user data folder, the per-user temporary folder (none when it cannot be trusted),
// the program's folder and the former brand's folder, each with the cursor file.
PercorsiCursore percorsi_cursore_predefiniti();

struct TempiCursore {
    std::chrono::milliseconds backoff{50};          // unit of the pauses between attempts
    std::chrono::milliseconds tmp_vecchio{60'000};  // left-over temporary files
    std::chrono::milliseconds cooldown_log{30'000}; // failed-write log lines
};

inline constexpr int FALLIMENTI_PRIMA_ALTERNATO = 3;
inline constexpr int SALVA_RETRY = 5;

// The persisted cursor: reading it from the first location that holds a valid one, and
// writing it by temporary file and rename, with retries and the alternate file. Thread-safe:
// the listener reads it, the cursor writer writes it.
class CursoreRedis final {
public:
    using Log = std::function<void(std::string_view)>;

    CursoreRedis(PercorsiCursore percorsi, Log log, TempiCursore tempi = {});

    // At program start: creates the folders of the primary and the alternate file and fills a
    // missing primary with a byte copy of the former brand's or the legacy file.
    void prepara_all_avvio();

    // The cursor to resume from ("$" when no location holds a valid one); the location it
    // came from becomes the current file.
    std::string leggi();

    // Writes `id` to the current file, the primary or the alternate, in this order. False
    // when every file failed (or the ID is not valid).
    bool salva(std::string_view id);

    std::filesystem::path file_corrente() const;
    const PercorsiCursore& percorsi() const { return percorsi_; }
    int fallimenti_consecutivi() const;
    std::optional<std::chrono::steady_clock::time_point> ultimo_salvataggio() const;

    // Writes one cursor file; the error text on failure, nothing on success.
    std::optional<std::string> salva_su_path(const std::filesystem::path& path,
                                             std::string_view id) const;

private:
    // Valid cursor read from `path`, or nothing (logged when the file exists but fails).
    std::optional<std::string> leggi_da(const std::filesystem::path& path) const;
    void log_limitato(const std::string& testo);
    void pausa(int multiplo) const;

    mutable std::mutex mutex_;
    PercorsiCursore percorsi_;
    Log log_;
    TempiCursore tempi_;
    std::filesystem::path corrente_;
    int fallimenti_ = 0;
    std::optional<std::chrono::steady_clock::time_point> ultimo_ok_;
    std::optional<std::chrono::steady_clock::time_point> ultimo_log_;
};

} // namespace quillmere::feed
