#pragma once
// The persisted player: identity token, profile record and profile file, and the
// garage commands that change the record and the join spec it hands the room.
//
// profile_store.cpp holds identity, loading (with repair and migration) and the
// atomic save; profile_garage.cpp the commands, prices, join spec, inventory and
// crediting. The garage half needs no JSON and no files.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/profile_record.h"
#include "sim/clock.h"
#include "sim/room.h"
#include "sim/spare_text.h"

namespace net {

// One owned vehicle as the shop screens list it.
struct InventoryRow {
    int kind = 0;
    Row4 levels{};
    int crew = 0;
    Row4 loadout{};
    Row4 skills{};

    bool operator==(const InventoryRow&) const = default;
};

class Profile {
public:
    // The version of the price rules new records are made under.
    static constexpr int ECONOMY = 2;
    // Garage command names by the index a garage command carries; 0 is no command.
    static constexpr std::array<std::string_view, 9> COMMANDS{
        "", "buy", "equip", "mission", "hire", "gear", "select", "train", "order"};

    // The preset records of the career trials.
    enum class Preset { NEW, WORKS, BUCKET, LASER };
    struct Trial {
        std::string_view mode;  // the trial mode
        char letter;            // its letter in the hello
        Preset preset;          // the record the server gives
    };
    static constexpr std::array<Trial, 8> TRIALS{{
        {"1", 'S', Preset::NEW},
        {"works", 'W', Preset::WORKS},
        {"bucket", 'B', Preset::BUCKET},
        {"laser", 'L', Preset::LASER},
        {"squad", 'T', Preset::WORKS},
        {"rpg", 'P', Preset::NEW},
        {"city", 'Y', Preset::NEW},
        {"mill", 'M', Preset::NEW},
    }};

    // Identity files and profile files.
    static constexpr std::string_view IDENTITY_FILE = "driver.key";
    static constexpr std::string_view PLAYER_PREFIX = "pilot_";
    static constexpr std::string_view TRAINING_PREFIX = "solo_";
    // Fixed text that the reward id's digest starts from.
    static constexpr std::string_view REWARD_PREFIX = "quivel:";
    // A profile file larger than this is not one of ours.
    static constexpr std::size_t FILE_LIMIT = 4u << 20;

    // -- Class-level ---------------------------------------------------------------------

    // The storage root: the folder set by `set_storage` (the launcher's --data=),
    // else the user's data folder.
    static std::string storage();
    static void set_storage(std::string root);

    // The identity token of this installation: read from the identity file, or
    // drawn anew and written there (atomically, 0600) when the file is missing or
    // holds no valid token. Empty only when the system has no random source.
    static std::string identity();

    // Whether text is a well-formed identity token: 32 characters 0-9 a-f.
    static bool valid(std::string_view token);

    // A new profile record: a random starter car, 120 coins, all at stock.
    static ProfileRecord fresh();

    // The reward id of an identity token (first 24 hex digits of a SHA-256).
    static std::string reward_for(std::string_view token);

    // The record in a profile file's text, when it passes the strict check, with
    // its repairs and migration applied; `changed` tells whether they changed
    // anything the file holds. Nothing for a text that fails the check.
    struct Loaded {
        ProfileRecord record;
        bool changed = false;
    };
    static std::optional<Loaded> load(std::string_view text);

    // The profile file's text of a record: compact JSON, keys sorted.
    static std::string encode(const ProfileRecord& record);
    // The same text into out (cleared first), whose memory is kept from call to call.
    static void encode_into(std::string& out, const ProfileRecord& record);
    // The same text through a JSON document, which the direct writer is held against.
    static std::string encode_document(const ProfileRecord& record);

    // Four ranks 0..3 from a list: all 0 unless the list has exactly four
    // entries; each entry's integer part clamped to 0..3 (non-finite: 0).
    static Row4 _ranks(const std::vector<double>& row);
    static Row4 _ranks(const Row4& row);

    // Price of raising a seat's weapon tier from level to level + 1; -1 when it
    // cannot be raised.
    static int gear_price(int kind, int seat, int level);
    // The four upgrade prices [engine, tires, frame, driver gear] at levels; -1
    // for an upgrade that cannot be bought.
    static Row4 prices(const Row4& levels, int kind = 3);

    // -- Per object ----------------------------------------------------------------------

    // Names the profile file of token ("solo_" when training, else "pilot_") and
    // loads it: the file, else its ".bak", else a new record saved at once. A bad
    // file is kept aside (name + ".broken") rather than replaced; one that exists
    // but cannot be read now is left alone, and the new record gets no file.
    // False, with no file and a new record, when token is not valid.
    bool open(std::string_view token, bool training = false);

    // Writes the record when dirty and opened; true when nothing was left to
    // write. A failure leaves the profile dirty and the files as they were.
    bool save();

    // The vehicle kind in a bay: 0 the selected car, 1 52, 2 55, 3 10.
    int model(int slot) const;
    bool owned(int kind) const;

    void new_trial();
    void laser_trial();
    void works_trial(bool bucket = false);
    // The preset of a trial mode.
    void trial(Preset preset);

    // Carries out a garage command by name or by COMMANDS index; false (and the
    // record unchanged) when refused. On success dirty, and saved when persist.
    bool command(std::string_view op, int i, bool persist = true);
    bool command(int index, int i, bool persist = true);

    // The join spec of the active bay; with drop, the player comes on foot.
    sim::JoinSpec spec(bool drop = false) const;

    void ensure_inventory();
    std::vector<InventoryRow> inventory() const;

    // Books the gains of the player's car record into the record. `now` is the
    // unix time in seconds (the wall clock when not given).
    void credit(sim::Car& c);
    void credit(sim::Car& c, double now);

    // Makes a fleet kind the car of bay 0, stowing the current one.
    void _swap(int kind);

    // -- Fields --------------------------------------------------------------------------
    ProfileRecord data;
    std::string key;        // the profile file's path; empty: never saved
    bool dirty = false;
    std::int64_t previous = 0;         // car earnings already credited
    std::int64_t previous_damage = 0;  // damage silver already seen
    std::string reward_id;  // set by `open`

private:
    int bay() const;  // the active bay, 0..3
    bool _save_failing = false;  // the last save failed (reported once)
    // Set aside by `open`: storage for a full window of damage rows and their victim ids,
    // taken by `credit` when the record's rows outgrow their own, and a node for every
    // building's lock.
    std::vector<sim::DamageLock> _spare_rows;
    sim::SpareText _spare_victims;
    std::vector<std::map<std::string, double>::node_type> _spare_sites;
};

using sim::unix_now;  // the profile stamps saved locks with it

}  // namespace net
