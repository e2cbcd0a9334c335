/*
 * Gathers the showroom's cars, the road, the stunt ramps and the exit point into one JSON document
 * and writes it to the path given as the first argument. run asks text for the content, text
 * serialises what guide builds, and guide calls car_row for each model and xy for each map point.
 * Nothing is kept between calls.
 */
#include "guide_data.h"

#include <cmath>

#include "net/files.h"
#include "sim/map.h"
#include "sim/modules.h"
#include "sim/seats.h"
#include "sim/showroom.h"
#include "sim/stunts.h"

namespace tools::guide_data {

namespace {

using nlohmann::json;


json car_row(int id) {
    const sim::showroom::Entry e = sim::showroom::entry(id);
    const sim::fleet::Tune stock = sim::showroom::stats(id, {0, 0, 0, 0});
    const sim::fleet::Tune full = sim::showroom::stats(id, {3, 3, 3, 0});
    // A model without prices gives null here; cost and parts then hold empty arrays, so the row
    // keeps its shape.
    const sim::prices::ModelPrices* prices = sim::seats::PRICE.find(id);
    json row;
    row["id"] = id;
    row["name"] = e.title;
    row["type"] = e.category;
    row["plus"] = e.strength;
    row["minus"] = e.drawback;
    // Pairs hold the stock value first, then the one with the first three upgrades at 3.
    row["speed"] = json::array({std::lround(stock.drive * 3.6), std::lround(full.drive * 3.6)});
    row["frame"] = json::array({tenth(stock.frame), tenth(full.frame)});
    row["price"] = sim::showroom::price(id);
    row["hire"] = sim::seats::hire_remaining(id, 0);
    json seats = json::array();
    for (int seat = 0; seat < e.seats; ++seat) {
        const int limit = sim::seats::limit(id, seat);
        json names = json::array();
        // Tier 0 counts too, so a limit of 2 gives three names and a negative limit gives none.
        for (int tier = 0; tier <= limit; ++tier) names.push_back(sim::modules::title(id, seat, tier));
        json cost = json::array();
        if (prices && size_t(seat) < prices->gear.size())
            for (int p : prices->gear[size_t(seat)]) cost.push_back(p);
        seats.push_back({{"names", names}, {"type", sim::modules::type_for(id, seat, limit)}, {"cost", cost}});
    }
    row["seats"] = seats;
    json parts = json::array();
    for (int part = 0; part < 3; ++part)
        parts.push_back(prices ? json(prices->part[size_t(part)]) : json::array());
    row["parts"] = parts;
    return row;
}

}  // namespace

// Adding zero turns a negative zero (what rounds up from just below 0) into 0.
double tenth(double v) { return std::round(v * 10.0) / 10.0 + 0.0; }

// The point (12.34, -0.04) becomes [12.3, 0.0].
json xy(sim::Vec2 p) { return json::array({tenth(p.x), tenth(p.y)}); }

json guide() {
    const sim::Map map;
    json g;
    json cars = json::array();
    for (int id : sim::showroom::MODELS) cars.push_back(car_row(id));
    g["cars"] = cars;
    json road = json::array();
    // Every fifth point is kept, starting with the first: 12 points give indices 0, 5 and 10.
    for (size_t i = 0; i < sim::Map::path.size(); i += 5) road.push_back(xy(sim::Map::path[i]));
    g["road"] = road;
    json ramps = json::array();
    for (const sim::Ramp& r : sim::stunts::routes(map.sites, true)) {
        std::string_view kind = r.name;
        // The id is used as an index into map.sites only when it is in range; otherwise the
        // route's own name picks the label.
        if (r.id >= 0 && size_t(r.id) < map.sites.size()) kind = map.sites[size_t(r.id)].kind;
        // The entry lies ENTRY times r.out away from r.pos, and the row lists label, entry, then
        // position.
        const sim::Vec2 entry{r.pos.x + r.out.x * sim::stunts::ENTRY, r.pos.y + r.out.y * sim::stunts::ENTRY};
        ramps.push_back(json::array({std::string(sim::Map::label(kind)), xy(entry), xy(r.pos)}));
    }
    g["ramps"] = ramps;
    g["exit"] = xy(sim::Map::junction);
    return g;
}

std::string text() { return guide().dump(1, '\t') + "\n"; }

int run(const std::vector<std::string>& args, std::ostream& err) {
    // An empty path is refused like a missing one, before any data is built.
    if (args.empty() || args[0].empty()) {
        err << "Give the path of the guide data file to write\n";
        return 1;
    }
    // A page's data, read by anyone who may read the site: not private, no backup kept.
    net::files::WriteOptions options;
    options.backup = false;
    options.mode = 0644;
    if (!net::files::write_atomic(args[0], text(), options)) {
        err << "Cannot write the guide data to " << args[0] << "\n";
        return 1;
    }
    return 0;
}

}  // namespace tools::guide_data
