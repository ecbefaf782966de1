#include "platform/nativo/sostituzione_file.h"

#include <algorithm>
#include <windows.h>

namespace quillmere::platform::nativo {

namespace {

std::error_code ultimo_errore() {
    return {static_cast<int>(::GetLastError()), std::system_category()};
}

bool scrivi_tutto(HANDLE h, std::string_view contenuto) {
    while (!contenuto.empty()) {
        const DWORD blocco = static_cast<DWORD>(std::min<std::size_t>(contenuto.size(), 1 << 20));
        DWORD scritti = 0;
        if (!::WriteFile(h, contenuto.data(), blocco, &scritti, nullptr) || scritti == 0) {
            return false;
        }
        contenuto.remove_prefix(scritti);
    }
    return true;
}

// A scanner or indexer that has just opened the file holds it for a moment: the rename
// is tried again for about a second before it counts as failed.
bool rinomina_sopra(const std::filesystem::path& da, const std::filesystem::path& a) {
    for (int tentativo = 0;; ++tentativo) {
        if (::MoveFileExW(da.c_str(), a.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD codice = ::GetLastError();
        if (tentativo >= 20 ||
            (codice != ERROR_ACCESS_DENIED && codice != ERROR_SHARING_VIOLATION)) {
            ::SetLastError(codice);
            return false;
        }
        ::Sleep(50);
    }
}

} // namespace

// The per-user data folder already keeps other users out: no access list of our own.
ErroreSostituzione sostituisci_file(const std::filesystem::path& percorso,
                                    const std::filesystem::path& temporaneo,
                                    std::string_view contenuto, PermessiFile, bool esclusivo) {
    HANDLE h =
        ::CreateFileW(temporaneo.c_str(), GENERIC_WRITE, 0, nullptr,
                      esclusivo ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return {PassoSostituzione::crea, ultimo_errore()};
    }
    const bool scritto = scrivi_tutto(h, contenuto) && ::FlushFileBuffers(h);
    std::error_code codice = scritto ? std::error_code() : ultimo_errore();
    if (!::CloseHandle(h) && scritto) {
        codice = ultimo_errore();
    }
    if (codice) {
        ::DeleteFileW(temporaneo.c_str());
        return {PassoSostituzione::scrivi, codice};
    }
    if (!rinomina_sopra(temporaneo, percorso)) {
        codice = ultimo_errore();
        ::DeleteFileW(temporaneo.c_str());
        return {PassoSostituzione::sostituisci, codice};
    }
    return {};
}

} // namespace quillmere::platform::nativo
