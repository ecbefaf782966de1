/*
 * Supplies the 32-byte key that protects stored secrets, from the desktop keychain through
 * QtKeychain or from a key file in the data folder. Both public key functions initialise libsodium
 * first, then hold one mutex while they ask the stores, because each store remembers its result in
 * statics with no lock of their own. Protecting takes the first key it gets and may create one.
 * Unprotecting gathers the keys of both stores, so secrets made with the file key stay readable
 * once a keychain answers.
 */
#include "platform/deposito_chiave.h"

#include "platform/cartelle.h"
#include "platform/file_atomico.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sodium.h>
#include <string>
#include <sys/stat.h>
#include <system_error>

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace quillmere::platform {

namespace {

constexpr const char* SERVIZIO_PORTACHIAVI = "Quillmere";
constexpr const char* VOCE_PORTACHIAVI = "chiave_segreti";
constexpr int ATTESA_PORTACHIAVI_MS = 3000;

std::mutex& mutex_chiavi() {
    static std::mutex m;
    return m;
}

// Holds -1 until a store is chosen in code, then the enum value: 0 for automatico, 1 for file. It
// is atomic because imposta_deposito_chiave writes it without taking mutex_chiavi.
std::atomic<int>& deposito_impostato() {
    static std::atomic<int> d{-1};
    return d;
}

bool sodio_pronto() {
    // sodium_init gives 0 on success and 1 when already initialised, so a negative result alone is
    // a failure. The static keeps the outcome, and a failure is not retried.
    static const bool pronto = sodium_init() >= 0;
    return pronto;
}

ChiaveSegreti chiave_nuova() {
    ChiaveSegreti k{};
    randombytes_buf(k.data(), k.size());
    return k;
}

std::optional<ChiaveSegreti> da_byte(const QByteArray& dati) {
    // A value of any other length is refused, not padded or cut.
    if (dati.size() != static_cast<qsizetype>(LUNGHEZZA_CHIAVE)) {
        return std::nullopt;
    }
    ChiaveSegreti k{};
    std::copy(dati.begin(), dati.end(), k.begin());
    return k;
}

// --- key file ---------------------------------------------------------------

std::optional<ChiaveSegreti> leggi_file_chiave(const std::filesystem::path& percorso) {
    std::ifstream in(percorso, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string dati((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A key file that others can read is closed again to the user alone.
    struct stat st {};
    // The mask 077 picks the group and other bits: 0644 leaves 044 and is tightened, 0600 leaves 0
    // and stays as it is.
    if (::stat(percorso.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        ::chmod(percorso.c_str(), 0600);
    }
    return da_byte(QByteArray(dati.data(), static_cast<qsizetype>(dati.size())));
}

std::optional<std::filesystem::path> percorso_file_chiave() {
    const auto cartella = cartella_quillmere();
    if (!cartella) {
        return std::nullopt;
    }
    return *cartella / NOME_FILE_CHIAVE;
}

// The caller must hold mutex_chiavi. The memory is indexed by path, so a data folder that changes
// during the run gets its own key and not the one of the former folder.
std::optional<ChiaveSegreti> chiave_da_file(bool crea) {
    static std::map<std::filesystem::path, ChiaveSegreti> memoria;
    const auto percorso = percorso_file_chiave();
    if (!percorso) {
        return std::nullopt;
    }
    if (const auto it = memoria.find(*percorso); it != memoria.end()) {
        return it->second;
    }
    std::error_code err;
    if (std::filesystem::exists(*percorso, err)) {
        auto k = leggi_file_chiave(*percorso);
        if (k) {
            memoria[*percorso] = *k;
        }
        // A damaged key file is never overwritten: the secrets it protected would be lost.
        return k;
    }
    if (!crea) {
        return std::nullopt;
    }
    const ChiaveSegreti k = chiave_nuova();
    const std::string_view testo(reinterpret_cast<const char*>(k.data()), k.size());
    // The key is remembered and returned only after it is on disk. One that lived in memory alone
    // would leave its secrets unreadable in the next run.
    if (!scrivi_file_atomico(*percorso, testo, nullptr, true)) {
        return std::nullopt;
    }
    memoria[*percorso] = k;
    return k;
}

// --- Secret Service ---------------------------------------------------------

enum class EsitoPortachiavi { trovata, assente, non_disponibile };

// Without an application object no event loop can deliver the answer. Outside Apple systems a
// missing or empty session bus address rules the store out at once, which spares the time-out.
bool portachiavi_raggiungibile() {
    if (QCoreApplication::instance() == nullptr) {
        return false;
    }
#ifndef __APPLE__
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0') {
        return false;
    }
#endif
    return true;
}

// Runs a job with a local event loop; false when it does not answer in time.
bool esegui(QKeychain::Job* job) {
    QEventLoop loop;
    QTimer tempo;
    tempo.setSingleShot(true);
    QObject::connect(&tempo, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    bool finito = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finito] { finito = true; });
    // A finished job deletes itself, so callers read its result inside their own finished handler
    // and do not touch the pointer afterwards.
    job->setAutoDelete(true);
    tempo.start(ATTESA_PORTACHIAVI_MS);
    job->start();
    // If the job finishes inside start(), its quit comes before exec() and is lost; entering the
    // loop would then wait the full 3000 ms for the timer.
    if (!finito) {
        loop.exec();
    }
    return finito;
}

std::pair<EsitoPortachiavi, std::optional<ChiaveSegreti>> leggi_portachiavi() {
    auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(SERVIZIO_PORTACHIAVI));
    job->setKey(QString::fromLatin1(VOCE_PORTACHIAVI));
    job->setInsecureFallback(false);
    // Starts as a failure, so only an answer from the job can turn it into a success.
    QKeychain::Error errore = QKeychain::OtherError;
    QByteArray dati;
    const auto conn =
        QObject::connect(job, &QKeychain::Job::finished, job, [&errore, &dati](QKeychain::Job* j) {
            errore = j->error();
            if (errore == QKeychain::NoError) {
                dati = QByteArray::fromBase64(
                    static_cast<QKeychain::ReadPasswordJob*>(j)->textData().toLatin1());
            }
        });
    if (!esegui(job)) {
        // The job may still answer later: it must not reach this frame any more.
        QObject::disconnect(conn);
        return {EsitoPortachiavi::non_disponibile, std::nullopt};
    }
    if (errore == QKeychain::EntryNotFound) {
        return {EsitoPortachiavi::assente, std::nullopt};
    }
    if (errore != QKeychain::NoError) {
        return {EsitoPortachiavi::non_disponibile, std::nullopt};
    }
    // An entry that does not decode to a full key counts as non_disponibile, not assente, because
    // assente makes chiave_da_portachiavi write a new key over it.
    auto k = da_byte(dati);
    return {k ? EsitoPortachiavi::trovata : EsitoPortachiavi::non_disponibile, k};
}

bool scrivi_portachiavi(const ChiaveSegreti& k) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(SERVIZIO_PORTACHIAVI));
    job->setKey(QString::fromLatin1(VOCE_PORTACHIAVI));
    job->setInsecureFallback(false);
    const QByteArray dati(reinterpret_cast<const char*>(k.data()),
                          static_cast<qsizetype>(k.size()));
    // The key is stored as base64 text, 44 characters for 32 bytes, since raw bytes need not be
    // valid text; leggi_portachiavi decodes it.
    job->setTextData(QString::fromLatin1(dati.toBase64()));
    bool ok = false;
    const auto conn =
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [&ok](QKeychain::Job* j) { ok = j->error() == QKeychain::NoError; });
    if (!esegui(job)) {
        // The job may still answer later: it must not reach this frame any more.
        QObject::disconnect(conn);
        return false;
    }
    return ok;
}

// The Secret Service is asked once per run; a store that did not answer is not asked again.
std::optional<ChiaveSegreti> chiave_da_portachiavi() {
    static bool chiesto = false;
    static std::optional<ChiaveSegreti> memoria;
    if (chiesto) {
        return memoria;
    }
    // Set before the attempt, so every later call returns what this one left in memoria, even when
    // that is nothing.
    chiesto = true;
    if (!portachiavi_raggiungibile()) {
        return std::nullopt;
    }
    auto [esito, k] = leggi_portachiavi();
    if (esito == EsitoPortachiavi::trovata) {
        memoria = k;
    } else if (esito == EsitoPortachiavi::assente) {
        // A new key is made only when the store answered that it has none. If writing it fails,
        // memoria stays empty and chiave_per_proteggere uses the key file for the rest of the run.
        const ChiaveSegreti nuova = chiave_nuova();
        if (scrivi_portachiavi(nuova)) {
            memoria = nuova;
        }
    }
    return memoria;
}

} // namespace

void imposta_deposito_chiave(DepositoChiave deposito) {
    deposito_impostato() = static_cast<int>(deposito);
}

DepositoChiave deposito_chiave() {
    const int impostato = deposito_impostato();
    // A choice made in code wins over the environment, where only the exact text "file" has an
    // effect.
    if (impostato >= 0) {
        return static_cast<DepositoChiave>(impostato);
    }
    const char* env = std::getenv("QUILLMERE_DEPOSITO_CHIAVE");
    if (env != nullptr && std::string(env) == "file") {
        return DepositoChiave::file;
    }
    return DepositoChiave::automatico;
}

std::optional<ChiaveSegreti> chiave_per_proteggere() {
    if (!sodio_pronto()) {
        return std::nullopt;
    }
    const std::lock_guard lock(mutex_chiavi());
    if (deposito_chiave() == DepositoChiave::automatico) {
        if (auto k = chiave_da_portachiavi()) {
            return k;
        }
    }
    return chiave_da_file(true);
}

std::vector<ChiaveSegreti> chiavi_per_sproteggere() {
    std::vector<ChiaveSegreti> chiavi;
    if (!sodio_pronto()) {
        return chiavi;
    }
    const std::lock_guard lock(mutex_chiavi());
    if (deposito_chiave() == DepositoChiave::automatico) {
        // This too can create a key, when the keychain answers that it has none.
        if (auto k = chiave_da_portachiavi()) {
            chiavi.push_back(*k);
        }
    }
    // Passing false keeps a search for old keys from creating a key file: a key made now could not
    // open an older secret.
    if (auto k = chiave_da_file(false)) {
        chiavi.push_back(*k);
    }
    return chiavi;
}

} // namespace quillmere::platform
