#include "account/estrazione_pacchetto.h"

#include "account/errore_aggiornamento.h"
#include "account/percorsi_aggiornamento.h"
#include "account/verifica_pacchetto.h"
#include "account/zip_pacchetto.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace quillmere::account {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t BLOCCO = 256 * 1024;

struct ChiudiFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
struct ChiudiVoce {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

[[noreturn]] void scrittura_fallita(const fs::path& file, int errore) {
    throw ErroreAggiornamento("Estrazione del pacchetto non riuscita (" +
                              testo_percorso(file.filename()) + "): " + std::strerror(errore) +
                              ". Aggiornamento non applicato.");
}

// The bytes written so far against the bound of the whole package.
class Conteggio final {
public:
    explicit Conteggio(std::uint64_t massimo)
        : massimo_(massimo) {}
    void aggiungi(std::uint64_t n) {
        scritti_ += n;
        if (scritti_ > massimo_) {
            non_valido("estratto occupa piu' di " + std::to_string(massimo_ >> 20) + " MiB.");
        }
    }

private:
    std::uint64_t massimo_;
    std::uint64_t scritti_ = 0;
};

void imposta_permessi(const fs::path& file, bool eseguibile) {
    using P = fs::perms;
    const P base = P::owner_read | P::owner_write | P::group_read | P::others_read;
    const P esecuzione = P::owner_exec | P::group_exec | P::others_exec;
    std::error_code err;
    fs::permissions(file, eseguibile ? base | esecuzione : base, fs::perm_options::replace, err);
}

// Any execute bit in the mode: the rest of the mode (set-id bits, others' write) is never taken.
bool eseguibile(zip_t* z, zip_uint64_t indice) {
    zip_uint8_t sistema = 0;
    zip_uint32_t attributi = 0;
    return zip_file_get_external_attributes(z, indice, 0, &sistema, &attributi) == 0 &&
           ((attributi >> 16) & 0111) != 0;
}

void estrai_file(zip_t* z, zip_uint64_t indice, const std::string& nome, const fs::path& uscita,
                 Conteggio& conteggio) {
    const zip_uint64_t dichiarata = dimensione_dichiarata(z, indice).value_or(0);
    const std::unique_ptr<zip_file_t, ChiudiVoce> voce(zip_fopen_index(z, indice, 0));
    if (!voce) {
        non_valido("la voce \"" + mostrabile(nome) + "\" non si legge.");
    }
    const std::unique_ptr<std::FILE, ChiudiFile> file(
        std::fopen(testo_percorso(uscita).c_str(), "wb"));
    if (!file) {
        scrittura_fallita(uscita, errno);
    }
    std::vector<char> blocco(BLOCCO);
    zip_uint64_t scritti = 0;
    for (;;) {
        const zip_int64_t letti = zip_fread(voce.get(), blocco.data(), blocco.size());
        if (letti < 0) {
            non_valido("la voce \"" + mostrabile(nome) + "\" e' danneggiata.");
        }
        if (letti == 0) {
            break;
        }
        const auto n = static_cast<std::size_t>(letti);
        scritti += n;
        if (scritti > dichiarata) {
            non_valido("la voce \"" + mostrabile(nome) + "\" e' piu' grande di quanto dichiara.");
        }
        conteggio.aggiungi(n);
        if (std::fwrite(blocco.data(), 1, n, file.get()) != n) {
            scrittura_fallita(uscita, errno);
        }
    }
    if (scritti != dichiarata) {
        non_valido("la voce \"" + mostrabile(nome) + "\" e' piu' corta di quanto dichiara.");
    }
    if (std::fflush(file.get()) != 0) {
        scrittura_fallita(uscita, errno);
    }
}

void estrai_voci(zip_t* z, const fs::path& staging, const std::string& radice,
                 const std::string& nome_launcher, std::uint64_t massimo) {
    Conteggio conteggio(massimo);
    const zip_int64_t voci = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < voci; ++i) {
        const auto indice = static_cast<zip_uint64_t>(i);
        const char* grezzo = zip_get_name(z, indice, ZIP_FL_ENC_RAW);
        const std::string nome = grezzo ? con_barre(grezzo) : std::string();
        // Checked again here: the file is read anew.
        if (!nome_voce_sicuro(nome) || nome.compare(0, radice.size(), radice) != 0) {
            non_valido("la voce \"" + mostrabile(nome) + "\" e' fuori posto.");
        }
        controlla_tipo(z, indice, nome);
        const std::string relativo = nome.substr(radice.size());
        if (relativo.empty()) {
            continue;
        }
        const fs::path uscita = staging / fs::path(std::u8string(relativo.begin(), relativo.end()));
        std::error_code err;
        if (relativo.back() == '/' || tipo_voce(z, indice) == 0040000) {
            fs::create_directories(uscita, err);
            if (err) {
                scrittura_fallita(uscita, err.value());
            }
            continue;
        }
        fs::create_directories(uscita.parent_path(), err);
        if (err) {
            scrittura_fallita(uscita, err.value());
        }
        estrai_file(z, indice, nome, uscita, conteggio);
        imposta_permessi(uscita, relativo == nome_launcher || eseguibile(z, indice));
    }
}

void controlla_forma(const fs::path& staging, const std::string& nome_launcher,
                     int build_corrente) {
    std::error_code err;
    const fs::path launcher = staging / nome_launcher;
    if (!fs::is_regular_file(launcher, err) || fs::file_size(launcher, err) == 0 || err) {
        non_valido(nome_launcher + " estratto e' vuoto o manca.");
    }
    const fs::path marcatore = staging / CARTELLA_RUNTIME / MARCATORE_INSTALLATA;
    std::ifstream in(marcatore, std::ios::binary);
    std::string testo(4096, '\0');
    in.read(testo.data(), static_cast<std::streamsize>(testo.size()));
    testo.resize(static_cast<std::size_t>(in.gcount()));
    const auto build = build_da_marcatore(testo);
    if (!fs::is_directory(staging / CARTELLA_RUNTIME, err) || !build || *build <= build_corrente) {
        non_valido("la cartella estratta non e' un'installazione di una build piu' recente.");
    }
}

} // namespace

void estrai_pacchetto(const fs::path& pacchetto, const fs::path& staging,
                      const std::string& nome_launcher, int build_corrente, std::uint64_t massimo) {
    std::error_code err;
    fs::remove_all(staging, err);
    try {
        const Zip z = apri_zip(pacchetto);
        if (!z) {
            non_valido("non e' un archivio zip.");
        }
        const bool alla_radice =
            zip_name_locate(z.get(), nome_launcher.c_str(), ZIP_FL_ENC_RAW) >= 0;
        fs::create_directories(staging, err);
        if (err) {
            scrittura_fallita(staging, err.value());
        }
        estrai_voci(z.get(), staging, alla_radice ? "" : "Quillmere/", nome_launcher, massimo);
        controlla_forma(staging, nome_launcher, build_corrente);
    } catch (const ErroreAggiornamento&) {
        // What was written goes first, so that a full disk has room again for the log.
        fs::remove_all(staging, err);
        throw;
    }
}

} // namespace quillmere::account
