#include "alloc_count.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <stdio.h>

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
std::atomic<int64_t> made{0};
std::atomic<int64_t> moved{0};
inline void count() { made.fetch_add(1, std::memory_order_relaxed); }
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

std::string uncounted_forms() {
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
