/*
 * Puts counting versions of the C allocation calls and rename in front of glibc's, which do the
 * real work. Allocation requests go through count(), which raises a process-wide total and, once
 * trace_start() has mapped the trace array, stores the caller's stack in the next free slot. The
 * bench functions read the totals, trim or write out the stacks, and probe which allocation forms
 * reach the counter. Counters are relaxed atomics shared by all threads, while the trace array is
 * switched on and off through one plain pointer.
 */
#include "alloc_count.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <stdio.h>
#include <sys/mman.h>

// glibc's own entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
void __libc_free(void*);
}

namespace {
// Constant-initialised, so allocations made before any constructor runs are already counted.
std::atomic<int64_t> made{0};
std::atomic<int64_t> moved{0};

// The stacks kept while tracing, in pages mapped at start (mmap, not the heap).
constexpr int DEPTH = 24;
// 65536 slots; with 8-byte pointers a Trace takes 208 bytes, so the mapping is 13 MiB.
constexpr size_t TRACES = size_t(1) << 16;
struct Trace {
    int64_t tag;
    int frames;
    void* at[DEPTH];
};
Trace* traces = nullptr;
std::atomic<size_t> traced{0};
std::atomic<int64_t> tag_now{0};
thread_local bool tracing_here = false;  // backtrace() may allocate: not traced again

// The fetch_add gives each thread its own slot without a lock. An allocation inside backtrace()
// comes back here through count(), and the thread's flag stops it from recursing.
void keep_stack() {
    if (!traces || tracing_here) return;
    const size_t i = traced.fetch_add(1, std::memory_order_relaxed);
    if (i >= TRACES) {
        // Pins the index at the limit so it does not keep growing; trace_size() clamps any brief
        // overshoot.
        traced.store(TRACES, std::memory_order_relaxed);
        return;
    }
    tracing_here = true;
    Trace& t = traces[i];
    t.tag = tag_now.load(std::memory_order_relaxed);
    t.frames = ::backtrace(t.at, DEPTH);
    tracing_here = false;
}

// Runs before the request is forwarded, so one that then fails is counted too.
inline void count() {
    made.fetch_add(1, std::memory_order_relaxed);
    if (traces) keep_stack();
}
}  // namespace

extern "C" {

void* malloc(size_t n) {
    count();
    return __libc_malloc(n);
}
void free(void* p) { __libc_free(p); }
void* calloc(size_t n, size_t size) {
    count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    // Growing or moving a block is an allocation; shrinking to nothing is a free.
    if (n != 0 || !p) count();
    return __libc_realloc(p, n);
}
void* reallocarray(void* p, size_t n, size_t size) {
    size_t bytes = 0;
    // 2^61 items of 16 bytes would wrap a 64-bit size to 0, so this fails before anything is
    // counted. Other requests are counted once, inside realloc.
    if (__builtin_mul_overflow(n, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, bytes);
}
void* memalign(size_t align, size_t n) {
    count();
    return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) {
    count();
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n) {
    // Zero passes the first two tests and needs its own. 24 is a multiple of 8 but fails the
    // second, as 24 & 23 is 16.
    if (align % sizeof(void*) != 0 || (align & (align - 1)) != 0 || align == 0) return EINVAL;
    count();
    void* p = __libc_memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n) {
    count();
    return __libc_valloc(n);
}
void* pvalloc(size_t n) {
    count();
    return __libc_pvalloc(n);
}

// Forwards to renameat, since calling rename here would recurse; AT_FDCWD keeps relative paths
// relative to the working directory.
int rename(const char* from, const char* to) {
    moved.fetch_add(1, std::memory_order_relaxed);
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

}  // extern "C"

namespace bench {

int64_t allocations() { return made.load(std::memory_order_relaxed); }
int64_t renames() { return moved.load(std::memory_order_relaxed); }

namespace {
// Kept where the optimiser must assume they are read, so no allocation below is elided.
void* volatile sink;

template <class F>
bool counts(F&& allocate) {
    const int64_t before = allocations();
    allocate();
    return allocations() > before;
}
}  // namespace

// The warm-up comes before traces is set, so its allocations are counted but not kept. If the
// mapping fails, traces stays null and tracing stays off.
void trace_start() {
    if (traces) return;
    void* warm[4];
    ::backtrace(warm, 4);  // its first call loads the unwinder, which allocates
    void* pages = ::mmap(nullptr, sizeof(Trace) * TRACES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages != MAP_FAILED) traces = static_cast<Trace*>(pages);
}
void trace_tag(int64_t tag) { tag_now.store(tag, std::memory_order_relaxed); }
size_t trace_size() { return std::min(traced.load(std::memory_order_relaxed), TRACES); }
// Only ever shortens. With 100 stacks before a span and 140 after, trace_truncate(100) drops the
// span's 40 and slot 100 is reused next.
void trace_truncate(size_t kept) {
    if (kept < trace_size()) traced.store(kept, std::memory_order_relaxed);
}

bool trace_write(const char* path) {
    Trace* const kept = traces;
    if (!kept) return false;
    // Both exits below must put the pointer back, or tracing would stay off.
    traces = nullptr;  // the writing's own allocations are not kept
    FILE* f = std::fopen(path, "w");
    if (!f) {
        traces = kept;
        return false;
    }
    const size_t n = trace_size();
    for (size_t i = 0; i < n; ++i) {
        std::fprintf(f, "%lld", static_cast<long long>(kept[i].tag));
        for (int k = 0; k < kept[i].frames; ++k) {
            Dl_info d{};
            const auto pc = reinterpret_cast<uintptr_t>(kept[i].at[k]);
            if (::dladdr(kept[i].at[k], &d) && d.dli_fname)
                // One byte back: the return address can be the next line's first instruction.
                std::fprintf(f, " %s+0x%lx", d.dli_fname, static_cast<unsigned long>(pc - 1 - reinterpret_cast<uintptr_t>(d.dli_fbase)));
            else
                std::fprintf(f, " ?+0x%lx", static_cast<unsigned long>(pc));
        }
        std::fputc('\n', f);
    }
    std::fclose(f);
    traces = kept;
    return true;
}

std::string uncounted_forms() {
    // Aligned beyond the default for new, so the compiler picks the aligned operators.
    struct alignas(64) Wide {
        char bytes[64];
    };
    std::string missed;
    auto check = [&](const char* name, bool ok) {
        if (!ok) missed += missed.empty() ? name : std::string(", ") + name;
    };
    check("malloc", counts([] { sink = std::malloc(24); std::free(sink); }));
    check("calloc", counts([] { sink = std::calloc(3, 8); std::free(sink); }));
    check("realloc", counts([] { sink = std::realloc(nullptr, 24); sink = std::realloc(sink, 4096); std::free(sink); }));
    check("posix_memalign", counts([] {
        void* p = nullptr;
        if (::posix_memalign(&p, 64, 128) == 0) sink = p;
        std::free(p);
    }));
    check("aligned_alloc", counts([] { sink = std::aligned_alloc(64, 128); std::free(sink); }));
    check("operator new", counts([] { sink = new int(1); delete static_cast<int*>(sink); }));
    check("operator new[]", counts([] { sink = new int[4]; delete[] static_cast<int*>(sink); }));
    check("aligned operator new", counts([] { sink = new Wide; delete static_cast<Wide*>(sink); }));
    check("aligned operator new[]", counts([] { sink = new Wide[2]; delete[] static_cast<Wide*>(sink); }));
    check("nothrow operator new", counts([] { sink = new (std::nothrow) int(1); delete static_cast<int*>(sink); }));
    check("C library's own (strdup)", counts([] { sink = ::strdup("counted"); std::free(sink); }));
    return missed;
}

}  // namespace bench
