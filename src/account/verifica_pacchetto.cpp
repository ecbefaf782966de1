/*
 * Decides whether a downloaded update package may be applied, first by the digest of the whole
 * file and then by walking the zip's entries. Nothing is extracted: names, attributes and declared
 * sizes come from the archive's own records. The hashing and name helpers report by return value,
 * and the checks built on them turn a failure into ErroreAggiornamento with a text for the user.
 */
#include "account/verifica_pacchetto.h"

#include "account/errore_aggiornamento.h"
#include "account/impostazioni_aggiornamento.h"
#include "base/testo.h"

#include <cctype>
#include <memory>
#include <zip.h>

#include <QCryptographicHash>
#include <QFile>

namespace quillmere::account {

namespace fs = std::filesystem;

namespace {

// Bounds for an archive that comes from outside.
constexpr zip_int64_t MASSIMO_VOCI = 100000;
// 8 GiB, compared with the sum of the unpacked sizes that the entries declare, not with the size
// of the zip file.
constexpr zip_uint64_t MASSIMO_CONTENUTO_BYTES = 8ULL * 1024 * 1024 * 1024;

// zip_discard closes the archive without writing anything back, which suits a handle used just for
// reading; unique_ptr skips the call for a null handle.
struct ChiudiZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ChiudiZip>;

Zip apri_zip(const fs::path& file) {
    int errore = 0;
    // ZIP_CHECKCONS makes libzip apply stricter consistency checks while opening. The error code
    // is dropped, so a null handle is the sole sign of failure for the callers.
    return Zip(zip_open(testo_percorso(file).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &errore));
}

std::string con_barre(std::string_view nome) {
    std::string n(nome);
    for (char& c : n) {
        if (c == '\\') {
            c = '/';
        }
    }
    return n;
}

// A name from the archive as it may be shown: printable, bounded.
std::string mostrabile(std::string_view nome) {
    std::string n;
    for (const char c : nome.substr(0, 120)) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 letters, from counting as negative where
        // char is signed and being replaced by '?'.
        n += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    }
    return nome.size() > 120 ? n + "..." : n;
}

bool e_collegamento(zip_t* z, zip_uint64_t indice) {
    zip_uint8_t sistema = 0;
    zip_uint32_t attributi = 0;
    if (zip_file_get_external_attributes(z, indice, 0, &sistema, &attributi) != 0) {
        return false;
    }
    constexpr zip_uint32_t TIPO = 0170000;
    constexpr zip_uint32_t LINK = 0120000;
    // For entries made on Unix the file mode sits in the upper 16 bits: 0xA1FF0000 shifted gives
    // 0120777, and masking with 0170000 leaves 0120000, a symbolic link.
    return sistema == ZIP_OPSYS_UNIX && ((attributi >> 16) & TIPO) == LINK;
}

// The match is exact and case-sensitive, and expects a name already passed through con_barre.
bool e_launcher(const std::string& nome, const std::string& launcher) {
    return nome == launcher || nome == "Quillmere/" + launcher;
}

[[noreturn]] void non_valido(const std::string& dettaglio) {
    throw ErroreAggiornamento("Pacchetto di aggiornamento non valido: " + dettaglio +
                              " Aggiornamento non applicato.");
}

void verifica_voci(const fs::path& pacchetto, const std::string& launcher) {
    const Zip z = apri_zip(pacchetto);
    // The -1 lets an archive that did not open and one whose entries cannot be counted end in the
    // same message.
    const zip_int64_t voci = z ? zip_get_num_entries(z.get(), 0) : -1;
    if (!z || voci < 0) {
        throw ErroreAggiornamento(
            "Il file scaricato non e' un pacchetto zip valido. L'amministratore deve caricare "
            "sul sito il pacchetto cartella Quillmere.zip e non piu' il vecchio eseguibile "
            "singolo.");
    }
    if (voci > MASSIMO_VOCI) {
        non_valido("troppe voci nell'archivio.");
    }
    bool launcher_presente = false;
    zip_uint64_t totale = 0;
    for (zip_int64_t i = 0; i < voci; ++i) {
        const auto indice = static_cast<zip_uint64_t>(i);
        // The raw flag returns the name as stored, without conversion to another encoding. A null
        // result becomes an empty name, which _nome_voce_sicuro refuses.
        const char* grezzo = zip_get_name(z.get(), indice, ZIP_FL_ENC_RAW);
        const std::string nome = grezzo ? con_barre(grezzo) : std::string();
        if (!_nome_voce_sicuro(nome)) {
            non_valido("la voce \"" + mostrabile(nome) +
                       "\" finirebbe fuori dalla cartella di installazione.");
        }
        if (e_collegamento(z.get(), indice)) {
            non_valido("la voce \"" + mostrabile(nome) + "\" e' un collegamento simbolico.");
        }
        zip_stat_t info;
        zip_stat_init(&info);
        if (zip_stat_index(z.get(), indice, ZIP_FL_ENC_RAW, &info) == 0 &&
            (info.valid & ZIP_STAT_SIZE)) {
            totale += info.size;
            if (totale > MASSIMO_CONTENUTO_BYTES) {
                non_valido("il contenuto dichiarato e' troppo grande.");
            }
        }
        // Finding the launcher does not end the loop, because the entries after it must still pass
        // the checks above.
        launcher_presente = launcher_presente || e_launcher(nome, launcher);
    }
    if (!launcher_presente) {
        throw ErroreAggiornamento("Lo zip di aggiornamento non contiene " + launcher +
                                  ": pacchetto non valido.");
    }
}

} // namespace

const std::set<std::string>& _HASH_PACCHETTI_NOTI_CORRATTI() {
    // Built once, on the first call; initialisation of a local static is thread-safe, and later
    // calls return the same set.
    static const std::set<std::string> hash = [] {
        std::set<std::string> h;
        for (const char* d : HASH_PACCHETTI_CORROTTI_BUILD) {
            h.insert(d);
        }
        return h;
    }();
    return hash;
}

std::string sha256_file(const fs::path& file) {
    QFile f(QString::fromStdString(testo_percorso(file)));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) {
        return {};
    }
    return hash.result().toHex().toStdString();
}

bool digest_valido(std::string_view testo) {
    if (testo.size() != 64) {
        return false;
    }
    for (const char c : testo) {
        // std::isxdigit is undefined for negative values other than EOF, hence the cast.
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool e_archivio_zip(const fs::path& file) {
    return apri_zip(file) != nullptr;
}

bool _nome_voce_sicuro(std::string_view nome) {
    const std::string n = con_barre(nome);
    // Both kinds of absolute path are caught here: a leading slash, and a drive such as "C:"
    // through its colon. An embedded NUL would end the name early for code that takes C strings.
    if (n.empty() || n.front() == '/' || n.find(':') != std::string::npos ||
        n.find('\0') != std::string::npos) {
        return false;
    }
    std::size_t inizio = 0;
    // Whole components are compared, so "a..b/c" passes. In "a/.." the first round ends at 1, the
    // second covers positions 2 to 4, finds ".." and refuses the name.
    while (inizio <= n.size()) {
        const std::size_t fine = std::min(n.find('/', inizio), n.size());
        if (n.compare(inizio, fine - inizio, "..") == 0) {
            return false;
        }
        inizio = fine + 1;
    }
    return true;
}

void verifica_contenuto_pacchetto(const fs::path& pacchetto, const ControlliPacchetto& controlli) {
    const std::string digest = sha256_file(pacchetto);
    if (digest.empty()) {
        throw ErroreAggiornamento("Impossibile leggere il pacchetto scaricato.");
    }
    // Tested before the published digest, so a known corrupt build gets its own message even when
    // the service publishes that very digest. The lookup is exact: entries of the set must be
    // lower-case hex, as sha256_file returns it.
    if (controlli.hash_corrotti.count(digest) > 0) {
        throw ErroreAggiornamento("Il file sul server e' una build nota come corrotta. Ricarica "
                                  "Quillmere.zip completo dal pannello admin.");
    }
    // The published text may carry surrounding blanks or capitals; the computed digest has
    // neither.
    const std::string atteso = minuscolo_ascii(rifila(controlli.sha256_atteso));
    // A missing or malformed published digest stops the update; it does not mean that the
    // comparison is skipped.
    if (!digest_valido(atteso)) {
        throw ErroreAggiornamento(
            "Verifica del pacchetto non riuscita: il servizio non ha indicato un'impronta "
            "SHA-256 valida per il pacchetto. Aggiornamento non applicato.");
    }
    if (digest != atteso) {
        throw ErroreAggiornamento(
            "Verifica del pacchetto non riuscita: l'impronta SHA-256 non corrisponde a quella "
            "pubblicata dal servizio. Aggiornamento non applicato.");
    }
    verifica_voci(pacchetto, controlli.nome_launcher);
}

} // namespace quillmere::account
