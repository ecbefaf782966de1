#pragma once

#include <string>

namespace quillmere::bench {

// Prints each goal's verdict on one line that scripts/run-bench gathers into the summary table:
// "VERDETTO<TAB>goal<TAB>figure<TAB>raggiunto|MANCATO|NON ESEGUITO".
class Verdetti final {
public:
    void giudica(const std::string& obiettivo, const std::string& cifra, bool raggiunto);
    // A goal that could not be measured counts as missed.
    void non_eseguito(const std::string& obiettivo, const std::string& motivo);
    // 0 when every goal was reached, 1 otherwise: the benchmark's exit status.
    int esito() const;

private:
    bool mancato_ = false;
};

} // namespace quillmere::bench
