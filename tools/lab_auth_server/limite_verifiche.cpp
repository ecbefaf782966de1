#include "limite_verifiche.h"

#include <algorithm>

namespace quillmere::lab_auth_server {

LimiteVerifiche::Posto::~Posto() {
    if (limite_) {
        limite_->esci();
    }
}

LimiteVerifiche::LimiteVerifiche(int massimo)
    : massimo_(std::max(massimo, 1)) {}

std::optional<LimiteVerifiche::Posto> LimiteVerifiche::entra(std::chrono::milliseconds attesa) {
    std::unique_lock lock(mutex_);
    if (!libero_.wait_for(lock, attesa, [this] { return in_corso_ < massimo_; })) {
        return std::nullopt;
    }
    ++in_corso_;
    massimo_visto_ = std::max(massimo_visto_, in_corso_);
    return Posto(*this);
}

int LimiteVerifiche::massimo_contemporanei() const {
    const std::lock_guard lock(mutex_);
    return massimo_visto_;
}

void LimiteVerifiche::esci() {
    {
        const std::lock_guard lock(mutex_);
        --in_corso_;
    }
    libero_.notify_one();
}

} // namespace quillmere::lab_auth_server
