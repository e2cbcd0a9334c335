#pragma once
// One room of the game: 44 actor slots stepped `TICK_RATE` times a second.
//
// World state lives in plain records (Car, Pulse and the map's Site) so that the room, the
// rule helpers, the wire codec, the client, the HUD and the models all read the same keys.
// The room owns them; rule helpers work on them and call back into the room for its shared
// services (`join`, `_place`, `_damage`, `_award`, ...). Those services keep the names with a
// leading underscore that mark them as the room's own, but stay public so that the helper
// namespaces can reach them.
//
// The game modes (hunt, career, shared career, range trial) derive from Room and override the
// virtual operations below.
//
// Nothing here raises: a slot out of range, a bad step length, an unknown kind or a malformed
// join-spec value is ignored or clamped where it enters.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/bits_memo.h"
#include "sim/fleet.h"   // Tune
#include "sim/clock.h"   // TICK_RATE, unix_now
#include "sim/damage_mask.h"
#include "sim/flat_map.h"
#include "sim/flight.h"  // Sortie
#include "sim/kinds.h"
#include "sim/map.h"     // Site, Map
#include "sim/math.h"    // wrap
#include "sim/rescue.h"  // RespawnSpot
#include "sim/scratch.h"
#include "sim/spare_text.h"
#include "sim/stunts.h"  // Ramp
#include "sim/vec.h"

namespace sim {

// Career records, known to the plain room only by name (see the server hooks below).
struct CareerBulletin;
struct CareerCheckpoint;
struct RosterRow;

// ---------------------------------------------------------------------------------------------
// Records held inside a car record.

// A damage-coin payment: [expiry, victim reward id, wreck, paid]. In a car record the expiry is
// room time; in a join spec (and the profile) it is unix time.
struct DamageLock {
    double expiry = 0.0;
    std::string victim;
    bool wreck = false;
    int paid = 0;  // 1 for a part, 3..9 for a wreck
};

// Push link (`carried`): who pushed this car and how hard, until when.
struct PushLink {
    int slot = -1;
    int serial = 0;
    int kind = 0;
    Vec2 dir;
    double speed = 0.0;
    double until = 0.0;
};

// The excavator arm (`boom`); absent while the arm is stowed.
struct Boom {
    int mode = 0;  // DIG, BUILD or SWEEP of sim/bucket
    double phase = 0.0;
    double angle = 0.0;
    double reach = 0.0;
    bool spent = false;
};

// The damage, repair and gun state that belongs to the vehicle rather than to the slot. The car
// record derives from it, so a change of vehicle saves and restores it as one assignment:
// `c.bays[old] = c; static_cast<Bay&>(c) = c.bays[next];`. A car keeps one per vehicle kind it
// is not driving now (`bays`).
struct Bay {
    int mask = 0;
    double repair = 0.0;
    int repair_part = 0;
    double repair_wait = 0.0;
    double delay_left = 0.0;
    double wear_time = 0.0;
    std::array<double, 8> wear{};
    std::array<double, 4> wounds{};
    int ejected = 0;
    std::array<double, 4> ready{};
    std::array<int, 4> series{};
    double reload = 0.0;
    int volley = 0;
    double rack = 1.0;
    double rack_time = 1.0;
    bool single = false;
    double impact_cd = 0.0;
    int hit_part = 0;
    int core = 0;
    double strain = 0.0;
    bool rebuilding = false;
    double pressure = 0.0;
    // The roof pod's part of a bay.
    int pod_damage = 0;
    int pod_first = 0;
    int pod_active = 0;
    double pod_repair = 0.0;
    double pod_wait = 0.0;
    std::array<double, 2> pod_wear{};
    double pod_quiet = 0.0;
    int pod_code = 0;
    double side_cd = 0.0;
};

// ---------------------------------------------------------------------------------------------
// The car record: one actor slot. Every key the room, the rule helpers and the modes use. It is
// made of three parts: the bay, the tune values of the kind and levels (`_stats` sets them in
// one assignment), and the slot's own keys below. `car_digest` names every key of every part;
// a key added to a part without it does not compile, and Car itself declares none.

// The car record's own keys.
struct CarState {
    // 1. Identity and configuration
    int slot = 0;
    bool bot = true;
    bool air = false;
    int kind = 0;
    int serial = 0;
    std::string reward_id;
    std::string role = "idle";
    std::array<int, 4> levels{};
    int crew = 0;
    std::array<int, 4> loadout{};
    std::array<int, 4> skills{};
    int mission = 0;

    // 2. Vehicle constants (`_stats`)
    bool builder = false;
    int seats = 0;
    int armor_layers = 0;
    double armor_strength = 1.0;
    double half_width = 0.0;
    double half_length = 0.0;
    double height = 0.0;
    std::string cabin = "free";
    std::array<Vec3, 4> mounts{};
    std::vector<Vec3> riders;

    // 3. Motion
    Vec2 pos;
    Vec2 vel;
    double yaw = 0.0;
    double spin = 0.0;
    double z = 0.0;
    double w = 0.0;
    double v = 0.0;
    double u = 0.0;
    double d = 0.0;
    double x = 0.0;
    double previous = 0.0;
    double steer = 0.0;
    bool gas = false;
    bool brake = false;
    double wheel = 0.0;
    double back = 0.0;
    double boost = 0.0;
    int pad = -1;
    int takeoff = -1;
    double jump_cd = 0.0;
    Vec2 lean;
    Vec2 lean_rate;

    // 4. Start, protection and timers
    bool park = false;
    bool started = false;
    bool departed = false;
    double launch = 0.0;
    double shield = 0.0;
    double sway = 0.0;

    // 5. Damage and repair (the vehicle's own damage is the bay's)
    bool service = false;
    std::map<int, Bay> bays;
    double hit_flash = 0.0;

    // 6. Crew fire (the guns' reload state is the bay's)
    int seat = 0;
    int fired = 0;
    int new_mask = 0;
    int firing_mask = 0;
    std::array<double, 4> flow_carry{};
    bool assist_active = false;
    std::array<int, 4> attempts{0, 0, 1, 2};
    std::array<int, 4> focus{-1, -1, -1, -1};
    std::array<double, 4> focus_until{};
    std::array<Vec2, 4> bias{};
    std::array<uint32_t, 4> noise{};

    // 7. Hit confirmations
    int confirm = 0;
    int confirm_part = 0;
    int confirm_pod = 0;

    // 8. Economy, tasks and road series
    int earned = 0;
    int completed = 0;
    int progress = 0;
    int stars = 0;
    int paid_lap = 0;
    int air_ids = 0;
    FlatMap<int, double> jobs_by_site;
    int paid_site = -1;
    int damage_silver = 0;
    std::vector<DamageLock> paid_damage;
    double damage_stamp = 0.0;
    int road_ticks = 0;
    int off_ticks = 0;
    int road_best = 0;
    int road_cycle = 0;
    int road_awards = 0;
    int road_pay = 0;
    int records = 0;
    double road_advance = 0.0;
    bool record_paid = false;
    int bump_ticks = 0;

    // 9. Bot and site-work state
    double ai_reload = 0.0;
    double reverse_for = 0.0;
    double lost = 0.0;
    double escape_side = 1.0;
    Vec2 detour;
    double detour_until = 0.0;
    int task = -1;
    double wait = 0.0;
    double work_time = 0.0;
    int route = 0;
    Vec2 dest;
    int build = -1;
    int demolished = -1;
    int push = -1;
    double push_time = 0.0;
    Vec2 push_anchor;
    int edge_id = -1;
    double edge_until = 0.0;
    std::optional<Boom> boom;
    double bucket_at = 0.0;

    // 10. Person on foot
    bool walk = false;
    Vec2 foot;
    double look = 0.0;
    double pitch = 0.0;
    int mode = 0;
    double out = 0.0;
    bool launched = false;
    double airtime = 0.0;
    double floor_y = 0.0;
    double fall_speed = 0.0;

    // Laser turret (`reset` of sim/pods; the roof pod's damage is the bay's)
    int side_fired = 0;
    double beam_yaw = 0.0;
    std::optional<Vec3> beam_end;
    bool beam_touch = false;
    int beam_target = -1;
    double beam_age = 0.0;
    bool beam_initial = true;
    double beam_power = 0.0;

    // Push link and pinch marks (`clear` of sim/pinch)
    std::optional<PushLink> carried;
    int pinch_by = -1;
    int pinch_target = -1;

    // 11. Keys other code adds (absent reads as these defaults)
    double pinch_until = 0.0;
    bool trooper = false;
    int vest = 0;
    int tubes = 0;
    double rocket_wait = 0.0;
    double launch_flash = 0.0;
    double face_time = 0.0;
    std::optional<Sortie> sortie;
    double rest = 0.0;
    int last_scoop = -1;
    double house_wait = 0.0;
    int ram_site = -1;
    double ram_until = 0.0;
    std::optional<Vec2> hand_event;
    bool wanted = false;
    bool earns = false;
    std::optional<Vec2> street;
};

struct Car : Bay, fleet::Tune, CarState {};

// ---------------------------------------------------------------------------------------------
// What enters the room from outside.

// One slot's controls for one step. Every key has the default a missing key reads as.
struct Input {
    double steer = 0.0;
    bool gas = false;
    bool brake = false;
    bool jump = false;
    bool fire = false;
    bool park = false;
    bool hold = false;
    bool manual = false;
    double aim = 99.0;  // magnitude above PI + 0.001: no aim
    double pitch = 0.0;
    std::optional<int> mode;  // absent: keep the person's current mode
    bool garage = false;      // shared career room only
    bool reset = false;       // not read by the room
    bool walk = false;        // not read by the room
};

// Inputs of one step, by slot; slots without a record read as an empty Input.
using Inputs = std::array<std::optional<Input>, 44>;

// What a player's profile hands the room on joining or after a garage change. Absent keys keep
// the car's current value (the garage part) or take the default (the rest).
struct JoinSpec {
    std::optional<int> kind;
    std::vector<int> levels;   // up to 4 entries applied
    std::vector<int> loadout;  // entries 1..3 applied; entry 0 is the driver's, from levels[3]
    std::optional<int> crew;
    std::optional<std::vector<int>> skills;
    std::optional<int> mission;
    int progress = 0;
    int road_best = 0;
    int road_cycle = 0;
    int stars = 0;
    int paid_lap = 0;
    int air_ids = 0;
    std::map<int, double> sites;  // site id -> unix time of the end of its work-pay lock
    std::string reward_id;
    std::vector<DamageLock> damage_locks;  // unix expiries
    bool drop = false;
    bool resumed = false;   // shared career room only
    double play_time = 0.0;  // shared career room only
};

// ---------------------------------------------------------------------------------------------
// The pulse record: a shot in flight, an exploded rocket (impact) or an ended bullet.

struct Pulse {
    int id = 0;
    double power = 0.0;
    int owner = -1;
    int seat = 0;
    int serial = 0;
    int target = -1;
    Vec2 pos;
    Vec2 dir;
    double z = 0.0;
    double life = 0.0;
    double pitch = 0.0;
    int mode = 0;
    int module = 0;
    bool foot = false;
    bool by_height = false;
    bool auxiliary = false;
    std::optional<int> rack_kind;
    std::optional<double> distance;
    std::optional<double> span;
    std::optional<double> travel_pitch;
    bool second = false;
    std::optional<int> site;
    std::optional<int> panel;
    std::optional<int> direct;
};

// ---------------------------------------------------------------------------------------------
// Spatial indexes of a room.

// Moving-body bins: 18-m cells, each listing the records entered into it this step. Cells keep
// their storage between steps, so a steady step allocates nothing.
class Bins {
public:
    Bins();
    void clear();
    void add(int cx, int cy, Car* c);
    // Enters c into every cell that the square of half side `reach` around p touches; a point
    // beyond 10^6 m (or not a number) is not entered.
    void enter(Vec2 p, double reach, Car* c);
    // The records entered into the cell that holds point p.
    const std::vector<Car*>& near(Vec2 p) const;
    const std::vector<Car*>& cell(int cx, int cy) const;

private:
    // Cells around the map (|x|, |y| below 18 * 16 m) are held in a flat table; the rare
    // cell beyond it in a short list searched in turn. Both keep their storage.
    static constexpr int SPAN = 16;
    static constexpr int SIDE = 2 * SPAN;
    std::vector<std::vector<Car*>> flat_;
    std::vector<int> used_;  // flat cells filled this step
    std::vector<std::pair<std::pair<int, int>, std::vector<Car*>>> far_;
    size_t far_used_ = 0;
    static const std::vector<Car*> EMPTY;
};

// The site grid: 20-m cells, each listing the sites (by index, ascending) whose reach + 8 m
// touches it.
class SiteGrid {
public:
    void clear();
    void add(int cx, int cy, int site);
    const std::vector<int>& near(Vec2 p) const;
    const std::vector<int>& cell(int cx, int cy) const;
    bool empty() const { return entries_ == 0; }

private:
    // A flat table over the cells' bounding box, grown as sites are added (at creation), so
    // a look-up is an index, not a search.
    int x0_ = 0, y0_ = 0, width_ = 0, height_ = 0;
    std::vector<std::vector<int>> cells_;  // row-major from (x0_, y0_)
    size_t entries_ = 0;
    static const std::vector<int> EMPTY;
};

// A deferred damage reward (`_contact_pay`): the first row per victim is kept.
struct ContactPay {
    int victim_slot = -1;
    Car* sender = nullptr;
    Car* victim = nullptr;
    int before = 0;
    int old_core = 0;
};

// A rebuild-block key: the player's reward id (or "#" + serial for a player without a kept
// identity) and the site id.
using SiteKey = std::pair<std::string, int>;

// ---------------------------------------------------------------------------------------------

class Room {
public:
    // Slot table and room constants.
    static constexpr double LENGTH = 763.68;
    static constexpr int DRIVERS = 12;
    static constexpr int FIRST_FOOT = 36;
    static constexpr int FIRST_PLANE = 42;
    static constexpr int SLOT_COUNT = 44;
    static constexpr std::array<int, 44> STARTERS{
        3, 4, 8, 7, 5, 20, 22, 26, 29, 30, 31, 14,      // players 0..11
        3, 19, 30, 4, 13, 24, 15, 14, 5, 31, 6, 8,      // race bots 12..23
        7, 26, 12, 20, 18, 28,                          // chase bots 24..29
        kinds::DUMP_TRUCK, kinds::DUMP_TRUCK, kinds::DUMP_TRUCK,  // dump trucks 30..32
        kinds::EXCAVATOR, kinds::EXCAVATOR, kinds::EXCAVATOR,     // excavators 33..35
        3, 3, 3, 3, 3, 3,                                         // soldiers on foot 36..41
        kinds::PLANES[0], kinds::PLANES[1]};                      // planes 42, 43
    static constexpr std::array<int, 6> TASK_GOAL{30, 2, 1, 1, 3, 4};
    static constexpr std::array<int, 6> TASK_BONUS{30, 20, 50, 50, 8, 45};
    static constexpr int AIR_FIRST = 20;
    static constexpr int STAR_CASH = 2;
    static constexpr double SITE_LOCK = 90.0;
    static constexpr std::array<double, 8> PAD_X{0.0, -3.75, 3.75, 0.0, -3.75, 0.0, 3.75, 0.0};
    static constexpr double SECTOR_LENGTH = LENGTH / 8;
    static constexpr int STARS_PER_PAD = 3;
    static constexpr std::array<double, 4> STAR_X{3.6, 0.0, -3.6, 0.0};
    static constexpr double BUILD_TIME = 3.0;
    static constexpr double REBUILD_DELAY = 60.0;
    static constexpr double SEAT_RECOVERY = 6.0;
    static constexpr double SEAT_RESUME = 3.5;
    static constexpr double DAMAGE_WINDOW = 60.0;
    static constexpr int DAMAGE_LIMIT = 12;
    static constexpr int CAREER_DAMAGE_LIMIT = 24;
    static constexpr double TILE = 20.0;
    static constexpr double BIN = 18.0;
    static constexpr double REACH = 9.0;
    static constexpr double WAVE_RADIUS = 4.6;
    static constexpr double WINDOW_OVERLAP = 0.035;
    static constexpr double GRENADE_RADIUS = 0.3;
    static constexpr double MAX_STEP = 0.05;  // the step's delta is clamped to this
    static constexpr double NO_AIM = 99.0;

    // Creation: pads and stars, the site records and grid, the 44 cars in their places.
    Room();
    virtual ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // -- Fields --------------------------------------------------------------------------------
    std::vector<Car> cars;                    // always 44, index = slot
    std::vector<Site> houses;                 // buildings first, then trees
    std::unique_ptr<Map> map;
    std::vector<Ramp> stunts;                 // roadside ramps
    std::vector<RespawnSpot> respawn_spots;   // filled by sim/rescue when first needed
    std::vector<Pulse> shots;
    std::vector<Pulse> impacts;
    std::vector<Pulse> bullet_contacts;
    std::array<Vec2, 8> _pads{};              // (d, lane)
    std::array<Vec2, 21> _stars{};            // (d, lane)
    SiteGrid _grid;
    double _clock = 0.0;
    uint32_t scatter_seed = 0;
    bool damage_rewards = true;
    bool controlled = false;
    bool pursuit = false;
    bool earning_bots = false;
    int _serial = 0;
    int _ruins = 0;
    int _next_shot = 0;
    std::vector<int> _replant;
    std::map<SiteKey, double> _rebuild_blocks;
    std::vector<std::map<SiteKey, double>::node_type> _spare_blocks;  // expired ones, kept for reuse
    std::vector<ContactPay> _contact_pay;
    SpareText _spare_victims;  // the victim ids of expired damage rows, for the next rows
    bool _solving = false;
    Bins _bodies;
    std::vector<Car*> _moving;
    std::vector<Car*> _people;
    bool _defer_beam = false;
    // Unix time in seconds; only `join` reads it, to turn saved locks into room time. Tests
    // and replays set their own.
    std::function<double()> wall_clock;
    // Scratch of the step: the contact pairs of its first pass, kept for the second.
    std::vector<std::pair<Car*, Car*>> _pairs;

    // -- Car record and slot table -------------------------------------------------------------
    // Inline, as a step asks for each car's heading many times between two turns: a repeat is
    // answered from the last headings without the series or a call.
    static Vec2 forward(double yaw) { return _headings.get(yaw, _heading); }
    static Vec2 right(Vec2 f) { return {-f.y, f.x}; }
    static Vec2 _heading(double yaw);
    // Every entry starts as the heading of +0: {-sin 0, -cos 0}.
    inline constinit SIM_SCRATCH BitsMemo<Vec2, 128> _headings{Vec2{-0.0, -1.0}};
    static double _gap(double d) { return math::wrap(d + LENGTH / 2, LENGTH) - LENGTH / 2; }
    Car _new_car(int slot) const;
    static void _stats(Car& c);

    // -- Set-up, joining and controls ----------------------------------------------------------
    virtual int driver_slots() const { return DRIVERS; }
    virtual void join(int slot, const JoinSpec& spec);
    virtual void leave(int slot);
    void configure(int slot, const JoinSpec& spec);
    void _place(Car& c, double d, double lane, double speed);
    virtual void _controls(Car& c, const Input& cmd, double dt);

    // -- What the server asks of a room ----------------------------------------------------------
    // The modes answer for themselves; the plain room has nothing to start, keep, save or tell.
    // Seats a new world's first player; a career also restores what it saved and stages a trial.
    virtual void open(int slot, const JoinSpec& pilot, const CareerCheckpoint& /*saved*/, bool /*parachute*/,
                      std::string_view /*trial*/) {
        join(slot, pilot);
    }
    // The world has started: a player leaving it has play to keep.
    virtual bool started() const { return false; }
    // The seat's own play is running.
    virtual bool running_for(int) const { return false; }
    // The player is parked in the garage and the world stands still.
    virtual bool parked_in_garage() const { return false; }
    // Changed since its last save; the server clears the mark once saved.
    virtual bool unsaved() const { return false; }
    virtual void set_unsaved(bool) {}
    // What a private world saves, gathered over `out` (whose storage is kept); false for a room
    // that keeps nothing.
    virtual bool checkpoint_into(CareerCheckpoint&) const { return false; }
    // Seconds the seat has driven, carried over when its player changes role.
    virtual double played(int) const { return 0.0; }
    // The seat's bulletin, written over `out` (false where the seat has none), and the room's
    // roster (left empty where there is none).
    virtual bool bulletin_into(int, CareerBulletin&) { return false; }
    virtual void roster_into(std::vector<RosterRow>&) const {}

    // -- Step and spatial bins -----------------------------------------------------------------
    virtual void step(double dt, const Inputs& inputs);
    void _index(Car& c);
    void _timers(Car& c, double dt);
    Vec2 _project(const Car& c) const;

    // -- Road progress, stars and task pay -----------------------------------------------------
    virtual void _progress(Car& c);
    bool star_taken(int slot, int j) const;
    static void _award(Car& c, int cash, int task = -1);
    virtual void _contract(Car& c, int id, int task);
    virtual void _air_credit(Car& c, int target);

    // -- People on foot ------------------------------------------------------------------------
    bool _foot_clear(Vec2 origin, Vec2 point, double height = 0.5) const;
    double _support_height(Vec2 point, double y) const;
    bool _walk_step(Car& c, Vec2 next);
    void _drop(Car& c);
    void _down(Car& c, const Car* vehicle = nullptr);
    void _tumble(Car& c, double dt);
    void _soldier(Car& c, const Input& cmd, double dt);

    // -- Vehicle motion and bot driving --------------------------------------------------------
    static double speed_fraction(int mask, int core = 0);
    virtual void _drive(Car& c, double dt);
    virtual double _bot(Car& c, double dt);
    void _track_pad(Car& c, double speed);
    void _plane(Car& c, double dt);

    // -- Car contacts, damage and injuries -----------------------------------------------------
    void _contact(Car& a, Car& b);
    static double _extent(const Car& c, Vec2 f, Vec2 n);
    static void _bump(Car& c, double impact);
    bool _damage(Car& c, double shock, double side, bool front, bool wall = false);
    bool _stress(Car& c, double value, int part, bool crash, bool heavy = false);
    static void _injury(Car& c, int seat, bool thrown);
    static int _seat_at(const Car& c, int corner);
    static void _spill(Car& c, int mask);
    void _restore_damage(Car& c, const JoinSpec& spec);
    virtual void _damage_reward(Car& sender, Car& victim, int before, int old_core);

    // -- Buildings and trees -------------------------------------------------------------------
    void _sites(double dt);
    void _site_contacts(Car& c, double dt, int site_count);
    void _site_work(int id, double dt);
    void _push_out(const Site& h);
    void _regrow(int site_count);
    virtual bool _shell(Car& c, Site& h, int id, double dt);
    void _above_walls(Car& c, Site& h, Vec2 f, Vec2 local, Vec2 dir, Vec2 extent, double dt);
    bool _ram(Car& c, Site& h, int id, int section, Vec2 n, double into, double side, bool front);
    virtual void _obstacle(Car& c, Vec2 center, double radius, int id);
    bool _dig(Car& c, Site& h, int id, double dt);
    void _roof_contact(Car& c, Site& h, Vec2 local, Vec2 dir, Vec2 extent, double dt);
    static double _transfer(const Car& c, bool front);
    virtual void _break_panels(Car* c, int id, int panel, int count);
    void _break_upper(Site& h, int panel);
    void _lose_roof(Site& h);
    void _lose_blade(Site& h, int panel);
    int _occupant(const Site& h) const;
    static int repair_price(const Site& h);
    static double repair_duration(const Site& h);
    SiteKey _site_key(const Car& c, int id) const;
    double rebuild_wait(const Car& c, int id) const;

    // -- Crew fire and aiming ------------------------------------------------------------------
    void _assist(Car& c);
    void _shoot(Car& c, double aim = NO_AIM, int seat = 0, bool auxiliary = false);
    struct Shot;  // one shot as its steps work it out
    bool _shot_weapon(Car& c, int seat, bool auxiliary, Shot& shot);
    void _shot_muzzle(Car& c, double aim, int seat, Shot& shot);
    const Car* _shot_target(const Car& c, int seat, const Shot& shot);
    bool _shot_aim(Car& c, int seat, bool auxiliary, const Car& p, Shot& shot);
    bool _shot_wobble(Car& c, int seat, bool auxiliary, Shot& shot);
    void _shot_pulse(Car& c, int seat, bool auxiliary, const Shot& shot);
    void _shot_cadence(Car& c, int seat, bool auxiliary, const Shot& shot);
    static bool _arc(const Car& c, int seat, double ahead, double side);
    static Vec2 _window_direction(Vec2 axis, int seat, Vec2 dir, double pitch);
    static double _jitter(Car& c, int seat);
    Vec2 _scatter(Car& c, int seat, const Car& other, Vec2 delta, int module, int tier);

    // -- Projectiles, blasts and hits ----------------------------------------------------------
    void _flight(double dt);
    bool _view_pulse(Car& sender, Pulse& s, double dt);
    bool _cross_wall(Car& sender, Pulse& s, Vec2 next,
                     double end_height = std::numeric_limits<double>::infinity());
    bool _grenade_surface(Pulse& s, Vec2 end, double top);
    void _blast_site(Car& sender, Pulse& s);
    void _wave(Car& sender, Pulse& s);
    static double _entry(const Car& c, Vec2 start, double z, Vec2 delta, double rise,
                         double limit, double grow = 0.0);
    static double _box_entry(Vec3 offset, Vec3 extent, Vec3 advance, double limit);
    static double _pod_entry(const Car& c, int bit, Vec2 start, double z, Vec2 delta,
                             double rise, double limit);
    static Vec2 _pod_contact(const Car& c, Vec2 start, double z, Vec2 delta, double rise,
                             double limit, double body_hit);
    void _strike_pod(Car& sender, Car& target, int bit, double power);
    bool _part_hit(Car& c, Pulse& s, Vec2 gap, Vec2 f, double wave = 0.0);
    virtual void _hit_actor(Car& sender, Pulse& s, Car& c, Vec2 gap, Vec2 f);

    // Checked access for input that names a slot: nullptr outside 0..43.
    Car* car_at(int slot);
    const Car* car_at(int slot) const;
};

// A digest of every car record of a room (and its clock): two rooms that stepped the same way
// have the same digest. Shared by the replay tests, the browser probe and the tools.
uint64_t car_digest(uint64_t h, const Car& c);
uint64_t room_digest(const Room& room);
// Every real of the record, its bays and kept records included, is finite.
bool car_finite(const Car& c);

}  // namespace sim
