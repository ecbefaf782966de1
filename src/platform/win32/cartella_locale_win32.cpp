/*
 * Finds two per-user folders and returns their paths as UTF-8 text. The local data folder comes
 * from the environment, or from the shell when the variable is unset or empty. The temporary one
 * is a Quillmere folder created on demand under the system's temporary path, and an empty string
 * reports that it could not be had.
 */
#include "platform/nativo/ambiente.h"
#include "platform/nativo/cartella_locale.h"
#include "platform/win32/testo_largo.h"

// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

namespace quillmere::platform::nativo {

namespace {

std::wstring cartella_nota() {
    PWSTR percorso = nullptr;
    std::wstring esito;
    if (SUCCEEDED(
            ::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &percorso))) {
        esito = percorso;
    }
    ::CoTaskMemFree(percorso);
    return esito;
}

} // namespace

std::string cartella_dati_locale() {
    if (auto valore = variabile_ambiente("LOCALAPPDATA"); valore && !valore->empty()) {
        return *valore;
    }
    return utf8(cartella_nota());
}

std::string cartella_temporanea_utente() {
    // TMP, TEMP, then the user's profile, as the system itself chooses.
    std::wstring tmp(MAX_PATH + 1, L'\0');
    const DWORD n = ::GetTempPathW(static_cast<DWORD>(tmp.size()), tmp.data());
    // A buffer that is too short makes the call return the size it needs, so a larger n means no
    // path was written.
    if (n == 0 || n > tmp.size()) {
        return {};
    }
    tmp.resize(n);
    if (!tmp.empty() && tmp.back() != L'\\' && tmp.back() != L'/') {
        tmp += L'\\';
    }
    const std::wstring cartella = tmp + L"Quillmere";
    if (!::CreateDirectoryW(cartella.c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return {};
    }
    // ERROR_ALREADY_EXISTS is also given for a plain file of this name, so the attributes must
    // confirm a folder.
    const DWORD attributi = ::GetFileAttributesW(cartella.c_str());
    if (attributi == INVALID_FILE_ATTRIBUTES || !(attributi & FILE_ATTRIBUTE_DIRECTORY)) {
        return {};
    }
    return utf8(cartella);
}

} // namespace quillmere::platform::nativo
