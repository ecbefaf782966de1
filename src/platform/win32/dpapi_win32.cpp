/*
 * Encrypts and decrypts byte buffers with the Windows data protection API, tied to the current
 * user. Both directions lend the input to the system without copying it, forbid prompts, and copy
 * the system's result into a Byte. A refused call gives nullopt.
 */
#include "platform/nativo/dpapi.h"

// windows.h first: the others need its types.
// clang-format off
#include <windows.h>
#include <dpapi.h>
// clang-format on

namespace quillmere::platform::nativo {

namespace {

DATA_BLOB blob_di(const Byte& dati) {
    return DATA_BLOB{static_cast<DWORD>(dati.size()), const_cast<BYTE*>(dati.data())};
}

// Ends the life of the system's buffer: out.pbData dangles afterwards, so each blob may be passed
// here once.
Byte prendi_e_libera(DATA_BLOB& out, bool azzera) {
    Byte esito(out.pbData, out.pbData + out.cbData);
    if (azzera) {
        ::SecureZeroMemory(out.pbData, out.cbData);
    }
    ::LocalFree(out.pbData);
    return esito;
}

} // namespace

std::optional<Byte> proteggi_utente(const Byte& chiaro) {
    DATA_BLOB in = blob_di(chiaro);
    DATA_BLOB out{};
    if (!::CryptProtectData(&in, L"Quillmere", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
        return std::nullopt;
    }
    return prendi_e_libera(out, false);
}

std::optional<Byte> sproteggi_utente(const Byte& blob) {
    DATA_BLOB in = blob_di(blob);
    DATA_BLOB out{};
    if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                              &out)) {
        return std::nullopt;
    }
    // This buffer holds the plain text, so it is wiped before it goes back to the heap.
    return prendi_e_libera(out, true);
}

} // namespace quillmere::platform::nativo
