#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace quillmere::account {

// Time-out of the download connection and of each read.
inline constexpr int TIMEOUT_CONNESSIONE_S = 15;
// Size of each read and write during the download.
inline constexpr std::size_t DIMENSIONE_BLOCCO_BYTES = 262144;

struct ProgressoDownload {
    std::uint64_t scaricato = 0; // bytes written so far
    std::uint64_t totale = 0;    // announced length, 0 when not announced
};

using CallbackProgresso = std::function<void(const ProgressoDownload&)>;
using RichiestaAnnullo = std::function<bool()>;

struct EsitoDownload {
    std::uint64_t scritti = 0; // bytes counted while writing
    std::uint64_t totale = 0;  // Content-Length, 0 when missing
};

// The largest package that is downloaded at all.
inline constexpr std::uint64_t MASSIMO_PACCHETTO_BYTES = 1ULL << 30;

struct OpzioniDownload {
    std::uint64_t massimo_bytes = MASSIMO_PACCHETTO_BYTES;
    // When given, replaces the system's trusted certificates (tests).
    std::string certificati_ca;
};

// GETs `url` into `destinazione` in blocks of DIMENSIONE_BLOCCO_BYTES, reporting after each
// block and asking `annulla` before each. An https address is never followed to plain http;
// an answer that announces or sends more than the most a package may be is cut off. A
// transfer that ends early is not an error here (the size checks tell it). Raises
// ErroreAggiornamento ("Aggiornamento annullato." or "Scaricamento non riuscito: ...") after
// deleting the partial file.
EsitoDownload scarica_in_file(const std::string& url, const std::filesystem::path& destinazione,
                              const CallbackProgresso& progresso, const RichiestaAnnullo& annulla,
                              const OpzioniDownload& opzioni = {});

} // namespace quillmere::account
