// Held seats of shared rooms and the role change between vehicle and foot.

#include "net/server/service.h"

#include "net/career_checkpoint.h"
#include "sim/scratch.h"
#include "sim/shared_career.h"

namespace net {

void Service::_release(RoomEntry& entry, int slot) {
    auto it = entry.held.find(slot);
    if (it == entry.held.end()) return;
    if (it->second.profile) health.save(*it->second.profile);
    entry.world->leave(slot);  // the seat's bot takes it back
    entry.held.erase(it);
}

int Service::_earliest_held(const RoomEntry& entry) {
    int best = -1;
    const HeldSeat* first = nullptr;
    for (const auto& [slot, seat] : entry.held) {
        if (!first || seat.until < first->until || (seat.until == first->until && seat.order < first->order)) {
            first = &seat;
            best = slot;
        }
    }
    return best;
}

bool Service::_request_role(LinkRecord& link, bool on_foot) {
    if (!link.can_deploy || !link.room || !link.room->shared || link.guest) return false;
    if (link.drop == on_foot) return false;
    // Leaving the vehicle only from the garage.
    if (on_foot && !link.input.park) return false;
    _replace_role(link, on_foot);
    return true;
}

void Service::_replace_role(LinkRecord& link, bool on_foot) {
    if (!link.room || !link.profile) return;
    sim::Room& world = *link.room->world;
    if (link.slot < 0 || link.slot >= int(world.cars.size())) return;
    Profile& profile = *link.profile;
    profile.credit(world.cars[size_t(link.slot)]);
    health.save(profile);
    sim::JoinSpec spec = profile.spec(on_foot);
    spec.resumed = true;
    spec.play_time = world.played(link.slot);
    world.join(link.slot, spec);
    // The fresh car record's earnings start at 0.
    profile.previous = 0;
    profile.previous_damage = 0;
    link.drop = on_foot;
    link.input = sim::Input{};
    link.jump = link.fire = false;
    link.ready = !on_foot;
    link.start_by = frame + START_TICKS;
    link.roster = true;
}

void Service::_checkpoint(LinkRecord& link) {
    if (link.guest || !link.room || link.room->shared || !link.profile) return;
    // Gathered over the last record and written over the text it replaces, both keeping
    // their memory.
    SIM_SCRATCH sim::CareerCheckpoint kept;
    if (!link.room->world->checkpoint_into(kept)) return;
    std::optional<std::string>& career = link.profile->data.career;
    encode_checkpoint_into(career ? *career : career.emplace(), kept);
    link.profile->dirty = true;
}

void Service::_suspend(LinkRecord& link, std::unique_ptr<sim::Room> world) {
    if (!suspended.count(link.key)) {
        // At most `capacity` worlds are kept: the one kept first goes for a new one.
        while (int(suspended.size()) >= capacity && !suspended_order.empty()) {
            suspended.erase(suspended_order.front());
            suspended_order.erase(suspended_order.begin());
        }
    }
    std::erase(suspended_order, link.key);
    suspended[link.key] = {std::move(link.profile), std::move(world), frame + REJOIN_TICKS, link.session};
    suspended_order.push_back(link.key);
}

}  // namespace net
