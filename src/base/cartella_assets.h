#pragma once

#include <QString>

namespace quillmere::base {

// The folder of the program's assets: in a development build the source tree's `assets`
// (named by the marker file beside the executable); in the packaged build the resources
// folder it carries, then the executable's folder, the first that exists (else the first).
QString cartella_assets();

} // namespace quillmere::base
