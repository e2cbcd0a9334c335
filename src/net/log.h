#pragma once
// The server's lines on standard output (JOIN, LEAVE, the ready banner) and standard error
// (failures, links closed for abuse). Every line goes through here, so a test can capture them
// and no line can carry an identity token: any run of 32 or more hex digits is masked.

#include <string>
#include <string_view>
#include <vector>

namespace net::log {

// One line to standard output; the newline is added and the stream flushed.
void out(std::string_view line);
// One line to standard error.
void err(std::string_view line);

// The text as it is printed: every run of 32 or more hex digits becomes "<token>".
std::string masked(std::string_view line);

// While one lives, lines go to it instead of the streams (the latest one made wins).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> out, err;
    // True when some captured line of standard error contains the text.
    bool err_has(std::string_view text) const;

private:
    Capture* previous_;
};

}  // namespace net::log
