#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace quillmere {

// A small memory of the last `capacita` keys used; the least recently used goes first.
template <typename Valore> class MemoriaLru final {
public:
    explicit MemoriaLru(std::size_t capacita)
        : capacita_(capacita) {}

    const Valore* trova(const std::string& chiave) {
        const auto it = indice_.find(chiave);
        if (it == indice_.end()) {
            return nullptr;
        }
        voci_.splice(voci_.begin(), voci_, it->second);
        return &it->second->second;
    }

    void metti(const std::string& chiave, Valore valore) {
        const auto it = indice_.find(chiave);
        if (it != indice_.end()) {
            it->second->second = std::move(valore);
            voci_.splice(voci_.begin(), voci_, it->second);
            return;
        }
        voci_.emplace_front(chiave, std::move(valore));
        indice_[chiave] = voci_.begin();
        while (voci_.size() > capacita_) {
            indice_.erase(voci_.back().first);
            voci_.pop_back();
        }
    }

    std::size_t dimensione() const { return voci_.size(); }

private:
    using Voce = std::pair<std::string, Valore>;
    std::size_t capacita_;
    std::list<Voce> voci_;
    std::unordered_map<std::string, typename std::list<Voce>::iterator> indice_;
};

} // namespace quillmere
