#pragma once

// ThreadSanitizer cannot see the order Qt gives to a hand-off between threads: the system's Qt is
// not built with it and its queue locks are futexes of its own. Where our code hands work to
// another thread through Qt, these tell it what the queue guarantees. Outside TSan builds they
// are nothing.

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define QUILLMERE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILLMERE_TSAN 1
#endif
#endif

#ifdef QUILLMERE_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace quillmere::base {

// Everything this thread did so far is visible to whoever later calls segnala_acquisizione
// with the same key.
inline void segnala_rilascio([[maybe_unused]] const void* chiave) {
#ifdef QUILLMERE_TSAN
    __tsan_release(const_cast<void*>(chiave));
#endif
}

inline void segnala_acquisizione([[maybe_unused]] const void* chiave) {
#ifdef QUILLMERE_TSAN
    __tsan_acquire(const_cast<void*>(chiave));
#endif
}

#ifdef QUILLMERE_TSAN

// A closure posted to another thread's event queue. Qt copies it into an object of its own
// before posting, so the release has to come from the copy's constructor: a release before the
// post would not cover the copy. The call and the destruction (also of a closure never run)
// acquire on the same address. Qt counts references to its copy: the poster may drop the last
// one after the receiver ran it, so the call releases again for the thread that destroys it.
template <class F> class ConsegnaTraThread final {
public:
    explicit ConsegnaTraThread(F f)
        : f_(std::move(f)) {
        segnala_rilascio(this);
    }
    ConsegnaTraThread(ConsegnaTraThread&& altra) noexcept
        : f_(std::move(altra.f_)) {
        segnala_rilascio(this);
    }
    ConsegnaTraThread(const ConsegnaTraThread& altra)
        : f_(altra.f_) {
        segnala_rilascio(this);
    }
    ConsegnaTraThread& operator=(const ConsegnaTraThread&) = delete;
    ConsegnaTraThread& operator=(ConsegnaTraThread&&) = delete;
    ~ConsegnaTraThread() { segnala_acquisizione(this); }

    void operator()() {
        segnala_acquisizione(this);
        f_();
        segnala_rilascio(this);
    }

private:
    F f_;
};

template <class F> auto consegna_tra_thread(F&& f) {
    return ConsegnaTraThread<std::decay_t<F>>(std::forward<F>(f));
}

#else

template <class F> constexpr F&& consegna_tra_thread(F&& f) noexcept {
    return std::forward<F>(f);
}

#endif

} // namespace quillmere::base
