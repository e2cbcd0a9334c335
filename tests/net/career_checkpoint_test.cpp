/*
 * Takes career rooms through their saved form and back: a room gathers a record, the encoder turns
 * it into text, and the decoded record starts a new room. Times are saved as seconds left, not as
 * clock readings, because the new room's clock starts over. checkpoint_document() is the reference
 * that the directly written text must match. The other tests check that reused records and strings
 * keep nothing old, and that malformed text restores only the parts that fit.
 */
#include "net/career_checkpoint.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "career_room.h"

namespace net {
namespace {

using json = nlohmann::json;


TEST(CareerCheckpoint, ARoomsCheckpointSurvivesTheTextAndANewRoom) {
    sim::Career room;
    test::begin(room);
    test::drive(room, 600);
    // Expiries are set as the current clock plus a span. This lock is saved as 30 and comes back
    // as 30 in the next room, whatever the old clock read.
    room.board[0].locks[20] = room._clock + 30.0;
    room.board[0].deposits[21] = {room._clock + 40.0, 4};
    room.board[0].landings.push_back({room._clock + 12.0, 9});
    room.board[0].trick_locks[12] = room._clock + 50.0;
    // Site locks and damage rows live on the car, while locks, deposits and landings live on the
    // board, yet all are saved under the slot's one entry in "limits".
    room.cars[31].jobs_by_site[6] = room._clock + 20.0;
    room.cars[31].paid_damage.push_back({room._clock + 15.0, "ab12", true, 5});
    // Garages start at slot 12, so garages[3] is slot 15: it is saved under the roster key "15"
    // and read back through garage_at(15).
    room.garages[3].last = "Колёса 2";
    room.garages[3].turn = 9;
    room.garages[3].account.coins = 1234;
    room.garages[3].account.crew = 1;

    const std::string text = encode_checkpoint(room.checkpoint());
    const json j = json::parse(text);
    EXPECT_TRUE(j["roster"].contains("15"));
    // The saved value is a difference of two clock readings, which can miss 30 by a rounding
    // error, hence the tolerance.
    EXPECT_NEAR(j["limits"]["0"]["locks"]["20"].get<double>(), 30.0, 1e-9);
    // An empty map is written as {}, not as null or a missing key.
    EXPECT_EQ(j["limits"]["0"]["sites"], json::object());
    EXPECT_EQ(j["limits"]["31"]["damage"][0][1], "ab12");
    EXPECT_EQ(j["limits"]["31"]["damage"][0][3], 5);

    sim::Career next;
    test::begin(next, decode_checkpoint(text));
    EXPECT_TRUE(next.resumed);
    EXPECT_NEAR(next.board[0].locks.at(20), 30.0, 1e-9);
    EXPECT_EQ(next.board[0].deposits.at(21).coins, 4);
    EXPECT_NEAR(next.board[0].trick_locks.at(12), 50.0, 1e-9);
    EXPECT_NEAR(next.cars[31].jobs_by_site.at(6), 20.0, 1e-9);
    EXPECT_EQ(next.garage_at(15)->account.coins, 1234);
    EXPECT_EQ(next.garage_at(15)->last, "Колёса 2");
    // The restored crew must reach the car itself, not just the garage's account it was saved
    // from.
    EXPECT_EQ(next.cars[15].crew, 1);
    // Saved again at once, the text is the same.
    EXPECT_EQ(encode_checkpoint(next.checkpoint()), text);
}

// The checkpoint written straight must be the document's dump byte for byte: a played room's,
// and a record with keys out of their text order, awkward reals and texts to escape.
TEST(CareerCheckpoint, DirectTextIsTheDocumentsDump) {
    sim::Career room;
    test::begin(room);
    test::drive(room, 900);
    room.garages[3].last = "Колёса 2";

    sim::CareerCheckpoint odd;
    // 0.1 + 0.2 needs 17 digits to read back the same, -0.0 must keep its sign, and NaN is dumped
    // as null.
    odd.roster[10].parts = {0.1 + 0.2, -0.0, 1e300, std::nan("")};
    odd.roster[10].coins = -5;
    odd.roster[10].burst = 3;
    // The byte \xff is not valid UTF-8, and a default dump of the JSON library throws on it. The
    // reference and the direct writer must both get past it and give the same bytes.
    odd.roster[10].last = "quote\" \\ \x01 \xff";
    odd.roster[2].total = std::numeric_limits<std::int64_t>::min();
    // As numbers the slots run -1, 2, 10, but as text keys "-1", "10", "2". The document sorts by
    // text, so a writer that walked the slots by number would differ.
    odd.roster[-1].kit = {5e-324};
    odd.limits[100].advances = {{7, {1.5, 2}}, {12, {std::numeric_limits<double>::infinity(), -3}}};
    // The same holds one level down: 3, 20, 100 must come out as "100", "20", "3".
    odd.limits[100].locks = {{3, 1.0 / 3.0}, {20, 1e-7}, {100, 123456789.0}};
    odd.limits[100].damage = {{2.5, "Мотор", true, 9}, {-1.0, "", false, 0}};
    odd.limits[9].landings = {{0.0, 1}};
    odd.limits[9].paid = {{1e21, 2}, {1e-5, 3}};
    odd.limits[9].sites = {{11, 4.0}, {1, 5.0}};
    odd.limits[9].trick_locks = {{0, -2.0}};
    odd.time = 1767225600.125;
    sim::CareerCheckpoint endless;
    endless.time = std::nan("");

    // Starts with content and is then reused for texts of different lengths, so
    // encode_checkpoint_into must replace what is there, not add to it.
    std::string reused = "left over";
    for (const sim::CareerCheckpoint& saved : {room.checkpoint(), odd, endless, sim::CareerCheckpoint{}}) {
        const std::string want = checkpoint_document(saved);
        EXPECT_EQ(encode_checkpoint(saved), want);
        encode_checkpoint_into(reused, saved);
        EXPECT_EQ(reused, want);
    }
}

// A record gathered over an old one (the server keeps one for every save) reads as a new
// one: the old record's slots, entries, texts and optional keys leave nothing behind.
TEST(CareerCheckpoint, GatheredOverAnOldRecordReadsAsANewOne) {
    sim::Career room;
    test::begin(room);
    test::drive(room, 300);
    room.cars[31].paid_damage.push_back({room._clock + 15.0, "a victim with a long name", true, 5});
    room.cars[20].paid_damage.push_back({room._clock + 1.0, "x", false, 1});
    room.board[0].deposits[21] = {room._clock + 40.0, 4};
    room.board[0].trick_locks[12] = room._clock + 50.0;

    sim::CareerCheckpoint kept;
    kept.roster[5].burst = 1;  // slots this room has no garage for
    kept.roster[12].burst = 0;
    kept.roster[12].last = "a purchase long enough to live on the heap";
    kept.limits[3].locks = {{4, 1.0}};
    // Three old rows stand against the one pushed for car 31 above, so gathering must also shorten
    // a list, not just overwrite its first rows.
    kept.limits[31].damage = {{1.0, "old", false, 1}, {2.0, "older", true, 3}, {3.0, "oldest", true, 9}};
    kept.limits[0].advances = {{7, {1.5, 2}}};
    kept.limits[0].sites = {{2, 5.0}};
    for (int round = 0; round < 3; ++round) {
        room.checkpoint_into(kept);
        EXPECT_EQ(encode_checkpoint(kept), encode_checkpoint(room.checkpoint())) << "round " << round;
        test::drive(room, 60);  // the short lock lapses, the rest run down
        // With the deposit gone, the next round has to drop an entry that this same record held
        // one round earlier.
        room.board[0].deposits.clear();
    }
}

// Starts a room from each text and compares what it took over. A bad value costs only itself or
// its own row, and its neighbours are still restored. Only a text that fails to parse, as with
// 1e400, is lost as a whole.
TEST(CareerCheckpoint, HostileTextsRestoreOnlyWhatIsSound) {
    struct Case {
        const char* what;
        const char* text;
        // True when decoding found a record to restore, even if nothing in it took effect: a time
        // of -5 gives true with play_time 0, while a time of "soon" gives false.
        bool resumed;
        // What the restored room must show.
        void (*check)(sim::Career&);
    };
    const Case cases[] = {
        {"not JSON", "{\"roster\": ", false, [](sim::Career& r) { EXPECT_EQ(r.garage_at(12)->account.coins, 120); }},
        {"not an object", "[1, 2, 3]", false, [](sim::Career&) {}},
        {"a number past double", R"({"time": 1e400})", false, [](sim::Career& r) { EXPECT_EQ(r.play_time, 0.0); }},
        {"empty object", "{}", false, [](sim::Career& r) { EXPECT_EQ(r.play_time, 0.0); }},
        {"time of the wrong type", R"({"time": "soon"})", false, [](sim::Career& r) { EXPECT_EQ(r.play_time, 0.0); }},
        {"negative time", R"({"time": -5})", true, [](sim::Career& r) { EXPECT_EQ(r.play_time, 0.0); }},
        {"slot keys that are not numbers", R"({"roster": {"x": {"coins": 5}, "-12": {"coins": 5}, "12.0": {"coins": 5}}})",
         false, [](sim::Career& r) { EXPECT_EQ(r.garage_at(12)->account.coins, 120); }},
        {"values of the wrong type", R"({"roster": {"12": {"coins": "lots", "crew": [1], "parts": "3333", "last": 7}}})",
         true,
         [](sim::Career& r) {
             // The record counts as found although none of its values has the right type. Coins
             // stay at the 120 seen when nothing is restored.
             EXPECT_EQ(r.garage_at(12)->account.coins, 120);
             EXPECT_EQ(r.garage_at(12)->account.crew, 0);
             EXPECT_EQ(r.garage_at(12)->last, "");
         }},
        {"a roster entry that is not a record", R"({"roster": {"12": [1, 2]}})", false,
         [](sim::Career& r) { EXPECT_EQ(r.garage_at(12)->account.coins, 120); }},
        {"huge numbers", R"({"roster": {"12": {"coins": 1e300, "turn": 99999999999999999999, "crew": -1e30}}})", true,
         [](sim::Career& r) {
             // Numbers are held to the field's range: 1e300 becomes 1000000000, the twenty-digit
             // turn becomes 1000000 and -1e30 becomes 0. This has to come before the conversion,
             // as turning an out-of-range double into an int is undefined.
             EXPECT_EQ(r.garage_at(12)->account.coins, 1000000000);
             EXPECT_EQ(r.garage_at(12)->turn, 1000000);
             EXPECT_EQ(r.garage_at(12)->account.crew, 0);
         }},
        {"parts out of range", R"({"roster": {"13": {"parts": [7, -1, 2.9, 1], "kit": [1, 2, 3, 4, 5]}}})", true,
         [](sim::Career& r) {
             // Each part is cut to a whole number within 0 to 3: 7 gives 3, -1 gives 0, 2.9 gives
             // 2 and 1 stays.
             EXPECT_EQ(r.garage_at(13)->account.parts, (std::array<int, 4>{3, 0, 2, 1}));
             // A kit of five entries does not fit the four places, so it is dropped whole instead
             // of being cut to the first four.
             EXPECT_EQ(r.garage_at(13)->account.loadout, (std::array<int, 4>{}));
         }},
        {"limits with text slot keys", R"({"limits": {"0": {"locks": {"20": 30, "x": 5, "500": 5},
             "advances": {"21": [40, 4], "22": [40], "23": "x"}, "trick_locks": {"9": 10, "99999": 10}}}})",
         true,
         [](sim::Career& r) {
             // Key "x" is no number and "500" is out of range, so only lock 20 is left. It equals
             // 30.0 exactly because the new room's clock stands at 0.
             EXPECT_EQ(r.board[0].locks, (std::map<int, double>{{20, 30.0}}));
             // "advances" become the board's deposits. Entry 22 lacks its coins and 23 is no pair,
             // which leaves 21.
             EXPECT_EQ(r.board[0].deposits.size(), 1u);
             EXPECT_EQ(r.board[0].deposits.at(21).coins, 4);
             EXPECT_EQ(r.board[0].trick_locks, (std::map<int, double>{{9, 10.0}}));
         }},
        {"bot site locks and damage rows", R"({"limits": {"30": {"sites": {"4": 20, "77777": 20, "5": "x"},
             "damage": [[10, "v", true, 3], [10, 5, true, 3], [10, "v", 1, 3], [10, "v"], 7],
             "landings": [[10, 3], [10], "x", [-3, 4]], "paid": {"a": 1}}}})",
         true,
         [](sim::Career& r) {
             EXPECT_EQ(r.cars[30].jobs_by_site, (std::map<int, double>{{4, 20.0}}));
             // A damage row is taken whole or not at all. Only the first fits: the others have a
             // number for the text, a 1 for the flag, a missing amount, or are no row.
             EXPECT_EQ(r.cars[30].paid_damage.size(), 1u);
             // Of the four landings one is too short, one is a text and one has a negative time
             // left, so just [10, 3] remains.
             EXPECT_EQ(r.board[30].landings.size(), 1u);
             EXPECT_TRUE(r.board[30].paid.empty());
         }},
        {"limits of a slot no one may restore", R"({"limits": {"3": {"locks": {"20": 30}}, "43": {"trees": 2}}})", true,
         [](sim::Career& r) {
             // The text is well formed, so the room counts as resumed, but limits for slots 3 and
             // 43 are not applied.
             EXPECT_TRUE(r.board[3].locks.empty());
             EXPECT_EQ(r.board[43].trees, 0);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        sim::Career room;
        test::begin(room, decode_checkpoint(k.text));
        EXPECT_EQ(room.resumed, k.resumed);
        k.check(room);
        // Driving on brings out a restored value that does its harm only later, such as one that
        // makes a car's state non-finite.
        test::drive(room, 60);
        for (const sim::Car& c : room.cars) EXPECT_TRUE(sim::car_finite(c));
        // Whatever was restored saves as valid JSON.
        EXPECT_TRUE(json::accept(encode_checkpoint(room.checkpoint())));
    }
}

// A world restored at or near the longest play time kept saves within it, so the checkpoint it
// saves reads back as the same world.
TEST(CareerCheckpoint, PlayTimeNearItsBoundReadsBackTheSame) {
    for (const char* text : {R"({"time":3299999995})", R"({"time":999999999.95})", R"({"time":1e9})"}) {
        SCOPED_TRACE(text);
        sim::Career room;
        test::begin(room, decode_checkpoint(text));
        // Play time moves on while driving, so a world restored just under the bound would pass it
        // here if the room did not hold it back.
        test::drive(room, 6);
        const std::string stored = encode_checkpoint(room.checkpoint());
        const double saved = json::parse(stored)["time"].get<double>();
        EXPECT_LE(saved, sim::Career::PLAY_TIME_LIMIT);
        sim::Career again;
        test::begin(again, decode_checkpoint(stored));
        const std::string restored = encode_checkpoint(again.checkpoint());
        // Exact equality is meant: the dump writes enough digits for a double to read back
        // unchanged.
        EXPECT_EQ(json::parse(restored)["time"].get<double>(), saved);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both checkpoints in full.
        EXPECT_TRUE(restored == stored);
    }
}

}  // namespace
}  // namespace net
