#pragma once
// The server's health log: its own tick timings, profile save times, back-pressure and
// rejoin counts and the clients' timing reports, one JSON line every 10 s.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace net {

class Profile;

class HealthLog {
public:
    // The log is moved to path + ".prev" once it reaches this many bytes.
    static constexpr std::size_t SIZE = 262144;
    // Length of one period, in microseconds.
    static constexpr int64_t PERIOD_US = 10'000'000;

    // The file appended to; empty: the log is off and writes nothing.
    std::string path;

    // One client timing report (16 or 28 bytes); implausible ones are ignored.
    void receive(std::span<const uint8_t> report);
    // One send skipped because the link had too much queued.
    void congested() { ++backpressure_; }
    // One resumed held seat or suspended world.
    void rejoin() { ++rejoins_; }
    // Saves a profile, timing the save when the log is on and there is something to write.
    bool save(Profile& profile);
    // Once per server tick: its start and end in microseconds, and whether any link exists.
    void tick(int64_t begin, int64_t end, bool connected);
    // Writes the period's line now (also at shutdown).
    void flush();

    // For tests: the time of writing is taken from here when set (seconds since the epoch).
    int64_t fixed_utc = -1;

private:
    void reset_counts();
    void peak(int64_t& slot, int64_t v) { if (v > slot) slot = v; }

    int64_t period_start_ = -1, previous_begin_ = -1;
    int64_t max_step_ = 0, max_gap_ = 0, max_save_ = 0;  // microseconds
    int64_t backpressure_ = 0, rejoins_ = 0;
    bool live_ = false;
    int64_t reports_ = 0, min_fps_ = 0, max_frame_ = 0, max_world_ = 0;
    int64_t slow_ = 0, late_ = 0, batched_ = 0;
    bool rapid_seen_ = false;
    int64_t rapid_frames_ = 0, other_frames_ = 0, rapid_frame_ms_ = 0, rapid_world_ms_ = 0;
    int64_t rapid_slow_ = 0, other_frame_ms_ = 0, other_slow_ = 0;
};

}  // namespace net
