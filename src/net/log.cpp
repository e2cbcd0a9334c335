/*
 * Masks long hex runs in every line, then hands the line to the latest live capture or, with none,
 * prints it.
 */
#include "net/log.h"

#include <cstdio>

namespace net::log {

namespace {

Capture* active = nullptr;

bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void write(std::FILE* stream, std::vector<std::string> Capture::*captured, std::string_view line) {
    std::string text = masked(line);
    // A captured line is stored masked but without the newline, which only the stream gets.
    if (active) {
        (active->*captured).push_back(std::move(text));
        return;
    }
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

std::string masked(std::string_view line) {
    constexpr size_t TOKEN = 32;
    std::string out;
    out.reserve(line.size());
    size_t i = 0;
    // Each pass takes a whole hex run or one other character, so i always advances: 31 digits are
    // copied, 40 become a single "<token>".
    while (i < line.size()) {
        size_t run = 0;
        while (i + run < line.size() && hex(line[i + run])) ++run;
        if (run >= TOKEN) out += "<token>";
        else out.append(line.substr(i, run));
        i += run;
        if (i < line.size() && run == 0) out += line[i++];
    }
    return out;
}

void out(std::string_view line) { write(stdout, &Capture::out, line); }
void err(std::string_view line) { write(stderr, &Capture::err, line); }

// Captures nest through previous_, so they must be destroyed in reverse order of creation, or
// active is left pointing at a dead one.
Capture::Capture() : previous_(active) { active = this; }
Capture::~Capture() { active = previous_; }

bool Capture::err_has(std::string_view text) const {
    for (const auto& line : err)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace net::log
