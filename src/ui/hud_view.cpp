// The client's view record taken into the HUD's own: the same keys, the lists copied or
// thinned, since the client's hold for the call only.
#include "ui/hud.h"

namespace ui {

// Most fields are copied name for name, so a field added to both records must be added here too,
// or the HUD keeps seeing its default. Three are treated differently: the terrain name, the site
// list and the other cars. The site list stays unset unless the player drives mission 2 or 3; on
// foot in mission 2, for example, nothing is copied.
ViewRecord Hud::record_of(const HudView& v) {
    ViewRecord r;
    r.garage = v.garage;
    r.walk = v.walk;
    r.career = v.career;
    r.trial = v.trial;
    r.works = v.works;
    r.bucket = v.bucket;
    r.squad = v.squad;
    r.laser = v.laser;
    r.max_frame_ms = v.max_frame_ms;
    r.max_world_ms = v.max_world_ms;
    r.test_drive = v.test_drive;
    r.stunt = v.stunt;
    r.stunt_target = v.stunt_target;
    r.stunt_peak = v.stunt_peak;
    r.roof_open = v.roof_open;
    r.online = v.online;
    r.room = v.room;
    r.humans = v.humans;
    r.bots = v.bots;
    r.quality = v.quality;
    r.quality_level = v.quality_level;
    r.mobile_rescue = v.mobile_rescue;
    r.minimal_render = v.minimal_render;
    r.sound = v.sound;
    r.voices = v.voices;
    r.captured = v.captured;
    r.coins = v.coins;
    r.silver_delta = v.silver_delta;
    r.kind = v.kind;
    r.title = v.title;
    r.slot = v.slot;
    r.starter_id = v.starter_id;
    r.levels = v.levels;
    r.prices = v.prices;
    r.loadout = v.loadout;
    r.skills = v.skills;
    r.crew = v.crew;
    r.capacity = v.capacity;
    r.wounds = v.wounds;
    r.ejected = v.ejected;
    r.mask = v.mask;
    r.dent_mask = v.dent_mask;
    r.core = v.core;
    r.repair_part = v.repair_part;
    r.repair = v.repair;
    r.repair_wait = v.repair_wait;
    r.repair_total = v.repair_total;
    r.service = v.service;
    r.pod_code = v.pod_code;
    r.pod_damage = v.pod_damage;
    r.pod_active = v.pod_active;
    r.pod_repair = v.pod_repair;
    r.starter = v.starter;
    r.render_fps = v.render_fps;
    r.render_scale = v.render_scale;
    r.walls = v.walls;
    r.rpg = v.rpg;
    r.vest = v.vest;
    r.tubes = v.tubes;
    r.rocket_wait = v.rocket_wait;
    r.rocket_reload = v.rocket_reload;
    r.first_person = v.first_person;
    r.aiming = v.aiming;
    r.crosshair = v.crosshair;
    r.altitude = v.altitude;
    r.out = v.out;
    r.v = v.v;
    // An empty terrain name is replaced by the word for asphalt, so the readers of the record need
    // no case for a blank one.
    r.terrain = v.terrain.empty() ? "Асфальт" : v.terrain;
    r.mission = v.mission;
    r.progress = v.progress;
    r.job_paid = v.job_paid;
    r.series = v.series;
    r.best = v.best;
    r.active = v.active;
    r.grace = v.grace;
    r.impact_pause = v.impact_pause;
    r.bonus = v.bonus;
    r.hint = v.hint;
    r.bearing = v.bearing;
    r.target_xz = v.target_xz;
    r.world_xz = v.world_xz;
    r.heading = v.heading;
    r.build = v.build;
    r.inside = v.inside;
    r.mode = v.mode;
    r.can_fire = v.can_fire;
    r.toast = v.toast;
    // The site list is read only while a building task is driven; copied then, since the
    // client's list holds for the call only.
    if (v.lots && !v.walk && (v.mission == 2 || v.mission == 3))
        r.lots = std::make_shared<const std::vector<sim::Site>>(*v.lots);
    // A null list leaves `r.others` empty. Otherwise each car is cut down to an `OtherCar`, and
    // room is reserved once because the final size is known.
    if (v.others) {
        r.others.reserve(v.others->size());
        for (const auto& c : *v.others) r.others.push_back(OtherCar::of(c));
    }
    return r;
}

// The interface's entry point. It converts the client's record and hands it to the overload that
// takes a `ViewRecord`. The converted record is a temporary that ends with this statement, so that
// overload has to copy or move whatever it keeps.
void Hud::update_view(const HudView& view) { update_view(record_of(view)); }

}  // namespace ui
