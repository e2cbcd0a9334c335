// The armory tool: its cells against the range screen's numbering, the armory data against the
// catalogues, the page filled from the template, the gear atlas, its errors, and one whole run
// drawn on EGL whose page and atlas are decoded back.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <fstream>
#include <sstream>

#include "armory.h"
#include "engine/gfx/image_decode.h"
#include "engine/gfx/image_ops.h"
#include "engine/gfx/mesh_node.h"
#include "net/files.h"
#include "net/profile.h"
#include "picture_check.h"
#include "sim/modules.h"
#include "sim/range_trial.h"
#include "sim/seats.h"
#include "studio.h"
#include "net/temp_dir.h"
#include "ui/gear_grid.h"

namespace {

namespace armory = tools::armory;
namespace mod = sim::modules;
using nlohmann::json;

// A file that cannot be read comes back as an empty string, so a test fails on what it expected to
// find in the text and needs no check of its own for a missing file.
std::string slurp(const std::string& path) { return net::files::read(path).value_or(""); }

// Binary mode keeps the line ends as given. The stream is a temporary, so the file is flushed and
// closed by the end of the statement, and a tool run started next reads it whole.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string source_template() { return slurp(std::string(KORVETH_SOURCE_DIR) + "/assets/armory/armory.template.html"); }

TEST(Armory, CellsFollowTheRangeModelsSeatsAndTiers) {
    const auto cells = armory::cells();
    ASSERT_EQ(cells.size(), 225u);
    // Eleven cells go in a row: 20 full rows hold 220 of the 225 cells, and the last 5 need a 21st
    // row.
    EXPECT_EQ(armory::rows(int(cells.size())), 21);
    for (size_t n = 0; n < cells.size(); ++n) {
        const auto& c = cells[n];
        // The position in the list must equal the index the range screen computes, because the
        // page and the atlas find a weapon's picture by that number alone.
        EXPECT_EQ(ui::GearGrid::index(c.kind, c.seat, c.tier), int(n));
        EXPECT_EQ(c.code, mod::type_for(c.kind, c.seat, c.tier));
    }
    // Where the range screen's numbering puts the first cells of some kinds, and the last cell.
    const struct { int cell, kind, seat, tier; } marks[] = {{0, 3, 0, 0}, {8, 4, 0, 0}, {190, 10, 0, 0},
                                                            {205, 52, 0, 0}, {221, 55, 0, 0}, {224, 55, 0, 3}};
    // Cells 221 and 224 are tiers 0 and 3 of the same seat, so tiers take neighbouring cells, with
    // the tier counting fastest.
    for (const auto& m : marks) {
        EXPECT_EQ(cells[size_t(m.cell)].kind, m.kind) << m.cell;
        EXPECT_EQ(cells[size_t(m.cell)].seat, m.seat) << m.cell;
        EXPECT_EQ(cells[size_t(m.cell)].tier, m.tier) << m.cell;
    }
    EXPECT_EQ(cells[224].code, mod::ROCKET);
}

TEST(Armory, DataHoldsEveryWeaponsNumbers) {
    const json models = armory::data();
    ASSERT_EQ(models.size(), sim::RangeTrial::MODELS.size());
    // Neither counter restarts with a model: next follows the step ids through all models, seats
    // and tiers, and remote counts the steps that took the mounted-weapon branch below.
    int next = 0, remote = 0;
    for (size_t m = 0; m < models.size(); ++m) {
        const int kind = sim::RangeTrial::MODELS[m];
        const json& model = models[m];
        EXPECT_EQ(model["id"], kind);
        EXPECT_EQ(model["name"], sim::RangeTrial::title(kind));
        ASSERT_EQ(model["seats"].size(), size_t(sim::seats::capacity(kind)));
        for (int seat = 0; seat < sim::seats::capacity(kind); ++seat) {
            const json& s = model["seats"][size_t(seat)];
            // The first seat has no hire price. The price table starts at the second seat, hence
            // seat - 1.
            EXPECT_EQ(s["hire"], seat == 0 ? 0 : sim::seats::hire_price(kind, seat - 1));
            // The limit is the highest tier itself, not a count, so a seat with limit 3 has 4
            // steps; the loop below includes the limit for the same reason.
            ASSERT_EQ(s["steps"].size(), size_t(sim::seats::limit(kind, seat) + 1));
            for (int tier = 0; tier <= sim::seats::limit(kind, seat); ++tier) {
                const json& st = s["steps"][size_t(tier)];
                const int code = mod::type_for(kind, seat, tier);
                SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(seat) + "/" + std::to_string(tier));
                // The ids must run without a gap in the order of the atlas cells, since an id is
                // also a cell number. The macro evaluates next++ once.
                EXPECT_EQ(st["id"], next++);
                EXPECT_EQ(st["name"], mod::title(kind, seat, tier));
                EXPECT_EQ(st["code"], code);
                EXPECT_EQ(st["n"], mod::rounds(kind, seat, tier));
                // Power is kept to two decimals and gap to four, so each may differ from the model
                // by half of its last digit; the extra 1e-9 lets an exact half pass despite binary
                // error.
                EXPECT_NEAR(st["power"].get<double>(), mod::impact(kind, seat, tier), 0.005 + 1e-9);
                EXPECT_NEAR(st["gap"].get<double>(), mod::cadence(kind, seat, tier, 0, false), 0.00005 + 1e-9);
                // Tier 0 comes with the seat. The price of reaching tier t is stored under t - 1,
                // so tier 1 reads entry 0.
                EXPECT_EQ(st["cost"], tier == 0 ? 0 : net::Profile::gear_price(kind, seat, tier - 1));
                ASSERT_EQ(st["dps"].size(), 4u);
                ASSERT_EQ(st["pause"].size(), 4u);
                for (int rank = 0; rank < 4; ++rank) {
                    EXPECT_NEAR(st["dps"][size_t(rank)].get<double>(), mod::sustained(kind, seat, tier, rank), 0.005 + 1e-9);
                    EXPECT_NEAR(st["pause"][size_t(rank)].get<double>(), mod::cadence(kind, seat, tier, rank, true),
                                0.005 + 1e-9);
                }
                const std::string cls = st["class"];
                // Both mounted codes share one class label instead of their own name, and also
                // name a hand weapon: the title of tier 2 for a turret, of tier 1 for a rocket.
                if (code == mod::TURRET || code == mod::ROCKET) {
                    ++remote;
                    EXPECT_EQ(cls, "Установка на машине");
                    EXPECT_EQ(st["sidearm"], mod::title(kind, seat, code == mod::TURRET ? 2 : 1));
                } else {
                    EXPECT_FALSE(st.contains("sidearm"));
                    if (code == mod::BASIC)
                        EXPECT_TRUE(cls == "Пистолет" || cls == "Револьвер") << cls;
                    else
                        EXPECT_EQ(cls, mod::NAMES[size_t(code)]);
                }
            }
        }
    }
    EXPECT_EQ(next, 225);
    // Without a single mounted weapon in the data, the sidearm checks above would pass by never
    // running.
    EXPECT_GT(remote, 0);
    // Rounded numbers read as rounded in the page: no run of binary noise after the point.
    const std::string text = models.dump();
    // Four decimals is the finest rounding in the data, so a fifth digit after a point means that
    // a number went in unrounded.
    EXPECT_FALSE(std::regex_search(text, std::regex("[0-9]\\.[0-9]{5,}"))) << text.substr(0, 400);
}

TEST(Armory, FillReplacesEveryMark) {
    const std::string page = armory::fill(
        "a=/* COLS */;b=/* ROWS */;c=/* MODELS */null;d=/* ATLAS */;e=/* COLS */;f=/* MODELS */;", 21, "[1]", "QUJD");
    // The mark for the models includes the word null after it, so the bare one at f stays as it
    // was, while both COLS marks are filled.
    EXPECT_EQ(page, "a=11;b=21;c=[1];d=QUJD;e=11;f=/* MODELS */;");
    // A value that holds a mark is not filled again.
    EXPECT_EQ(armory::fill("/* ATLAS *//* ATLAS */", 1, "", "/* ROWS */"), "/* ROWS *//* ROWS */");
}

TEST(Armory, GearAtlasIsScaledAndQuantised) {
    engine::Image sheet(armory::COLUMNS * armory::CELL_WIDTH, 2 * armory::CELL_HEIGHT);
    // 37 is odd, so i * 37 modulo 256 passes through all 256 byte values, and the input is far
    // from quantised already.
    for (size_t i = 0; i < sheet.rgba.size(); ++i) sheet.rgba[i] = uint8_t((i * 37) % 256);
    const engine::Image small = armory::gear_atlas(sheet, 2);
    EXPECT_EQ(small.width, 924);
    EXPECT_EQ(small.height, 92);
    // Sixteen levels spread over 0 to 255 are 17 apart: 0, 17, 34 and so on up to 255.
    for (uint8_t b : small.rgba) ASSERT_EQ(b % 17, 0) << int(b);
}

TEST(Armory, FirstEmptyCellIsFound) {
    engine::Image sheet(armory::COLUMNS * armory::CELL_WIDTH, 2 * armory::CELL_HEIGHT);
    // Lights one pixel in the top right corner of cell n, with the lowest alpha above zero, so a
    // scan that stops a column short or asks for a stronger alpha would call the cell empty.
    auto dot = [&](int n) {
        const int x = (n % 11) * armory::CELL_WIDTH + armory::CELL_WIDTH - 1, y = (n / 11) * armory::CELL_HEIGHT;
        sheet.rgba[(size_t(y) * size_t(sheet.width) + size_t(x)) * 4 + 3] = 1;
    };
    for (int n = 0; n < 22; ++n)
        if (n != 13) dot(n);
    EXPECT_EQ(armory::first_empty_cell(sheet, 22), 13);
    dot(13);
    EXPECT_EQ(armory::first_empty_cell(sheet, 22), -1);
    // The sheet has two rows, cells 0 to 21. Cell 22 would start below its last row and has to
    // count as empty.
    EXPECT_EQ(armory::first_empty_cell(sheet, 23), 22);
}

TEST(Armory, BoundsCountOnlyWhatShows) {
    auto cube = [](float half) {
        engine::Surface s;
        s.positions = {{-half, -half, -half}, {half, half, half}, {half, -half, half}};
        auto m = std::make_shared<engine::Mesh>();
        m->add_surface(std::move(s));
        return m;
    };
    engine::Node root;
    root.transform.origin = {10, 0, 0};
    auto* gun = root.add<engine::MeshNode>("Gun", cube(0.5f));
    auto* carousel = gun->add<engine::MeshNode>("Carousel", cube(0.25f));
    carousel->transform.origin = {0, 0, -1};
    auto* flash = carousel->add<engine::MeshNode>("Flash", cube(3));
    // With a half size of 3 the flash would stretch the box to 7 and 13 in x, so counting it by
    // mistake cannot go unnoticed.
    flash->visible = false;
    const engine::Aabb box = tools::shown_bounds(root);
    EXPECT_FALSE(box.empty);
    EXPECT_FLOAT_EQ(box.min.x, 9.5f);
    EXPECT_FLOAT_EQ(box.max.x, 10.5f);
    EXPECT_FLOAT_EQ(box.min.z, -1.25f);  // the carousel counts
    EXPECT_FLOAT_EQ(box.max.z, 0.5f);    // the hidden flash does not
    // Hiding the gun takes its whole branch out, although the carousel's own flag is still true.
    gun->visible = false;
    EXPECT_TRUE(tools::shown_bounds(root).empty);
}

TEST(Armory, RefusesWhatItCannotDo) {
    net::testing::TempDir dir;
    std::ostringstream out, err;
    EXPECT_EQ(armory::run({}, out, err), 1);
    // Called without arguments, the tool fails silently. This must be checked before the next
    // call, which writes to the same stream.
    EXPECT_EQ(err.str(), "");
    // No template: an error, and no page.
    EXPECT_EQ(armory::run({dir.path()}, out, err), 1);
    EXPECT_NE(err.str().find("Missing page template"), std::string::npos) << err.str();
    EXPECT_FALSE(net::files::exists(dir / "armory.html"));
    EXPECT_EQ(out.str(), "");
}

// One whole run, shared by the tests below: the page, the gear atlas and what the tool printed.
class ArmoryRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run.start([](const std::string& folder, std::ostream& out, std::ostream& err) {
            // The run reads its template from the output folder, so the template has to be there
            // first.
            put(folder + "/armory.template.html", source_template());
            return armory::run({folder, folder + "/gear_icons.webp"}, out, err);
        });
    }
    static void TearDownTestSuite() { run.finish(); }
    void SetUp() override {
        if (!picture_check::has_gl()) GTEST_SKIP() << "no GL ES 3.0 context here";
    }
    static picture_check::SharedRun run;
};
// The fixture's tests all read this one run and its folder, so a test that leaves a file behind
// changes what the others find.
picture_check::SharedRun ArmoryRun::run;

TEST_F(ArmoryRun, PageIsFilledFromTheTemplate) {
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Armory 225 props, 23 vehicles\n");
    const std::string page = slurp(run / "armory.html");
    for (const char* mark : {"/* COLS */", "/* ROWS */", "/* MODELS */", "/* ATLAS */"})
        EXPECT_EQ(page.find(mark), std::string::npos) << mark;
    EXPECT_NE(page.find("const COLS = 11;"), std::string::npos);
    EXPECT_NE(page.find("const ROWS = 21;"), std::string::npos);
    const std::string models_at = "const MODELS = ";
    const size_t m = page.find(models_at) + models_at.size();
    // The literal ends at the first semicolon followed by a line break. JSON escapes line breaks
    // inside strings, so a title cannot end it early.
    const size_t m_end = page.find(";\n", m);
    // With exceptions turned off, malformed text parses to a discarded value, which differs from
    // the data and fails the comparison.
    EXPECT_EQ(json::parse(page.substr(m, m_end - m), nullptr, false), armory::data());
    const std::string atlas_at = "base64,";
    const size_t a = page.find(atlas_at) + atlas_at.size();
    const std::vector<uint8_t> webp = picture_check::unbase64(page.substr(a, page.find('"', a) - a));
    const engine::Image atlas = engine::image_decode::webp(webp.data(), webp.size());
    // 11 columns of 244 pixels and 21 rows of 134.
    ASSERT_EQ(atlas.width, 2684);
    ASSERT_EQ(atlas.height, 2814);
    picture_check::keep(atlas, "armory_atlas.png");
    for (int n = 0; n < 225; ++n) {
        const int x = (n % 11) * 244, y = (n / 11) * 134;
        EXPECT_GT(picture_check::shown(atlas, x, y, 244, 134), 500) << "cell " << n;
        // The weapon keeps inside its cell: its edge rows and columns stay clear.
        EXPECT_EQ(picture_check::shown(atlas, x, y, 244, 1) + picture_check::shown(atlas, x, y, 1, 134), 0) << n;
    }
    // The cells past the last one are empty.
    EXPECT_EQ(picture_check::shown(atlas, 5 * 244, 20 * 134, 6 * 244, 134), 0);
}

TEST_F(ArmoryRun, GearAtlasHoldsEveryCellInSixteenLevels) {
    ASSERT_EQ(run.code, 0) << run.err;
    const engine::Image icons = picture_check::read_webp(run / "gear_icons.webp");
    ASSERT_EQ(icons.width, 924);
    ASSERT_EQ(icons.height, 966);
    picture_check::keep(icons, "gear_icons.png");
    // Checked after decoding, this also shows that the file keeps the bytes exactly: lossy coding
    // would move some of them off the multiples of 17.
    for (uint8_t b : icons.rgba) ASSERT_EQ(b % 17, 0) << int(b);
    for (int n = 0; n < 225; ++n)
        EXPECT_GT(picture_check::shown(icons, (n % 11) * 84, (n / 11) * 46, 84, 46), 60) << "cell " << n;
    EXPECT_EQ(picture_check::shown(icons, 0, 0, 924, 966) > 0, true);
}

TEST_F(ArmoryRun, WritesAtomicallyAndReportsWhatItCannotWrite) {
    ASSERT_EQ(run.code, 0) << run.err;
    std::ostringstream out2, err2;
    // A folder where the temporary page would go: the page cannot be written.
    std::filesystem::create_directory(run / "armory.html.tmp");
    const std::string before = slurp(run / "armory.html");
    EXPECT_EQ(armory::run({run.dir->path()}, out2, err2), 1);
    EXPECT_NE(err2.str().find("Cannot write"), std::string::npos) << err2.str();
    EXPECT_EQ(slurp(run / "armory.html"), before);
    // The blocker has to go, or the next run would stop at the page and never reach the gear
    // atlas.
    std::filesystem::remove(run / "armory.html.tmp");
    // The gear atlas into a folder that is not there.
    std::ostringstream out3, err3;
    EXPECT_EQ(armory::run({run.dir->path(), run / "no/such/folder/icons.webp"}, out3, err3), 1);
    EXPECT_EQ(err3.str(), "Cannot export the range thumbnails\n");
    EXPECT_TRUE(net::files::exists(run / "armory.html.bak"));
}

}  // namespace
