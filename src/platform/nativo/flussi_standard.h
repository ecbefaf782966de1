#pragma once

#include <filesystem>

namespace quillmere::platform::nativo {

enum class FlussoStandard { uscita, errore };

// Whether the process has this standard stream: a program started without a console (a
// windowed build opened from Explorer) or with the stream closed has none.
bool flusso_presente(FlussoStandard flusso);

// Lets the console show UTF-8 text; nothing where terminals take it already. A failure
// leaves the console as it was.
void console_in_utf8();

// Points the stream at the end of `file` (created when missing), or at the null device when
// that cannot be opened. False when neither could be opened.
bool devia_flusso(FlussoStandard flusso, const std::filesystem::path& file);

} // namespace quillmere::platform::nativo
