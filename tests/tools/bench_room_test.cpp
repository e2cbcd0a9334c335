// The room benchmark's arguments, its line and its digest, which must repeat from run to run and
// be the same in the browser build.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "bench_room.h"
#include "web/digests.h"
#include "net/chance.h"
#include "net/profile.h"

namespace {

namespace bench = tools::bench_room;

struct Outcome {
    int code;
    std::vector<std::string> lines;
    std::string err;
};

// Runs the tool with its two streams captured and splits standard output into lines. A closing
// newline adds no empty last line, so a run that prints nothing gives zero lines.
Outcome run(std::vector<std::string> args) {
    std::ostringstream out, err;
    // A braced list is evaluated from left to right, so the tool has finished before err.str() is
    // read. With parentheses around the arguments that order would not be guaranteed.
    Outcome r{bench::run(args, out, err), {}, err.str()};
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) r.lines.push_back(l);
    return r;
}

TEST(BenchRoom, ArgumentsChooseStepsAndScenarios) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::vector<std::string> starts;  // the beginnings of the printed lines
        std::string err;
    };
    // Code 1 does not mean silence: "3 fresh busy" prints the fresh line before the unknown name
    // stops the run. With no arguments the three scenarios run in the order fresh, idle, loaded.
    const Case cases[] = {
        {{"0"}, 1, {}, "Provide a positive number of measured ticks\n"},
        {{"abc"}, 1, {}, "Provide a positive number of measured ticks\n"},
        {{"-5", "fresh"}, 1, {}, "Provide a positive number of measured ticks\n"},
        {{"3", "fresh", "busy"}, 1, {"fresh n=3 "}, "Unknown scenario: busy\n"},
        {{"2", "loaded", "idle"}, 0, {"loaded n=2 ", "idle n=2 "}, ""},
        {{}, 0, {"fresh n=1200 ", "idle n=1200 ", "loaded n=1200 "}, ""},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.code, c.code) << what;
        EXPECT_EQ(r.err, c.err) << what;
        ASSERT_EQ(r.lines.size(), c.starts.size()) << what;
        // rfind with position 0 can match only at the start, so 0 means the line begins with the
        // text.
        for (size_t i = 0; i < c.starts.size(); ++i) EXPECT_EQ(r.lines[i].rfind(c.starts[i], 0), 0u) << r.lines[i];
    }
}

TEST(BenchRoom, OneMeasuredStepGivesEveryStatisticFromThatTime) {
    const Outcome r = run({"1", "idle"});
    ASSERT_EQ(r.lines.size(), 1u);
    std::smatch m;
    // The mean must end in ".0": a single whole number of microseconds is its own average.
    const std::regex form(R"(idle n=1 mean=(\d+)\.0us median=(\d+) p95=(\d+) p99=(\d+) shots=\d+\.\d\d digest=[0-9a-f]{16})");
    ASSERT_TRUE(std::regex_match(r.lines[0], m, form)) << r.lines[0];
    EXPECT_EQ(m[1], m[2]);
    EXPECT_EQ(m[2], m[3]);
    EXPECT_EQ(m[3], m[4]);
}

TEST(BenchRoom, DigestRepeatsAndFollowsTheScenario) {
    const bench::Result a = bench::run_mode("fresh", 60);
    // The second run happens in the same process, so state left over from the first would show up
    // as a different digest.
    const bench::Result b = bench::run_mode("fresh", 60);
    EXPECT_EQ(a.digest, b.digest);
    EXPECT_EQ(a.digest, BENCH_FRESH_DIGEST);  // the browser build's probe reaches the same
    EXPECT_NE(bench::run_mode("loaded", 60).digest, a.digest);
    EXPECT_NE(bench::run_mode("idle", 60).digest, a.digest);
    // The warm-up is part of the digest, the measured steps too.
    EXPECT_NE(bench::run_mode("fresh", 61).digest, a.digest);
}

TEST(BenchRoom, SeededStarterCarsRepeat) {
    net::chance::seed(bench::SEED);
    const int first = net::Profile::fresh().starter;
    const int second = net::Profile::fresh().starter;
    // Seeding again must bring back both draws in order. The two starters may be equal to each
    // other, so they are never compared.
    net::chance::seed(bench::SEED);
    EXPECT_EQ(net::Profile::fresh().starter, first);
    EXPECT_EQ(net::Profile::fresh().starter, second);
}

}  // namespace
