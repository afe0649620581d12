#pragma once

// Running a reader where a huge allocation shows: in a child process with a limited address
// space, and under AddressSanitizer (whose shadow memory alone takes terabytes of address space,
// so no such limit can be set) with the size of every allocation watched instead.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define BL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BL_TEST_ASAN 1
#endif
#endif

#ifdef BL_TEST_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));
#endif

namespace borderlux::test {

struct LimitedRun {
    /// What fn returned, or how the child ended when it did not return.
    std::string output;
    /// The largest single allocation while fn ran, where it could be watched; else -1.
    int64_t largestAllocation = -1;
    /// True when fn ran under the address-space limit.
    bool addressSpaceLimited = false;
};

#ifdef BL_TEST_ASAN
namespace detail {
inline std::atomic<bool> watching { false };
inline std::atomic<int64_t> largest { 0 };
inline void onMalloc(const volatile void*, size_t size)
{
    if (watching.load(std::memory_order_relaxed)) {
        int64_t seen = largest.load(std::memory_order_relaxed);
        while (int64_t(size) > seen && !largest.compare_exchange_weak(seen, int64_t(size))) { }
    }
}
inline void onFree(const volatile void*) { }
} // namespace detail
#endif

/// Runs fn with the address space limited to limitBytes (in a child process), or under
/// AddressSanitizer in this process with every allocation's size watched.
inline LimitedRun RunWithMemoryLimit(size_t limitBytes, const std::function<std::string()>& fn)
{
    LimitedRun run;
#ifdef BL_TEST_ASAN
    (void)limitBytes;
    static const bool installed
        = __sanitizer_install_malloc_and_free_hooks(detail::onMalloc, detail::onFree) != 0;
    if (!installed)
        return { "cannot install the allocation hook", -1, false };
    detail::largest = 0;
    detail::watching = true;
    run.output = fn();
    detail::watching = false;
    run.largestAllocation = detail::largest;
    return run;
#else
    int fds[2];
    if (::pipe(fds) != 0)
        return { "no pipe", -1, false };
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const rlimit limit { limitBytes, limitBytes };
        std::string out = ::setrlimit(RLIMIT_AS, &limit) == 0 ? fn() : "setrlimit failed";
        const char* p = out.data();
        size_t left = out.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        return { "no child process", -1, false };
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.output += " [child ended with status " + std::to_string(status) + "]";
    run.addressSpaceLimited = true;
    return run;
#endif
}

} // namespace borderlux::test
