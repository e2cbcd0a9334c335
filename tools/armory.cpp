/*
 * Draws every weapon of the range's vehicles, one for each seat and tier, into a single sheet and
 * writes a page with that sheet and the weapons' figures embedded. The order in which cells()
 * lists them is the shared key: a weapon's index gives its place in the studio, its id in the page
 * data and its tile among the thumbnails. run() leads the work: it reads the template, places and
 * checks the weapons, takes the picture, fills the page and, given a second argument, exports the
 * thumbnails. Any failed check ends it with 1 and a message.
 */
#include "armory.h"

#include <algorithm>
#include <cmath>

#include "vehicles/auto_pod.h"
#include "vehicles/kit.h"
#include "mesh/kit_axes.h"
#include "engine/gfx/image_ops.h"
#include "engine/gfx/image_write.h"
#include "figures/rider_rig.h"
#include "gltf_writer.h"
#include "net/files.h"
#include "net/profile.h"
#include "sim/armory.h"
#include "sim/modules.h"
#include "sim/range_trial.h"
#include "sim/room.h"
#include "sim/seats.h"
#include "studio.h"
#include "ui/gear_grid.h"

namespace tools::armory {

namespace mod = sim::modules;
using engine::Basis;
using engine::Vec3;

namespace {

// Also the width of a cell in world units, as each row is one unit high.
constexpr float ASPECT = float(CELL_WIDTH) / float(CELL_HEIGHT);
constexpr int SAMPLES = 4;
// For the sheet embedded in the page; the thumbnails are encoded with a setting of 100 instead.
constexpr float PAGE_QUALITY = 93.0f;
// Straight-alpha colour spread under the transparent margin before the sheet is scaled down
// (about its scale factor), so the small tiles get no dark fringe.
constexpr int BLEED = 4;

// Rounded to that many decimals; dividing by the power of ten gives the double nearest the
// decimal (multiplying by 0.01 would leave 1.3900000000000001 in the page).
double round_to(double v, int decimals) {
    // For example, 1.386 to two decimals becomes 138.6, then 139, then 139 / 100 = 1.39.
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

// Tells weapons mounted on the roof from those held by a rider. It settles both the class shown in
// the page and where take_weapon looks for the model.
bool remote(int code) { return code == mod::TURRET || code == mod::ROCKET; }

std::string weapon_class(const Cell& c) {
    if (remote(c.code)) return "Установка на машине";
    if (c.code != mod::BASIC) return std::string(mod::NAMES[size_t(c.code)]);
    // The basic code covers both revolvers and pistols, so only here does the item's form decide.
    const auto form = sim::armory::get_item(c.kind, c.seat, c.tier).form;
    return form == "snub" || form == "magnum" ? "Револьвер" : "Пистолет";
}

nlohmann::json step(const Cell& c, int id) {
    nlohmann::json s;
    s["name"] = mod::title(c.kind, c.seat, c.tier);
    s["class"] = weapon_class(c);
    // A mounted weapon also names a hand weapon of the same seat, taken from a fixed tier: 2
    // beside the turret and 1 beside the rocket.
    if (c.code == mod::TURRET) s["sidearm"] = mod::title(c.kind, c.seat, 2);
    if (c.code == mod::ROCKET) s["sidearm"] = mod::title(c.kind, c.seat, 1);
    s["power"] = round_to(mod::impact(c.kind, c.seat, c.tier), 2);
    s["code"] = c.code;
    s["gap"] = round_to(mod::cadence(c.kind, c.seat, c.tier, 0, false), 4);
    // Tier 0 costs nothing. Prices are asked for by the tier being upgraded from, so tier 3 uses
    // index 2.
    s["cost"] = c.tier == 0 ? 0 : net::Profile::gear_price(c.kind, c.seat, c.tier - 1);
    s["n"] = mod::rounds(c.kind, c.seat, c.tier);
    s["dps"] = nlohmann::json::array();
    s["pause"] = nlohmann::json::array();
    // Both arrays have four entries, in rank order from 0 to 3. The gap above is taken at rank 0
    // with the last argument false, the pause at each rank with it true.
    for (int rank = 0; rank < 4; ++rank) {
        s["dps"].push_back(round_to(mod::sustained(c.kind, c.seat, c.tier, rank), 2));
        s["pause"].push_back(round_to(mod::cadence(c.kind, c.seat, c.tier, rank, true), 2));
    }
    s["id"] = id;
    return s;
}

// The centre of cell n in the studio: one world unit a cell row, the camera on the sheet's centre.
Vec3 cell_centre(int n, int rows) {
    // The division n / COLUMNS is meant to drop the remainder, giving the row. With 10 rows, the
    // first row's centre lies at 5 - 0 - 0.5 = 4.5 and the last row's at 5 - 9 - 0.5 = -4.5, so
    // the sheet is centred on the origin.
    return {(float(n % COLUMNS) + 0.5f - COLUMNS / 2.0f) * ASPECT, rows / 2.0f - float(n / COLUMNS) - 0.5f, 0};
}

// The weapon of a cell, out of its kit or rider, in the studio at the origin with its turn
// applied; empty with the reason in error when the model is not there.
std::unique_ptr<engine::Node> take_weapon(Studio& studio, const Cell& c, Basis& turn, std::string& error) {
    // Only the wanted seat gets a tier above 0, so the model is built for this one weapon.
    std::vector<int> loadout(4, 0);
    loadout[size_t(c.seat)] = c.tier;
    if (remote(c.code)) {
        art::Kit kit;
        // The fourth level must agree with the first seat's loadout, so it is read from there: it
        // is the tier for seat 0 and 0 for the other seats.
        kit.setup(c.kind, {0, 0, 0, loadout[0]}, c.seat, loadout);
        if (!kit._pod || kit._pod->seat != c.seat) {
            error = "No roof pod for the seat";
            return nullptr;
        }
        art::AutoPod* pod = kit._pod;
        // The pod is taken out of the kit before the kit is destroyed at the end of this block.
        // The raw pointer stays valid because owned now holds the node.
        std::unique_ptr<engine::Node> owned = kit.remove_child(pod);
        // Drops the pod's place on the roof, so that it stands at the origin.
        pod->transform = {};
        if (c.code == mod::ROCKET) {
            pod->magazine(1.0f, false);
            pod->_turn = Basis{};
            // Replaces the head's whole basis, which removes any turn and keeps only the pod's
            // size.
            pod->_head->transform.basis = Basis::from_scale({pod->_size, pod->_size, pod->_size});
            if (!pod->_pair[0] || !pod->_pair[1] || !pod->_pair[0]->visible || !pod->_pair[1]->visible) {
                error = "The rocket pair does not show both missiles";
                return nullptr;
            }
            // Angles are in radians: -2.39 about y is roughly -137 degrees. Each sort of weapon
            // has its own fixed pose.
            turn = art::axes::rz(0.29f) * art::axes::rx(0.65f) * art::axes::ry(-2.39f);
            return owned;
        }
        if (pod->_plinth) pod->_plinth->mesh = art::AutoPod::_pedestal(true);
        // A bare car record that exists only to feed track(): not parked, beam yaw 0 and the
        // beam's end 1.54 units along negative z, which keeps the beam short enough to be framed
        // with the turret.
        sim::Car aim;
        aim.park = false;
        aim.beam_yaw = 0;
        aim.beam_end = sim::Vec3{0, 0, -1.54};
        pod->track(aim);
        // The beam is traced between world points: the pod stands in the studio for its tick.
        auto* placed = static_cast<art::AutoPod*>(studio.world.add_child(std::move(owned)));
        // Passes a time step of zero, so the beam is set up without any time going by.
        placed->tick(0, true);
        // Taken out again at once: the caller still has to measure, scale and place the weapon,
        // and it adds the node to the studio itself.
        owned = studio.world.remove_child(placed);
        if (!pod->_beam || !pod->_beam->visible) {
            error = "The turret's beam does not show";
            return nullptr;
        }
        turn = art::axes::rz(0.2f) * art::axes::rx(0.21f) * art::axes::ry(-2.31f);
        return owned;
    }
    // The kit's riders hand out the same gun as a rider fitted to the seat at that tier.
    figures::Crew rider;
    rider.setup(c.seat, c.kind, c.tier, sim::seats::capacity(c.kind));
    // The parent is checked too, because the gun can only be detached through it.
    if (!rider._prop || !rider._prop->parent()) {
        error = "No held gun for the seat";
        return nullptr;
    }
    // The gun must leave the rider here, as the rider is destroyed when the function returns.
    std::unique_ptr<engine::Node> gun = rider._prop->parent()->remove_child(rider._prop);
    gun->transform = {};
    turn = art::axes::rx(0.15f) * art::axes::ry(-1.8f);
    return gun;
}

}  // namespace

// Lists the weapons by model, then seat, then tier. Tiers run up to and including the limit, so a
// limit of 3 gives four cells. Any change of this order renumbers the sheet and must be matched by
// ui::GearGrid::index, or run() refuses.
std::vector<Cell> cells() {
    std::vector<Cell> out;
    for (int kind : sim::RangeTrial::MODELS)
        for (int seat = 0; seat < sim::seats::capacity(kind); ++seat)
            for (int tier = 0; tier <= sim::seats::limit(kind, seat); ++tier)
                out.push_back({kind, seat, tier, mod::type_for(kind, seat, tier)});
    return out;
}

// Division rounded up: with 8 columns, 16 cells need (16 + 7) / 8 = 2 rows and 17 need 24 / 8 = 3.
// No cells give no rows.
int rows(int cell_count) { return (cell_count + COLUMNS - 1) / COLUMNS; }

// Builds the nested list of models, seats and steps for the page. The index n runs on across all
// the loops and becomes each step's id, which works only because the loops visit models and seats
// in the same order as cells().
nlohmann::json data() {
    nlohmann::json models = nlohmann::json::array();
    const std::vector<Cell> all = cells();
    size_t n = 0;
    for (int kind : sim::RangeTrial::MODELS) {
        nlohmann::json model{{"id", kind}, {"name", sim::RangeTrial::title(kind)}, {"seats", nlohmann::json::array()}};
        for (int seat = 0; seat < sim::seats::capacity(kind); ++seat) {
            // The first seat comes with the vehicle at no price. The others are priced from index
            // 0, so seat 2 asks for price 1.
            nlohmann::json entry{{"hire", seat == 0 ? 0 : sim::seats::hire_price(kind, seat - 1)},
                                 {"steps", nlohmann::json::array()}};
            for (; n < all.size() && all[n].kind == kind && all[n].seat == seat; ++n)
                entry["steps"].push_back(step(all[n], int(n)));
            model["seats"].push_back(std::move(entry));
        }
        models.push_back(std::move(model));
    }
    return models;
}

// Puts the values in place of their marks, at every occurrence; a mark that the page lacks is
// passed over. The search resumes behind the inserted value, so a value that contains its own mark
// cannot cause an endless loop. The atlas goes last, which spares the other marks a search through
// its long text.
std::string fill(std::string page, int rows, const std::string& models, const std::string& atlas) {
    const std::pair<std::string, std::string> marks[] = {{"/* COLS */", std::to_string(COLUMNS)},
                                                         {"/* ROWS */", std::to_string(rows)},
                                                         {"/* MODELS */null", models},
                                                         {"/* ATLAS */", atlas}};
    for (const auto& [mark, value] : marks)
        for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + value.size()))
            page.replace(at, mark.size(), value);
    return page;
}

// Scales the sheet to thumbnail size and rounds each byte, alpha included, to a multiple of 17.
// That leaves 16 levels a channel: 100 becomes 102, and 255 stays 255 since it is 15 * 17, so
// nothing overflows.
engine::Image gear_atlas(const engine::Image& atlas, int rows) {
    engine::Image small = engine::image_ops::scale_bilinear(atlas, COLUMNS * TILE_WIDTH, rows * TILE_HEIGHT);
    for (uint8_t& b : small.rgba) b = uint8_t(std::lround(b / 17.0) * 17);
    return small;
}

// Looks at the drawn pixels and returns the index of the first cell with nothing visible, or -1
// when each cell shows something. The atlas must have the full cell size, not that of the
// thumbnails.
int first_empty_cell(const engine::Image& atlas, int cell_count) {
    for (int n = 0; n < cell_count; ++n) {
        const engine::Image cell = engine::image_ops::crop(atlas, (n % COLUMNS) * CELL_WIDTH, (n / COLUMNS) * CELL_HEIGHT,
                                                           CELL_WIDTH, CELL_HEIGHT);
        if (engine::image_ops::visible_box(cell).width == 0) return n;
    }
    return -1;
}

// The first argument is the folder that holds the template and receives the page; the optional
// second is the path for the thumbnail sheet.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return 1;
    const std::string folder = args[0];
    // A page without its template would be empty: refuse before any drawing.
    const std::string template_path = net::files::join(folder, TEMPLATE);
    const auto page_template = net::files::read(template_path);
    if (!page_template) {
        err << "Missing page template " << template_path << "\n";
        return 1;
    }
    const std::vector<Cell> all = cells();
    const int row_count = rows(int(all.size()));
    std::string why;
    auto studio = Studio::create(CELL_WIDTH * COLUMNS, CELL_HEIGHT * row_count, SAMPLES, &why);
    if (!studio) {
        err << why << "\n";
        return 1;
    }
    studio->set_ambient(engine::Color::hex(0xf1f3ff), 0.62f);
    // One world unit of view for each row, the same scale that cell_centre assumes.
    studio->camera->size = float(row_count);
    studio->camera->transform.origin = {0, 0, 12};
    studio->add_light({-0.6f, 0.8f, 0.66f}, engine::Color::hex(0xfff9ee), 1.15f);
    studio->add_light({0.5f, 0.2f, 0.39f}, engine::Color::hex(0xc4e7ff), 0.82f);
    studio->add_light({0.2f, 0.8f, -1.0f}, engine::Color::hex(0xb1ecff), 1.18f);

    int placed = 0;
    for (size_t n = 0; n < all.size(); ++n) {
        // The thumbnails are only useful if the range screen counts cells in the same way, so a
        // single mismatch stops the run before anything is written.
        if (ui::GearGrid::index(all[n].kind, all[n].seat, all[n].tier) != int(n)) {
            err << "Cell " << n << " is numbered otherwise on the range screen\n";
            return 1;
        }
        Basis turn;
        std::unique_ptr<engine::Node> weapon = take_weapon(*studio, all[n], turn, why);
        if (!weapon) {
            err << why << " in cell " << n << "\n";
            return 1;
        }
        weapon->transform = {turn, {}};
        // Measured with the turn applied but before scaling, because it is the turned outline that
        // has to fit the cell.
        const engine::Aabb box = shown_bounds(*weapon);
        const Vec3 size = box.size();
        // Besides catching an empty model, this keeps the divisions below from dividing by zero.
        if (box.empty || size.x <= 0 || size.y <= 0) {
            err << "Missing primary model in cell " << n << "\n";
            return 1;
        }
        // The tighter side decides: at most 93% of the cell's width and 90% of its height. In a
        // cell of aspect 2, a weapon 2 wide and 0.5 high gets min(0.93, 1.8) = 0.93.
        const float scale = std::min(0.93f * ASPECT / size.x, 0.9f / size.y);
        // Scaling about the origin moves the box's centre as well, so the scaled centre is
        // subtracted to bring the weapon to the middle of its cell.
        weapon->transform = {turn.scaled({scale, scale, scale}), cell_centre(int(n), row_count) - box.center() * scale};
        studio->world.add_child(std::move(weapon));
        ++placed;
    }
    if (placed != int(all.size())) {
        err << "Placed " << placed << " weapons for " << all.size() << " cells\n";
        return 1;
    }
    const engine::Image atlas = studio->picture();
    if (atlas.empty()) {
        err << "Cannot read the studio's picture\n";
        return 1;
    }
    // A model can have proper bounds and still draw nothing, so the finished picture is checked as
    // well.
    if (const int empty = first_empty_cell(atlas, int(all.size())); empty >= 0) {
        err << "Missing primary model in cell " << empty << "\n";
        return 1;
    }
    const std::vector<uint8_t> encoded = engine::image_write::webp(atlas, PAGE_QUALITY);
    if (encoded.empty()) {
        err << "Cannot encode the armory atlas\n";
        return 1;
    }
    const std::string page = fill(*page_template, row_count, data().dump(), base64(encoded));
    const std::string page_path = net::files::join(folder, PAGE);
    if (!net::files::write_atomic(page_path, page, {true, 0644})) {
        err << "Cannot write " << page_path << "\n";
        return 1;
    }
    if (args.size() > 1) {
        // Works on a copy made after the page's sheet was encoded, so the spread colour reaches
        // only the thumbnails.
        engine::Image bled = atlas;
        engine::image_ops::bleed(bled, BLEED);
        const std::vector<uint8_t> icons = engine::image_write::webp(gear_atlas(bled, row_count), 100.0f, true);
        // An empty encoding is never written, as the first test skips the second. The page has
        // already been saved by this point and stays in place if the export fails.
        if (icons.empty() ||
            !net::files::write_atomic(args[1], std::string_view(reinterpret_cast<const char*>(icons.data()), icons.size()),
                                      {true, 0644})) {
            err << "Cannot export the range thumbnails\n";
            return 1;
        }
    }
    out << "Armory " << all.size() << " props, " << sim::RangeTrial::MODELS.size() << " vehicles\n";
    return 0;
}

}  // namespace tools::armory
