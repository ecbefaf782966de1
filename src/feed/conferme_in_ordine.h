#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quillmere::feed {

// Entries handed to the handler, in stream order, until the handler confirms them. The newest
// confirmed entry is the one before the oldest still waiting: the cursor never passes an
// entry that was delivered and not yet handled. Thread-safe.
class ConfermeInOrdine final {
public:
    // Forgets every entry in flight; `base` counts as confirmed.
    void riparti(std::string base);

    // The entry goes to the handler and awaits its confirmation.
    void consegnata(std::string id);

    // The entry is handled (or skipped): the newest confirmed entry when it moved, else nothing.
    // An ID that is not in flight is ignored.
    std::optional<std::string> conferma(const std::string& id);

    // An entry that is never handed over (skipped), confirmed in its place in the order.
    std::optional<std::string> saltata(std::string id);

    std::string confermato() const;
    std::size_t in_volo() const;

private:
    std::optional<std::string> avanza();

    mutable std::mutex mutex_;
    std::deque<std::pair<std::string, bool>> in_volo_; // ID, handled
    std::string confermato_;
};

} // namespace quillmere::feed
