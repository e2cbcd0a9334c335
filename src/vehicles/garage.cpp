/*
 * Holds the table of vehicle rows and the caches of loaded scenes in one shared State. load_list
 * builds the table once, in id order: favourites, the rows of the two JSON lists, then the
 * built-in craft, aircraft, trains and saucers, so that a row's position is its id. Bad list data
 * becomes placeholder rows and messages on stderr, which keeps later ids in place. air_type, train
 * and model_path work from id ranges alone, and model turns an id into a scene, using a common
 * body where none loads.
 */
#include "garage.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/gfx/scene_asset.h"
#include "sim/fleet.h"

namespace garage {

namespace {

// type is the number air_type reports, with -1 for trains; body and trim are six hex digits
// without a prefix, the same form the JSON lists must use.
struct Air {
    const char* name;
    int type;
    const char* body;
    const char* trim;
};

const char* const FAVOURITES[4] = {"Пожарная", "Скорая", "Полиция", "Гоночная"};
const char* const CRAFTS[4] = {"Самолёт", "Вертолёт", "Истребитель", "Воздушная подушка"};

// The order fixes the ids: air_type looks up id - 104 here, so the first entry is id 104.
// Inserting or removing an entry shifts the ids of everything after it, trains and saucers
// included.
const Air AIR_FLEET[20] = {
    {"Самолёт скорой помощи", PLANE, "f4fffe", "00bf99"}, {"Полицейский самолёт", PLANE, "1152bd", "f7fcff"},
    {"Пожарный самолёт", PLANE, "ff3525", "ffd520"},      {"Биплан", PLANE, "ffc412", "ee3253"},
    {"Гидросамолёт", PLANE, "00bcbe", "ff7328"},          {"Грузовой самолёт", PLANE, "ff842d", "166ccd"},
    {"Гоночный самолёт", PLANE, "f62975", "fff133"},      {"Пассажирский лайнер", JET, "fff7e8", "2296ff"},
    {"Космоплан", JET, "733bec", "21f5ff"},               {"Самолёт-акула", PLANE, "238cd5", "92eeff"},
    {"Военный вертолёт", HELI, "608457", "ffbe2b"},       {"Вертолёт скорой помощи", HELI, "fff9eb", "f42143"},
    {"Полицейский вертолёт", HELI, "1155de", "fafcff"},   {"Пожарный вертолёт", HELI, "f52324", "ffdf29"},
    {"Спасательный вертолёт", HELI, "ff681b", "22e1e8"},  {"Грузовой вертолёт", HELI, "f4a718", "2b4775"},
    {"Полярный вертолёт", HELI, "76dbfa", "ff5520"},      {"Гоночный вертолёт", HELI, "a91afe", "82fb1b"},
    {"Вертолёт-пчёлка", HELI, "ffcc0f", "45253b"},        {"Вертолёт-дракон", HELI, "1ace99", "ff7826"},
};

const Air TRAINS[10] = {
    {"Пожарный паровоз", -1, "f32313", "ffcc13"},    {"Паровоз скорой помощи", -1, "fafff9", "16bf99"},
    {"Полицейский паровоз", -1, "1355c6", "fffce6"}, {"Золотой экспресс", -1, "ffb51c", "711845"},
    {"Ледяной паровоз", -1, "4eafff", "e2ffff"},     {"Паровоз с краном", -1, "ffc314", "25459d"},
    {"Паровоз с конфетами", -1, "fb529d", "5ff0c6"}, {"Паровоз с динозавром", -1, "20c863", "ffd524"},
    {"Космический паровоз", -1, "6539e8", "3fdfff"}, {"Цирковой паровоз", -1, "ff4256", "ffd329"},
};

const Air SAUCERS[10] = {
    {"Летающая тарелка", UFO, "7b42f3", "23f9e4"},      {"Космическая скорая", UFO, "f4fffb", "00bd91"},
    {"Космическая полиция", UFO, "145ddb", "f5fbff"},   {"Огненная комета", UFO, "ff4424", "ffcd16"},
    {"Кольца Сатурна", UFO, "ff91c9", "9042ff"},        {"Инопланетный осьминог", UFO, "a149ed", "35f2ff"},
    {"Лунный краб", UFO, "ff4938", "ffb625"},           {"Тарелка с котёнком", UFO, "34cec4", "ff8fbb"},
    {"Летающий пончик", UFO, "ff5a9b", "51f4ff"},       {"Звёздный король", UFO, "ffcc16", "7639f9"},
};

const char* const LISTS[2] = {"cars/fleet/cars.json", "cars/trucks/trucks.json"};

// An empty names means the lists are not loaded yet. bodies is keyed by vehicle id and scenes by
// path, so vehicles that use the fall-back body share one asset.
struct State {
    std::string root = "assets";
    std::vector<Row> names;
    std::map<int, std::shared_ptr<engine::SceneAsset>> bodies;
    std::map<int, bool> fallen_back;
    std::map<std::string, std::shared_ptr<engine::SceneAsset>> scenes;
};

State& state() {
    static State s;
    return s;
}

Row placeholder(int id) {
    Row r = fallback_row();
    r.id = id;
    return r;
}

bool hex_colour(const nlohmann::json& v) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    if (s.size() != 6) return false;
    // The cast matters: isxdigit is undefined for negative values, which a byte of non-ASCII text
    // can give where char is signed.
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// An empty file and an unreadable one both return an empty string; only ok tells them apart.
std::string read_file(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = bool(in);
    if (!ok) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole-number id of a list's first row, or -1.
int first_claimed_id(const nlohmann::json& doc) {
    if (!doc.is_array() || doc.empty() || !doc[0].is_object()) return -1;
    auto id = doc[0].find("id");
    if (id == doc[0].end() || !id->is_number()) return -1;
    const double v = id->get<double>();
    // The range is tested before the conversion to int, since converting a double that does not
    // fit is undefined. 54.0 counts as 54, while 54.5 gives -1.
    return v >= 0 && v <= COUNT && v == double(int(v)) ? int(v) : -1;
}

}  // namespace

const Row& fallback_row() {
    static const Row row{-1, "Машина", "Машины", std::string("b8c0c8"), std::string("4a5260"), {}};
    return row;
}

// Loaded rows stay, because load_list does nothing while names is filled. To read the lists of a
// new root, set it before the first load or call _reset, which keeps the root.
void set_root(std::string folder) {
    State& s = state();
    s.root = std::move(folder);
    s.bodies.clear();
    s.fallen_back.clear();
    s.scenes.clear();
}

const std::string& root() { return state().root; }

void _reset() {
    State& s = state();
    s.names.clear();
    s.bodies.clear();
    s.fallen_back.clear();
    s.scenes.clear();
}

namespace {

// The rows of a parsed list; see parse_list.
ListRead rows_of(const nlohmann::json& doc, int first_id, int room, const std::string& file) {
    ListRead out;
    if (doc.is_discarded() || !doc.is_array()) {
        out.errors.push_back(file + ": not a JSON array of vehicle rows");
        return out;
    }
    for (size_t i = 0; i < doc.size(); ++i) {
        const int id = first_id + int(i);
        // With first_id 4, room 50 and 60 rows, the loop stops at i = 50 and reports 10 rows past
        // id 53. The rows already read are kept.
        if (int(out.rows.size()) >= room) {
            out.errors.push_back(file + ": " + std::to_string(doc.size() - i) + " rows past id " +
                                 std::to_string(first_id + room - 1) + " left out");
            break;
        }
        const auto& v = doc[i];
        const std::string where = file + ": row " + std::to_string(i) + " (id " + std::to_string(id) + ")";
        if (!v.is_object()) {
            out.errors.push_back(where + " is not an object");
            out.rows.push_back(placeholder(id));
            continue;
        }
        // Starting from the placeholder means a missing or wrong field keeps its fall-back value,
        // so one bad field does not cost the whole row.
        Row r = placeholder(id);
        // The id in the file is only checked. A mismatch is reported and the position wins, so a
        // mistyped id cannot move a row.
        auto file_id = v.find("id");
        if (file_id == v.end() || !file_id->is_number() || !(file_id->get<double>() == double(id)))
            out.errors.push_back(where + ": its id is not " + std::to_string(id) + "; the position holds");
        auto name = v.find("name");
        if (name != v.end() && name->is_string() && !name->get_ref<const std::string&>().empty())
            r.name = name->get<std::string>();
        else
            out.errors.push_back(where + ": no name");
        auto cat = v.find("category");
        // Unlike the name and colours, a missing category is not reported; the row keeps the
        // fall-back one.
        if (cat != v.end() && cat->is_string()) r.category = cat->get<std::string>();
        for (const char* key : {"body", "trim"}) {
            auto c = v.find(key);
            if (c != v.end() && hex_colour(*c))
                (key[0] == 'b' ? r.body : r.trim) = c->get<std::string>();
            else
                out.errors.push_back(where + ": " + key + " is not six hex digits");
        }
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string& k = it.key();
            // Other keys are kept as JSON text, so a string value retains its quotes. The replace
            // handler keeps dump from throwing on invalid UTF-8.
            if (k != "id" && k != "name" && k != "category" && k != "body" && k != "trim")
                r.extra[k] = it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        out.rows.push_back(std::move(r));
    }
    return out;
}

}  // namespace

// The final false makes the parser return a discarded value instead of throwing, and rows_of turns
// that into a single error and no rows. The shared State is not touched.
ListRead parse_list(std::string_view text, int first_id, int room, const std::string& file) {
    return rows_of(nlohmann::json::parse(text.begin(), text.end(), nullptr, false), first_id, room, file);
}

void load_list() {
    State& s = state();
    // Makes repeated calls cheap, which entry relies on, as it calls this on each lookup.
    if (!s.names.empty()) return;
    for (int i = 0; i < 4; ++i) s.names.push_back(Row{i, FAVOURITES[i], "Любимые", {}, {}, {}});
    for (const char* list : LISTS) {
        const std::string path = s.root + "/" + list;
        bool ok = false;
        std::string text = read_file(path, ok);
        if (!ok) {
            std::fprintf(stderr, "garage: cannot read the vehicle list %s\n", path.c_str());
            // The next list is still tried, and the id its first row claims decides where it goes.
            continue;
        }
        // A list whose rows claim later ids (the one before it is missing) starts at its claim,
        // so its rows keep their own ids; the ids skipped are plain rows.
        const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        const int claim = first_claimed_id(doc);
        // If the first list is missing, names holds 4 rows; a second list that claims 52 then has
        // ids 4 to 51 filled with placeholders. A claim at or below the current size changes
        // nothing, and the rows simply follow on.
        if (claim > int(s.names.size()) && claim <= LAST_LISTED) {
            std::fprintf(stderr, "garage: ids %d-%d are in no vehicle list; they are drawn as plain cars\n",
                         int(s.names.size()), claim - 1);
            while (int(s.names.size()) < claim) s.names.push_back(placeholder(int(s.names.size())));
        }
        const int first = int(s.names.size());
        // The room ends at LAST_LISTED, so an overlong list cannot push the built-in vehicles off
        // their ids.
        ListRead got = rows_of(doc, first, LAST_LISTED + 1 - first, path);
        for (const auto& e : got.errors) std::fprintf(stderr, "garage: %s\n", e.c_str());
        for (auto& r : got.rows) s.names.push_back(std::move(r));
    }
    // Short lists are padded up to LAST_LISTED. Without this the aircraft, trains and saucers
    // would slide to lower ids and no longer agree with air_type and train.
    if (int(s.names.size()) <= LAST_LISTED) {
        std::fprintf(stderr, "garage: the vehicle lists lack ids %d-%d; they are drawn as plain cars\n",
                     int(s.names.size()), LAST_LISTED);
        while (int(s.names.size()) <= LAST_LISTED) s.names.push_back(placeholder(int(s.names.size())));
    }
    for (int i = 0; i < 4; ++i) s.names.push_back(Row{int(s.names.size()), CRAFTS[i], "Полёты", {}, {}, {}});
    for (const Air& a : AIR_FLEET)
        s.names.push_back(Row{int(s.names.size()), a.name, a.type == HELI ? "Вертолёты" : "Самолёты", a.body, a.trim, {}});
    for (const Air& a : TRAINS) s.names.push_back(Row{int(s.names.size()), a.name, "Паровозы", a.body, a.trim, {}});
    for (const Air& a : SAUCERS) s.names.push_back(Row{int(s.names.size()), a.name, "НЛО", a.body, a.trim, {}});
}

// Does not load anything: the table is empty until load_list or entry has run.
const std::vector<Row>& names() { return state().names; }

// An id outside the catalogue gets the fall-back row, whose id is -1. The reference holds until
// _reset, since the table grows only during the single load.
const Row& entry(int id) {
    load_list();
    if (id < 0 || id >= COUNT) return fallback_row();
    return state().names[size_t(id)];
}

int air_type(int id) {
    if (id >= FIRST_UFO && id < COUNT) return UFO;
    if (id < FIRST_AIR || id >= FIRST_TRAIN) return -1;
    // For the plain craft the offset from FIRST_AIR is itself the type, so the type numbers and
    // the order of CRAFTS belong together.
    if (id <= CRAFT) return id - FIRST_AIR;
    // Id 111 reads entry 7, the first JET in the table.
    return AIR_FLEET[id - 104].type;
}

// Id 46 comes from the vehicle lists, not from TRAINS, but counts as a train too.
bool train(int id) { return id == 46 || (id >= FIRST_TRAIN && id < FIRST_UFO); }

// Gives a path without root or extension, which scene adds: 7 becomes cars/fleet/007 and 111
// becomes air/111. Trains have no air type, so they fall under cars/trucks.
std::string model_path(int id) {
    if (id < 0 || id >= COUNT) return {};
    const char* folder = air_type(id) >= 0 ? "air" : id < 52 ? "cars/fleet" : "cars/trucks";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s/%03d", folder, id);
    return buf;
}

// A failed load is cached as well, so a missing file is not tried again until set_root or _reset.
// Callers check ok on the result.
std::shared_ptr<engine::SceneAsset> scene(const std::string& path) {
    State& s = state();
    auto it = s.scenes.find(path);
    if (it != s.scenes.end()) return it->second;
    auto asset = engine::SceneAsset::load(s.root + "/" + path + ".gltf");
    s.scenes[path] = asset;
    return asset;
}

std::shared_ptr<engine::SceneAsset> model(int id) {
    State& s = state();
    auto it = s.bodies.find(id);
    if (it != s.bodies.end()) return it->second;
    std::shared_ptr<engine::SceneAsset> asset;
    // The fleet cars are drawn from code and ship no body scene; an id outside the catalogue has none.
    const bool own = id >= 0 && id < COUNT && !sim::fleet::has(id);
    if (own) {
        asset = scene(model_path(id));
        if (!asset->ok())
            std::fprintf(stderr, "garage: no body scene for vehicle %d; drawing the fall-back body\n", id);
    }
    // A fleet car has no asset at this point, so it takes the fall-back scene silently; the
    // message above is only for vehicles that should have a body of their own.
    const bool fell = !asset || !asset->ok();
    if (fell) asset = scene(FALLBACK_SCENE);
    s.fallen_back[id] = fell;
    if (id >= 0 && id < COUNT) s.bodies[id] = asset;  // the cache stays within the catalogue's ids
    return asset;
}

// Calls model first so that the flag exists, which can load a scene from disk. It is true for
// fleet cars and for ids outside the catalogue.
bool uses_fallback(int id) {
    model(id);
    auto it = state().fallen_back.find(id);
    return it == state().fallen_back.end() || it->second;
}

}  // namespace garage
