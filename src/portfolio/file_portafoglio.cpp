#include "portfolio/file_portafoglio.h"

#include "platform/nativo/sostituzione_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace quillmere::portfolio {

namespace {

std::string errore_sistema(const char* cosa, const std::filesystem::path& percorso) {
    return std::string(cosa) + " " + percorso.string() + ": " + std::strerror(errno);
}

} // namespace

std::string FilePortafoglio::leggi(const std::filesystem::path& percorso) {
    std::ifstream in(percorso, std::ios::binary);
    if (!in) {
        throw std::runtime_error(errore_sistema("impossibile aprire", percorso));
    }
    std::string contenuto;
    std::error_code err;
    const auto dimensione = std::filesystem::file_size(percorso, err);
    if (!err) {
        contenuto.reserve(static_cast<std::size_t>(dimensione));
    }
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        contenuto.append(buf, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        throw std::runtime_error(errore_sistema("errore di lettura di", percorso));
    }
    return contenuto;
}

void FilePortafoglio::scrivi_atomico(const std::filesystem::path& percorso,
                                     const std::filesystem::path& temporaneo,
                                     std::string_view contenuto) {
    using platform::nativo::PassoSostituzione;
    // The file holds a person's money records: a new one is the user's alone, an existing one
    // keeps the mode it was given.
    const auto esito = platform::nativo::sostituisci_file(
        percorso, temporaneo, contenuto, platform::nativo::PermessiFile::come_il_vecchio, false);
    if (!esito) {
        return;
    }
    // The code travels with the text: the reader says what the system said, in its own words.
    const auto errore = [&](const char* cosa, const std::filesystem::path& quale) {
        return std::system_error(esito.codice, std::string(cosa) + " " + quale.string());
    };
    switch (esito.passo) {
    case PassoSostituzione::crea:
        throw errore("impossibile creare", temporaneo);
    case PassoSostituzione::permessi:
        throw errore("impossibile impostare i permessi di", temporaneo);
    case PassoSostituzione::scrivi:
        throw errore("errore di scrittura di", temporaneo);
    case PassoSostituzione::sostituisci:
        break;
    }
    throw errore("impossibile sostituire", percorso);
}

bool FilePortafoglio::blocca(const std::filesystem::path& file_lock, std::string* motivo) {
    // Locks do not nest: a second call while the lock is held succeeds without taking anything,
    // and a single `sblocca` then releases it.
    if (bloccato()) {
        return true;
    }
    std::error_code err;
    blocco_ = platform::nativo::BloccoFile::prendi(file_lock, true, err);
    if (!blocco_.tenuto() && motivo) {
        *motivo = "impossibile bloccare " + file_lock.string() + ": " + err.message();
    }
    return blocco_.tenuto();
}

void FilePortafoglio::sblocca() {
    blocco_.rilascia();
}

} // namespace quillmere::portfolio
