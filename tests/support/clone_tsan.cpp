// Qt starts child processes with clone(CLONE_VM | CLONE_VFORK). The child then runs on the parent's
// memory, thread-local state included, and ThreadSanitizer's interceptors it goes through before
// exec never unwind: the parent thread is left marked "inside an uninstrumented library" and its
// later lock/unlock calls go unseen, so accesses under a mutex are reported as races. Under TSan
// the test binaries give the child its own copy of memory instead (still waiting for its exec).
#if defined(__SANITIZE_THREAD__)

#include <cstdarg>
#include <dlfcn.h>
#include <linux/sched.h>
#include <sys/types.h>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list extra;
    va_start(extra, arg);
    auto* ptid = va_arg(extra, pid_t*);
    auto* tls = va_arg(extra, void*);
    auto* ctid = va_arg(extra, pid_t*);
    va_end(extra);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto reale = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    if ((flags & CLONE_VFORK) != 0) {
        flags &= ~CLONE_VM;
    }
    return reale(fn, stack, flags, arg, ptid, tls, ctid);
}

#endif
