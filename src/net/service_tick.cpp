// The server tick: input records, the room step, crediting and saving, the sending of
// snapshots on alternate ticks, and the one orderly shutdown.

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "net/files.h"
#include "net/service.h"
#include "net/wire.h"

namespace net {

namespace {

int64_t now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr double DT = sim::TICK;

}  // namespace

void Service::tick() {
    if (stopped_ || !listening_) return;
    const int64_t begin = now_us();
    ++frame;

    if (frame % PURGE_TICKS == 0) _purge();

    if (!stop_file.empty() && frame % STOP_TICKS == 0 && files::exists(stop_file)) {
        shutdown();
        if (quit) quit(0);
        return;
    }

    // Last room first, as a room may go while the list is walked.
    for (size_t i = rooms.size(); i-- > 0;)
        if (i < rooms.size()) _step_room(*rooms[i]);

    if (!health.path.empty()) health.tick(begin, now_us(), !clients.empty());
}

void Service::_purge() {
    for (auto it = suspended.begin(); it != suspended.end();) {
        if (it->second.until <= frame) {
            std::erase(suspended_order, it->first);
            it = suspended.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = trials.begin(); it != trials.end();) {
        if (it->second.until <= frame) {
            std::erase(trial_order, it->first);
            it = trials.erase(it);
        } else {
            ++it;
        }
    }
}

void Service::_step_room(RoomEntry& entry) {
    sim::Inputs inputs{};

    if (entry.shared) {
        std::vector<int> due;
        for (const auto& [slot, seat] : entry.held)
            if (seat.until <= frame) due.push_back(slot);
        for (int slot : due) _release(entry, slot);
        for (const auto& [slot, seat] : entry.held) {
            sim::Input parked;
            parked.park = true;
            inputs[size_t(slot)] = parked;
        }
        if (entry.members.empty()) {
            if (entry.held.empty()) _remove_room(&entry);
            return;
        }
    }

    // Each member's input record, its latched presses, and the markers of silence and start.
    for (const auto& [slot, link] : entry.members) {
        sim::Input rec = link->input;
        if (link->jump) rec.jump = true;
        if (link->fire) {
            rec.fire = true;
            rec.aim = link->aim;
            rec.pitch = link->pitch;
        }
        link->jump = link->fire = false;
        const bool old = frame - link->seen > INPUT_AGE;
        if (entry.shared && link->input.park) {
            rec = {};
            rec.garage = true;
        } else if (entry.shared && old) {
            rec = {};
        } else if (old) {
            rec = {};
            rec.park = !link->drop;
        }
        if (!link->ready && frame < link->start_by) {
            rec = {};
            rec.hold = true;
        }
        if (slot >= 0 && slot < int(inputs.size())) inputs[size_t(slot)] = rec;
    }

    sim::Room& world = *entry.world;
    world.step(DT, inputs);

    // A held seat's car record is still booked into its profile.
    for (auto& [slot, seat] : entry.held)
        if (seat.profile && slot >= 0 && slot < int(world.cars.size())) seat.profile->credit(world.cars[size_t(slot)]);

    // Rooms alternate: half of them send on each tick.
    const bool sending = (frame + entry.id) % 2 == 0;
    bool made[2] = {false, false};  // this tick's common bytes: plain, with bullet contacts

    for (const auto& [slot, link] : entry.members) {
        if (slot < 0 || slot >= int(world.cars.size()) || !link->profile) continue;
        sim::Car& c = world.cars[size_t(slot)];
        Profile& profile = *link->profile;
        profile.credit(c);

        // Every seat is saved every 4 s, staggered by seat (and by room in shared rooms).
        if (entry.shared) {
            if ((frame + 3 * entry.id + 7 * slot) % SAVE_TICKS == 0) health.save(profile);
        } else if (!career && frame % SAVE_TICKS == 6 * slot) {
            profile.save();
        }

        if (!sending || link->ws->state() != LinkState::open) continue;
        if (link->ws->queued_bytes() >= BACKLOG) {
            health.congested();
            continue;
        }

        // The common bytes are built once and shared by every member's queue; a buffer that
        // some queue still holds is left to it and a new one is made.
        const bool contacts = link->bullet_contacts && !world.bullet_contacts.empty();
        std::shared_ptr<wire::Bytes>& common = entry.snapshot[contacts ? 1 : 0];
        if (!made[contacts]) {
            if (!common || common.use_count() > 1) common = std::make_shared<wire::Bytes>();
            wire::world_into(*common, world, uint32_t(frame), contacts);
            made[contacts] = true;
        }
        std::array<uint8_t, wire::END> tail{};
        wire::personal_into(tail, c, {profile.data.selected, std::clamp(profile.data.slot, 0, 3), profile.data.coins});
        const size_t prefix = common->size() - tail.size();
        if (link->compact) {
            wire::Bytes whole(common->begin(), common->begin() + std::ptrdiff_t(prefix));
            whole.insert(whole.end(), tail.begin(), tail.end());
            link->ws->send_binary(wire::compact(whole));
        } else {
            link->ws->send_shared(common, prefix, tail);
        }
    }
}

void Service::shutdown() {
    if (stopped_) return;
    stopped_ = true;
    health.flush();

    const bool had_links = !clients.empty();
    const auto links = clients;
    for (const auto& link : links) _drop(link);

    // Held seats and suspended worlds keep profiles that no link holds any more.
    for (auto& entry : rooms)
        for (auto& [slot, seat] : entry->held)
            if (seat.profile) seat.profile->save();
    for (auto& [key, world] : suspended)
        if (world.profile) world.profile->save();
    rooms.clear();
    suspended.clear();

    if (listener_ && listening_) {
        listener_->stop();
        // Let the close frames of the dropped links go out; bounded, as a peer may not answer.
        if (had_links && native_) {
            const int64_t until = now_us() + 150'000;
            while (now_us() < until) {
                listener_->poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
}

}  // namespace net
