#pragma once
// The room benchmark: steps a private career room for a set number of ticks in up to three
// scenarios and prints, per scenario, its step-time statistics and a digest of every world
// snapshot the room produced, so a change to the rules or the codec shows as a new digest.

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tools::bench_room {

inline constexpr double DT = 1.0 / 30.0;
inline constexpr std::array<std::string_view, 3> MODES = {"fresh", "idle", "loaded"};
inline constexpr int WARMUP = 150;
inline constexpr std::uint64_t SEED = 924777;
inline constexpr int DEFAULT_STEPS = 1200;

struct Result {
    std::string mode;
    std::vector<std::int64_t> times;  // measured step times in µs, sorted ascending
    double mean = 0.0;                // µs
    double shots = 0.0;               // pulse records in flight after a measured step, mean
    std::string digest;               // first 16 hex digits of the snapshots' SHA-256
};

// One scenario of MODES with `steps` measured steps (> 0).
Result run_mode(std::string_view mode, int steps);

// "fresh n=1200 mean=812.3us median=790 p95=1100 p99=1400 shots=3.25 digest=0123456789abcdef"
std::string line(const Result& r);

// The program: args are what follows the program name. Lines to out, errors to err; the exit code.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools::bench_room
