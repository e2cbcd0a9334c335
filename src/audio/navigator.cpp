/*
 * Chooses one spoken route hint at a time from the car's motion and the ramps and houses around
 * it. update paces the scans, asks pick for a key and, once the voice player accepts the clip,
 * writes the outcome back into the feed's nav state. pick tries the general hints first, then
 * ramps, then houses, and filters each place through side and clear_path. The class holds no state
 * of its own, so pauses, heard keys and the ramp list all travel with nav.
 */
#include "audio/navigator.h"

#include <algorithm>
#include <cmath>

#include "audio/reactions.h"
#include "engine/gfx/camera.h"
#include "sim/kinds.h"
#include "sim/stunts.h"

namespace audio {

const std::array<Navigator::Hint, 10>& Navigator::HINTS() {
    static const std::array<Hint, 10> hints{{
        {"left", "nav_left.ogg", "← Трамплин слева  ·  Целься в крышу"},
        {"right", "nav_right.ogg", "Трамплин справа  ·  Газу! →"},
        {"launch", "nav_launch.ogg", "Трамплин впереди  ·  От 12 м дают серебро"},
        {"house_l", "nav_house_l.ogg", "← Дом слева  ·  За снос до 35"},
        {"house_r", "nav_house_r.ogg", "Дом справа  ·  За снос до 35 →"},
        {"road", "nav_road.ogg", "Ещё немного  ·  За 30 с на трассе от 30"},
        {"stale", "nav_stale.ogg", "Давай потрюкачим? За пролом крыши ещё 8"},
        {"shop", "nav_shop.ogg", "Хватает на машину  ·  Гараж → Магазин"},
        {"stunt", "nav_stunt.ogg", "Ещё один трамплин до розыска"},
        {"repair", "nav_repair.ogg", "Остановись у развалин на 3 с  ·  До 35"},
    }};
    return hints;
}

const Navigator::Hint* Navigator::hint(std::string_view key) {
    for (const Hint& h : HINTS())
        if (h.key == key) return &h;
    return nullptr;
}

void Navigator::update(const sim::Car& c, std::span<const sim::Site> houses, const engine::Camera* camera,
                       net::CareerFeed& feed, VoicePlayer* player, bool trial, int64_t wallet, sim::Vec2 viewport) {
    net::CareerNavigator& nav = feed.nav;
    const double played = feed.played;
    // The negated comparison also turns away a NaN play time. Later of the two times wins: scan
    // spaces the searches, next keeps a pause after a spoken hint.
    if (!feed.running || !(played < WINDOW) || played < std::max(nav.scan, nav.next)) return;
    nav.scan = played + 0.18;
    if (!feed.tips) feed.tips.emplace();
    feed.tips->shop = trial && wallet >= 3000;
    const std::string key = pick(nav, c, houses, camera, played, *feed.tips, viewport);
    const Hint* h = hint(key);
    // An empty key from pick matches no hint and ends here. A refusal by the player leaves the key
    // unheard and next unchanged, so the same hint can be tried again at the next scan, 0.18 s
    // later.
    if (!h || !player || !player->prompt(h->clip)) return;
    nav.heard.insert(key);
    nav.line = std::string(h->line);
    nav.until = played + 2.7;
    // Counted from the start of the line: a hint spoken at 50 s is shown until 52.7 s and the next
    // can come at 66 s.
    nav.next = played + 16.0;
}

void Navigator::build_ramps(net::CareerNavigator& nav, std::span<const sim::Site> houses) {
    nav.ramps.clear();
    // The entry point lies ENTRY out from the ramp and the direction points back at it. Adding 8
    // to the route id keeps these takeoff numbers apart from the pads' 1, 3, 5 and 7, which
    // matters when pick looks them up in tips.locked.
    for (const sim::Ramp& r : sim::stunts::routes(houses, true))
        nav.ramps.push_back({r.pos + r.out * sim::stunts::ENTRY, -r.out, 8 + r.id});
    for (int i = 1; i < 8; i += 2) {
        // Odd eighths of the track, 0.58 of the way into each: i = 1 gives 1.58 / 8, or 0.1975 of
        // LENGTH.
        const double d = (i + 0.58) * sim::Map::LENGTH / 8.0;
        nav.ramps.push_back({sim::Map::at(d, sim::Room::PAD_X[size_t(i)]), sim::Room::forward(sim::Map::yaw(d)), i});
    }
}

std::string Navigator::pick(net::CareerNavigator& nav, const sim::Car& c, std::span<const sim::Site> houses,
                            const engine::Camera* camera, double played, const sim::RouteTips& tips,
                            sim::Vec2 viewport) {
    // No hint while the car is slow, airborne, wrecked, rebuilding, parked or freshly hit, since
    // the directions would be of no use then.
    if (c.v < 5.0 || c.z > 0.16 || c.core == 3 || c.rebuilding || c.park || (c.ejected & 1) || c.hit_flash > 0.0)
        return "";
    if (played >= WINDOW || played < nav.next) return "";
    const auto heard = [&](std::string_view k) { return nav.heard.count(std::string(k)) != 0; };
    if (!heard("road") && c.road_ticks >= 60 && c.road_ticks < 690) return "road";
    if (tips.shop && !heard("shop")) return "shop";
    if (tips.almost && !heard("stunt")) return "stunt";
    // Built once per nav and then reused; an empty list is what triggers the build.
    if (nav.ramps.empty()) build_ramps(nav, houses);
    const sim::Vec2 f = sim::Room::forward(c.yaw);
    // The least distance ahead grows with speed so that the line can be heard in time: 20 m/s asks
    // for 38.8 m, under about 13.4 m/s it stays 26 m and above about 40.2 m/s it stays 78 m.
    const double wait = std::clamp(c.v * 1.94, 26.0, 78.0);
    double best = 116.0;
    std::string answer;
    for (const net::CareerNavigator::Ramp& r : nav.ramps) {
        const sim::Vec2 d = r.point - c.pos;
        const double len = d.length();
        // For unit vectors the two limits mean heading within about 59 degrees of the jump
        // direction, and the entry lying within about 49 degrees of it, so a ramp is not offered
        // from behind or from the side.
        if (len >= best || len <= 0.0 || f.dot(r.direction) < 0.52 || (d / len).dot(r.direction) < 0.66) continue;
        if (tips.limit || std::find(tips.locked.begin(), tips.locked.end(), r.takeoff) != tips.locked.end()) continue;
        const int s = side(c, r.point, camera, wait, viewport);
        if (s == 9) continue;
        const char* key = s < 0 ? "left" : s > 0 ? "right" : "launch";
        // A key already heard drops this ramp but not the search, so a farther ramp on another
        // side can still win.
        if (heard(key) || !clear_path(c.pos, r.point, houses)) continue;
        best = len;
        answer = key;
    }
    if (!answer.empty()) return answer;
    if (c.road_ticks >= 1260 && !heard("stale")) return "stale";
    // Ramps gave nothing if control gets here, so best is still 116 and houses are judged by their
    // own distance.
    const int buildings = std::min(int(houses.size()), std::max(0, sim::Map::buildings));
    for (int id = 0; id < buildings; ++id) {
        const sim::Site& h = houses[size_t(id)];
        const double dist = (h.pos - c.pos).length();
        if (dist >= best || h.grace > 0.0 || std::find(tips.sites.begin(), tips.sites.end(), id) != tips.sites.end())
            continue;
        const int s = side(c, h.pos, camera, wait, viewport);
        if (s == 9) continue;
        // A ruin gets the same key on every side, but just for the two vehicle kinds tested below.
        // A standing house needs a clear left or right, as there is no line for one dead ahead.
        const char* key = !h.built ? "repair" : s < 0 ? "house_l" : "house_r";
        if (!h.built && c.kind != sim::kinds::DUMP_TRUCK && c.kind != sim::kinds::EXCAVATOR) continue;
        if (h.built && s == 0) continue;
        // The target house is passed as the one to ignore, or it could block the way to itself.
        if (heard(key) || !clear_path(c.pos, h.pos, houses, id)) continue;
        best = dist;
        answer = key;
    }
    return answer;
}

int Navigator::side(const sim::Car& c, sim::Vec2 point, const engine::Camera* camera, double minimum,
                    sim::Vec2 viewport) {
    const sim::Vec2 delta = point - c.pos;
    const sim::Vec2 f = sim::Room::forward(c.yaw);
    const double along = f.dot(delta);
    // Cross product of heading and delta: its size is the sideways distance, positive to the
    // right. With along it describes the point in the car's own frame.
    const double offset = f.x * delta.y - f.y * delta.x;
    // The cone opens 0.7 m sideways per metre ahead, about 35 degrees: at 50 m ahead, 36 m aside
    // is rejected and 34 m passes.
    if (along < minimum || along > 109.0 || std::fabs(offset) > 0.7 * along) return 9;
    if (camera && viewport.x > 0 && viewport.y > 0) {
        const engine::Vec3 p{float(point.x), 1.3f, float(point.y)};
        const engine::Vec4 clip = camera->projection_matrix(float(viewport.x / viewport.y)) * camera->view_matrix() *
                                  engine::Vec4{p.x, p.y, p.z, 1.0f};
        const float w = clip.w;
        // The point must be inside the clip volume. Testing w first keeps points behind the camera
        // out and makes the division below valid.
        if (!(w > 0.0f) || std::fabs(clip.x) > w || std::fabs(clip.y) > w || std::fabs(clip.z) > w) return 9;
        const double dx = (clip.x / w * 0.5 + 0.5) - 0.5;
        // dx is the distance from the screen centre in screen widths. If the camera shows the
        // point on the other side from where the car has it, the spoken side would mislead, so it
        // is not shown.
        if (std::fabs(dx) > 0.46 || dx * offset < 0.0) return 9;
        if (std::fabs(dx) < 0.045) return 0;
    }
    // Reached without a camera, or when the point is clearly off centre on screen; within 3 m of
    // the car's line still counts as ahead.
    if (std::fabs(offset) < 3.0) return 0;
    return offset > 0.0 ? 1 : -1;
}

bool Navigator::clear_path(sim::Vec2 start, sim::Vec2 point, std::span<const sim::Site> houses, int ignore) {
    const sim::Vec2 span = point - start;
    const double len_sq = span.length_sq();
    if (len_sq <= 0.0) return true;
    const int buildings = std::min(int(houses.size()), std::max(0, sim::Map::buildings));
    for (int i = 0; i < buildings; ++i) {
        if (i == ignore || !houses[size_t(i)].built) continue;
        const sim::Vec2 offset = houses[size_t(i)].pos - start;
        const double t = offset.dot(span) / len_sq;
        // t is the foot of the perpendicular along the segment, so buildings behind the start or
        // past the end never block. From (0, 0) to (40, 0), a building at (20, 4) has t = 0.5 and
        // 16 left, which blocks; at (20, 5) the 25 left lets it through.
        if (t > 0.0 && t < 1.0 && (offset - span * t).length_sq() < 22.0) return false;
    }
    return true;
}

}  // namespace audio
