#pragma once
// The private career room: one player (slot 0) shares the hunt world with 30 bots that earn
// like players and spend their coins in garages of their own by a fixed purchase plan. The
// world stands still until the player first sets off and whenever the player is parked in the
// garage. The room also pays stunt jumps, a two-repair bonus, springs the body lean of every
// car, stages the career trials and builds the career bulletin for its player.
//
// The career checkpoint is a plain record here; its stored JSON form is read and written by
// net/career_checkpoint, where the text is decoded. Restoring a checkpoint checks every value
// again, since it comes from outside: slots, ids and times outside their tables are dropped,
// amounts are clamped to what the rules can produce.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/hunt.h"

namespace sim {

// A bot's garage account: the garage half of a profile record for the one vehicle it drives.
struct BotAccount {
    static constexpr int64_t FRESH_COINS = 120;
    int kind = 3;
    int64_t coins = FRESH_COINS;
    std::array<int, 4> parts{};    // engine, tires, frame, driver gear
    std::array<int, 4> loadout{};  // weapon tier per seat
    std::array<int, 4> skills{};   // crew rank per seat
    int crew = 0;                  // extra crew members
    int previous = 0;              // car earnings already credited to the coins

    // A garage command ("buy", "hire", "gear", "train") on the account; false, with the
    // account unchanged, when refused.
    bool command(std::string_view op, int id);
    // The join spec of the account's vehicle.
    JoinSpec spec() const;
    // The same written over `s`, whose lists keep their storage.
    void spec_into(JoinSpec& s) const;
};

// The next purchase of a bot: op "buy", "hire", "gear", "train" or "drop".
struct PurchasePlan {
    std::string op;
    int id = 0;
    std::string name;
    int cost = 0;
};

struct BotGarage {
    int slot = 0;
    BotAccount account;
    int order = 0;     // row of Career::PLANS
    int turn = 0;      // purchases in the bot's whole career
    int previous = 0;  // earnings in earlier rooms of the career
    std::string last;  // name of the last purchase
    std::optional<PurchasePlan> plan;

    // Room for the longest plan and purchase names, so that replanning in play does not allocate.
    void keep_room() {
        last.reserve(64);
        if (plan) plan->name.reserve(64);
    }
};

// One bot as the roster lists it.
struct RosterRow {
    int slot = 0;
    int kind = 0;
    int total = 0;
    int64_t coins = 0;
    int turn = 0;
    std::string last;
    std::string plan;
    int cost = 0;
};

// A roster entry of the career checkpoint. Absent keys read as their defaults; where absence
// changes the outcome the key is optional.
struct CheckpointBot {
    std::vector<double> parts, skills, kit;  // each taken only as a list of exactly four
    int crew = 0;
    std::optional<int64_t> coins;
    int turn = 0;
    std::string last;
    int64_t total = 0;
    int best = 0;
    int cycle = 0;
    int stars = 0;
    int air = 0;
    std::optional<int> burst;
};

// A limits entry of the career checkpoint; every time is seconds still to run.
// Its tables are flat, so a record gathered again over the last one keeps their storage.
struct CheckpointLimits {
    FlatMap<int, double> trick_locks;
    std::vector<Booking> landings;
    std::vector<Booking> paid;
    FlatMap<int, double> locks;
    FlatMap<int, Booking> advances;
    int trees = 0;
    int stars = 0;
    FlatMap<int, double> sites;
    std::vector<DamageLock> damage;
};

struct CareerCheckpoint {
    FlatMap<int, CheckpointBot> roster;
    FlatMap<int, CheckpointLimits> limits;
    std::optional<double> time;

    // The empty record: a new career.
    bool empty() const { return roster.empty() && limits.empty() && !time; }
};

// A running stunt jump (a board row's `airtime`).
struct JumpRecord {
    int pad = -1;
    Vec2 start;
    double time = 0.0;
    double high = 0.0;
    bool over = false;
    std::string hit;
};

// Standings row: [mine, leader's mark, still needed, best rival when leading].
using Standing = std::array<int, 4>;

struct WorkInfo {
    bool own = false;
    int id = -1;
    std::string label;
    std::string detail;
    bool dig = false;
    double fill = 0.0;
};

struct RouteTips {
    std::vector<int> locked;
    std::vector<int> sites;
    bool limit = false;
    bool almost = false;
    bool shop = false;  // set by the client: enough coins for a car in the shop
};

// A target tag with what the bulletin adds to it.
struct BulletinTag {
    TargetTag tag;
    int score = 0;
    double height = 0.0;
    double span = 0.0;
};

// The career bulletin of one viewer; every list and record is the bulletin's own copy.
struct CareerBulletin {
    std::array<std::vector<int>, 5> ranks;  // standings rows; entry 3 is empty
    std::optional<WorkInfo> site;
    std::optional<RouteTips> tips;
    int impact = 0;
    bool career = true;
    double time = 0.0;
    bool running = false;
    bool resumed = false;
    double played = 0.0;
    std::vector<int> leads;
    std::vector<BulletinTag> tags;
    std::vector<Notice> notices;
    int left = 0;
    std::map<std::string, int> earnings;
    int lead_ticks = 0;
    bool lead_active = false;
    int lead_rounds = 0;
    int damage_left = 0;
    int wreck_kind = -1;
    int wrecks = 0;
    std::string trick;
    std::string hint;
    double until = 0.0;
    std::string icon;
    int advanced = 0;
    int purchases = 0;
    std::string last;
    int earned = 0;
    std::optional<int> viewer;  // shared rooms only
};

class Career : public Hunt {
public:
    static constexpr std::array<std::string_view, 4> PARTS{"Мотор", "Колёса", "Кузов", "Оснащение"};
    static constexpr std::array<std::array<std::string_view, 7>, 8> PLANS{{
        {"speed", "tires", "driver", "hull", "hire", "train", "seat"},
        {"tires", "hire", "speed", "hull", "seat", "train", "driver"},
        {"train", "hull", "speed", "driver", "tires", "hire", "seat"},
        {"driver", "hire", "seat", "train", "hull", "speed", "tires"},
        {"hire", "seat", "driver", "hull", "train", "tires", "speed"},
        {"hull", "driver", "train", "hire", "seat", "speed", "tires"},
        {"hull", "tires", "speed", "hire", "train", "driver", "seat"},
        {"speed", "hull", "tires", "train", "driver", "hire", "seat"},
    }};
    static constexpr int FIRST_BOT = 12;
    static constexpr int LAST_BOT = 41;
    static constexpr int RETRY_TICKS = 30;
    static constexpr double SHOWN = 4.0;         // s a purchase line is shown
    static constexpr double TIPS_UNTIL = 240.0;  // s of play with route tips
    static constexpr int STUNT_POT = 30;
    static constexpr double STUNT_WINDOW = 60.0;
    static constexpr double RAMP_LOCK = 90.0;
    static constexpr double JUMP_LIFE = 5.0;
    static constexpr int REPAIR_BONUS = 6;

    Career();

    // -- Fields --------------------------------------------------------------------------------
    std::vector<BotGarage> garages;  // per bot slot, in slot order
    std::string latest;
    int latest_slot = -1;
    double latest_until = 0.0;
    bool changed = false;
    bool resumed = false;
    bool parked = false;
    double play_time = 0.0;
    // The longest play time a checkpoint restores, and so the longest one it saves: a world
    // restored near it must save what it restores, not a time it would clamp next time.
    static constexpr double PLAY_TIME_LIMIT = 1e9;
    std::vector<std::optional<JumpRecord>> airtime;  // per slot
    std::vector<std::string> last_trick;             // per slot

    // -- Server interface ----------------------------------------------------------------------
    // Starts the career once, right after creation; pilot is the player's join spec.
    void begin(const JoinSpec& pilot, const CareerCheckpoint& saved = {}, bool parachute = false);
    void arrange_city();
    void arrange_mill();
    void arrange_works();
    void arrange_bucket();
    void arrange_squad();
    CareerCheckpoint checkpoint() const;
    std::vector<RosterRow> roster_info() const;
    void step(double dt, const Inputs& inputs) override;
    // The server's hooks, answered for the one player's world.
    void open(int slot, const JoinSpec& pilot, const CareerCheckpoint& saved, bool parachute,
              std::string_view trial) override;
    bool running_for(int) const override { return running; }
    bool parked_in_garage() const override { return parked; }
    bool unsaved() const override { return changed; }
    void set_unsaved(bool value) override { changed = value; }
    // Both gathered over `out`, whose tables, lists and texts keep their storage.
    bool checkpoint_into(CareerCheckpoint& out) const override;
    bool bulletin_into(int, CareerBulletin& out) override;
    void roster_into(std::vector<RosterRow>& out) const override { out = roster_info(); }

    // -- Scoring and bulletin ------------------------------------------------------------------
    CareerBulletin bulletin();
    CareerBulletin _personal_bulletin(int viewer, const std::vector<Notice>& news, bool active, double played);
    void _personal_bulletin_into(CareerBulletin& b, int viewer, const std::vector<Notice>& news, bool active, double played);
    std::array<std::vector<int>, 5> standings(int viewer = 0) const;
    void standings_into(std::array<std::vector<int>, 5>& out, int viewer = 0) const;
    std::optional<WorkInfo> _work_info(int viewer = 0) const;
    void _drive(Car& c, double dt) override;
    bool _shell(Car& c, Site& h, int id, double dt) override;
    void _progress(Car& c) override;
    void _contract(Car& c, int id, int task) override;
    void _land(Car& c, BoardRow& row, JumpRecord jump);

    // -- Inside the class and its subclass -----------------------------------------------------
    void _start_traffic(const CareerCheckpoint& saved, int first_bot = FIRST_BOT);
    void _restore_limits(const CareerCheckpoint& saved);
    std::optional<PurchasePlan> _next(const Car& c, const BotGarage& garage) const;
    // _next written over `out`; false when nothing is left to buy.
    bool _plan_into(const Car& c, const BotGarage& garage, PurchasePlan& out) const;
    virtual int _bot_number(int slot) const { return slot - 11; }
    void _buy(Car& c, BotGarage& garage);
    virtual bool _can_advance(const Inputs& inputs);
    BotGarage* garage_at(int slot);

private:
    JoinSpec _bot_spec;  // a purchase's garage, kept so its lists keep their storage
    // The career trials that drop the player on foot by a building.
    void _drop_by(int site, double out);
    bool _begun = false;
};

// A digest of a career room: the hunt's, folded with the garages and the career fields.
uint64_t career_digest(const Career& room);

}  // namespace sim
