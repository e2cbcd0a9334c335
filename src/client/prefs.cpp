/*
 * Reads and writes the client's preferences as text made of sections and key=value lines. Loading
 * parses the text into an ordered list of sections, then takes each known key from it, leaving the
 * default in Prefs where a value is absent or unusable. Saving parses the present text the same
 * way, sets the known keys in it and writes the list back out, so other keys and sections survive
 * but comments do not.
 */
#include "prefs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/files.h"
#include "net/profile.h"
#include "sim/text.h"

namespace client::prefs {
namespace {

// Repeated sections and keys stay separate entries in file order, because get lets the last one
// win.
struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
};
using Config = std::vector<Section>;

// The result is a view into the caller's text; dropping '\r' lets CRLF files read like LF ones.
std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The file's sections and keys in order; nothing when a line is neither blank, a comment, a
// section header nor "key=value".
std::optional<Config> read_config(std::string_view text) {
    Config c;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        // On a last line without '\n', end is npos and end + 1 would wrap to 0, removing nothing
        // and looping forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // A lone "[" fails here too, so size() - 2 below can't wrap.
            if (line.back() != ']') return std::nullopt;
            const std::string_view name = trim(line.substr(1, line.size() - 2));
            if (name.empty() || name.find_first_of("[]") != std::string_view::npos) return std::nullopt;
            c.push_back({std::string(name), {}});
            continue;
        }
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c". An empty value is
        // accepted, an empty key is not.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view key = trim(line.substr(0, eq));
        if (key.empty()) return std::nullopt;
        if (c.empty()) c.push_back({"", {}});  // keys before any section
        c.back().keys.emplace_back(std::string(key), std::string(trim(line.substr(eq + 1))));
    }
    return c;
}

// The last value of the key in any section of that name.
std::optional<std::string_view> get(const Config& c, std::string_view section, std::string_view key) {
    std::optional<std::string_view> found;
    for (const Section& s : c)
        if (s.name == section)
            for (const auto& [k, v] : s.keys)
                if (k == key) found = v;
    return found;
}

// Sets the key in the first section of that name (made at the end when missing); later copies
// of the key go, so that the value set is the one read back.
void set(Config& c, std::string_view section, std::string_view key, std::string value) {
    // Shared by all sections of the name: once the key is set, copies in later ones are erased,
    // since get would read those instead.
    bool done = false;
    for (Section& s : c) {
        if (s.name != section) continue;
        for (auto it = s.keys.begin(); it != s.keys.end();) {
            if (it->first != key) {
                ++it;
            } else if (!done) {
                it->second = value;
                done = true;
                ++it;
            } else {
                it = s.keys.erase(it);
            }
        }
        if (!done) {
            s.keys.emplace_back(std::string(key), value);
            done = true;
        }
    }
    if (!done) c.push_back({std::string(section), {{std::string(key), std::move(value)}}});
}

// A number in the JSON form ("-0.25", "3", "1e-3"), read the same in every locale.
std::optional<double> real(std::optional<std::string_view> v) {
    if (!v || v->empty()) return std::nullopt;
    // With exceptions off, bad text yields a discarded value, which fails is_number.
    const auto j = nlohmann::json::parse(v->begin(), v->end(), nullptr, false);
    if (!j.is_number()) return std::nullopt;
    const double x = j.get<double>();
    if (!std::isfinite(x)) return std::nullopt;
    return x;
}

// Locale-free, with the trailing zeros of the fraction dropped ("0.25", "-1.0").
std::string text_of(double x) {
    // Trimming stops at a zero right after the point, so 1 ends as "1.0".
    std::string t = sim::text::fixed(x, 15);
    while (t.size() > 2 && t.back() == '0' && t[t.size() - 2] != '.') t.pop_back();
    return t;
}

Prefs values(const Config& c, bool career) {
    Prefs p;
    // A fraction such as 2.5 keeps the default, while 9 becomes 4. Clamping comes before the cast
    // because converting a double outside int's range is undefined.
    if (auto q = real(get(c, "video", "quality")); q && std::floor(*q) == *q)
        p.quality = int(std::clamp(*q, 0.0, 4.0));
    if (career)
        if (auto z = real(get(c, "video", "chase_zoom"))) p.chase_zoom = std::clamp(*z, -1.0, 1.0);
    if (auto v = get(c, "audio", "voices")) {
        if (*v == "true") p.voices = true;
        else if (*v == "false") p.voices = false;
    }
    return p;
}

}  // namespace

Prefs parse(std::string_view text, bool career) {
    // One malformed line rejects the whole text, so every preference falls back to its default.
    const auto c = read_config(text);
    return c ? values(*c, career) : Prefs{};
}

std::string merged(std::string_view existing, const Prefs& p, bool career) {
    // Text that can't be parsed is replaced by an empty list, and the result then holds only the
    // keys set below.
    Config c = read_config(existing).value_or(Config{});
    set(c, "video", "quality", std::to_string(std::clamp(p.quality, 0, 4)));
    // Outside a career the stored zoom is left as it was. NaN would pass through clamp, so
    // non-finite values become 0.
    if (career) set(c, "video", "chase_zoom", text_of(std::isfinite(p.chase_zoom) ? std::clamp(p.chase_zoom, -1.0, 1.0) : 0.0));
    set(c, "audio", "voices", p.voices ? "true" : "false");
    std::string out;
    for (const Section& s : c) {
        if (!out.empty()) out += '\n';
        // Only keys ahead of the first header have a nameless section, which is always first, so
        // they read back the same without one.
        if (!s.name.empty()) out += "[" + s.name + "]\n";
        for (const auto& [k, v] : s.keys) out += k + "=" + v + "\n";
    }
    return out;
}

std::string path() { return net::files::join(net::Profile::storage(), FILE_NAME); }

Prefs load(const std::string& file, bool career) {
    const auto text = net::files::read(file, FILE_LIMIT);
    return text ? parse(*text, career) : Prefs{};
}

bool save(const std::string& file, const Prefs& p, bool career) {
    // When the read gives nothing, merged builds its sections from empty text.
    const std::string existing = net::files::read(file, FILE_LIMIT).value_or("");
    return net::files::write_atomic(file, merged(existing, p, career));
}

}  // namespace client::prefs
