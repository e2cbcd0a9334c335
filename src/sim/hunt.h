#pragma once
// The pursuit variant of the room. Every car earns through named channels; every third step the
// room elects a leader per lead category (road series, wrecks, demolitions and, with earning
// bots, stunts). A leader is wanted: knocking a part off it pays an advance, wrecking it pays
// the bounty less that advance, and a wrecked car may take revenge on its wrecker for a while.
// Bounties and advances come out of a rolling pot per hunter. The room keeps a board row per
// slot (scores, locks, earnings), the player's notice, a hint line per slot, and the target
// tags the HUD draws over wanted cars.
//
// Never created on its own: the hunt scenes, the career room and the shared career room derive
// from it. With `earning_bots` false the plain rules hold (three categories, no lead pay, bots
// keep no coins); the career rooms set it and extend `leads` and `badges` to five entries.

#include <array>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/room.h"

namespace sim {

// [expiry, coins]: a pot booking, stunt pay of the rolling minute, or an advance deposit.
struct Booking {
    double expiry = 0.0;
    int coins = 0;
};

// One slot's hunt state; times are room-clock seconds.
struct BoardRow {
    FlatMap<int, double> wins;         // rivals wrecked -> expiry; its size is the wrecks score
    FlatMap<int, double> lots;         // buildings brought down -> expiry
    FlatMap<int, double> jumps;        // stunt ramps paid -> expiry
    FlatMap<int, double> trick_locks;  // per-ramp stunt-pay lock
    std::vector<Booking> landings;      // stunt pay of the rolling 60 s
    FlatMap<int, double> fixes;        // repairs -> expiry
    int stars = 0;                      // stars taken in this road cycle
    int trees = 0;                      // trees felled since the last four-tree pay
    int grudge = -1;                    // slot of the car that last wrecked this one
    double end = 0.0;                   // when the grudge lapses
    FlatMap<int, double> locks;        // no bounty on that slot for this hunter until then
    std::vector<Booking> paid;          // pot bookings, in expiry order
    bool down = false;                  // wrecked or rebuilding: cannot be settled again
    FlatMap<std::string, int> silver;  // earnings of this room by channel, in std::map's order
    FlatMap<int, Booking> deposits;    // advance paid on that leader
    std::string hint;
    double hint_until = 0.0;
    std::optional<std::string> hint_icon;  // from the first hint on
    int lead_ticks = 0;
    int lead_rounds = 0;
    bool lead_active = false;
    std::optional<int> last_wreck;  // from the first wreck pay on (earning rooms)
    int wrecks = 0;
};

// The player's notice line.
struct Notice {
    std::string text;
    double until = 0.0;
    int priority = 0;
};

// What a viewer sees over one wanted car.
struct TargetTag {
    int slot = -1;
    int why = 0;             // category that sets the bounty, 3 for revenge
    std::vector<int> flags;  // every category the car leads, then 3 for a live grudge
    int value = 0;           // coins for wrecking it now
    double left = 0.0;       // seconds until the viewer's lock on it lapses
    int advance = 0;         // the viewer's live advance on it
};

// A scripted rival of the hunt scenes: [slot, lane, cruise speed].
struct Featured {
    int slot = 0;
    double lane = 0.0;
    double speed = 0.0;
};

class Hunt : public Room {
public:
    static constexpr std::array<std::string_view, 5> TITLES{"Гонщик", "Громила", "Сносчик", "Реванш", "Трюкач"};
    static constexpr std::array<int, 5> PRIZES{16, 22, 18, 8, 18};
    static constexpr std::array<int, 5> GOALS{45, 2, 3, 0, 2};
    static constexpr int STUNT = 4;
    static constexpr int REVENGE = 3;
    static constexpr std::array<int, 4> PUBLIC{0, 1, 2, 4};
    static constexpr double RETRY = 120.0;
    static constexpr double MEMORY = 180.0;
    static constexpr double GRUDGE = 90.0;
    static constexpr int POT = 32;
    static constexpr double POT_WINDOW = 60.0;
    static constexpr int BUILD_CAP = 35;
    static constexpr int AIR_PAY = 14;
    static constexpr int TIMBER = 36;
    static constexpr int STAR_VALUE = 1;
    static constexpr int TRIPLE = 6;
    static constexpr int ADVANCE = 4;
    static constexpr double BUILD_RATE = 0.9;
    static constexpr std::array<std::string_view, 14> CHANNELS{
        "road", "record", "stars", "air", "build", "demolish", "trees",
        "damage", "hunt", "revenge", "advance", "stunts", "wreck", "lead"};
    static constexpr int LEAD_SECONDS = 15;
    static constexpr int LEAD_PAY = 5;
    static constexpr std::array<int, 3> LEAD_RATES{5, 7, 10};
    static constexpr std::array<int, 3> LEAD_EXTRA{0, 4, 8};
    static constexpr std::array<int, 3> LEAD_STEPS{0, 120, 300};

    // -- Fields --------------------------------------------------------------------------------
    std::vector<BoardRow> board;             // one per slot
    std::vector<int> leads{-1, -1, -1};      // leader slot per category
    std::vector<int> badges{0, 0, 0};        // score each leader was last elected with
    std::vector<Notice> notices;             // empty or the player's one notice
    std::string _notice_room;                // the storage of the player's first notice, set aside
    int scenario = -1;                       // hunt-scene index
    bool running = false;                    // the world has started
    std::vector<Featured> featured;          // scripted rivals
    int tick_no = 0;                         // calls of `step` so far

    // -- Class-level ---------------------------------------------------------------------------
    static int lead_tier(int rounds);
    static BoardRow _clean();
    // In play: not parked, started, not rebuilding, not wrecked, not on foot, not a plane.
    static bool _live(const Car& c);
    // The signed angle from forward vector f to offset a, positive when a lies to the right.
    static double _turn(Vec2 f, Vec2 a);

    // -- Members -------------------------------------------------------------------------------
    int _bounty(int slot, int k) const;
    virtual void _note(Car& c, const std::string& line, int priority, double seconds = 2.3);
    // A notice line's room: a caption and a few numbers.
    static constexpr size_t NOTICE_ROOM = 128;
    // Makes `list` the one notice [line, until, priority], reusing the storage it has; a first
    // notice takes `room`, the storage set aside for it (see _notice_room).
    static void _keep_notice(std::vector<Notice>& list, std::string& room, const std::string& line, double until,
                             int priority);
    // Notice and hint texts are joined in one kept buffer, so steady play allocates nothing for
    // them; no part may point into the buffer, and the receivers copy the text.
    static const std::string& _compose(std::initializer_list<std::string_view> parts);
    void _add(Car& c, std::string_view key, int amount, std::string_view caption = {});
    void _suggest(Car& c, const std::string& text, const std::string& icon = "star");
    int _site_pay(const Car& c, int id, int cap) const;
    int _available(BoardRow& row);
    // Without `flags` the tag's flag list stays empty: the step's pay reads only the value, and
    // the list would cost an allocation at every hit on a leader.
    std::optional<TargetTag> target_for(int viewer, int slot, bool flags = true);
    // The same written over `out` (its flag list keeps its storage); false when there is none.
    bool target_into(TargetTag& out, int viewer, int slot, bool flags = true);
    void _lock(BoardRow& row, int slot, int amount);
    int _advance(const BoardRow& row, int slot) const;
    void _settle(Car& sender, Car& victim);
    int _value(const Car& c, int k) const;
    void _elect();
    void _lead_pay(Car& c, BoardRow& row);
    std::vector<TargetTag> labels(int viewer);
    // The same written over `out`, whose entries keep their storage.
    void labels_into(std::vector<TargetTag>& out, int viewer);

    // The categories elected in this room, in order.
    std::span<const int> _categories() const;
    // The leader of category k, -1 when none (or k is not a category of this room).
    int _leader(int k) const;
    // Whether slot leads any elected category.
    bool _leads_any(int slot) const;
    BoardRow* row_at(int slot);

    // -- Overrides -----------------------------------------------------------------------------
    void join(int slot, const JoinSpec& spec) override;
    void _progress(Car& c) override;
    void _air_credit(Car& c, int target) override;
    void _obstacle(Car& c, Vec2 center, double radius, int id) override;
    void _break_panels(Car* c, int id, int panel, int count) override;
    void _contract(Car& c, int id, int task) override;
    void _damage_reward(Car& sender, Car& victim, int before, int old_core) override;
    double _bot(Car& c, double dt) override;
    void step(double dt, const Inputs& inputs) override;
    bool started() const override { return running; }

protected:
    Hunt();

private:
    // Whether car c keeps what it earns here: not a bot of a room without earning bots.
    bool _earns(const Car& c) const { return !c.bot || earning_bots; }
};

// A digest of a hunt room: the room's, folded with every board row, the leads, the notice and
// the hunt counters. Shared by the replay tests and the browser probe.
uint64_t hunt_digest(const Hunt& hunt);

}  // namespace sim
