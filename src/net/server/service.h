#pragma once
// The game server: the listener with one WebSocket link per client, the hello that places a
// link in a room, the reading of every message a placed client sends, the 30 Hz tick that
// steps the rooms and sends the snapshots, and the one orderly shutdown.
//
// service.cpp holds options, accepting, reading, hellos, matchmaking and dropping;
// service_held.cpp the held seats of shared rooms and the role change; service_tick.cpp the
// tick, the sending and the shutdown.
//
// The server draws nothing and owns no loop: the launcher calls `poll` on every rendered frame
// and `tick` on every fixed-rate step, and hands in the two hooks below. One thread; link
// records need no locks, and presses that arrive between two ticks wait in their latches.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/health_log.h"
#include "net/profile.h"
#include "net/io/socket.h"
#include "sim/room.h"

namespace net {

namespace wire {
class Compactor;
}

class Service {
public:
    static constexpr uint16_t PORT = 9687;
    static constexpr int MAX_ACCEPTS = 16;     // new connections taken per frame
    static constexpr int MAX_READS = 12;       // messages read per link per frame
    static constexpr int HELLO_TICKS = 180;    // an unplaced link may stay this long
    static constexpr int SILENCE_TICKS = 600;  // a placed link may stay silent this long
    // A link with the same identity silent this long is taken for one the client has given up
    // on: the client's own silence limit (4.5 s).
    static constexpr int STALE_TICKS = 135;
    static constexpr int INPUT_AGE = 18;        // older inputs count as no input
    static constexpr int START_TICKS = 150;     // a new seat is held this long without input
    static constexpr int REJECT_TICKS = 30;     // a refused link may finish closing this long
    static constexpr int SAVE_TICKS = 120;      // the plain server's save cadence
    static constexpr int PURGE_TICKS = 900;     // suspended worlds and trials are purged
    static constexpr int STOP_TICKS = 10;       // the stop file is looked for this often
    static constexpr int REPORT_TICKS = 40;     // one timing report per link per this many
    static constexpr std::size_t BACKLOG = 2048;  // queued bytes that skip a send
    static constexpr int PLAYERS = sim::Room::DRIVERS;  // human seats of a plain room
    static constexpr int SHARED_SEATS = sim::Room::FIRST_FOOT;  // human seats of a shared career room
    static constexpr int RETURN_TICKS = 12 * sim::TICK_RATE;
    static constexpr int REJOIN_TICKS = 90 * sim::TICK_RATE;
    static constexpr int TRIAL_TICKS = 600 * sim::TICK_RATE;
    static constexpr std::size_t MAX_TRIALS = 24;
    // Traffic a client never sends: a link that sends more messages than this a second of
    // server ticks, or this many unusable ones in a window of ticks, is dropped so that it
    // cannot crowd out the others.
    static constexpr int TRAFFIC_WINDOW = sim::TICK_RATE;
    static constexpr int FLOOD_LIMIT = 240;
    static constexpr int GARBAGE_LIMIT = 48;
    // A stall of the server (a gap of this many microseconds between two frames, up to
    // STALL_SECONDS) gives every link room for what its player sent meanwhile: STALL_RATE
    // messages a second of it, twice what a client sends.
    static constexpr int64_t STALL_US = 1'000'000;
    static constexpr int STALL_SECONDS = 30;
    static constexpr int STALL_RATE = 60;
    // A connection must finish its WebSocket upgrade within this many ticks.
    static constexpr int UPGRADE_TICKS = 2 * sim::TICK_RATE;
    // A link that has finished its upgrade has this long for its hello (a slow honest round
    // trip) before links of its own address, or of one holding as many, may close it for room.
    static constexpr int HELLO_GRACE_TICKS = sim::TICK_RATE;
    // Links of an address closed before they placed a player (made room for, refused, cut
    // for abuse) weigh on it as though it still held them, half as much after each this many
    // ticks: an address whose links never come to a hello loses its links before one whose
    // links do, however few each holds at a time.
    static constexpr int LOST_HALF_TICKS = 2 * sim::TICK_RATE;
    // A link closed to make room was no abuse: its client may try again soon.
    static constexpr int MAKE_ROOM_CLOSE = 1013;
    // At most one ABUSE line per peer address in this many ticks; the rest are counted.
    static constexpr int ABUSE_TICKS = 10 * sim::TICK_RATE;
    static constexpr int FLOOD_CLOSE = 1008;
    static constexpr int ROOM_LIMIT_CLOSE = 1008;
    static constexpr std::string_view ROOM_LIMIT = "Room limit";

    struct RoomEntry;

    // One accepted connection.
    struct LinkRecord {
        std::unique_ptr<Link> ws;
        int64_t seen = 0;       // tick of the last input packet or other 3-byte message
        sim::Input input;       // the last input record
        bool jump = false;      // press latches
        bool fire = false;
        std::string key;        // identity token; empty until a hello places the link
        bool guest = false;
        RoomEntry* room = nullptr;
        int slot = -1;
        std::unique_ptr<Profile> profile;
        bool trial = false;
        std::string session;    // trial mode, or page id, or empty
        bool resumed = false;
        bool can_deploy = false;
        bool drop = false;      // on foot
        bool ready = false;
        int64_t start_by = 0;
        double aim = sim::Room::NO_AIM;  // latched with a shot
        double pitch = 0.0;
        bool compact = false;
        std::shared_ptr<wire::Compactor> compactor;  // made at the first compact send
        bool bullet_contacts = false;
        // What the last snapshot sent on a career server showed, and whether a roster (with
        // the inventory) is owed with the next bulletin.
        bool roster = false;
        bool sent_park = false;
        bool sent_running = false;
        int sent_humans = 0;
        int sent_bots = -1;
        int64_t last_world = -30;
        int64_t measured = -REPORT_TICKS;
        std::optional<int64_t> reject_by;
        bool detached = false;
        // Unusable messages of the current window of ticks.
        int64_t window_start = 0;
        int64_t serial = 0;  // order of acceptance
        std::optional<int64_t> upgraded;  // tick its WebSocket upgrade was seen finished
        int window_garbage = 0;
        // Messages the link may still send before it counts as a flood, and the tick when
        // that was reckoned.
        double allowance = FLOOD_LIMIT;
        int64_t allowance_tick = 0;
    };

    // A public shared-room seat kept for a player who dropped.
    struct HeldSeat {
        std::unique_ptr<Profile> profile;
        std::string key;
        int64_t until = 0;
        std::string page;
        int64_t order = 0;  // holding order, for ties of `until`
    };

    struct RoomEntry {
        int id = 0;
        std::unique_ptr<sim::Room> world;
        // slot -> link of a connected player, in the order the members joined.
        std::vector<std::pair<int, std::shared_ptr<LinkRecord>>> members;
        std::map<int, HeldSeat> held;
        bool shared = false;
        // The common bytes of the last snapshot (plain, with bullet contacts), shared by the
        // send queues of the members and reused once no queue holds them.
        std::shared_ptr<std::vector<uint8_t>> snapshot[2];
        // Earlier snapshots' buffers that a slow member's queue still held when the room sent
        // again, kept to be reused once it lets them go.
        std::array<std::shared_ptr<std::vector<uint8_t>>, 4> spare_snapshots;

        LinkRecord* member(int slot) const;
    };

    // A private career world kept whole for a quick rejoin.
    struct Suspended {
        std::unique_ptr<Profile> profile;
        std::unique_ptr<sim::Room> world;
        int64_t until = 0;
        std::string session;
    };

    // A career trial's profile record kept for a quick rejoin.
    struct TrialEntry {
        int64_t until = 0;
        ProfileRecord data;
        std::string session;
    };

    // With no listener given, `listen` opens the native one.
    explicit Service(std::unique_ptr<Listener> listener = nullptr);
    virtual ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Reads the server options from the user arguments, opens the listener, sets the frame cap
    // and prints the ready banner. False (with the reason on standard error) when it cannot.
    bool listen(const std::vector<std::string>& args);

    // Per rendered frame: accept, read every link, drop dead or silent ones, set the frame cap.
    void poll();
    // Per fixed-rate tick (30 a second): step every room and send.
    void tick();
    // The one orderly way out: every link dropped and every profile saved, the listener
    // stopped. Safe to call more than once; the destructor calls it too.
    void shutdown();
    bool stopped() const { return stopped_; }

    // Hooks into the loop the launcher runs.
    std::function<void(int fps)> set_frame_cap;
    std::function<void(int code)> quit;

    // -- Fields ----------------------------------------------------------------------------
    bool career = false;
    bool shared = false;
    bool gateway = false;
    int capacity = 5;
    int public_capacity = 3;
    std::string stop_file;
    std::string web_folder;  // `--web=`: the browser client's files, served on the game port
    std::string bind = "127.0.0.1";
    uint16_t port = PORT;
    // Peers whose socket path may carry an identity (the account gateway); loopback only
    // unless `--gateway-peers=` names others. Compared as addresses, not as text.
    std::vector<std::string> gateway_peers{"127.0.0.1", "::1"};
    std::vector<std::shared_ptr<LinkRecord>> clients;
    std::vector<std::unique_ptr<RoomEntry>> rooms;
    int serial = 0;
    int64_t frame = 0;  // the server tick counter
    int career_saves_left = 0;  // private-world saves still allowed in this tick
    std::map<std::string, TrialEntry> trials;
    std::vector<std::string> trial_order;  // keys of `trials`, oldest first
    std::map<std::string, Suspended> suspended;
    std::vector<std::string> suspended_order;
    HealthLog health;

    // The most links accepted at once.
    int link_limit() const;
    // The most links that have not placed a player yet: the rest of the table is kept for
    // those that have.
    int unfinished_limit() const { return link_limit() / 2; }
    // The most private worlds one peer address may hold (loopback peers, a career host's own
    // page or its proxy, and the gateway peers of an account gateway excepted), so that one
    // address cannot take every world.
    int peer_worlds() const { return std::max(1, (capacity + 1) / 2); }
    // Whether an address is one of `gateway_peers`, in whatever form either is written.
    bool gateway_peer(const std::string& address) const;
    uint16_t bound_port() const;

    // The identity carried by a gateway's socket path: the text between the first "/vuda/"
    // and the next (or the end), with `owner` when the path ends in "/owner/vuda/" + token.
    struct PathIdentity {
        std::string key;
        bool owner = false;
    };
    static std::optional<PathIdentity> path_identity(std::string_view path);

protected:
    void _accept();
    void _read(const std::shared_ptr<LinkRecord>& link);
    bool _hello(const std::shared_ptr<LinkRecord>& link, std::span<const uint8_t> bytes);
    bool _place(const std::shared_ptr<LinkRecord>& link, std::string key, bool drop, std::string mode,
                std::string page);
    // One message of a placed link; `changed` tells whether the batch changed the garage.
    void _message(LinkRecord& link, const Message& m, bool& changed);
    void _input(LinkRecord& link, std::span<const uint8_t> bytes);
    bool _garage(LinkRecord& link, std::span<const uint8_t> bytes);
    // A link that never placed a player is cut at once (see Link::cut); a player's closes.
    void _drop(const std::shared_ptr<LinkRecord>& link, int code = 1000);
    // Drops a link for abuse, with one line on standard error that names the peer.
    void _drop_abuse(const std::shared_ptr<LinkRecord>& link, std::string_view reason);
    // Counts one message; false, with the reason, once the link floods.
    bool _traffic(LinkRecord& link, bool garbage, std::string_view& reason);
    // Closes one unplaced link so that a newcomer of this peer can be taken: one of the
    // address that weighs most (links held now and lost lately), those still in their upgrade
    // first, then those past their grace for the hello, then the rest, the oldest first; never
    // one of a lighter address, nor one taken in this frame's accepting, nor one within its
    // grace for the newcomer of an address as heavy as its own. False when there is none.
    bool _make_room(const std::string& peer);
    int _unfinished_links() const;
    // What an address's lost links weigh now, and one more lost.
    double _lost_of(const std::string& peer) const;
    void _count_lost(const std::string& peer);
    // Whether the per-address limits apply to this peer.
    bool _limited_peer(const std::string& peer) const { return !(gateway && gateway_peer(peer)); }
    // One ABUSE line, or a count for the next one when this peer had a line lately.
    void _abuse_line(const std::string& peer, std::string_view reason);
    void _flush_abuse_lines();
    // Monotonic microseconds (virtual so that tests can stop time).
    virtual int64_t _clock_us() const;
    void _remove_room(RoomEntry* entry);

    struct Match {
        RoomEntry* room = nullptr;  // an existing room
        bool create = false;        // a new room is asked for
        int id = 0;                 // its id when the choice fixes one (shared rooms)
        bool full = false;
    };
    Match _match(const std::string& key, bool is_public);
    // A new room for a hello (virtual so that tests can watch the steps).
    virtual std::unique_ptr<sim::Room> _new_world(bool is_public) const;
    int _free_slot(const RoomEntry& entry, const std::string& key) const;
    // The hello's steps. The identity the gateway handed in with the socket path; false when
    // this peer may not hand one in or the path names none.
    bool _gateway_identity(const LinkRecord& link, std::string& key, bool& owner) const;
    // The same identity on another link: a career page's old link is replaced, a stale one
    // let go, else this link plays as a guest under a temporary key (false: none could be made).
    bool _claim_identity(const std::shared_ptr<LinkRecord>& link, std::string& key, const std::string& session,
                         bool& guest);
    // How many seats of private rooms this address holds.
    int _private_worlds_of(const std::string& peer) const;
    // The new room a match asks for, on the resumed world when there is one; nullptr when no
    // world could be made.
    RoomEntry* _open_room(const Match& match, bool is_public, std::optional<Suspended>& resume);
    // Ends the held seat of this slot: the player's own comes back with its profile and page,
    // anyone else's is saved and its car leaves.
    void _take_held_seat(RoomEntry& entry, int slot, const std::string& key, std::unique_ptr<Profile>& profile,
                         std::string& held_page, bool& resumed);
    // The profile when none was held: a trial's preset (or its cached record), a guest's
    // fresh one, or the player's file.
    void _open_profile(std::unique_ptr<Profile>& profile, const std::string& key, const Profile::Trial* trial,
                       const std::string& mode, bool guest);
    // A new seat's car into the world: a shared room's join, a career world's start with the
    // mode's arrangement, or a plain join.
    void _join_world(LinkRecord& link, RoomEntry& entry, int slot, bool is_public, bool drop, const std::string& mode);
    void _release(RoomEntry& entry, int slot);
    // The held seat that expires first (the first held on a tie); -1 when none.
    static int _earliest_held(const RoomEntry& entry);
    // A player of a shared room leaves the vehicle (on_foot) or returns into it.
    bool _request_role(LinkRecord& link, bool on_foot);
    void _replace_role(LinkRecord& link, bool on_foot);
    void _purge();
    void _step_room(RoomEntry& entry);
    // The career checkpoint of a link's private world into its profile record.
    void _checkpoint(LinkRecord& link);
    // Keeps a dropped link's running private world for a quick rejoin.
    void _suspend(LinkRecord& link, std::unique_ptr<sim::Room> world);
    // A member's career bulletin of this tick; false when its send failed.
    struct Bulletins;
    bool _bulletin(RoomEntry& entry, int slot, LinkRecord& link, bool garage, Bulletins& cache);
    void _say(const std::string& line) const;

private:
    std::unique_ptr<Listener> listener_;
    bool listening_ = false;
    bool native_ = false;  // the listener is the network's, not a test's
    bool stopped_ = false;
    int cap_ = 0;
    int64_t held_count_ = 0;
    int64_t last_poll_us_ = -1;
    // Per peer address: the tick of its last ABUSE line, and the lines held back since.
    struct AbuseLines {
        int64_t last = 0;
        int held = 0;
        std::string reason;
    };
    std::map<std::string, AbuseLines> abuse_lines_;
    // Per peer address: its lost links' weight as of a tick (see LOST_HALF_TICKS).
    struct Lost {
        double weight = 0;
        int64_t tick = 0;
    };
    std::map<std::string, Lost> lost_;
    int64_t lost_pruned_ = 0;
    int abuse_held_ = 0;
    int64_t serial_ = 0;        // of the next accepted link
    int64_t batch_start_ = 0;   // of the first link this frame's accepting took
    // Kept between frames so that their storage is reused: the links a frame walks, and the
    // message it reads into.
    std::vector<std::shared_ptr<LinkRecord>> polled_;
    Message inbox_;
};

}  // namespace net
