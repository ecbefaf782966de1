#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillmere::app {

// `gui_client_crash.txt` in the data folder.
std::filesystem::path percorso_rapporto_crash();

// The calling thread's stack, one frame a line, names demangled where known.
std::string testo_stack(int salta = 0);

// The message text of an error and its full report (type, message, stack at the
// point where it was caught).
struct DescrizioneErrore {
    std::string messaggio;
    std::string testo;
};
DescrizioneErrore descrivi_eccezione(std::exception_ptr eccezione);

// Appends one entry: an empty line, "--- %Y-%m-%d %H:%M:%S ---" in local time, the
// text and a line end. False when the file cannot be written, with the reason in `motivo`
// when given.
bool scrivi_voce_crash(std::string_view testo, std::string* motivo = nullptr);

// std::terminate and the fatal signals write an entry with the stack trace, to the
// crash report and to standard error, before the process ends as it would have.
void installa_gestori_crash();

} // namespace quillmere::app
