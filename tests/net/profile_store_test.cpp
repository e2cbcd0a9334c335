/*
 * Exercises Profile against real files. Each fixture test points the storage at its own temporary
 * folder, writes or damages files there, opens a profile and compares the record, the dirty flag
 * and the files. An open that had to repair, migrate or fall back to the backup leaves the profile
 * dirty, and the next save writes it by way of a .tmp file, with the version it replaces going to
 * .bak. Texts that cannot be used are put aside as .broken. The last tests check the loader and
 * the writers on texts alone.
 */
#include <filesystem>
#include <cmath>
#include <fstream>
#include <limits>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "net/files.h"
#include "net/profile.h"
#include "sim/fleet.h"
#include "temp_dir.h"

namespace net {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::TempDir;

// Exactly 32 lower-case hex digits, the one form that valid accepts.
const std::string TOKEN = "0123456789abcdef0123456789abcdef";

unsigned mode_of(const std::string& path) {
    struct stat st {};
    // A path that cannot be examined gives 0, which matches neither 0700 nor 0600, so a missing
    // file fails the check.
    return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

// The stream is a temporary and closes at the end of the statement, so the text is written out
// before the next line runs.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

json read_json(const std::string& path) {
    auto text = files::read(path);
    // Text that does not parse gives a discarded value instead of an exception, and a missing file
    // gives null; neither is an object.
    return text ? json::parse(*text, nullptr, false) : json();
}

// A well-formed record of the current price rules: a four-seat sedan (kind 4).
json good() {
    json zeros = json::array({0, 0, 0, 0});
    json bays = json::array({zeros, zeros, zeros, zeros});
    // These are the sixteen keys a new record is saved with. Optional ones such as owned, stars or
    // career are absent, so a test that needs them adds them itself.
    return {{"starter", 4}, {"selected", 4}, {"stowed", json::object()}, {"slot", 0}, {"coins", 500},
            {"economy", 2}, {"parts", bays}, {"crew", zeros}, {"skills", bays}, {"loadouts", bays},
            {"mission", 0}, {"progress", 0}, {"best", 0.0}, {"road_best", 0}, {"road_cycle", 0},
            {"total", 0}};
}

class ProfileStore : public ::testing::Test {
protected:
    // The storage folder is a static setting shared by all profiles, so it has to be set again for
    // each test's own folder.
    void SetUp() override { Profile::set_storage(dir.path()); }
    // Training keeps a file of its own for the same token, with solo_ in place of pilot_.
    std::string file(bool training = false) const {
        return dir / ((training ? "solo_" : "pilot_") + TOKEN + ".json");
    }
    // Writes the fixture as the player's profile file and opens it.
    Profile open(const json& record) {
        put(file(), record.dump());
        Profile p;
        // EXPECT, because the ASSERT macros return without a value and cannot stand in a function
        // that returns one.
        EXPECT_TRUE(p.open(TOKEN));
        return p;
    }
    TempDir dir;
};

TEST(ProfileToken, ValidAcceptsOnlyThirtyTwoLowerHexDigits) {
    EXPECT_TRUE(Profile::valid(TOKEN));
    EXPECT_TRUE(Profile::valid(std::string(32, 'f')));
    // Apart from the first two and the empty one, these are all 32 characters long, so only the
    // check of each character can refuse them. The signs matter because number parsers accept
    // them. The text with the zero byte needs its length given, or it would end there, and its
    // literal is split because \012 would be read as a single octal escape.
    const std::string bad[] = {
        TOKEN.substr(0, 31),
        TOKEN + "0",
        "0123456789ABCDEF0123456789abcdef",
        "+123456789abcdef0123456789abcdef",
        "-123456789abcdef0123456789abcdef",
        "g123456789abcdef0123456789abcdef",
        "../../../../etc/passwd0123456789",
        "0123456789abcdef/123456789abcdef",
        "0123456789abcdef.123456789abcdef",
        std::string("0123456789abcdef\0" "123456789abcdef", 32),
        "",
    };
    for (const std::string& t : bad) EXPECT_FALSE(Profile::valid(t)) << t;
}

TEST(ProfileToken, RewardIdIsAFixedDigestPrefix) {
    // A fixed value: the same token must give the same 24 digits in every run, and an opened
    // profile carries them as reward_id.
    EXPECT_EQ(Profile::reward_for(TOKEN), "b2c0df24fae299b74765a8f1");
    EXPECT_NE(Profile::reward_for(std::string(32, 'a')), Profile::reward_for(std::string(32, 'b')));
}

TEST_F(ProfileStore, IdentityIsMadeOnceAndKeptPrivate) {
    // This folder does not exist yet, so identity has to create it, with access for the owner
    // alone.
    Profile::set_storage(dir / "root");
    std::string token = Profile::identity();
    ASSERT_TRUE(Profile::valid(token));
    // The second call finds the file and returns its token instead of making another.
    EXPECT_EQ(Profile::identity(), token);
    EXPECT_EQ(files::read(dir / "root/driver.key"), token);  // no line end
    EXPECT_EQ(mode_of(dir / "root"), 0700u);
    EXPECT_EQ(mode_of(dir / "root/driver.key"), 0600u);
    // The key is written under this name first and then renamed, so nothing may stay behind.
    EXPECT_FALSE(files::exists(dir / "root/driver.key.tmp"));
}

TEST_F(ProfileStore, IdentityFileIsTrimmedOrReplaced) {
    // Spaces and line ends around a valid token must not cost the player the identity.
    put(dir / "driver.key", "  " + TOKEN + "\r\n");
    EXPECT_EQ(Profile::identity(), TOKEN);

    // The right length but in upper case: the text is not converted, a new token replaces it.
    put(dir / "driver.key", "0123456789ABCDEF0123456789ABCDEF");
    std::string token = Profile::identity();
    EXPECT_TRUE(Profile::valid(token));
    EXPECT_EQ(files::read(dir / "driver.key"), token);
    // The text it replaced is kept.
    EXPECT_EQ(files::read(dir / "driver.key.bak"), "0123456789ABCDEF0123456789ABCDEF");

    // Too long to be a token: replaced too, so that the next start keeps the
    // same identity (and garage).
    put(dir / "driver.key", std::string(5000, 'x'));
    token = Profile::identity();
    EXPECT_TRUE(Profile::valid(token));
    EXPECT_EQ(files::read(dir / "driver.key"), token);
    EXPECT_EQ(Profile::identity(), token);
}

TEST_F(ProfileStore, IdentityThatCannotBeWrittenServesThisRunAndLeavesNoEmptyFile) {
    // A folder with something in it stands where the temporary file should go, so opening that
    // file for writing fails, whatever rights the test runs with.
    fs::create_directories(dir / "driver.key.tmp/x");
    ::testing::internal::CaptureStderr();
    std::string token = Profile::identity();
    std::string err = ::testing::internal::GetCapturedStderr();
    // Even unsaved, the token has to be valid, because the run goes on with it.
    EXPECT_TRUE(Profile::valid(token));
    EXPECT_FALSE(files::exists(dir / "driver.key"));
    EXPECT_NE(err.find("could not be written"), std::string::npos);
    EXPECT_EQ(err.find(token), std::string::npos);  // the token is a secret
}

TEST_F(ProfileStore, UnreadableIdentityFileIsNotOverwritten) {
    // Here the key's own name is a folder: something is there that cannot be read as a key, and a
    // new token must not take its place.
    fs::create_directories(dir / "driver.key/x");
    ::testing::internal::CaptureStderr();
    std::string token = Profile::identity();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Profile::valid(token));
    EXPECT_TRUE(fs::is_directory(dir / "driver.key"));

    // A regular file that fails to read now (I/O error) is not replaced either.
    fs::remove_all(dir / "driver.key");
    // On Linux this file opens, but reading from its start fails because address 0 is not mapped.
    // That gives a read error rather than a missing file or a bad text.
    fs::create_symlink("/proc/self/mem", dir / "driver.key");
    ::testing::internal::CaptureStderr();
    token = Profile::identity();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Profile::valid(token));
    // A rename over this name would have turned the link into a regular file.
    EXPECT_TRUE(fs::is_symlink(dir / "driver.key"));
    EXPECT_NE(err.find("cannot be read"), std::string::npos);
}

TEST_F(ProfileStore, NewPlayerGetsAFreshRecordWrittenAtOnce) {
    Profile::set_storage(dir / "root");
    Profile p;
    ASSERT_TRUE(p.open(TOKEN));
    // Opening has already saved the new record, so nothing is pending.
    EXPECT_FALSE(p.dirty);
    EXPECT_EQ(p.reward_id, "b2c0df24fae299b74765a8f1");
    EXPECT_EQ(p.key, dir / ("root/pilot_" + TOKEN + ".json"));
    EXPECT_EQ(mode_of(dir / "root"), 0700u);
    EXPECT_EQ(mode_of(p.key), 0600u);
    json saved = read_json(p.key);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved.size(), 16u);  // exactly the keys of a new record
    EXPECT_TRUE(sim::fleet::has(saved["starter"].get<int>()));
    EXPECT_EQ(saved["selected"], saved["starter"]);
    EXPECT_EQ(saved["coins"], 120);
    EXPECT_EQ(saved["economy"], 2);
    // Compact, keys sorted.
    EXPECT_EQ(files::read(p.key)->find(' '), std::string::npos);
    // rfind from position 0 tests for a prefix; "best" sorts first among the sixteen keys.
    EXPECT_EQ(files::read(p.key)->rfind("{\"best\":", 0), 0u);

    Profile training;
    ASSERT_TRUE(training.open(TOKEN, true));
    EXPECT_EQ(training.key, dir / ("root/solo_" + TOKEN + ".json"));
    EXPECT_TRUE(files::exists(training.key));
}

TEST_F(ProfileStore, MalformedTokenNeverReachesAPath) {
    Profile p;
    // 32 characters long, so the refusal has to come from the characters themselves, before a path
    // is built from them.
    EXPECT_FALSE(p.open("../../../../tmp/evil0123456789ab"));
    EXPECT_TRUE(p.key.empty());
    // Set by hand so that save has something to write and only the empty key holds it back.
    p.dirty = true;
    p.save();
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(ProfileStore, NeverOpenedProfileWritesNothing) {
    Profile p;
    p.data.coins = 100000;
    ASSERT_TRUE(p.command("buy", 0));  // persist: would save if it had a file
    EXPECT_TRUE(p.dirty);
    // The flag stays set as long as there is no file, so a second and a third try must not write
    // either.
    for (int i = 0; i < 3; ++i) p.save();
    p.laser_trial();
    p.save();
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(ProfileStore, GoodFileLoadsUnchangedAndClean) {
    json record = good();
    record["coins"] = 777;
    // Crew, gear and tiers are all within the limits of kind 3, so the loader has nothing to
    // correct.
    record["stowed"] = {{"3", {{"parts", {1, 2, 3, 0}}, {"crew", 1}, {"loadout", {0, 1, 0, 0}}, {"skills", {0, 0, 0, 0}}}}};
    record["owned"] = {4, 3, 52};
    record["damage_locks"] = json::array({json::array({1.9e9, "abcdef", true, 3})});
    record["sites"] = {{"12", 1.9e9}};
    record["stars"] = 5;
    record["paid_lap"] = 2;
    record["air_ids"] = 1;
    record["career"] = {{"limits", {{"0", {{"trees", 2}}}}}, {"clock", 12.5}};
    record["raced"] = true;
    // A key that has no field in the record must still be carried from open to save.
    record["later_version_key"] = {1, "two", {{"three", 3}}};
    Profile p = open(record);
    EXPECT_FALSE(p.dirty);
    EXPECT_EQ(p.data.coins, 777);
    EXPECT_EQ(p.data.stowed.at(3).parts, (Row4{1, 2, 3, 0}));
    ASSERT_TRUE(p.data.career);
    // Saving writes back every key, the unknown ones too.
    p.dirty = true;
    ASSERT_TRUE(p.save());
    EXPECT_EQ(read_json(file()), record);
}

TEST_F(ProfileStore, RepairsOnLoad) {
    struct Case {
        const char* name;
        // Plain function pointers are enough, as the lambdas below capture nothing and convert to
        // them.
        void (*edit)(json&);
        void (*check)(const ProfileRecord&);
        // Whether the load must leave the profile dirty: true where the record now differs from
        // the file, so that the repair gets saved.
        bool dirty;
    };
    const Case cases[] = {
        {"two bays of parts",
         [](json& j) { j["parts"] = {{1, 1, 1, 1}, {2, 2, 2, 2}}; },
         [](const ProfileRecord& r) {
             // The two bays given are kept and the missing ones are filled with zeros.
             EXPECT_EQ(r.parts[1], (Row4{2, 2, 2, 2}));
             EXPECT_EQ(r.parts[2], (Row4{0, 0, 0, 0}));
             EXPECT_EQ(r.parts[3], (Row4{0, 0, 0, 0}));
         },
         true},
        {"no crew, driver armed",
         [](json& j) {
             // With the crew row gone, a bay whose driver has gear gets crew 1 if there is a seat
             // for it. Bay 0 has one; bay 2 holds the excavator and stays at 0.
             j.erase("crew");
             j["parts"][0] = {0, 0, 0, 2};
             j["parts"][2] = {0, 0, 0, 1};
         },
         [](const ProfileRecord& r) { EXPECT_EQ(r.crew, (Row4{1, 0, 0, 0})); },  // the excavator seats one
         true},
        {"no loadouts",
         [](json& j) { j.erase("loadouts"); },
         [](const ProfileRecord& r) {
             // Missing gear becomes 0, 0, 1, 3 in every bay. The 3 stays even in the four-seater,
             // because this record already has economy 2 and is not migrated.
             for (const Row4& row : r.loadouts) EXPECT_EQ(row, (Row4{0, 0, 1, 3}));
         },
         true},
        {"crew of five in a four-seater",
         [](json& j) { j["crew"] = {5, 0, 0, 1}; },
         [](const ProfileRecord& r) {
             // Five members but three seats beside the driver leave two over. Bay 3 ends with 2,
             // not with 1 + 2 = 3.
             EXPECT_EQ(r.crew[0], 3);
             EXPECT_EQ(r.crew[3], 2);  // the surplus moves to the minibus
         },
         true},
        {"road values out of range, progress without a mission",
         [](json& j) {
             // road_cycle is held to at most 899 and road_best to at least 0. Progress 7 means
             // nothing while the mission is 0, so it is cleared.
             j["road_cycle"] = 950;
             j["road_best"] = -4;
             j["progress"] = 7;
         },
         [](const ProfileRecord& r) {
             EXPECT_EQ(r.road_cycle, 899);
             EXPECT_EQ(r.road_best, 0);
             EXPECT_EQ(r.progress, 0);
         },
         true},
        {"progress kept with a mission",
         [](json& j) {
             j["mission"] = 4;
             j["progress"] = 2;
         },
         [](const ProfileRecord& r) { EXPECT_EQ(r.progress, 2); },
         false},
        {"reals become integers",
         [](json& j) {
             // Reals lose their fraction: 250.75 becomes 250 and 2.9 becomes 2. Tiers are also
             // held within 0 to 3, so 7 gives 3 and -1 gives 0, and the text "x" counts as 0.
             j["coins"] = 250.75;
             j["slot"] = 1.0;
             j["parts"][0] = {2.9, 7, -1, "x"};
         },
         [](const ProfileRecord& r) {
             EXPECT_EQ(r.coins, 250);
             EXPECT_EQ(r.slot, 1);
             EXPECT_EQ(r.parts[0], (Row4{2, 3, 0, 0}));
         },
         true},
        {"selected not a fleet car",
         [](json& j) { j["selected"] = 52; },
         [](const ProfileRecord& r) { EXPECT_EQ(r.selected, 4); },
         true},
        {"selected missing",
         [](json& j) { j.erase("selected"); },
         [](const ProfileRecord& r) { EXPECT_EQ(r.selected, 4); },
         true},
        {"malformed skills and stowed",
         [](json& j) {
             // A row of three, or a text in place of a row, becomes zeros, while in a row of four
             // only the bad value is limited: 9 gives 3. A stowed entry that is not an object is
             // emptied.
             j["skills"] = {{1, 2, 3}, {9, 1, 0, 0}, "x", {0, 0, 0, 1}};
             j["stowed"] = {1, 2};
         },
         [](const ProfileRecord& r) {
             EXPECT_EQ(r.skills[0], (Row4{0, 0, 0, 0}));
             EXPECT_EQ(r.skills[1], (Row4{3, 1, 0, 0}));
             EXPECT_EQ(r.skills[2], (Row4{0, 0, 0, 0}));
             EXPECT_EQ(r.skills[3], (Row4{0, 0, 0, 1}));
             EXPECT_TRUE(r.stowed.empty());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, so that the edits do not add up.
        json record = good();
        c.edit(record);
        Profile p = open(record);
        c.check(p.data);
        EXPECT_EQ(p.dirty, c.dirty);
    }
}

TEST_F(ProfileStore, RepairedRecordIsWrittenByTheNextSave) {
    json record = good();
    record["parts"] = {{1, 1, 1, 1}, {2, 2, 2, 2}};
    Profile p = open(record);
    ASSERT_TRUE(p.dirty);
    ASSERT_TRUE(p.save());
    EXPECT_FALSE(p.dirty);
    json saved = read_json(file());
    EXPECT_EQ(saved["parts"].size(), 4u);
    // The version from before the repair is still there, with its two bays.
    EXPECT_EQ(read_json(file() + ".bak")["parts"].size(), 2u);
    Profile again;
    ASSERT_TRUE(again.open(TOKEN));
    // Loading the repaired file finds nothing more to correct; otherwise every start would write
    // it again.
    EXPECT_FALSE(again.dirty);
    EXPECT_EQ(again.data, p.data);
}

TEST_F(ProfileStore, MigrationCapsTiersAndRefundsMannedSeats) {
    struct Case {
        int crew;
        std::int64_t coins;
    };
    // A record from before economy 2 without loadouts: every seat gets tier 3
    // in seat 3, above a four-seater's limit of 2.
    for (Case c : {Case{3, 530}, Case{2, 500}, Case{0, 500}}) {
        SCOPED_TRACE(c.crew);
        json record = good();
        // No economy key marks a record from before the current rules. Its missing gear is first
        // filled in as 0, 0, 1, 3 and then limited.
        record.erase("economy");
        record.erase("loadouts");
        // The tier taken off is refunded with 30 only if the seat is manned: crew 3 reaches seat 3
        // and gives 530, crew 2 and crew 0 do not and leave 500.
        record["crew"] = {c.crew, 0, 0, 0};
        Profile p = open(record);
        EXPECT_EQ(p.data.loadouts[0], (Row4{0, 0, 1, 2}));
        EXPECT_EQ(p.data.loadouts[1], (Row4{0, 0, 1, 3}));  // the dump truck allows 3
        EXPECT_EQ(p.data.coins, c.coins);
        EXPECT_EQ(p.data.economy, 2);
        EXPECT_TRUE(p.dirty);
    }
}

TEST_F(ProfileStore, MigrationReconcilesStowedCarsAndLeavesOthers) {
    json record = good();
    record["economy"] = 1;
    record["parts"][0] = {0, 0, 0, 3};  // driver gear 3 in a four-seater: capped to 2
    // Kind 6 is migrated like a bay. The entries "99" and "7" cannot be read as stowed cars, so
    // they are carried along unchanged and written back.
    record["stowed"] = {{"6", {{"parts", {1, 1, 1, 3}}, {"crew", 1}, {"loadout", {3, 3, 3, 3}}, {"skills", {0, 0, 0, 0}}}},
                        {"99", {{"anything", 1}}},
                        {"7", "not a record"}};
    Profile p = open(record);
    // Bay 0: the driver's tier (refund) and nothing else manned.
    EXPECT_EQ(p.data.parts[0][3], 2);
    // Stowed kind 6 (four seats, crew 1): seats 0 and 1 manned and capped (two
    // refunds), seats 2 and 3 capped without refund.
    const StowedCar& wagon = p.data.stowed.at(6);
    EXPECT_EQ(wagon.parts, (Row4{1, 1, 1, 2}));
    // The driver's tier stands in parts[3] and in loadout[0], and both drop from 3 to 2, yet seat
    // 0 brings one refund.
    EXPECT_EQ(wagon.loadout, (Row4{2, 2, 2, 2}));
    // 500 coins, 30 for the driver in bay 0 and 60 for the stowed car make 590.
    EXPECT_EQ(p.data.coins, 500 + 30 + 2 * 30);
    ASSERT_TRUE(p.save());
    json saved = read_json(file());
    EXPECT_EQ(saved["stowed"]["99"], record["stowed"]["99"]);
    EXPECT_EQ(saved["stowed"]["7"], "not a record");
    EXPECT_EQ(saved["economy"], 2);
}

TEST_F(ProfileStore, BrokenFileFallsBackToTheBackup) {
    json backup = good();
    backup["coins"] = 4321;
    // Each text is beyond repair in its own way: no JSON, JSON that is not an object, a required
    // key missing, or a value that cannot be corrected, such as slot 4 where the bays run from 0
    // to 3. The brackets nested 100000 deep could exhaust the stack of a recursive reader and must
    // be refused without a crash. A row of three is fatal in parts, although in skills it is
    // merely zeroed.
    const std::string broken[] = {
        "",
        "not json",
        "[1, 2, 3]",
        std::string(100000, '[') + std::string(100000, ']'),
        [] { json j = good(); j.erase("total"); return j.dump(); }(),
        [] { json j = good(); j["starter"] = 52; return j.dump(); }(),
        [] { json j = good(); j["slot"] = 4; return j.dump(); }(),
        [] { json j = good(); j["slot"] = "0"; return j.dump(); }(),
        [] { json j = good(); j["parts"] = {{0, 0, 0, 0}}; return j.dump(); }(),
        [] { json j = good(); j["parts"][1] = {0, 0, 0}; return j.dump(); }(),
        [] { json j = good(); j["coins"] = nullptr; return j.dump(); }(),
    };
    for (const std::string& text : broken) {
        SCOPED_TRACE(text.substr(0, 60));
        // Removed so that the check below sees this round's file and not the last one's.
        fs::remove(file() + ".broken");
        put(file(), text);
        put(file() + ".bak", backup.dump());
        Profile p;
        ASSERT_TRUE(p.open(TOKEN));
        EXPECT_EQ(p.data.coins, 4321);
        // The record came from the backup and has not yet been written under the profile's own
        // name.
        EXPECT_TRUE(p.dirty);
        // The broken file is kept aside; the good backup is never replaced by
        // it, not even for the moment between the save's steps.
        EXPECT_EQ(files::read(file() + ".broken"), text);
        EXPECT_EQ(read_json(file() + ".bak"), backup);
        ASSERT_TRUE(p.save());
        EXPECT_EQ(read_json(file())["coins"], 4321);
        // The broken file was moved away on open, so this save had no previous version to rotate
        // and the backup stays as it was.
        EXPECT_EQ(read_json(file() + ".bak"), backup);
        EXPECT_EQ(files::read(file() + ".broken"), text);
    }
}

TEST_F(ProfileStore, UnreadableFileAndBackupAreMovedAsideNotLost) {
    put(file(), "{\"starter\": 4, \"coins\": 99999");  // cut short
    put(file() + ".bak", "garbage");
    // An older file under this name gives way to the newer one.
    put(file() + ".broken", "an older broken file");
    ::testing::internal::CaptureStderr();
    Profile p;
    ASSERT_TRUE(p.open(TOKEN));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.data.coins, 120);
    // With nothing usable left, a new record with 120 coins is made and written at once.
    EXPECT_FALSE(p.dirty);
    EXPECT_EQ(read_json(file())["coins"], 120);
    EXPECT_EQ(files::read(file() + ".broken"), "{\"starter\": 4, \"coins\": 99999");
    EXPECT_EQ(files::read(file() + ".bak.broken"), "garbage");
    EXPECT_FALSE(files::exists(file() + ".bak"));
    EXPECT_NE(err.find(".broken"), std::string::npos);
    // The message names the player by reward id, since the file's own name contains the token.
    EXPECT_NE(err.find(p.reward_id), std::string::npos);
    EXPECT_EQ(err.find(TOKEN), std::string::npos);  // the token is a secret

    // Later saves rotate only good versions through ".bak".
    p.data.coins = 10;
    p.dirty = true;
    ASSERT_TRUE(p.save());
    // The version rotated out is the new record with its 120 coins, not the garbage.
    EXPECT_EQ(read_json(file() + ".bak")["coins"], 120);
    EXPECT_EQ(files::read(file() + ".broken"), "{\"starter\": 4, \"coins\": 99999");
}

TEST_F(ProfileStore, FileThatCannotBeReadNowIsLeftAlone) {
    // A regular file whose reading fails with an I/O error, as a full
    // descriptor table or a failing disk would.
    for (const std::string& name : {std::string(""), std::string(".bak")}) {
        SCOPED_TRACE(name);
        // Removes a link itself and not what it points to, so the second round can put a regular
        // file here.
        fs::remove(file());
        fs::remove(file() + ".bak");
        fs::remove(file() + ".broken");
        json record = good();
        record["coins"] = 9876;
        // In the first round the profile itself cannot be read while its backup is good. In the
        // second the profile can be read but is broken, and the backup cannot be read.
        if (name.empty()) {
            fs::create_symlink("/proc/self/mem", file());
            put(file() + ".bak", record.dump());
        } else {
            put(file(), "not json");
            fs::create_symlink("/proc/self/mem", file() + ".bak");
        }
        ::testing::internal::CaptureStderr();
        Profile p;
        ASSERT_TRUE(p.open(TOKEN));
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("cannot be read"), std::string::npos);
        // open still succeeds, so the player can go on, but with an empty key this profile has no
        // file and save cannot overwrite what could not be read.
        EXPECT_TRUE(p.key.empty());
        p.data.coins = 1;
        p.dirty = true;
        p.save();
        EXPECT_TRUE(fs::is_symlink(file() + name));
        EXPECT_FALSE(files::exists(file() + ".broken"));
        EXPECT_FALSE(files::exists(file() + ".bak.broken"));
        if (name.empty()) {
            // The good backup is left in place as well, not rotated or moved.
            EXPECT_EQ(read_json(file() + ".bak"), record);
        } else {
            EXPECT_EQ(files::read(file()), "not json");
        }
    }
}

TEST_F(ProfileStore, MissingFileWithGoodBackupLoadsTheBackup) {
    json backup = good();
    backup["coins"] = 55;
    put(file() + ".bak", backup.dump());
    Profile p;
    ASSERT_TRUE(p.open(TOKEN));
    EXPECT_EQ(p.data.coins, 55);
    // Only the backup exists at this point; the flag makes sure that the main file gets written
    // again.
    EXPECT_TRUE(p.dirty);
    ASSERT_TRUE(p.save());
    EXPECT_EQ(read_json(file())["coins"], 55);
}

TEST_F(ProfileStore, FailedSaveStaysDirtyAndLeavesTheFiles) {
    struct Case {
        const char* name;
        std::string obstacle;  // made a non-empty folder before the save
    };
    const Case cases[] = {
        {"temporary file cannot be opened", ".tmp"},
        {"backup cannot be replaced", ".bak"},
        {"final rename fails", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three names are cleared, since the last round ended with a successful save and may
        // have left a file or a backup.
        fs::remove_all(file());
        fs::remove_all(file() + ".bak");
        fs::remove_all(file() + ".tmp");
        Profile p = open(good());
        // A recognisable text, so that a failed save which had already replaced the backup would
        // show.
        put(file() + ".bak", "previous");
        if (c.obstacle.empty()) {
            // The profile's own name taken by a folder.
            fs::remove(file());
            // A file cannot be renamed over a folder, so the save cannot finish.
            fs::create_directories(file() + "/x");
        } else {
            // The text file has to go first, because no folder can be made under a name that is
            // taken.
            if (c.obstacle == ".bak") fs::remove(file() + ".bak");
            fs::create_directories(file() + c.obstacle + "/x");
        }
        // Compared with a second reading after the failed saves; where a folder has taken the
        // name, the answer just has to be the same both times.
        auto before_file = files::read(file());
        auto before_bak = files::read(file() + ".bak");
        p.data.coins = 1;
        p.dirty = true;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(p.save());
        EXPECT_FALSE(p.save());
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(p.dirty);
        EXPECT_EQ(files::read(file()), before_file);
        EXPECT_EQ(files::read(file() + ".bak"), before_bak);
        // Said once, not on every retry.
        EXPECT_EQ(err.find("save failed"), err.rfind("save failed"));
        // find and rfind also agree when the text is absent, so the check above needs this one to
        // prove that the message came at all.
        EXPECT_NE(err.find("save failed"), std::string::npos);

        // Once the obstacle is gone the next save goes through.
        fs::remove_all(file() + c.obstacle);
        EXPECT_TRUE(p.save());
        EXPECT_FALSE(p.dirty);
        EXPECT_EQ(read_json(file())["coins"], 1);
    }
}

TEST_F(ProfileStore, PersistedCommandIsSavedAtOnce) {
    Profile p = open(good());
    // Persisting is the default: the command saves by itself, which clears the flag again.
    ASSERT_TRUE(p.command("buy", 0));
    EXPECT_FALSE(p.dirty);
    EXPECT_EQ(read_json(file())["parts"][0][0], 1);
    EXPECT_EQ(read_json(file())["coins"], 500 - 240);
    // With false the training exists only in memory, so the file still shows rank 0 below.
    ASSERT_TRUE(p.command("train", 0, false));
    EXPECT_TRUE(p.dirty);
    EXPECT_EQ(read_json(file())["skills"][0][0], 0);
    // The training is still pending here, and a refused command must not write that out either.
    EXPECT_FALSE(p.command("buy", 7));  // refused: nothing written
    EXPECT_EQ(read_json(file())["skills"][0][0], 0);
}

TEST_F(ProfileStore, TrialPresets) {
    Profile p;
    p.new_trial();
    ASSERT_TRUE(p.data.owned);
    // The test does not rely on which starter is chosen, only on its being the one car owned.
    EXPECT_EQ(*p.data.owned, std::vector<int>{p.data.starter});
    EXPECT_EQ(p.data.coins, 120);

    p.laser_trial();
    EXPECT_EQ(p.data.starter, 24);
    EXPECT_EQ(p.data.selected, 24);
    EXPECT_EQ(*p.data.owned, std::vector<int>{24});
    EXPECT_EQ(p.data.parts[0], (Row4{3, 3, 3, 3}));
    // Kind 24 has one seat, so only seat 0 gets gear and skill.
    EXPECT_EQ(p.data.loadouts[0], (Row4{3, 0, 0, 0}));
    EXPECT_EQ(p.data.skills[0], (Row4{3, 0, 0, 0}));

    for (bool bucket : {false, true}) {
        p.works_trial(bucket);
        // Both works vehicles are owned either way; bucket chooses the bay to start in, 2 for the
        // excavator and 1 for the dump truck.
        EXPECT_EQ(p.data.slot, bucket ? 2 : 1);
        EXPECT_EQ(*p.data.owned, (std::vector<int>{p.data.starter, 52, 55}));
        EXPECT_EQ(p.data.crew[1], 3);
        EXPECT_EQ(p.data.parts[1], (Row4{2, 2, 2, 2}));
        EXPECT_EQ(p.data.loadouts[1], (Row4{2, 2, 2, 2}));
        EXPECT_EQ(p.data.skills[1], (Row4{1, 1, 1, 1}));
        EXPECT_EQ(p.model(p.data.slot), bucket ? 55 : 52);
    }
    // The presets replace the record but give the profile no file, so a trial does not overwrite a
    // player's garage.
    EXPECT_TRUE(p.key.empty());
}

TEST(ProfileLoad, EncodedRecordLoadsBackEqual) {
    ProfileRecord r = Profile::fresh();
    r.stowed[3] = {{1, 2, 3, 0}, 1, {0, 1, 0, 0}, {2, 0, 0, 0}};
    r.owned = std::vector<int>{r.starter, 3};
    r.damage_locks = std::vector<sim::DamageLock>{{1.5e9, "x", false, 1}};
    r.sites = std::map<std::string, double>{{"4", 2e9}};
    // career is held as JSON text. It has to be in the compact form that the writer gives, or the
    // texts would differ after the round trip.
    r.career = "{\"a\":[1,2]}";
    r.raced = false;
    auto loaded = Profile::load(Profile::encode(r));
    ASSERT_TRUE(loaded);
    // changed tells that the load had to correct something; a record just encoded must need
    // nothing.
    EXPECT_FALSE(loaded->changed);
    EXPECT_EQ(loaded->record, r);
}

// The profile file written straight must be the document's dump byte for byte: records
// with every optional key, awkward reals, texts that need escaping or are not UTF-8, kept
// values in and out of the dump's form, and kept keys that shadow the record's own.
TEST(ProfileLoad, DirectTextIsTheDocumentsDump) {
    std::vector<ProfileRecord> records;
    records.push_back(Profile::fresh());

    ProfileRecord full = Profile::fresh();
    // This is -(2^53 + 1), which a double cannot hold, so passing the coins through one would
    // alter the last digit.
    full.coins = -9'007'199'254'740'993;
    full.total = std::numeric_limits<std::int64_t>::max();
    // The sum is 0.30000000000000004 and not 0.3, so a writer that used fewer than 17 digits here
    // would lose the value.
    full.best = 0.1 + 0.2;
    full.parts = {{{3, 2, 1, 0}, {0, 0, 0, 1}, {2, 2, 2, 2}, {1, 0, 3, 1}}};
    full.crew = {1, 0, 2, 3};
    full.stowed[52] = {{1, 2, 3, 0}, 1, {0, 1, 0, 0}, {2, 0, 0, 0}};
    full.stowed[3] = {{0, 0, 1, 0}, 0, {1, 1, 1, 1}, {0, 3, 0, 0}};
    // As numbers the kinds run 3, 10, 52, but the dump sorts its keys as text: 10, 3, 52.
    full.stowed[10] = {};
    // The key "3" is also that of a stowed car above, and the entry for "x" is no JSON at all; the
    // direct writer has to settle both just as the document does.
    full.stowed_other = {{"012", "{\"parts\":[1]}"}, {"3", "{\"kept\":1}"}, {"9", "[1, 2 ,3]"}, {"x", "not json"}};
    full.owned = std::vector<int>{3, 52, 10, -1};
    // nlohmann writes NaN and infinity as null, keeps the sign of -0.0 and by default throws on a
    // byte such as \xff that is not UTF-8. The direct writer has to arrive at the document's text
    // in each of these cases.
    full.damage_locks = std::vector<sim::DamageLock>{{1.5e9, "plain", false, 1},
                                                     {-0.0, "quote\" back\\ tab\t nl\n", true, 9},
                                                     {std::nan(""), "\x01ctl \x7f del", false, 3},
                                                     {1e300, "caf\xc3\xa9 bad\xff", true, -4},
                                                     {5e-324, "", false, 0}};
    full.damage_locks->push_back({2.0, "Кузов \x01\x1f", false, 2});
    // In text order "10" comes before "4", and a quote inside a key needs escaping just as it does
    // in a value.
    full.sites = std::map<std::string, double>{{"Мотор", 3.0}, {"4", 2e9}, {"10", 1.0 / 3.0}, {"b\"k", -1e-7},
                                               {"inf", std::numeric_limits<double>::infinity()}};
    full.stars = 7;
    full.paid_lap = -2;
    full.air_ids = 0;
    full.raced = true;
    full.career = "{\"limits\":{\"0\":{\"damage\":[[12.5,\"a\",true,3]],\"trees\":2}},"
                  "\"roster\":{\"1\":{\"kit\":[0.0,1e-07,123456.789,-2.5e+20],\"last\":\"\"}},\"time\":1767225600.125}";
    // "best" is also a field of the record, the object under "zzz" has its keys out of order, and
    // "bad{" does not parse.
    full.other = {{"aaa", "1"}, {"best", "\"shadowed\""}, {"zzz", "{\"b\":1,\"a\":[true,null]}"}, {"mid", "bad{"}};
    records.push_back(full);

    // Kept values and career texts the dump would write differently, or not at all.
    for (const char* value : {"{\"a\":1,\"a\":2}", " [1]", "[1,]", "-0", "1.50", "1E5", "0.1e1", "01", "1e400",
                              "12345678901234567890123", "\"\\u0041\\/\"", "{\"k\\n\":0}", "\"\xe2\x82\xac\"", "",
                              "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[0]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
                              "true", "null", "-12", "1.0", "\"ok\"", "\"\\u0001\\u001f\x7f\"", "\"\\u0008\"",
                              "\"\\u001F\"", "\"\\u0041\"", "[\"Мотор\",\"\xf0\x9f\x9a\x97\"]", "{\"Мотор\":1,\"а\":2}",
                              "{\"а\":1,\"Мотор\":2}", "\"\xed\xa0\x80\"", "\"\xc0\xaf\""}) {
        ProfileRecord r = Profile::fresh();
        r.career = value;
        // "career" clashes with a key this record writes itself, "owned" names an optional key it
        // leaves unset, and "q" is unknown to it.
        r.other = {{"career", "[\"kept\"]"}, {"owned", value}, {"q", value}};
        r.stowed_other = {{"7", value}};
        records.push_back(r);
    }

    // Starts filled and is used again for every record, so encode_into has to replace the old text
    // and not append to it, also when the new text is shorter.
    std::string reused = "left over";
    for (const ProfileRecord& r : records) {
        // The text made by way of a JSON document is the reference for both direct writers.
        const std::string want = Profile::encode_document(r);
        EXPECT_EQ(Profile::encode(r), want);
        Profile::encode_into(reused, r);
        EXPECT_EQ(reused, want);
    }
}

}  // namespace
}  // namespace net
