#pragma once
// The client's timing window: gaps between rendered frames and between received snapshots
// during a live career run, kept apart for moments under rapid fire, sent to the server as a
// 28-byte timing report every 10 s of play.

#include <array>
#include <cstdint>
#include <vector>

namespace net {

namespace wire { struct FrameState; }

class FrameStats {
public:
    static constexpr int64_t WINDOW = 10000;  // ms covered by one report
    static constexpr int SIZE = 28;           // bytes of a report

    // One rendered frame at `now` (ms, monotonic). Returns a report when one is due, else
    // an empty array. `received` = snapshots taken this frame (0 when the newest failed).
    std::vector<uint8_t> sample(int64_t now, bool active, int received, const wire::FrameState* state = nullptr);
    void reset();

    // The largest frame gap and snapshot wait of the last ten one-second slots, ms.
    int64_t max_frame_ms = 0;
    int64_t max_world_ms = 0;

private:
    struct Counters {
        int64_t frames = 0, frame_peak = 0, world_peak = 0, slow = 0, late = 0, batched = 0;
        int64_t rapid_frames = 0, rapid_frame_peak = 0, rapid_world_peak = 0, rapid_slow = 0;
        int64_t other_frame_peak = 0, other_slow = 0;
    };
    std::vector<uint8_t> report(int64_t now) const;
    void roll_seconds(int64_t second);

    int64_t window_start_ = -1;
    int64_t previous_frame_ = -1;
    int64_t last_snapshot_ = -1;
    int64_t second_ = 0;
    std::array<int64_t, 10> frame_slots_{};
    std::array<int64_t, 10> world_slots_{};
    int64_t rapid_until_ = -1;
    bool snapshot_rapid_ = false;
    Counters c_;
};

}  // namespace net
