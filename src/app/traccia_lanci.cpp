#include "app/traccia_lanci.h"

#include <array>
#include <typeinfo>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMERE_SENZA_TRACCIA_LANCI 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
#define QUILLMERE_SENZA_TRACCIA_LANCI 1
#endif

#ifndef QUILLMERE_SENZA_TRACCIA_LANCI
#include <dlfcn.h>
#include <execinfo.h>

namespace {

struct Lancio {
    const void* oggetto = nullptr;
    std::array<void*, 64> frame{};
    int n = 0;
};

thread_local Lancio ultimo;

using CxaThrow = void (*)(void*, std::type_info*, void (*)(void*));

} // namespace

// Records where each exception is thrown, so that the crash report shows the place of
// the fault and not only where the error was caught.
extern "C" [[noreturn]] void __cxa_throw(void* oggetto, std::type_info* tipo,
                                         void (*distruttore)(void*)) {
    static const CxaThrow reale = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    ultimo.oggetto = oggetto;
    ultimo.n = backtrace(ultimo.frame.data(), static_cast<int>(ultimo.frame.size()));
    reale(oggetto, tipo, distruttore);
    __builtin_unreachable();
}
#endif

namespace quillmere::app {

std::vector<void*> stack_del_lancio(const void* oggetto) {
#ifndef QUILLMERE_SENZA_TRACCIA_LANCI
    if (oggetto != nullptr && oggetto == ultimo.oggetto && ultimo.n > 1) {
        // Frame 0 is __cxa_throw itself.
        return std::vector<void*>(ultimo.frame.begin() + 1, ultimo.frame.begin() + ultimo.n);
    }
#else
    (void)oggetto;
#endif
    return {};
}

} // namespace quillmere::app
