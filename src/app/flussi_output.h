#pragma once

#include <streambuf>

namespace quillmere::app {

// An output stream whose writes and flushes do nothing: it stands in for a missing
// standard stream when the log file cannot be opened either.
class ScrittoreNullo final : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int sync() override { return 0; }
};

// Called first thing at start-up. With both standard output and standard error the
// output is made line-buffered and nothing else changes; otherwise the missing
// streams are pointed at `gui_client_log.txt` in the data folder (appended), or at a
// null writer when that cannot be opened, so that no log line fails for lack of a stream.
void _prepara_flussi_di_output();

} // namespace quillmere::app
