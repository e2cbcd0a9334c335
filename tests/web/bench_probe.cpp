// The room benchmark's fresh scenario in the browser build: its digest must be the native one.
#include <cstdio>
#include <cstring>

#include "bench_room.h"
#include "digests.h"

int main() {
    const tools::bench_room::Result r = tools::bench_room::run_mode("fresh", 60);
    std::printf("%s\n(want digest=%s)\n", tools::bench_room::line(r).c_str(), BENCH_FRESH_DIGEST);
    return r.digest == BENCH_FRESH_DIGEST ? 0 : 1;
}
