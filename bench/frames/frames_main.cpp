// Runs every benchmark of the program for a fixed number of timed iterations (--iterations=N,
// default 2000) after untimed ones (--warmup=N, default 0) and prints its time per iteration and
// its counters, one line each.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchmark/benchmark.h"

namespace benchmark {

std::vector<Registration*>& registry() {
    static std::vector<Registration*> all;
    return all;
}

Registration* register_benchmark(const char* name, void (*fn)(State&)) {
    registry().push_back(new Registration{name, fn});
    return registry().back();
}

}  // namespace benchmark

int main(int argc, char** argv) {
    long iterations = 2000, warmup = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--iterations=", 0) == 0) iterations = std::strtol(a.c_str() + 13, nullptr, 10);
        if (a.rfind("--warmup=", 0) == 0) warmup = std::strtol(a.c_str() + 9, nullptr, 10);
    }
    if (iterations < 1) iterations = 1;
    if (warmup < 0) warmup = 0;
    int failures = 0;
    for (benchmark::Registration* r : benchmark::registry()) {
        benchmark::State state(iterations, warmup);
        r->fn(state);
        if (!state.error.empty()) {
            std::printf("%s ERROR %s\n", r->name, state.error.c_str());
            ++failures;
            continue;
        }
        std::printf("%s iterations=%ld warmup=%ld us_per_iteration=%.2f", r->name, iterations, warmup,
                    state.seconds() * 1e6 / double(iterations));
        for (const auto& [name, value] : state.counters) std::printf(" %s=%g", name.c_str(), value);
        std::printf("\n");
    }
    return failures ? 1 : 0;
}
