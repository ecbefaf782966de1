/*
 * Converts text between UTF-8 and UTF-16 with two system calls each way: the first measures, the
 * second fills a string of exactly that size.
 */
#include "platform/win32/testo_largo.h"

#include <windows.h>

namespace quillmere::platform::nativo {

std::wstring largo(std::string_view utf8) {
    // Must be handled apart, since the system call rejects a length of zero as an error.
    if (utf8.empty()) {
        return {};
    }
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring esito(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), esito.data(), n);
    return esito;
}

std::string utf8(std::wstring_view largo) {
    if (largo.empty()) {
        return {};
    }
    // An explicit length means no terminator is needed in the view or counted in n.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, largo.data(), static_cast<int>(largo.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string esito(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, largo.data(), static_cast<int>(largo.size()), esito.data(), n,
                          nullptr, nullptr);
    return esito;
}

} // namespace quillmere::platform::nativo
