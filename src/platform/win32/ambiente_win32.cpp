/*
 * Reads environment variables and the executable's path through the wide-character API and returns
 * them as UTF-8.
 */
#include "platform/nativo/ambiente.h"
#include "platform/win32/testo_largo.h"

#include <windows.h>

namespace quillmere::platform::nativo {

std::optional<std::string> variabile_ambiente(const char* nome) {
    const std::wstring largo_nome = largo(nome);
    ::SetLastError(0);
    // The size includes the terminator: "abc" gives 4 here and 3 from the second call. Zero can
    // also mean an empty value, so the last error, cleared above, decides.
    const DWORD n = ::GetEnvironmentVariableW(largo_nome.c_str(), nullptr, 0);
    if (n == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return std::nullopt;
        }
        return std::string();
    }
    std::wstring valore(n, L'\0');
    const DWORD scritti = ::GetEnvironmentVariableW(largo_nome.c_str(), valore.data(), n);
    valore.resize(scritti < n ? scritti : 0);
    return utf8(valore);
}

std::string percorso_eseguibile() {
    std::wstring buf(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    // A result equal to the buffer size means a truncated path.
    if (n == 0 || n >= buf.size()) {
        return {};
    }
    buf.resize(n);
    return utf8(buf);
}

} // namespace quillmere::platform::nativo
