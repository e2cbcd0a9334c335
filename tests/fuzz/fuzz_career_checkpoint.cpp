// A career checkpoint comes back from a profile file, where anything may have happened to it:
// whatever its bytes, it decodes to a checkpoint whose stored form reads back the same, and a
// career room must start from it, step, and save a checkpoint that reads back the same.
//
// Starting two career rooms costs a hundred times what decoding does, and most inputs decode
// to a checkpoint seen before: the rooms run once per stored form, so the run covers many
// more inputs in its time.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "net/career_checkpoint.h"

namespace {

// A room restored from `saved`, as the server starts one.
void begin(sim::Career& room, const sim::CareerCheckpoint& saved) {
    room.wall_clock = [] { return 1.8e9; };
    room.begin(sim::JoinSpec{}, saved);
}

void check_rooms(const sim::CareerCheckpoint& saved) {
    sim::Career room;
    begin(room, saved);
    sim::Inputs in;
    in[0] = sim::Input{};
    in[0]->gas = true;
    for (int i = 0; i < 3; ++i) room.step(1.0 / 30.0, in);
    for (const sim::Car& c : room.cars)
        if (!sim::car_finite(c)) std::abort();
    const sim::CareerBulletin b = room.bulletin();
    if (!std::isfinite(b.time) || b.damage_left > sim::Room::CAREER_DAMAGE_LIMIT) std::abort();
    // What the room saves, a room of its own restores and saves unchanged.
    const std::string stored = net::encode_checkpoint(room.checkpoint());
    sim::Career again;
    begin(again, net::decode_checkpoint(stored));
    if (net::encode_checkpoint(again.checkpoint()) != stored) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sim::CareerCheckpoint saved = net::decode_checkpoint(text);
    const std::string stored = net::encode_checkpoint(saved);
    if (net::encode_checkpoint(net::decode_checkpoint(stored)) != stored) std::abort();

    static std::unordered_set<std::string> seen;
    if (seen.size() >= 100000) seen.clear();  // memory stays bounded over a long run
    if (seen.insert(stored).second) check_rooms(saved);
    return 0;
}
