/*
 * Keeps a stream cursor in a small text file, so that a restart resumes from the last saved ID. At
 * start a missing primary is filled from an older file; `leggi` then makes the first location with
 * a valid ID the current file, which `salva` tries first. Writes go through `salva_su_path`, which
 * renames a temporary file into place and falls back to writing the target directly. The mutex
 * guards the current file, the failure count and the time stamps. It stays held while `log_` runs,
 * so the log callback must not call a locking method of the same object.
 */
#include "feed/cursore_redis.h"

#include "base/testo.h"
#include "feed/id_stream.h"
#include "platform/cartelle.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillmere::feed {

namespace fs = std::filesystem;

namespace {

// The program's own folder: the executable's, or the source tree of a development build.
fs::path cartella_programma() {
    const fs::path cartella = platform::cartella_eseguibile();
    // A marker file beside the executable names the source tree on its first line; when it is
    // missing or that line is empty, the executable's folder is used.
    std::ifstream marcatore(cartella / ".quillmere-sviluppo");
    std::string sorgenti;
    if (marcatore && std::getline(marcatore, sorgenti) && !sorgenti.empty()) {
        return fs::path(sorgenti);
    }
    return cartella;
}

// The lead byte gives the sequence length, then that many continuation bytes must follow: C3 A8
// asks for one more byte and passes, C3 alone runs past the end and fails.
bool utf8_valido(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int seguenti = 0;
        if (c < 0x80) {
            seguenti = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            seguenti = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            seguenti = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            seguenti = 3;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(seguenti) >= s.size() && seguenti > 0) {
            return false;
        }
        for (int k = 1; k <= seguenti; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += static_cast<std::size_t>(seguenti) + 1;
    }
    return true;
}

// The first `n` characters (not bytes) of a UTF-8 text.
std::string_view primi_caratteri(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    std::size_t contati = 0;
    while (i < s.size() && contati < n) {
        ++i;
        // Continuation bytes go with their lead byte, so the cut does not fall inside a character.
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
            ++i;
        }
        ++contati;
    }
    return s.substr(0, i);
}

// An access refusal may pass (antivirus or indexer locks): worth waiting and retrying.
bool rifiuto_accesso(int e) {
    return e == EACCES || e == EPERM || e == 5;
}

// `write` may take only part of the data, so the rest is sent again until nothing is left; `fsync`
// then asks for the bytes to reach the disk before success is reported. On failure `errno` still
// holds the reason for the caller.
bool scrivi_tutto(int fd, std::string_view dati) {
    while (!dati.empty()) {
        const ssize_t n = ::write(fd, dati.data(), dati.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        dati.remove_prefix(static_cast<std::size_t>(n));
    }
    return ::fsync(fd) == 0;
}

// The whole file, or the reason it cannot be read (a folder in its place included).
std::optional<std::string> leggi_file(const fs::path& path, std::string& contenuto) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::string(std::strerror(errno));
    }
    char buffer[4096];
    for (;;) {
        // `open` accepts a folder for reading, so it is this read that reports one.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Saved before `close`, which may overwrite `errno`.
            const int e = errno;
            ::close(fd);
            return std::string(std::strerror(e));
        }
        if (n == 0) {
            break;
        }
        // A cursor is a few dozen bytes: a huge file is not one.
        if (contenuto.size() > 64 * 1024) {
            ::close(fd);
            return std::string("file troppo grande");
        }
        contenuto.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return std::nullopt;
}

// The prefix and suffix must match those the clean-up in `salva_su_path` looks for, or files left
// behind would pile up. One generator per thread needs no lock.
std::string nome_temporaneo() {
    static thread_local std::mt19937_64 gen{std::random_device{}()};
    std::ostringstream s;
    s << "ultimo_id_" << std::hex << gen() << ".tmp";
    return s.str();
}

} // namespace

PercorsiCursore percorsi_cursore_predefiniti() {
    PercorsiCursore p;
    const fs::path dati = platform::cartella_dati_utente();
    // Beside the program's other per-user files.
    p.primario = platform::cartella_quillmere().value_or(dati / "Quillmere") / NOME_FILE_CURSORE;
    // A shared temporary folder would let another local user plant a cursor.
    if (const auto temp = platform::cartella_temporanea_utente()) {
        p.alternato = *temp / NOME_FILE_CURSORE;
    }
    p.legacy = cartella_programma() / NOME_FILE_CURSORE;
    p.ex_marchio = dati / "Brackwell" / NOME_FILE_CURSORE;
    return p;
}

// `corrente_` copies from the member, not from the moved-out parameter, so `percorsi_` must stay
// declared before it.
CursoreRedis::CursoreRedis(PercorsiCursore percorsi, Log log, TempiCursore tempi)
    : percorsi_(std::move(percorsi))
    , log_(std::move(log))
    , tempi_(tempi)
    , corrente_(percorsi_.primario) {}

void CursoreRedis::prepara_all_avvio() {
    const std::lock_guard lock(mutex_);
    std::error_code err;
    fs::create_directories(percorsi_.primario.parent_path(), err);
    if (percorsi_.alternato) {
        fs::create_directories(percorsi_.alternato->parent_path(), err);
    }
    // An existing primary is left alone, whatever it contains: older files only fill a gap.
    if (fs::exists(percorsi_.primario, err)) {
        return;
    }
    for (const auto& vecchio : {percorsi_.ex_marchio, percorsi_.legacy}) {
        if (!vecchio || !fs::is_regular_file(*vecchio, err)) {
            continue;
        }
        std::error_code copia;
        // `copy_options::none` refuses to overwrite, and a failed copy just moves on to the next
        // old file.
        if (fs::copy_file(*vecchio, percorsi_.primario, fs::copy_options::none, copia)) {
            return;
        }
    }
}

std::optional<std::string> CursoreRedis::leggi_da(const fs::path& path) const {
    std::error_code err;
    // A missing file is a normal case and passes without a log line.
    if (!fs::exists(path, err)) {
        return std::nullopt;
    }
    std::string contenuto;
    if (const auto errore = leggi_file(path, contenuto)) {
        log_("[redis_subscriber] lettura " + path.string() + " fallita (" + *errore + ").");
        return std::nullopt;
    }
    // Checked before any of the content is logged, since `primi_caratteri` counts on well-formed
    // text.
    if (!utf8_valido(contenuto)) {
        log_("[redis_subscriber] lettura " + path.string() +
             " fallita (contenuto non decodificabile come UTF-8).");
        return std::nullopt;
    }
    const std::string_view testo = rifila(contenuto);
    if (testo.find('\0') != std::string_view::npos || !id_cursore_valido(testo)) {
        const std::string mostrato = testo.empty()
                                         ? std::string("(vuoto)")
                                         : "\"" + std::string(primi_caratteri(testo, 40)) + "\"";
        log_("[redis_subscriber] " + path.filename().string() + " non valido (" + mostrato + ").");
        return std::nullopt;
    }
    // Copied out, because the text it was read into ends with this call.
    return std::string(testo);
}

std::string CursoreRedis::leggi() {
    const std::lock_guard lock(mutex_);
    std::error_code err;
    // Migration runs only while the primary is missing. A legacy "$" is not copied, being what
    // this method returns anyway when nothing is found. If the write fails, the loop below can
    // still read the legacy file.
    if (percorsi_.legacy && !fs::exists(percorsi_.primario, err)) {
        if (const auto vecchio = leggi_da(*percorsi_.legacy); vecchio && *vecchio != "$") {
            std::error_code cartella;
            fs::create_directories(percorsi_.primario.parent_path(), cartella);
            if (const auto errore = salva_su_path(percorsi_.primario, *vecchio)) {
                log_("[redis_subscriber] migrazione cursore fallita: " + *errore);
            } else {
                log_("[redis_subscriber] cursore migrato da legacy -> " +
                     percorsi_.primario.string() + " " + *vecchio);
            }
        }
    }
    for (const auto& path :
         {std::optional<fs::path>(percorsi_.primario), percorsi_.alternato, percorsi_.legacy}) {
        if (!path) {
            continue;
        }
        // An unreadable or invalid file does not end the search; the next location gets its turn.
        if (auto id = leggi_da(*path)) {
            corrente_ = *path;
            return *id;
        }
    }
    // Reset, since an earlier read or save may have left another file as the current one.
    corrente_ = percorsi_.primario;
    return "$";
}

// The caller holds the mutex, which guards `ultimo_log_`. The texts sent here share one limit:
// with the default 30 s, a line at 0 s silences the others until 30 s. The steady clock keeps
// changes of the system time out of it.
void CursoreRedis::log_limitato(const std::string& testo) {
    const auto adesso = std::chrono::steady_clock::now();
    if (ultimo_log_ && adesso - *ultimo_log_ < tempi_.cooldown_log) {
        return;
    }
    ultimo_log_ = adesso;
    log_("[redis_subscriber] " + testo);
}

// The pause grows linearly: with the default 50 ms, `pausa(3)` sleeps 150 ms.
void CursoreRedis::pausa(int multiplo) const {
    std::this_thread::sleep_for(tempi_.backoff * multiplo);
}

fs::path CursoreRedis::file_corrente() const {
    const std::lock_guard lock(mutex_);
    return corrente_;
}

int CursoreRedis::fallimenti_consecutivi() const {
    const std::lock_guard lock(mutex_);
    return fallimenti_;
}

std::optional<std::chrono::steady_clock::time_point> CursoreRedis::ultimo_salvataggio() const {
    const std::lock_guard lock(mutex_);
    return ultimo_ok_;
}

bool CursoreRedis::salva(std::string_view id) {
    const std::lock_guard lock(mutex_);
    // A refused ID touches no file and does not count as a failure.
    if (!id_cursore_valido(id)) {
        log_("[redis_subscriber] rifiuto salvataggio id non valido: \"" + std::string(id) + "\"");
        return false;
    }
    // Holds copies, as `corrente_` may change inside the loop; the checks below keep a file from
    // being tried twice.
    std::vector<fs::path> candidati{corrente_};
    if (corrente_ != percorsi_.primario) {
        candidati.push_back(percorsi_.primario);
    }
    if (percorsi_.alternato &&
        std::find(candidati.begin(), candidati.end(), *percorsi_.alternato) == candidati.end()) {
        candidati.push_back(*percorsi_.alternato);
    }
    std::string ultimo_errore;
    for (const auto& path : candidati) {
        const auto errore = salva_su_path(path, id);
        if (!errore) {
            // The file that worked is tried first next time, and one success clears the whole
            // count.
            corrente_ = path;
            fallimenti_ = 0;
            ultimo_ok_ = std::chrono::steady_clock::now();
            return true;
        }
        ultimo_errore = *errore;
        // Counts failed files, not failed calls. With primary and alternate both failing, the
        // first call ends at 2; in the second the primary brings it to 3, so the alternate becomes
        // current and the next call starts with it.
        ++fallimenti_;
        if (fallimenti_ >= FALLIMENTI_PRIMA_ALTERNATO && path == percorsi_.primario &&
            percorsi_.alternato) {
            corrente_ = *percorsi_.alternato;
            log_limitato("switch cursore su path alternato: " + percorsi_.alternato->string());
        }
    }
    log_limitato("salvataggio ultimo id fallito dopo retry/fallback: " + ultimo_errore);
    return false;
}

// Takes no lock and changes no member, so `leggi` and `salva` can call it while they hold the
// mutex, which is not recursive.
std::optional<std::string> CursoreRedis::salva_su_path(const fs::path& path,
                                                       std::string_view id) const {
    const fs::path cartella = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code err;
    fs::create_directories(cartella, err);
    if (err || !fs::is_directory(cartella, err)) {
        return "cartella " + cartella.string() +
               " non creata: " + (err ? err.message() : std::string("non e' una cartella"));
    }
    // Temporary files left behind by a crash.
    const auto soglia = fs::file_time_type::clock::now() - tempi_.tmp_vecchio;
    // The age limit spares a temporary file that another writer may still be using. Errors during
    // this clean-up are dropped and do not stop the save.
    for (fs::directory_iterator it(cartella, err), fine; !err && it != fine; it.increment(err)) {
        const std::string nome = it->path().filename().string();
        if (nome.starts_with("ultimo_id_") && nome.ends_with(".tmp")) {
            std::error_code e;
            const auto quando = fs::last_write_time(it->path(), e);
            if (!e && quando <= soglia) {
                fs::remove(it->path(), e);
            }
        }
    }
    std::string ultimo = "nessun tentativo";
    for (int k = 1; k <= SALVA_RETRY; ++k) {
        // Placed in the target's own folder, since `rename` does not cross file systems. `O_EXCL`
        // makes the open fail rather than reuse a file that already has this name.
        const fs::path tmp = cartella / nome_temporaneo();
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        bool riuscito = false;
        if (fd < 0) {
            ultimo = "file temporaneo non creato: " + std::string(std::strerror(errno));
        } else if (!scrivi_tutto(fd, id)) {
            ultimo = "file temporaneo non scritto: " + std::string(std::strerror(errno));
        } else {
            // Only an access refusal is worth repeating here; another error leaves the loop at
            // once. With the default unit the pauses are 50, 100, 150, 200 and 250 ms, 750 ms in
            // all.
            for (int j = 1; j <= SALVA_RETRY; ++j) {
                if (::rename(tmp.c_str(), path.c_str()) == 0) {
                    riuscito = true;
                    break;
                }
                const int e = errno;
                ultimo = "rinomina fallita: " + std::string(std::strerror(e));
                if (!rifiuto_accesso(e)) {
                    break;
                }
                pausa(j);
            }
        }
        if (!riuscito) {
            // Writing over an existing target needs no new name in the folder, so it can work
            // where the temporary file or the rename failed. It truncates the target first, so
            // unlike the rename it is not a single step.
            const int diretto =
                ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (diretto >= 0) {
                riuscito = scrivi_tutto(diretto, id);
                if (!riuscito) {
                    ultimo = "scrittura diretta fallita: " + std::string(std::strerror(errno));
                }
                ::close(diretto);
            } else {
                ultimo = "scrittura diretta fallita: " + std::string(std::strerror(errno));
            }
        }
        if (fd >= 0) {
            ::close(fd);
        }
        std::error_code e;
        // After a successful rename the temporary name is gone and this does nothing; otherwise it
        // clears the leftover. Its result is ignored.
        fs::remove(tmp, e);
        if (riuscito) {
            return std::nullopt;
        }
        // If each rename is refused for access and each direct write fails too, one file costs 5
        // times 750 ms above plus 750 ms here, 4.5 s of pauses by default, before the last error
        // is returned.
        pausa(k);
    }
    return ultimo;
}

} // namespace quillmere::feed
