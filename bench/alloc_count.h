#pragma once
// Counts every heap allocation of the process, from any thread: malloc, calloc, realloc,
// posix_memalign, aligned_alloc, memalign, valloc, and so every operator new (plain, array,
// aligned, nothrow), which the C++ runtime builds on them. A bench program that links it
// replaces the C library's allocator entry points with counting ones that forward to glibc's.
// It also counts file renames: a profile is written by renaming its fresh copy into place, so
// a span without renames wrote none.

#include <cstdint>
#include <string>

namespace bench {

int64_t allocations();  // made so far by the whole process
int64_t renames();      // files renamed so far by the whole process

// The allocation forms this build fails to count, by name; empty when every one is counted.
// A bench reports a failure rather than figures that could not see part of the cost.
std::string uncounted_forms();

// Opt-in, to find where allocations come from: after trace_start() every allocation of the
// process keeps its call stack (up to a fixed number of them, in memory set aside at start,
// so the tracing itself allocates nothing), tagged with the last trace_tag(). A bench keeps
// the stacks of the spans it cares about, drops the others with trace_truncate, and at the end
// writes them with trace_write: one line a stack, its tag and its frames as file+offset
// (for addr2line -e FILE -f -C -i OFFSET...).
void trace_start();
void trace_tag(int64_t tag);
size_t trace_size();
void trace_truncate(size_t kept);
bool trace_write(const char* path);

}  // namespace bench
