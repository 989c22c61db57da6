#pragma once

// Values that cross threads through Qt's queued signals are copied inside
// Qt, under locks ThreadSanitizer cannot see (Debian's Qt is not built with
// it), so every such hand-over would look like a race. In a ThreadSanitizer
// build the copies of those values take one standard mutex, which it does
// see; in every other build this is nothing at all.
#if defined(__SANITIZE_THREAD__)
#include <mutex>

struct HandoverGuard
{
    HandoverGuard() { mutex().lock(); }
    ~HandoverGuard() { mutex().unlock(); }
    HandoverGuard(const HandoverGuard &) = delete;
    HandoverGuard &operator=(const HandoverGuard &) = delete;

private:
    static std::recursive_mutex &mutex()
    {
        static std::recursive_mutex m;
        return m;
    }
};
#else
struct HandoverGuard
{
};
#endif
