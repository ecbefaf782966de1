#include "account/verifica_pacchetto.h"

#include "account/errore_aggiornamento.h"
#include "account/impostazioni_aggiornamento.h"
#include "account/zip_pacchetto.h"
#include "base/testo.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>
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

// At most `massimo` bytes of one entry.
std::string leggi_voce(zip_t* z, zip_uint64_t indice, std::size_t massimo) {
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> f(zip_fopen_index(z, indice, 0), zip_fclose);
    if (!f) {
        return {};
    }
    std::string testo(massimo, '\0');
    const zip_int64_t letti = zip_fread(f.get(), testo.data(), massimo);
    testo.resize(letti > 0 ? static_cast<std::size_t>(letti) : 0);
    return testo;
}

// The entries' names, each checked, with the index of each.
struct VociPacchetto {
    std::vector<std::string> nomi;
    std::optional<zip_uint64_t> launcher;
    std::string radice; // "" or "Quillmere/"
};

VociPacchetto leggi_voci(zip_t* z, zip_int64_t voci, const std::string& launcher) {
    VociPacchetto letto;
    zip_uint64_t totale = 0;
    std::optional<zip_uint64_t> nella_radice;
    for (zip_int64_t i = 0; i < voci; ++i) {
        const auto indice = static_cast<zip_uint64_t>(i);
        const char* grezzo = zip_get_name(z, indice, ZIP_FL_ENC_RAW);
        const std::string nome = grezzo ? con_barre(grezzo) : std::string();
        if (!nome_voce_sicuro(nome)) {
            non_valido("la voce \"" + mostrabile(nome) +
                       "\" finirebbe fuori dalla cartella di installazione.");
        }
        controlla_tipo(z, indice, nome);
        if (const auto dichiarata = dimensione_dichiarata(z, indice)) {
            totale += *dichiarata;
            if (totale > MASSIMO_CONTENUTO_BYTES) {
                non_valido("il contenuto dichiarato e' troppo grande.");
            }
        }
        if (nome == launcher) {
            letto.launcher = indice;
        } else if (nome == "Quillmere/" + launcher) {
            nella_radice = indice;
        }
        letto.nomi.push_back(nome);
    }
    if (!letto.launcher && nella_radice) {
        letto.launcher = nella_radice;
        letto.radice = "Quillmere/";
    }
    return letto;
}

void verifica_voci(const fs::path& pacchetto, const ControlliPacchetto& controlli) {
    const std::string& launcher = controlli.nome_launcher;
    const Zip z = apri_zip(pacchetto);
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
    const VociPacchetto letto = leggi_voci(z.get(), voci, launcher);
    if (!letto.launcher) {
        throw ErroreAggiornamento("Lo zip di aggiornamento non contiene " + launcher +
                                  ": pacchetto non valido.");
    }
    for (const std::string& nome : letto.nomi) {
        if (nome.compare(0, letto.radice.size(), letto.radice) != 0) {
            non_valido("la voce \"" + mostrabile(nome) + "\" e' fuori dalla cartella " +
                       letto.radice + ".");
        }
    }
    if (dimensione_dichiarata(z.get(), *letto.launcher).value_or(0) == 0) {
        non_valido(launcher + " e' vuoto.");
    }
    const std::string marcatore = letto.radice + CARTELLA_RUNTIME + "/" + MARCATORE_INSTALLATA;
    const zip_int64_t indice_marcatore =
        zip_name_locate(z.get(), marcatore.c_str(), ZIP_FL_ENC_RAW);
    const std::optional<int> build =
        indice_marcatore < 0 ? std::nullopt
                             : build_da_marcatore(leggi_voce(
                                   z.get(), static_cast<zip_uint64_t>(indice_marcatore), 4096));
    if (!build) {
        non_valido(std::string("manca il contrassegno della build (") + CARTELLA_RUNTIME + "/" +
                   MARCATORE_INSTALLATA + ").");
    }
    if (*build <= controlli.build_corrente) {
        throw ErroreAggiornamento("Il pacchetto contiene la build " + std::to_string(*build) +
                                  ", non piu' recente di quella in uso (" +
                                  std::to_string(controlli.build_corrente) +
                                  "): aggiornamento non applicato.");
    }
}

} // namespace

const std::set<std::string>& HASH_PACCHETTI_NOTI_CORRATTI() {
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

std::optional<int> build_da_marcatore(std::string_view testo) {
    constexpr std::string_view PREFISSO = "(build ";
    const std::size_t inizio = testo.find(PREFISSO);
    if (inizio == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view resto = testo.substr(inizio + PREFISSO.size());
    const std::size_t cifre = std::min(resto.find_first_not_of("0123456789"), resto.size());
    if (cifre == 0 || cifre > 9 || cifre == resto.size() || resto[cifre] != ')') {
        return std::nullopt;
    }
    return std::stoi(std::string(resto.substr(0, cifre)));
}

bool e_archivio_zip(const fs::path& file) {
    return apri_zip(file) != nullptr;
}

bool nome_voce_sicuro(std::string_view nome) {
    const std::string n = con_barre(nome);
    if (n.empty() || n.front() == '/' || n.find(':') != std::string::npos ||
        n.find('\0') != std::string::npos) {
        return false;
    }
    std::size_t inizio = 0;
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
    if (controlli.hash_corrotti.count(digest) > 0) {
        throw ErroreAggiornamento("Il file sul server e' una build nota come corrotta. Ricarica "
                                  "Quillmere.zip completo dal pannello admin.");
    }
    const std::string atteso = minuscolo_ascii(rifila(controlli.sha256_atteso));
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
    verifica_voci(pacchetto, controlli);
}

} // namespace quillmere::account
