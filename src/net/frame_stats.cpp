/*
 * Turns the per-frame calls to sample into two separate sets of figures. Counters gather for one
 * window, go out through report and start again, while two rings of ten one-second slots feed the
 * public maxima and carry on across windows. Going inactive ends the window early and clears both
 * sets.
 */
#include "net/frame_stats.h"

#include <algorithm>

#include "net/wire.h"
#include "net/wire_bytes.h"
#include "sim/modules.h"

namespace net {
namespace {

// The second modulo keeps a negative second in range: -3 gives -3, then 7, a valid slot.
int slot_of(int64_t second) { return int(((second % 10) + 10) % 10); }

// The player's own rapid pulses count at any distance, others only within 40 units (1600 is 40
// squared); exactly 40 is outside.
bool rapid_near(const wire::FrameState& s) {
    if (s.id < 0 || s.id >= int(s.cars.size())) return false;
    const auto& me = s.cars[size_t(s.id)];
    auto near = [&](const sim::Pulse& p) {
        if (p.module != sim::modules::RAPID) return false;
        if (p.owner == s.id) return true;
        const double dx = p.pos.x - me.pos.x, dy = p.pos.y - me.pos.y;
        return dx * dx + dy * dy < 1600.0;
    };
    return std::any_of(s.shots.begin(), s.shots.end(), near) ||
           std::any_of(s.bullet_contacts.begin(), s.bullet_contacts.end(), near);
}

}  // namespace

void FrameStats::reset() { *this = FrameStats(); }

void FrameStats::roll_seconds(int64_t second) {
    // Zero the slots of the seconds passed since the last frame (at most all ten).
    const int64_t steps = std::min<int64_t>(second - second_, 10);
    // Going from second 12 to 15 clears slots 3, 4 and 5; a jump of ten or more clears the whole
    // ring, and a step back clears none.
    for (int64_t i = 1; i <= steps; ++i) {
        frame_slots_[size_t(slot_of(second_ + i))] = 0;
        world_slots_[size_t(slot_of(second_ + i))] = 0;
    }
    second_ = second;
    max_frame_ms = *std::max_element(frame_slots_.begin(), frame_slots_.end());
    max_world_ms = *std::max_element(world_slots_.begin(), world_slots_.end());
}

std::vector<uint8_t> FrameStats::sample(int64_t now, bool active, int received, const wire::FrameState* state) {
    if (!active) {
        if (window_start_ < 0) return {};
        std::vector<uint8_t> out;
        if (now - window_start_ >= 1500) out = report(now);
        reset();
        return out;
    }
    if (window_start_ < 0) {
        window_start_ = now;
        c_ = Counters();
        previous_frame_ = now;
        second_ = now / 1000;
    }
    if (now / 1000 != second_) roll_seconds(now / 1000);

    const int64_t gap = now - previous_frame_;
    // A gap is sorted by when it began: with rapid_until_ at 1200, a frame from 1190 to 1300
    // counts as rapid with 110 ms.
    if (rapid_until_ >= 0 && previous_frame_ <= rapid_until_) {
        ++c_.rapid_frames;
        c_.rapid_frame_peak = std::max(c_.rapid_frame_peak, gap);
        if (gap >= 34) ++c_.rapid_slow;
    } else {
        c_.other_frame_peak = std::max(c_.other_frame_peak, gap);
        if (gap >= 34) ++c_.other_slow;
    }
    previous_frame_ = now;
    ++c_.frames;
    c_.frame_peak = std::max(c_.frame_peak, gap);
    if (gap >= 100) ++c_.slow;
    auto& fslot = frame_slots_[size_t(slot_of(second_))];
    fslot = std::max(fslot, gap);
    max_frame_ms = std::max(max_frame_ms, gap);

    if (last_snapshot_ >= 0) {
        const int64_t wait = now - last_snapshot_;
        if (snapshot_rapid_) c_.rapid_world_peak = std::max(c_.rapid_world_peak, wait);
        c_.world_peak = std::max(c_.world_peak, wait);
        auto& wslot = world_slots_[size_t(slot_of(second_))];
        wslot = std::max(wslot, wait);
        max_world_ms = std::max(max_world_ms, wait);
        // The wait grows on frames without a snapshot too, but lateness is counted on arrival, so
        // one stall adds one.
        if (received > 0 && wait >= 150) ++c_.late;
    }
    if (received > 0) {
        if (state && rapid_near(*state)) rapid_until_ = now + 200;
        // Set after the wait above was charged, so a wait is judged by the snapshot that opened
        // it.
        snapshot_rapid_ = rapid_until_ >= 0 && now <= rapid_until_;
        last_snapshot_ = now;
        if (received > 1) c_.batched += received - 1;
    }
    if (now - window_start_ >= WINDOW) {
        auto out = report(now);
        // Only the counters restart; previous_frame_ and last_snapshot_ stay, so a gap across the
        // boundary is still measured.
        window_start_ = now;
        c_ = Counters();
        return out;
    }
    return {};
}

// HealthLog::receive reads these same offsets, so the two must change together.
std::vector<uint8_t> FrameStats::report(int64_t now) const {
    std::vector<uint8_t> r(SIZE, 0);
    auto put = [&](size_t at, int64_t v) { wire::bytes::put16(&r[at], wire::bytes::u16(v)); };
    r[0] = 77;
    r[1] = 2;
    put(2, now - window_start_);
    put(4, c_.frames);
    put(6, c_.frame_peak);
    put(8, c_.world_peak);
    put(10, c_.slow);
    put(12, c_.late);
    put(14, c_.batched);
    put(16, c_.rapid_frames);
    put(18, c_.rapid_frame_peak);
    put(20, c_.rapid_world_peak);
    put(22, c_.rapid_slow);
    put(24, c_.other_frame_peak);
    put(26, c_.other_slow);
    return r;
}

}  // namespace net
