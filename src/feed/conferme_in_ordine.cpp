/*
 * Queues IDs with a handled flag and turns confirmations that may come out of order into a cursor
 * that moves only over the handled front. Each public method takes the mutex; the private `avanza`
 * takes none and relies on its caller holding it. `confermato_` keeps the last ID popped, or the
 * base given at a restart.
 */
#include "feed/conferme_in_ordine.h"

#include <algorithm>

namespace quillmere::feed {

void ConfermeInOrdine::riparti(std::string base) {
    const std::lock_guard lock(mutex_);
    in_volo_.clear();
    confermato_ = std::move(base);
}

void ConfermeInOrdine::consegnata(std::string id) {
    const std::lock_guard lock(mutex_);
    in_volo_.emplace_back(std::move(id), false);
}

std::optional<std::string> ConfermeInOrdine::conferma(const std::string& id) {
    const std::lock_guard lock(mutex_);
    // Confirmations come in order, so the entry is nearly always the first one.
    const auto it = std::find_if(in_volo_.begin(), in_volo_.end(),
                                 [&](const auto& voce) { return voce.first == id; });
    if (it == in_volo_.end()) {
        return std::nullopt;
    }
    it->second = true;
    return avanza();
}

std::optional<std::string> ConfermeInOrdine::saltata(std::string id) {
    const std::lock_guard lock(mutex_);
    in_volo_.emplace_back(std::move(id), true);
    return avanza();
}

std::optional<std::string> ConfermeInOrdine::avanza() {
    bool mosso = false;
    // With 1-0 and 2-0 waiting, confirming 2-0 pops nothing; confirming 1-0 then pops both and
    // returns 2-0.
    while (!in_volo_.empty() && in_volo_.front().second) {
        confermato_ = std::move(in_volo_.front().first);
        in_volo_.pop_front();
        mosso = true;
    }
    return mosso ? std::optional<std::string>(confermato_) : std::nullopt;
}

std::string ConfermeInOrdine::confermato() const {
    const std::lock_guard lock(mutex_);
    return confermato_;
}

std::size_t ConfermeInOrdine::in_volo() const {
    const std::lock_guard lock(mutex_);
    return in_volo_.size();
}

} // namespace quillmere::feed
