#pragma once
// The client's preferences file "video.cfg" under the storage root: sections in square brackets
// and one "key=value" per line (";" or "#" starts a comment line). Reading never fails: a
// missing, unreadable, oversized or malformed file gives the defaults, and a value that does not
// parse or is out of range falls back to its default or is clamped. Saving keeps every other
// section and key of the file and writes it atomically.

#include <string>
#include <string_view>

namespace client::prefs {

inline constexpr std::string_view FILE_NAME = "video.cfg";
// A larger file is not one of ours.
inline constexpr std::size_t FILE_LIMIT = 64u << 10;

struct Prefs {
    int quality = 0;          // [video] quality: 0 automatic, 1..4 fixed levels
    double chase_zoom = 0.0;  // [video] chase_zoom: -1 far .. 1 near; read and written in career runs only
    bool voices = true;       // [audio] voices

    bool operator==(const Prefs&) const = default;
};

// The values of a file's text; outside a career run chase_zoom keeps its default.
Prefs parse(std::string_view text, bool career);

// The text to write: `existing` (an empty file when malformed) with the keys of `p` set.
std::string merged(std::string_view existing, const Prefs& p, bool career);

// The file under the storage root.
std::string path();

// Reads the file at `file`: the defaults when it is missing or not ours.
Prefs load(const std::string& file, bool career);

// Loads the file (missing: an empty one), sets the keys and writes it back atomically. False
// when the write failed (the old file stays as it was).
bool save(const std::string& file, const Prefs& p, bool career);

}  // namespace client::prefs
