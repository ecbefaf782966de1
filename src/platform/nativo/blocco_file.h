#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace quillmere::platform::nativo {

// An exclusive lock on a file, held until destruction. Another process asking for the
// same file waits (or is told it is taken); the lock goes with the process that holds it.
class BloccoFile final {
public:
    BloccoFile() = default;
    BloccoFile(const BloccoFile&) = delete;
    BloccoFile& operator=(const BloccoFile&) = delete;
    BloccoFile(BloccoFile&& altro) noexcept;
    BloccoFile& operator=(BloccoFile&& altro) noexcept;
    ~BloccoFile();

    // Creates the file when missing. With `attendi` false a lock held elsewhere gives
    // `std::errc::resource_unavailable_try_again` at once.
    static BloccoFile prendi(const std::filesystem::path& file, bool attendi, std::error_code& err);

    bool tenuto() const { return maniglia_ != -1; }
    void rilascia();

private:
    explicit BloccoFile(std::intptr_t maniglia)
        : maniglia_(maniglia) {}
    std::intptr_t maniglia_ = -1;
};

} // namespace quillmere::platform::nativo
