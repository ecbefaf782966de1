#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere::platform::nativo {

// From now on a fatal fault (invalid memory access, arithmetic fault, illegal instruction,
// abort) appends an entry to `rapporto` and to standard error: an empty line,
// "--- %Y-%m-%d %H:%M:%S ---" in local time, the fault and the stack; then the process ends
// as the fault would have ended it. What runs at the fault neither allocates nor locks: the
// fault may have come from inside the allocator.
void installa_gestore_guasti(const std::filesystem::path& rapporto);

// The abort that follows is the program's own, already reported: no second entry for it.
void lascia_interruzione_predefinita();

// The calling thread's frames, one a line, without the `salta` innermost frames of the caller.
std::string stack_corrente(int salta);

// Frames taken elsewhere (where an exception was thrown), one a line.
std::string testo_frame(const std::vector<void*>& frame);

// A type name as the compiler's ABI writes it, made readable where the platform can.
std::string nome_leggibile(const char* nome);

// Inside a catch block: the readable type of the exception being handled; empty when the
// platform cannot tell.
std::string tipo_eccezione_in_corso();

// `istante` as local calendar time.
std::tm ora_locale(std::time_t istante);

} // namespace quillmere::platform::nativo
