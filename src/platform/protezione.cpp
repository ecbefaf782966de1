/*
 * Turns a secret into prefixed base64 text and back, with one of two implementations chosen at
 * compile time. On Windows the bytes go through the system's user protection; elsewhere
 * libsodium's secretbox encrypts them, and the decoded text holds nonce, tag and ciphertext in
 * that order. The two use different prefixes, and base64_dopo refuses a foreign one, so text made
 * by one is not read by the other. Each failure along the way comes back as nullopt.
 */
#include "platform/protezione.h"

#include <algorithm>

#include <QByteArray>

#ifdef _WIN32
#include "platform/nativo/dpapi.h"
#else
#include "platform/deposito_chiave.h"

#include <sodium.h>
#endif

namespace quillmere::platform {

namespace {

QByteArray byte(std::string_view testo) {
    return QByteArray(testo.data(), static_cast<qsizetype>(testo.size()));
}

std::optional<QByteArray> base64_dopo(std::string_view protetto, std::string_view prefisso) {
    // A text shorter than the prefix yields a shorter piece and fails the comparison, so the later
    // substr stays in range.
    if (protetto.substr(0, prefisso.size()) != prefisso) {
        return std::nullopt;
    }
    // Strict decoding refuses the whole text at the first invalid character instead of skipping
    // it.
    const auto esito = QByteArray::fromBase64Encoding(byte(protetto.substr(prefisso.size())),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!esito) {
        return std::nullopt;
    }
    return esito.decoded;
}

#ifdef _WIN32
constexpr std::string_view PREFISSO = "dp1:";

std::optional<std::string> proteggi(std::string_view chiaro) {
    const auto blob = nativo::proteggi_utente(nativo::Byte(chiaro.begin(), chiaro.end()));
    if (!blob) {
        return std::nullopt;
    }
    const QByteArray dati(reinterpret_cast<const char*>(blob->data()),
                          static_cast<qsizetype>(blob->size()));
    return std::string(PREFISSO) + dati.toBase64().toStdString();
}

std::optional<std::string> sproteggi(std::string_view protetto) {
    const auto dati = base64_dopo(protetto, PREFISSO);
    if (!dati) {
        return std::nullopt;
    }
    auto chiaro = nativo::sproteggi_utente(nativo::Byte(dati->begin(), dati->end()));
    if (!chiaro) {
        return std::nullopt;
    }
    std::string esito(chiaro->begin(), chiaro->end());
    std::fill(chiaro->begin(), chiaro->end(), static_cast<unsigned char>(0));
    return esito;
}
#else
constexpr std::string_view PREFISSO = "sb1:";

std::optional<std::string> proteggi(std::string_view chiaro) {
    const auto chiave = chiave_per_proteggere();
    if (!chiave) {
        return std::nullopt;
    }
    // Room for nonce (24 bytes), tag (16) and text: a 10-byte secret takes 50 bytes, which become
    // 68 base64 characters after the prefix.
    QByteArray dati(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                           chiaro.size()),
                    '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(dati.data());
    // A nonce must not repeat under the same key, so each call draws a new one. The same secret
    // therefore gives a different text each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(chiaro.data()), chiaro.size(),
                              nonce, chiave->data()) != 0) {
        return std::nullopt;
    }
    return std::string(PREFISSO) + dati.toBase64().toStdString();
}

std::optional<std::string> sproteggi(std::string_view protetto) {
    const auto dati = base64_dopo(protetto, PREFISSO);
    constexpr std::size_t minimo = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Below 40 bytes the subtractions that follow would wrap around. Exactly 40 is an empty
    // secret.
    if (!dati || static_cast<std::size_t>(dati->size()) < minimo) {
        return std::nullopt;
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(dati->data());
    const auto* cifrato = nonce + crypto_secretbox_NONCEBYTES;
    // This length still includes the tag: 50 bytes in all give 26 here and 10 of plain text.
    const std::size_t lunghezza =
        static_cast<std::size_t>(dati->size()) - crypto_secretbox_NONCEBYTES;
    std::string chiaro(lunghezza - crypto_secretbox_MACBYTES, '\0');
    // The tag check fails under a wrong key, so the keys can be tried in turn until one opens the
    // text.
    for (const auto& chiave : chiavi_per_sproteggere()) {
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(chiaro.data()), cifrato,
                                       lunghezza, nonce, chiave.data()) == 0) {
            return chiaro;
        }
    }
    return std::nullopt;
}
#endif

} // namespace

std::optional<std::string> proteggi_segreto(std::string_view chiaro) {
    return proteggi(chiaro);
}

std::optional<std::string> sproteggi_segreto(std::string_view protetto) {
    return sproteggi(protetto);
}

} // namespace quillmere::platform
