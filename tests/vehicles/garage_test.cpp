/*
 * Checks how a vehicle id leads to a type, a folder, a row of names and colours and a body scene,
 * and what stands in when a file is absent or broken. The garage keeps its rows between calls, so
 * a test that moves the root calls _reset and set_root first and only then reads through entry,
 * model or load_list. The list parser is also tested alone on short texts, and the last test
 * follows the row colours into the HUD diagram. Throughout, a row's id must equal its position, 0
 * to 143, even where its data could not be read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

#include "assets_dir.h"
#include "engine/gfx/scene_asset.h"
#include "vehicles/garage.h"
#include "sim/fleet.h"
#include "ui/chassis.h"

using namespace vehicles_test;

namespace {

// The garage's root and rows are shared by the whole process, and one test below ends with the
// root on a deleted folder. Calling use_build_assets on the way out as well keeps that from
// reaching tests that don't use this fixture.
class Garage : public ::testing::Test {
protected:
    void SetUp() override { use_build_assets(); }
    void TearDown() override { use_build_assets(); }
};

}  // namespace

TEST_F(Garage, AirTypesTrainsAndFolders) {
    struct Case {
        int id;
        int air;
        bool train;
        const char* path;
    };
    // Most ids sit at the ends of a range, where an off-by-one would show: 51 is the last under
    // cars/fleet and 52 the first under cars/trucks, 99 and 100 part trucks from aircraft, 143 and
    // 144 the catalogue from nothing. An air type of -1 means no aircraft. Being a train doesn't
    // depend on the folder: 46 lies in fleet, 124 in trucks.
    const Case cases[] = {
        {10, -1, false, "cars/fleet/010"},  {45, -1, false, "cars/fleet/045"}, {46, -1, true, "cars/fleet/046"},
        {51, -1, false, "cars/fleet/051"},  {52, -1, false, "cars/trucks/052"}, {99, -1, false, "cars/trucks/099"},
        {100, 0, false, "air/100"},         {103, 3, false, "air/103"},         {104, 0, false, "air/104"},
        {111, 2, false, "air/111"},         {114, 1, false, "air/114"},         {123, 1, false, "air/123"},
        {124, -1, true, "cars/trucks/124"}, {133, -1, true, "cars/trucks/133"}, {134, 4, false, "air/134"},
        {143, 4, false, "air/143"},         {-1, -1, false, ""},                {144, -1, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(garage::air_type(c.id), c.air) << c.id;
        EXPECT_EQ(garage::train(c.id), c.train) << c.id;
        EXPECT_EQ(garage::model_path(c.id), c.path) << c.id;
    }
    EXPECT_FALSE(garage::train(123));
    EXPECT_FALSE(garage::train(134));
}

TEST_F(Garage, RowsOfEveryRange) {
    struct Case {
        int id;
        const char* name;
        const char* category;
        const char* body;  // nullptr: no colours
        const char* trim;
    };
    const Case cases[] = {
        {0, "Пожарная", "Любимые", nullptr, nullptr},
        {3, "Гоночная", "Любимые", nullptr, nullptr},
        {10, "Микроавтобус", "Машины", "ffc21a", "2a4d8f"},
        {52, "Самосвал", "Грузовики", "ffb400", "3b3f46"},
        {55, "Экскаватор", "Грузовики", "ff8c1a", "2b2f36"},
        {100, "Самолёт", "Полёты", nullptr, nullptr},
        {103, "Воздушная подушка", "Полёты", nullptr, nullptr},
        {104, "Самолёт скорой помощи", "Самолёты", "f4fffe", "00bf99"},
        {111, "Пассажирский лайнер", "Самолёты", "fff7e8", "2296ff"},
        {114, "Военный вертолёт", "Вертолёты", "608457", "ffbe2b"},
        {124, "Пожарный паровоз", "Паровоз", "f32313", "ffcc13"},
        {143, "Звёздный король", "НЛО", "ffcc16", "7639f9"},
    };
    for (const Case& c : cases) {
        const garage::Row& r = garage::entry(c.id);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.name, c.name) << c.id;
        if (std::string(c.category) == "Паровоз") EXPECT_EQ(r.category, "Паровозы");
        else EXPECT_EQ(r.category, c.category) << c.id;
        EXPECT_EQ(r.body.has_value(), c.body != nullptr) << c.id;
        if (c.body) {
            EXPECT_EQ(*r.body, c.body) << c.id;
            EXPECT_EQ(*r.trim, c.trim) << c.id;
        }
    }
    // Every listed row carries its own colours; ids follow positions over the whole list.
    for (int id = garage::FIRST_LISTED; id <= garage::LAST_LISTED; ++id) {
        EXPECT_TRUE(garage::entry(id).body.has_value()) << id;
        // The fall-back row has a body colour too, so the check above would pass for a filler row;
        // the name is what tells a row that was really read.
        EXPECT_NE(garage::entry(id).name, garage::fallback_row().name) << id;
    }
    garage::load_list();
    ASSERT_EQ(garage::names().size(), 144u);
    for (int id = 0; id < 144; ++id) EXPECT_EQ(garage::names()[size_t(id)].id, id);
}

TEST_F(Garage, EntryBeforeLoadAndOutOfRange) {
    garage::_reset();
    // names() only hands out what is loaded and doesn't load by itself, unlike entry() below.
    EXPECT_TRUE(garage::names().empty());
    EXPECT_EQ(garage::entry(104).body.value_or(""), "f4fffe");  // loads the list first
    EXPECT_EQ(garage::names().size(), 144u);
    // A second load must not append the rows again.
    garage::load_list();
    EXPECT_EQ(garage::names().size(), 144u);
    for (int id : {-1, 144, 100000, -100000}) {
        const garage::Row& r = garage::entry(id);
        // Compares addresses: each id outside 0 to 143 gets the one shared row, not a copy.
        EXPECT_EQ(&r, &garage::fallback_row()) << id;
        EXPECT_TRUE(r.body.has_value());
    }
}

// Every catalogue id gives a model with a Core; only the fleet cars (drawn from code) and ids
// outside the catalogue take the fall-back body.
TEST_F(Garage, EveryIdResolvesToAModel) {
    std::set<int> fell;
    for (int id = -2; id < 146; ++id) {
        auto m = garage::model(id);
        ASSERT_TRUE(m);
        ASSERT_TRUE(m->ok()) << id;
        auto tree = m->instantiate();
        EXPECT_NE(tree->child("Core"), nullptr) << id;
        if (garage::uses_fallback(id)) fell.insert(id);
    }
    std::set<int> expected = {-2, -1, 144, 145};
    for (int id = 0; id < 144; ++id)
        if (sim::fleet::has(id)) expected.insert(id);
    // Comparing whole sets catches both directions: a catalogue scene that failed to load is an
    // extra id here, and a fleet car that no longer falls back is a missing one.
    EXPECT_EQ(fell, expected);
    EXPECT_EQ(garage::model(52), garage::model(52));  // loaded once, the same scene after
    EXPECT_EQ(garage::model(3), garage::model(-1));   // one fall-back scene
}

TEST_F(Garage, MissingFilesGiveTheFallBack) {
    // The process id keeps test runs going on at the same time out of each other's folder; the
    // remove_all below clears what an earlier run with the same id may have left.
    const auto dir = std::filesystem::temp_directory_path() / ("garage_missing_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "cars");
    // The fall-back scene is a file as well, so the new root needs its own copy.
    std::filesystem::copy_file(assets() + "/cars/fallback.gltf", dir / "cars/fallback.gltf");
    write(dir / "cars/fleet/010.gltf", "{ \"asset\": ");  // a broken scene
    garage::_reset();
    garage::set_root(dir.string());
    // Capture has to start before the first model() or entry() call, since the messages checked
    // below are written while those load.
    testing::internal::CaptureStderr();
    auto m = garage::model(10);
    EXPECT_EQ(garage::entry(10).name, garage::fallback_row().name);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(m->ok());
    EXPECT_TRUE(garage::uses_fallback(10));
    EXPECT_NE(m->instantiate()->child("Core"), nullptr);
    EXPECT_NE(err.find("no body scene for vehicle 10"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot read the vehicle list"), std::string::npos) << err;
    // With both lists absent the gap is reported as one range, 4-51 from the first list joined to
    // 52-99 from the second.
    EXPECT_NE(err.find("ids 4-99"), std::string::npos) << err;
    // The ids after the lists keep their places.
    EXPECT_EQ(garage::entry(104).name, "Самолёт скорой помощи");
    EXPECT_EQ(garage::names().size(), 144u);

    // A good first list and a broken second one: the first list's rows stand, the rest are plain.
    std::filesystem::create_directories(dir / "cars/fleet");
    std::filesystem::copy_file(assets() + "/cars/fleet/cars.json", dir / "cars/fleet/cars.json");
    write(dir / "cars/trucks/trucks.json", "[{\"id\": 52, \"name\": ");
    garage::_reset();
    garage::set_root(dir.string());
    testing::internal::CaptureStderr();
    garage::load_list();
    const std::string err2 = testing::internal::GetCapturedStderr();
    EXPECT_NE(err2.find("trucks.json: not a JSON array"), std::string::npos) << err2;
    EXPECT_NE(err2.find("ids 52-99"), std::string::npos) << err2;
    EXPECT_EQ(garage::entry(10).name, "Микроавтобус");
    // The filler row keeps the id of its position and takes only its contents from the fall-back.
    EXPECT_EQ(garage::entry(52).id, 52);
    EXPECT_EQ(garage::entry(52).name, garage::fallback_row().name);
    // The scene of 124 lies under cars/trucks, but its row doesn't come from trucks.json, so the
    // broken list leaves it whole.
    EXPECT_EQ(garage::entry(124).name, "Пожарный паровоз");

    // No first list: the second list's rows keep their own ids.
    std::filesystem::remove(dir / "cars/fleet/cars.json");
    // The broken trucks.json from the step before is still there, and copy_file throws on an
    // existing target unless told to overwrite.
    std::filesystem::copy_file(assets() + "/cars/trucks/trucks.json", dir / "cars/trucks/trucks.json",
                               std::filesystem::copy_options::overwrite_existing);
    garage::_reset();
    garage::set_root(dir.string());
    testing::internal::CaptureStderr();
    garage::load_list();
    const std::string err3 = testing::internal::GetCapturedStderr();
    EXPECT_NE(err3.find("ids 4-51 are in no vehicle list"), std::string::npos) << err3;
    // Shows that the second list is still counted from 52 when the first is absent. Counted from
    // 4, its first row would be reported for a wrong id.
    EXPECT_EQ(err3.find("its id is not"), std::string::npos) << err3;
    EXPECT_EQ(garage::entry(10).name, garage::fallback_row().name);
    EXPECT_EQ(garage::entry(52).name, "Самосвал");
    EXPECT_EQ(garage::entry(99).id, 99);
    EXPECT_EQ(garage::names().size(), 144u);
    // The checks above are all EXPECTs, which don't end the test, so a failed one doesn't skip
    // this clean-up.
    std::filesystem::remove_all(dir);
}

TEST(GarageList, MalformedListsKeepThePositions) {
    struct Case {
        const char* text;
        size_t rows;
        const char* error;  // a part of the first error line, nullptr for none
    };
    // Text that isn't a whole JSON array gives no rows, while a bad row inside a good array keeps
    // its place. A number written 4.0 passes as id 4, but the string "4" doesn't.
    const Case cases[] = {
        {R"([{"id":4,"name":"А","body":"aabbcc","trim":"001122"}])", 1, nullptr},
        {R"([{"id":4.0,"name":"А","body":"aabbcc","trim":"001122","wheels":6}])", 1, nullptr},
        {"", 0, "not a JSON array"},
        {"{\"id\":4}", 0, "not a JSON array"},
        {"[1, 2", 0, "not a JSON array"},
        {R"([{"id":7,"name":"А","body":"aabbcc","trim":"001122"}])", 1, "its id is not 4"},
        {R"([{"id":"4","name":"А","body":"aabbcc","trim":"001122"}])", 1, "its id is not 4"},
        {R"([{"id":4,"body":"aabbcc","trim":"001122"}])", 1, "no name"},
        {R"([{"id":4,"name":"А","body":"#aabbc","trim":"001122"}])", 1, "body is not six hex"},
        {R"([{"id":4,"name":"А","body":"aabbcc","trim":7}])", 1, "trim is not six hex"},
        {R"([null, {"id":5,"name":"Б","body":"aabbcc","trim":"001122"}])", 2, "is not an object"},
        {R"([{"id":4,"name":"А","body":"aabbcc","trim":"001122"},{"id":5,"name":"Б","body":"aabbcc","trim":"001122"},{"id":6,"name":"В","body":"aabbcc","trim":"001122"}])",
         2, "rows past id 5 left out"},
    };
    for (const Case& c : cases) {
        // The list starts at id 4 and has room for 2 rows, so the last id is 4 + 2 - 1 = 5 and a
        // third row is cut off with an error. A list shorter than its room is no error.
        garage::ListRead got = garage::parse_list(c.text, 4, 2, "list.json");
        EXPECT_EQ(got.rows.size(), c.rows) << c.text;
        for (size_t i = 0; i < got.rows.size(); ++i) {
            // The id comes from the position, not from the text: the row that says 7 comes back as
            // 4, and the row after a null is still 5.
            EXPECT_EQ(got.rows[i].id, 4 + int(i)) << c.text;
            EXPECT_TRUE(got.rows[i].body && got.rows[i].body->size() == 6) << c.text;
            EXPECT_FALSE(got.rows[i].name.empty()) << c.text;
        }
        if (c.error) {
            // ASSERT, because errors[0] is read next and must exist.
            ASSERT_FALSE(got.errors.empty()) << c.text;
            EXPECT_NE(got.errors[0].find(c.error), std::string::npos) << got.errors[0];
            // rfind with position 0 can only match at the start, so this checks that the message
            // opens with the file name.
            EXPECT_EQ(got.errors[0].rfind("list.json", 0), 0u) << got.errors[0];
        } else {
            // The streamed message is evaluated only when the check fails, and then errors[0]
            // exists.
            EXPECT_TRUE(got.errors.empty()) << c.text << ": " << got.errors[0];
        }
    }
    // Unread keys stay in the row.
    auto extra = garage::parse_list(R"([{"id":4,"name":"А","body":"aabbcc","trim":"001122","wheels":6}])", 4, 1, "f");
    // The value is kept as text, so the number 6 comes back as "6".
    EXPECT_EQ(extra.rows.at(0).extra.at("wheels"), "6");
    // A bad colour keeps the row's other keys.
    auto half = garage::parse_list(R"([{"id":4,"name":"Жук","body":"zzzzzz","trim":"001122"}])", 4, 1, "f");
    EXPECT_EQ(half.rows.at(0).name, "Жук");
    EXPECT_EQ(*half.rows.at(0).trim, "001122");
    // Only the bad colour is replaced; the name and the trim beside it stay as written.
    EXPECT_EQ(*half.rows.at(0).body, *garage::fallback_row().body);
}

// The HUD's vehicle diagram paints the special vehicles in their catalogue rows' colours.
TEST_F(Garage, ChassisDiagramWearsTheCatalogueColours) {
    const struct {
        int kind;
        uint32_t body, trim;
    } cases[] = {{10, 0xffc21a, 0x2a4d8f}, {52, 0xffb400, 0x3b3f46}, {55, 0xff8c1a, 0x2b2f36}};
    for (const auto& c : cases) {
        ui::Chassis chassis;
        chassis.fit(c.kind);
        // Shifts the six-digit colour up one byte and fills the low byte with full alpha: 0xffc21a
        // becomes 0xffc21aff. The colours repeat those in RowsOfEveryRange, so a change to one of
        // these rows has to be made in both tables.
        EXPECT_EQ(chassis.paint, engine::rgba_hex(c.body << 8 | 0xff)) << c.kind;
        EXPECT_EQ(chassis.trim, engine::rgba_hex(c.trim << 8 | 0xff)) << c.kind;
    }
}
