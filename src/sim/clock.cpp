/*
 * Reads system_clock as fractional seconds, so the result jumps when the system time is set.
 */
#include "sim/clock.h"

#include <chrono>

namespace sim {

double unix_now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace sim
