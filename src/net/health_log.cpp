/*
 * Gathers server timings and client reports into running peaks and sums and appends them as one
 * JSON line per period. Calls to receive, save and the inline counters feed the members; tick
 * measures the server's own steps and calls flush once the period is over, which writes the line
 * and clears the counts unless the log is off or the period was quiet. Server times are held in
 * microseconds, client times in milliseconds.
 */
#include "net/health_log.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "net/profile.h"

namespace net {
namespace {

// Low byte first: 16 and 39 give 16 + 39 * 256 = 10000. The caller checks the length beforehand.
int64_t u16(std::span<const uint8_t> b, size_t at) { return int64_t(b[at]) | (int64_t(b[at + 1]) << 8); }

std::string utc_text(int64_t fixed) {
    const std::time_t t = fixed >= 0 ? std::time_t(fixed) : std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

double ms(int64_t us) { return double(us) / 1000.0; }

}  // namespace

// The length is checked before a byte is read, and it must agree with the version byte: 1 for 16
// bytes, 2 for 28.
void HealthLog::receive(std::span<const uint8_t> r) {
    if (r.size() != 16 && r.size() != 28) return;
    if (r[0] != 77) return;
    const bool v2 = r.size() == 28;
    if (r[1] != (v2 ? 2 : 1)) return;
    const int64_t elapsed = u16(r, 2);
    if (elapsed < 1500 || elapsed > 20000) return;
    const int64_t frames = u16(r, 4);
    // 600 frames in 10000 ms give 60; the range check above also rules out a zero divisor.
    const int64_t fps = std::llround(double(frames) * 1000.0 / double(elapsed));
    // The first report sets the minimum outright, since the starting 0 would otherwise stay the
    // lowest; so reports_ is raised only afterwards.
    min_fps_ = reports_ == 0 ? fps : std::min(min_fps_, fps);
    ++reports_;
    peak(max_frame_, u16(r, 6));
    peak(max_world_, u16(r, 8));
    slow_ += u16(r, 10);
    late_ += u16(r, 12);
    batched_ += u16(r, 14);
    if (!v2) return;
    rapid_seen_ = true;
    // Capped so that the other frames cannot go negative: 700 rapid of 600 in total count as 600
    // and 0.
    const int64_t rapid = std::min(u16(r, 16), frames);
    rapid_frames_ += rapid;
    other_frames_ += frames - rapid;
    peak(rapid_frame_ms_, u16(r, 18));
    peak(rapid_world_ms_, u16(r, 20));
    rapid_slow_ += u16(r, 22);
    peak(other_frame_ms_, u16(r, 24));
    other_slow_ += u16(r, 26);
}

bool HealthLog::save(Profile& profile) {
    if (path.empty() || !profile.dirty || profile.key.empty()) return profile.save();
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = profile.save();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    peak(max_save_, us.count());
    return ok;
}

void HealthLog::tick(int64_t begin, int64_t end, bool connected) {
    if (period_start_ < 0) period_start_ = begin;
    if (connected) {
        live_ = true;
        // Measured from start to start, so it covers the wait between ticks as well as the work.
        if (previous_begin_ >= 0) peak(max_gap_, begin - previous_begin_);
        peak(max_step_, end - begin);
        previous_begin_ = begin;
    } else {
        previous_begin_ = -1;  // the gap across an idle stretch is not a stall
    }
    if (end - period_start_ >= PERIOD_US) flush();
}

void HealthLog::reset_counts() {
    max_step_ = max_gap_ = max_save_ = 0;
    backpressure_ = rejoins_ = 0;
    live_ = false;
    reports_ = min_fps_ = max_frame_ = max_world_ = 0;
    slow_ = late_ = batched_ = 0;
    rapid_seen_ = false;
    rapid_frames_ = other_frames_ = rapid_frame_ms_ = rapid_world_ms_ = 0;
    rapid_slow_ = other_frame_ms_ = other_slow_ = 0;
}

void HealthLog::flush() {
    // Cleared even when no line is written, so that the next tick opens a new period.
    period_start_ = -1;
    // A quiet period leaves its counts for the next line.
    if (path.empty() || (!live_ && reports_ == 0)) return;
    nlohmann::json line = {
        {"utc", utc_text(fixed_utc)},
        {"max_step_ms", ms(max_step_)},
        {"max_tick_gap_ms", ms(max_gap_)},
        {"max_save_ms", ms(max_save_)},
        {"backpressure", backpressure_},
        {"rejoins", rejoins_},
        {"reports", reports_},
        {"min_fps", min_fps_},
        {"max_frame_ms", max_frame_},
        {"max_world_ms", max_world_},
        {"frames_100ms", slow_},
        {"updates_150ms", late_},
        {"batched", batched_},
    };
    if (rapid_seen_) {
        line["rapid_frames"] = rapid_frames_;
        line["other_frames"] = other_frames_;
        line["rapid_frame_ms"] = rapid_frame_ms_;
        line["rapid_world_ms"] = rapid_world_ms_;
        line["rapid_slow"] = rapid_slow_;
        line["other_frame_ms"] = other_frame_ms_;
        line["other_slow"] = other_slow_;
    }
    // The line already holds the values; the counts are gone even if the rotation or write below
    // fails.
    reset_counts();
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // The size is tested before appending, so a log can end over the limit by part of a line. A
    // missing file sets ec and skips the rotation.
    if (!ec && size >= SIZE) {
        fs::rename(path, path + ".prev", ec);
        if (ec) return;  // the line is lost rather than the old log
    }
    // Only the owner reads the log.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string text = line.dump() + '\n';
    const ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;  // a short write loses the line, nothing more
    ::close(fd);
}

}  // namespace net
