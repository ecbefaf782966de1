#pragma once

#include <memory>

class QTemporaryDir;

namespace quillmere::test {

// Points the data folder, the temporary folder and the runtime folder of this test process (and
// of every process it starts) into a private folder of its own, so that no test ever touches
// the user's real data or the shared temporary folder. Tests that need a folder of their own
// still set it. The folder lives as long as the returned object.
std::unique_ptr<QTemporaryDir> isola_ambiente_di_prova();

} // namespace quillmere::test
