#include "platform/nativo/cartella_locale.h"
#include "platform/win32/testo_largo.h"

// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

namespace quillmere::platform::nativo {

namespace {

std::wstring variabile(const wchar_t* nome) {
    const DWORD n = ::GetEnvironmentVariableW(nome, nullptr, 0);
    if (n == 0) {
        return {};
    }
    std::wstring valore(n, L'\0');
    const DWORD scritti = ::GetEnvironmentVariableW(nome, valore.data(), n);
    valore.resize(scritti < n ? scritti : 0);
    return valore;
}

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
    // Read as UTF-16: the ANSI variants lose a user name outside the code page.
    if (std::wstring valore = variabile(L"LOCALAPPDATA"); !valore.empty()) {
        return utf8(valore);
    }
    return utf8(cartella_nota());
}

} // namespace quillmere::platform::nativo
