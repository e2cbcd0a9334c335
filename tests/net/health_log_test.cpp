/*
 * Feeds HealthLog hand-built reports, ticks and event counts, then reads back the JSON lines it
 * wrote. report() builds the bytes a client would send, and LogFile supplies a fresh folder and
 * parses the result. Each log gets its path before its first event, except the one that is meant
 * to stay off. Summaries are written by an explicit flush or by a tick that completes the period.
 */
#include "net/health_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds 28 bytes for version 2 and 16 for any other, so report(3, ...) is wrong in its version
// alone. Numbers are 16 bits, low byte first: an elapsed time of 10000 becomes 16, 39, since 39 *
// 256 + 16 = 10000.
std::vector<uint8_t> report(int version, int elapsed, int frames, std::vector<int> rest = {}) {
    std::vector<uint8_t> r(version == 2 ? 28 : 16, 0);
    r[0] = 77;
    r[1] = uint8_t(version);
    auto put = [&](size_t at, int v) {
        r[at] = uint8_t(v & 255);
        r[at + 1] = uint8_t(v >> 8);
    };
    put(2, elapsed);
    put(4, frames);
    // The bound drops values that do not fit: from byte 6 on there is room for 5 in version 1 and
    // 11 in version 2.
    for (size_t i = 0; i < rest.size() && 6 + 2 * i + 1 < r.size(); ++i) put(6 + 2 * i, rest[i]);
    return r;
}

struct LogFile {
    // The process id keeps test processes running side by side out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("health_log_test_" + std::to_string(::getpid()));
    std::string path;
    LogFile() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "health.jsonl").string();
    }
    ~LogFile() { fs::remove_all(dir); }
    // A missing file gives no lines. A line that is not JSON becomes a discarded value instead of
    // throwing, so it still counts.
    std::vector<nlohmann::json> lines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(path);
        std::string s;
        while (std::getline(in, s)) out.push_back(nlohmann::json::parse(s, nullptr, false));
        return out;
    }
};

TEST(HealthLog, ReportsAreCheckedAndSummed) {
    LogFile f;
    net::HealthLog log;
    log.path = f.path;
    log.fixed_utc = 0;
    // Accepted: v1 and v2; the lowest fps and the peaks win, slow counts add up.
    log.receive(report(1, 10000, 600, {40, 90, 2, 1, 0}));
    // 600 frames in 10 s are 60 fps and 150 in 5 s are 30, so 30 is kept. Slow frames add up as 2
    // + 3 = 5, and the 200 rapid frames exceed the report's 150.
    log.receive(report(2, 5000, 150, {120, 300, 3, 0, 2, 200, 50, 80, 4, 60, 5}));
    // Ignored: wrong size, letter, version, elapsed out of 1500..20000.
    log.receive(std::vector<uint8_t>(20, 0));
    auto bad = report(1, 10000, 10);
    bad[0] = 78;
    log.receive(bad);
    log.receive(report(3, 10000, 10));
    log.receive(report(1, 1499, 10));
    log.receive(report(1, 20001, 10));
    log.flush();
    auto lines = f.lines();
    ASSERT_EQ(lines.size(), 1u);
    const auto& l = lines[0];
    EXPECT_EQ(l["utc"], "1970-01-01T00:00:00");
    EXPECT_EQ(l["reports"], 2);
    EXPECT_EQ(l["min_fps"], 30);
    EXPECT_EQ(l["max_frame_ms"], 120);
    EXPECT_EQ(l["max_world_ms"], 300);
    EXPECT_EQ(l["frames_100ms"], 5);
    EXPECT_EQ(l["updates_150ms"], 1);
    EXPECT_EQ(l["batched"], 2);
    // Rapid frames are capped at the frames of the report.
    EXPECT_EQ(l["rapid_frames"], 150);
    // All 150 frames of the second report are rapid, which leaves none over. The 600 of the
    // version 1 report are not counted here.
    EXPECT_EQ(l["other_frames"], 0);
    EXPECT_EQ(l["rapid_frame_ms"], 50);
    EXPECT_EQ(l["rapid_world_ms"], 80);
    EXPECT_EQ(l["rapid_slow"], 4);
    EXPECT_EQ(l["other_frame_ms"], 60);
    EXPECT_EQ(l["other_slow"], 5);
    // Keys are written in sorted order.
    std::string text;
    std::getline(std::ifstream(f.path) >> std::ws, text);
    EXPECT_LT(text.find("\"backpressure\""), text.find("\"batched\""));
    EXPECT_LT(text.find("\"max_frame_ms\""), text.find("\"utc\""));
}

TEST(HealthLog, QuietPeriodCarriesCountsAndRapidKeysNeedAVersionTwoReport) {
    LogFile f;
    net::HealthLog log;
    log.path = f.path;
    log.congested();
    log.rejoin();
    log.tick(0, 100, false);
    log.tick(net::HealthLog::PERIOD_US, net::HealthLog::PERIOD_US + 100, false);  // flushes: quiet
    EXPECT_TRUE(f.lines().empty());
    // The first congestion, noted before the quiet flush, was not lost: with this one the line
    // below shows 2.
    log.congested();
    log.tick(20'000'000, 20'000'500, true);
    log.tick(20'033'000, 20'034'000, true);
    log.flush();
    auto lines = f.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["backpressure"], 2);
    EXPECT_EQ(lines[0]["rejoins"], 1);
    // The steps took 500 and 1000 us, so the longest is 1 ms. The gap runs from start to start:
    // 20'033'000 - 20'000'000 us is 33 ms.
    EXPECT_DOUBLE_EQ(lines[0]["max_step_ms"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(lines[0]["max_tick_gap_ms"].get<double>(), 33.0);
    EXPECT_FALSE(lines[0].contains("rapid_frames"));
}

TEST(HealthLog, IdleGapIsNotMeasured) {
    LogFile f;
    net::HealthLog log;
    log.path = f.path;
    log.tick(0, 10, true);
    log.tick(33'000, 33'010, false);
    log.tick(5'000'000, 5'000'010, true);  // after an idle stretch: no gap
    log.flush();
    // Neither the 33 ms up to the idle tick nor the nearly 5 s after it shows up as a gap.
    EXPECT_DOUBLE_EQ(f.lines().at(0)["max_tick_gap_ms"].get<double>(), 0.0);
}

TEST(HealthLog, FullLogMovesToPrevAndOffLogWritesNothing) {
    LogFile f;
    {
        std::ofstream big(f.path, std::ios::binary);
        // A file of exactly SIZE bytes already counts as full.
        big << std::string(net::HealthLog::SIZE, 'x');
    }
    std::ofstream(f.path + ".prev") << "older\n";
    net::HealthLog log;
    log.path = f.path;
    log.tick(0, 10, true);
    log.flush();
    // The full log replaced the older .prev, and the new line starts a fresh file.
    EXPECT_EQ(fs::file_size(f.path + ".prev"), net::HealthLog::SIZE);
    EXPECT_EQ(f.lines().size(), 1u);

    net::HealthLog off;
    off.tick(0, 10, true);
    off.flush();  // no path: nothing anywhere
    EXPECT_EQ(f.lines().size(), 1u);
}

TEST(HealthLog, ANewLogIsReadableByItsOwnerOnly) {
    LogFile f;
    const mode_t mask = ::umask(0);  // even where files are made open to all
    net::HealthLog log;
    log.path = f.path;
    log.tick(0, 10, true);
    log.flush();
    ::umask(mask);
    // The umask is restored before the first ASSERT, which could leave the test early and pass the
    // open mask on to later tests.
    struct stat st {};
    ASSERT_EQ(::stat(f.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(f.lines().size(), 1u);
}

}  // namespace
