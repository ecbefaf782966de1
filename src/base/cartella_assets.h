#pragma once

#include <QString>

namespace quillmere::base {

// The folder of the program's assets: in a development build `assets` in the program's own
// files (the source tree named by the marker beside the executable); in the packaged build
// `assets` in the runtime folder, the resources folder it carries, then `assets` beside the
// executable, the first that exists (else the resources folder).
QString cartella_assets();

} // namespace quillmere::base
