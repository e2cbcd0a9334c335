#pragma once
// The shooting range: one firing test between two parked vehicles. A shooter in slot 0 fires one
// crew seat's weapon, aimed exactly, at a target in slot 1 `GAP` metres away; the test counts
// hits, the step of the wreck, the parts broken and the speed the target loses, then measures
// how long the target's repair takes.
//
// The room's own step never runs here: the range screen calls `step_trial` at the fixed `STEP`
// from its own time accumulator, and `service` for its repair view.

#include <array>
#include <string>

#include "sim/room.h"

namespace sim {

class RangeTrial : public Room {
public:
    static constexpr double STEP = TICK;
    static constexpr double GAP = 9.4;  // shooter at x = -GAP / 2, target at +GAP / 2
    static constexpr int SHOOTER = 4;   // shooter and target kind when the range opens
    // The range's vehicle kinds in display order: the fleet cars, then minibus, dump truck and
    // excavator.
    static constexpr std::array<int, 23> MODELS{3,  4,  5,  6,  7,  8,  12, 13, 14, 15, 18, 19,
                                                20, 22, 24, 26, 28, 29, 30, 31, 10, 52, 55};
    static constexpr int UNTIL_WRECK = 24;    // a shot count meaning: fire until wrecked
    static constexpr int REPAIR_TICKS = 1200;  // most repair steps of the estimate (40 s)

    RangeTrial();

    // -- Class-level ---------------------------------------------------------------------------
    // The default seat under test: 0 for a one-seater, 2 for a three-seater, else 1.
    static int active_seat(int kind);
    static std::string title(int kind);
    // The weapon tier limit of seat `selected` when the kind has it, else of `active_seat`;
    // -1 for a kind without that seat.
    static int max_tier(int kind, int selected = -1);
    // Shots of a demonstration series for seat `index` at equipment `level`.
    static int demo_count(int kind, int index, int level);

    // -- Members -------------------------------------------------------------------------------
    // A new test from scratch: seat `selected` (or the default seat) of a `shooter` with weapon
    // tier `gear` and crew rank `skill` fires `count` shots (`UNTIL_WRECK`: until the target is
    // wrecked) at a target of kind `kind` built at `grade`.
    void start(int kind, int shooter, int gear, int skill, int count, int selected = -1);
    void step_trial();
    // After a rocket test: refills the shooter's rocket rack by dt.
    void after_launch(double dt);
    // One repair step of the damaged target, once the test is done.
    void service();
    // Repair seconds still to go.
    double estimate() const;
    // Speed loss in percent of the final damage, or of mask m (m >= 0) with the target's
    // current core.
    int loss(int m = -1) const;

    void _hit_actor(Car& sender, Pulse& s, Car& c, Vec2 gap, Vec2 f) override;

    // -- The trial record ----------------------------------------------------------------------
    Car& source = cars[0];
    Car& target = cars[1];
    int grade = 0;  // the target's engine, wheel and body level; set before `start`
    int seat = 1;
    int tier = 2;
    int rank = 3;
    int rounds = 2;
    int landed = 0;       // hits of the tested weapon
    int side_landed = 0;  // hits of a rocket pod's auxiliary pistol
    int beam_ticks = 0;   // steps in which the turret beam hit
    int first_break = 0;  // `landed` at the first hit that left a broken part; 0 until then
    int final_mask = 0;
    int final_core = 0;
    bool done = false;
    int ticks = 0;
    int finish_tick = 0;
    double power = 0.0;        // of the last shot fired
    double delay = 0.0;        // wait after the last shot within a series
    double burst_delay = 0.0;  // wait after the last shot of a series; 0 until measured
    int burst_count = 1;       // shots per series of the tested weapon
    int workshop_ticks = 0;
    double initial_work = 0.0;  // repair seconds the final damage needs
    double seconds = 0.0;       // measured repair time once repaired
    bool repaired = false;

private:
    void _finish();
    void _reset_results();
};

// A digest of a trial: both car records, the clock and the trial record.
uint64_t trial_digest(const RangeTrial& t);

}  // namespace sim
