/*
 * Encrypts a short secret with libsodium's secretbox and returns it as Base64 text, and turns such
 * text back into the secret. Both directions take the same key from chiave(), which reads it from
 * a file in the user's data folder or creates it on first use. The encrypted bytes are laid out as
 * nonce, then MAC and ciphertext. Failures come back as nullopt.
 */
#pragma once

// Stand-in for the platform's secret protection until the platform library provides it:
// secretbox with a per-user key file beside the session.

#include "platform/cartelle.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sodium.h>
#include <string>
#include <string_view>
#include <system_error>

namespace quillmere::platform {

namespace provvisoria {

// Reads the key file and accepts it only when it yields a full key; a missing or shorter file is
// replaced by a new random key. Text protected under a replaced key can no longer be opened.
// sodium_init may be called repeatedly: it returns 1 when the library is already set up, and only
// a negative value is a failure.
inline std::optional<std::string> chiave() {
    if (sodium_init() < 0) {
        return std::nullopt;
    }
    const auto cartella = cartella_dati_utente() / "Quillmere";
    std::error_code err;
    std::filesystem::create_directories(cartella, err);
    const auto percorso = cartella / ".chiave_protezione";
    std::string k(crypto_secretbox_KEYBYTES, '\0');
    if (std::ifstream in(percorso, std::ios::binary); in) {
        in.read(k.data(), static_cast<std::streamsize>(k.size()));
        if (in.gcount() == static_cast<std::streamsize>(k.size())) {
            return k;
        }
    }
    randombytes_buf(k.data(), k.size());
    std::ofstream out(percorso, std::ios::binary | std::ios::trunc);
    out.write(k.data(), static_cast<std::streamsize>(k.size()));
    if (!out) {
        return std::nullopt;
    }
    std::filesystem::permissions(
        percorso, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, err);
    return k;
}

} // namespace provvisoria

inline std::optional<std::string> proteggi_segreto(std::string_view chiaro) {
    const auto k = provvisoria::chiave();
    if (!k) {
        return std::nullopt;
    }
    std::string blob(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + chiaro.size(), '\0');
    auto* p = reinterpret_cast<unsigned char*>(blob.data());
    // Secretbox needs a nonce that does not repeat under one key. A random one each time also
    // makes equal secrets give different text.
    randombytes_buf(p, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(p + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(chiaro.data()), chiaro.size(), p,
                          reinterpret_cast<const unsigned char*>(k->data()));
    // Example: a 10-byte secret makes 24 + 16 + 10 = 50 bytes, which is 68 Base64 characters; the
    // encoded length is 69 because it counts the closing null, dropped by the resize below.
    std::string testo(sodium_base64_encoded_len(blob.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(testo.data(), testo.size(), p, blob.size(), sodium_base64_VARIANT_ORIGINAL);
    testo.resize(testo.size() - 1);
    return testo;
}

inline std::optional<std::string> sproteggi_segreto(std::string_view protetto) {
    const auto k = provvisoria::chiave();
    if (!k) {
        return std::nullopt;
    }
    // Decoded Base64 is never longer than its text, so this size is enough.
    std::string blob(protetto.size(), '\0');
    size_t lunghezza = 0;
    // Text too short to hold a nonce and a MAC is refused here; otherwise the subtraction below
    // would wrap around to a huge size. Exactly 40 bytes is valid and stands for an empty secret.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(blob.data()), blob.size(),
                          protetto.data(), protetto.size(), nullptr, &lunghezza, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        lunghezza < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return std::nullopt;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(blob.data());
    std::string chiaro(lunghezza - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // The MAC is verified as part of opening, so altered text or a different key gives nullopt and
    // not garbage.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(chiaro.data()),
                                   p + crypto_secretbox_NONCEBYTES,
                                   lunghezza - crypto_secretbox_NONCEBYTES, p,
                                   reinterpret_cast<const unsigned char*>(k->data())) != 0) {
        return std::nullopt;
    }
    return chiaro;
}

} // namespace quillmere::platform
