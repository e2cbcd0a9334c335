/*
 * Checks the preferences parser on in-memory text, then the load and save pair on real files. A
 * table of inputs goes through parse, where each row pairs a text and a career flag with the
 * expected Prefs. The second test reuses one path in a temporary directory, so each step starts
 * from what the previous one left there unless put overwrites it first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/prefs.h"
#include "net/temp_dir.h"

namespace client::prefs {
namespace {

using net::testing::TempDir;

// Binary mode keeps line endings as they are on disk. A file that can't be opened gives an empty
// string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// load or save.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The text is a std::string, not a char pointer, so a row can hold NUL bytes.
struct Case {
    const char* name;
    std::string text;
    bool career;
    Prefs expected;
};

TEST(Prefs, ReadsValuesAndSurvivesHostileFiles) {
    const Prefs D;  // the defaults
    // A bad value costs only its own key: quality=abc falls back to 0 while chase_zoom=0.5 in the
    // same text still counts. A malformed line costs the whole file: quality=3 followed by hello
    // gives the defaults. Numbers beyond the limits are clamped, so quality 9 becomes 4 and zoom
    // -3 becomes -1.
    const std::vector<Case> cases = {
        {"empty", "", true, D},
        {"all three", "[video]\nquality=2\nchase_zoom=0.25\n[audio]\nvoices=false\n", true, {2, 0.25, false}},
        {"zoom outside a career", "[video]\nquality=2\nchase_zoom=0.25\n", false, {2, 0.0, true}},
        {"clamped", "[video]\nquality=9\nchase_zoom=-3\n", true, {4, -1.0, true}},
        {"negative quality", "[video]\nquality=-7\n", true, {0, 0.0, true}},
        {"huge quality", "[video]\nquality=99999999999999999999\n", true, {4, 0.0, true}},
        {"quality out of any range", "[video]\nquality=1e400\n", true, D},
        {"fractional quality", "[video]\nquality=2.5\n", true, D},
        {"quality not a number", "[video]\nquality=abc\nchase_zoom=0.5\n", true, {0, 0.5, true}},
        {"trailing junk", "[video]\nquality=3x\n", true, D},
        {"nan zoom", "[video]\nchase_zoom=nan\nquality=1\n", true, {1, 0.0, true}},
        {"infinite zoom", "[video]\nchase_zoom=-inf\n", true, D},
        {"voices not a bool", "[audio]\nvoices=0\n", true, D},
        {"key outside its section", "quality=3\n[audio]\nquality=2\n", true, D},
        {"windows lines, spaces, comments", "; mine\r\n[ video ]\r\n  quality = 1 \r\n# x\r\n[audio]\r\nvoices = false\r\n", true, {1, 0.0, false}},
        {"last copy wins", "[video]\nquality=1\nquality=3\n[audio]\n[video]\nquality=2\n", true, {2, 0.0, true}},
        {"unclosed section", "[video\nquality=3\n", true, D},
        {"empty section name", "[]\nquality=3\n", true, D},
        {"line without a key", "[video]\nquality=3\n=4\n", true, D},
        {"line that is no key", "[video]\nquality=3\nhello\n", true, D},
        {"binary", std::string("\x00\xff\xfe[video]\nquality=3\x00", 17), true, D},
        {"no final newline", "[audio]\nvoices=false", true, {0, 0.0, false}},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure, which would otherwise show only the shared line below.
        SCOPED_TRACE(c.name);
        const Prefs p = parse(c.text, c.career);
        EXPECT_EQ(p.quality, c.expected.quality);
        EXPECT_DOUBLE_EQ(p.chase_zoom, c.expected.chase_zoom);
        EXPECT_EQ(p.voices, c.expected.voices);
    }
}

TEST(Prefs, SaveKeepsOtherKeysAndReadsBack) {
    TempDir dir;
    const std::string file = dir / std::string(FILE_NAME);

    // No file yet: the defaults, and a save makes one that reads back.
    EXPECT_EQ(load(file, true), Prefs{});
    ASSERT_TRUE(save(file, {3, -0.4, false}, true));
    EXPECT_EQ(load(file, true), (Prefs{3, -0.4, false}));

    // Other sections and keys survive, in their places; a run outside the career leaves the zoom.
    put(file, "; kept\n[video]\nfov=70\nquality=1\nchase_zoom=0.5\n[net]\nname=Вуда\n");
    // The 0.9 passed here must not reach the file, because career is false.
    ASSERT_TRUE(save(file, {2, 0.9, true}, false));
    const std::string text = slurp(file);
    EXPECT_NE(text.find("fov=70"), std::string::npos);
    EXPECT_NE(text.find("[net]\nname=Вуда"), std::string::npos);
    EXPECT_NE(text.find("chase_zoom=0.5"), std::string::npos);
    // Loaded as a career, since otherwise the zoom would read as 0 and the kept 0.5 would not
    // show.
    EXPECT_EQ(load(file, true), (Prefs{2, 0.5, true}));
    EXPECT_TRUE(std::filesystem::exists(file + ".bak"));
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

    // A career save writes the zoom once, even over copies of the key.
    put(file, "[video]\nchase_zoom=0.1\nchase_zoom=0.2\n");
    ASSERT_TRUE(save(file, {0, -1.0, true}, true));
    const std::string once = slurp(file);
    // First and last match coincide for one copy, but also for none; the load below rules out
    // none, as -1.0 isn't the default.
    EXPECT_EQ(once.find("chase_zoom"), once.rfind("chase_zoom"));
    EXPECT_EQ(load(file, true), (Prefs{0, -1.0, true}));

    // A malformed file is replaced by a good one; out-of-range values are written clamped.
    put(file, "garbage\n");
    ASSERT_TRUE(save(file, {7, 5.0, false}, true));
    EXPECT_EQ(load(file, true), (Prefs{4, 1.0, false}));

    // Too big to be ours, or not a file at all: the defaults.
    put(file, "[audio]\nvoices=false\n;" + std::string(FILE_LIMIT, 'x'));
    EXPECT_EQ(load(file, true), Prefs{});
    const std::string folder = dir / "folder.cfg";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(load(folder, true), Prefs{});
    // A directory in the file's place makes save return false.
    EXPECT_FALSE(save(folder, {1, 0.0, true}, true));
}

}  // namespace
}  // namespace client::prefs
