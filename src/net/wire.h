#pragma once
// The game protocol's binary messages: the world snapshot a server sends every second tick,
// the input packet a client sends with its controls, and the two-byte control requests.
//
// Every message has its writer and its reader side by side, driven by the same constants.
// Readers take bytes from the network: every length is checked exactly, every value that
// later indexes a table is clamped or the message is dropped, and nothing raises.
//
// The codec is built into the browser client too, so it sees gzip only through `gzip` and
// `gunzip` below (zlib natively; stb's inflate and deflate in the browser build). The byte
// layer shared by every message (little-endian fields, rounding, scales) is wire_bytes.h.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "sim/map.h"
#include "sim/room.h"

namespace net::wire {

using Bytes = std::vector<uint8_t>;

// Snapshot forms (first byte) and sizes.
inline constexpr int VERSION = 19;   // plain room
inline constexpr int ATTITUDE = 20;  // room with earning bots (private career room)
inline constexpr int CASCADE = 21;   // shared career room
inline constexpr int HEADER = 10;
inline constexpr int WIDTH = 25;     // car entry; WIDTH + 2 in the ATTITUDE and CASCADE forms
inline constexpr int STREAK = 12;    // pulse entry
inline constexpr int END = 46;       // personal tail
inline constexpr int PEOPLE = sim::Room::DRIVERS;  // human seats with presence bits (plain, private career)
inline constexpr int SHARED_PEOPLE = sim::Room::FIRST_FOOT;  // seats of a shared career room
inline constexpr int COUNT = sim::Room::SLOT_COUNT;  // actor slots
inline constexpr int MAX_SNAPSHOT = 4096;
inline constexpr int MAX_PULSES = 44;
inline constexpr int MAX_SHOWN_SHOTS = 36;
inline constexpr int MIN_GZIP = 18;  // shortest gzip stream a reader considers

// Control requests: whole two-byte messages.
inline constexpr std::array<uint8_t, 2> request_gzip{71, 90};             // "GZ"
inline constexpr std::array<uint8_t, 2> request_bullet_contacts{66, 67};  // "BC"
inline constexpr std::array<uint8_t, 2> request_drop{68, 1};
inline constexpr std::array<uint8_t, 2> request_car{68, 0};

// The reader's copy of the fixed layout, made on first use.
const sim::Map& layout();
// Site bytes after the two building rows: storeys + 1 (mill phase) + ceil(mills / 2).
int extra_bytes();

// -- World snapshot -----------------------------------------------------------------------------

// What the personal tail takes from the recipient's profile record.
struct TailProfile {
    int selected = 0;     // the fleet car in bay 0
    int slot = 0;         // the active garage bay 0..3
    int64_t coins = 0;
};

// A car record as the client decodes it: the room's keys (in the snapshot's coarser form) and
// the few keys only a decoded copy has.
struct CarView : sim::Car {
    int dent_mask = 0;
    bool carrier = false;       // a trooper shows its rocket launcher
    bool pending_lane = false;  // `d` and `x` not projected yet (compact view)
    double repair_seconds = 0.0;  // recipient only
    double repair_total = 0.0;    // recipient only
};

struct FrameProfile {
    int starter = 0;
    int slot = 0;
    int64_t coins = 0;
    int road_best = 0;
};

// The client's world state for one frame.
struct FrameState {
    int64_t tick = -1;  // -1 offline
    int id = 0;         // the recipient's slot
    std::vector<CarView> cars;  // 44, index = slot
    std::shared_ptr<std::vector<sim::Site>> houses;
    std::vector<sim::Pulse> shots;
    std::vector<sim::Pulse> impacts;
    std::vector<sim::Pulse> bullet_contacts;
    FrameProfile profile;
    // Set by the client: its garage preview copy shows a catalogue car; the site bytes changed since
    // the last snapshot (absent: unknown; the stage clears it once read).
    bool showroom = false;
    std::optional<bool> sites_changed;
};

// The decoder's memory of the site bytes, owned by the caller. Without `changed` the cache is
// not used at all; the client starts it with `changed` = true.
struct SiteCache {
    std::optional<bool> changed;
    std::weak_ptr<const std::vector<sim::Site>> buffer;  // the list last decoded into
    Bytes bytes;  // the site bytes last decoded, mill phase byte 0
};

// The snapshot of a room, personal tail 0. A pure function of the room state and `tick`.
Bytes world(const sim::Room& room, uint32_t tick, bool include_bullet_contacts = false);
// The same into `out`, whose storage is reused when it is large enough.
void world_into(Bytes& out, const sim::Room& room, uint32_t tick, bool include_bullet_contacts = false);
// The most bytes a snapshot of the room can take: storage for it is always large enough.
size_t world_bytes_bound(const sim::Room& room);
// A copy of the common part with its tail filled for one recipient.
Bytes personal(std::span<const uint8_t> snapshot, const sim::Car& c, const TailProfile& p);
// Overwrites all 46 tail bytes in place (no allocation). A snapshot shorter than the tail is
// left alone.
void personal_into(std::span<uint8_t> snapshot, const sim::Car& c, const TailProfile& p);
// The gzip form when it pays, else the snapshot unchanged.
Bytes compact(std::span<const uint8_t> snapshot);

// `compact` kept for one recipient: the compressor is set up once and reset between messages
// (its streams are `gzip`'s byte for byte), and the snapshot is read in its two parts, so a send
// neither builds zlib's tables anew nor joins the parts first.
class Compactor {
public:
    Compactor();
    ~Compactor();
    Compactor(const Compactor&) = delete;
    Compactor& operator=(const Compactor&) = delete;
    // `compact` of head followed by tail; the bytes stay valid until the next call.
    std::span<const uint8_t> compact(std::span<const uint8_t> head, std::span<const uint8_t> tail);

private:
    struct Stream;  // the platform's compressor
    // The gzip stream of head and tail into out_; false on failure.
    bool _deflate(std::span<const uint8_t> head, std::span<const uint8_t> tail);
    std::unique_ptr<Stream> stream_;
    Bytes out_;
};
// The frame state of a snapshot (either form), or nothing when the bytes are not a valid one.
// `site_buffer` is filled in place when it has the layout's size; the cache and the buffer are
// written only once every check has passed.
std::optional<FrameState> decode(std::span<const uint8_t> bytes,
                                 std::shared_ptr<std::vector<sim::Site>> site_buffer = {},
                                 bool compact_view = false, SiteCache* site_cache = nullptr);

// -- Input packet and control requests ----------------------------------------------------------

// 3 bytes in a vehicle, 5 with an aim, 7 with an aim under manual control.
Bytes input_packet(const sim::Input& in);
// The input record of a packet; nothing unless it is 3, 5 or 7 bytes long and begins with 0.
std::optional<sim::Input> input_state(std::span<const uint8_t> bytes);

// A client's binary message, told apart by its length and first byte.
enum class Message {
    ignored,
    gzip,             // request_gzip
    bullet_contacts,  // request_bullet_contacts
    drop,             // request_drop
    car,              // request_car
    timing_report,    // 16 or 28 bytes
    input,            // input packet
    garage,           // garage command, first byte 1..8
};
Message classify(std::span<const uint8_t> bytes);

// Garage command: 3 bytes, the command index (1..LAST_GARAGE, into the profile's `COMMANDS`),
// its argument, and for `train` the crew rank the client shows for that seat (else 0).
inline constexpr int LAST_GARAGE = 8;
struct GarageCommand {
    int index = 0;
    int argument = 0;
    int shown_rank = 0;
};
// The command of a message, or nothing unless it is 3 bytes long with an index 1..LAST_GARAGE.
std::optional<GarageCommand> garage_command(std::span<const uint8_t> bytes);

// -- gzip of the platform -----------------------------------------------------------------------

// The gzip stream (RFC 1952) of the data; empty on failure.
Bytes gzip(std::span<const uint8_t> data);
// The inflated data when the stream is whole and inflates to exactly `expected` bytes.
std::optional<Bytes> gunzip(std::span<const uint8_t> data, size_t expected);

// The same over stb's deflate and inflate with our own framing: the browser build's form, built
// everywhere so the native tests hold it against zlib. `stb_gunzip` also checks the CRC-32.
Bytes stb_gzip(std::span<const uint8_t> data);
std::optional<Bytes> stb_gunzip(std::span<const uint8_t> data, size_t expected);

}  // namespace net::wire
