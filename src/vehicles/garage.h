#pragma once
// The vehicle model catalogue: the 144 vehicle ids the client can draw from a body scene, each
// with its row (display name, category, body and trim colours) and its body scene. Rows come from
// built-in tables and the two vehicle lists beside the scenes; scenes load on first use and stay.
//
// Nothing here fails loudly: an id outside 0-143 answers with the fall-back row and the fall-back
// model, a vehicle list that is missing or malformed is a line on stderr and plain rows for the ids
// it should have held, and a missing body scene is a line on stderr and the fall-back model.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneAsset;
}

namespace garage {

inline constexpr int FIRST_AIR = 100;    // ids below are road vehicles
inline constexpr int CRAFT = 103;        // last of the four built-in aircraft
inline constexpr int FIRST_TRAIN = 124;  // first of the ten locomotives
inline constexpr int FIRST_UFO = 134;    // first of the ten flying saucers
inline constexpr int COUNT = 144;

// Air types.
inline constexpr int PLANE = 0;
inline constexpr int HELI = 1;
inline constexpr int JET = 2;
inline constexpr int HOVER = 3;
inline constexpr int UFO = 4;

// The ids the two vehicle lists hold, in file order.
inline constexpr int FIRST_LISTED = 4;
inline constexpr int LAST_LISTED = 99;

struct Row {
    int id = -1;
    std::string name;
    std::string category;
    std::optional<std::string> body;  // six hex digits, no '#'
    std::optional<std::string> trim;
    // Further keys of a listed row, kept unread: key -> its JSON text.
    std::map<std::string, std::string> extra;
};

// What an id outside the catalogue answers with, and what stands in for a listed row that is
// missing or unreadable: a plain grey car.
const Row& fallback_row();
// The body scene every id without a scene of its own is drawn with (the fleet cars, drawn from
// code, and any id whose file is missing or broken): a plain saloon, cars/fallback.gltf.
inline constexpr const char* FALLBACK_SCENE = "cars/fallback";

// Where the assets lie (the build's assets folder by default: "assets" beside the executable's
// working folder). Changing it forgets the loaded scenes, not the list.
void set_root(std::string folder);
const std::string& root();

void load_list();
const std::vector<Row>& names();
// The row of id; the fall-back row for an id outside 0-143.
const Row& entry(int id);
// The body scene of id, loaded once and kept; never null.
std::shared_ptr<engine::SceneAsset> model(int id);
// Any scene under the root by its path without ".gltf" ("cars/axle"), loaded once and kept.
std::shared_ptr<engine::SceneAsset> scene(const std::string& path);
// The path rule: "cars/fleet/010", "cars/trucks/052", "air/104"; empty outside 0-143.
std::string model_path(int id);
// True when id draws with the fall-back body (outside the catalogue, a fleet car, or its scene
// could not be read); loads the scene to find out.
bool uses_fallback(int id);

int air_type(int id);
bool train(int id);

// Reads one vehicle list: a JSON array of row objects whose ids run on from first_id. At most
// `room` rows are taken. Each problem is one readable line in `errors` (prefixed with `file`); a
// row that cannot be read keeps its place as a fall-back row, so the ids after it stay right.
struct ListRead {
    std::vector<Row> rows;
    std::vector<std::string> errors;
};
ListRead parse_list(std::string_view text, int first_id, int room, const std::string& file);

// Forgets the list and the scenes (tests reload from other folders).
void _reset();

}  // namespace garage
