/*
 * Maps a request target to a servable file in two steps: normalise works on the text alone, and
 * find then asks the file system about the name it produced. The root given to find has to be a
 * canonical path such as real_folder returns, because find compares it as a plain prefix with
 * another resolved path. No state is kept between calls and no file is opened; content_type looks
 * only at the name.
 */
#include "net/io/http_files.h"

#include <sys/stat.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <utility>

namespace net::http_files {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One decoded segment may be taken when it names a file or folder that is not hidden.
bool good_segment(std::string_view s) { return !s.empty() && s.front() != '.'; }

}  // namespace

std::optional<std::string> normalise(std::string_view target) {
    if (target.size() > TARGET_LIMIT || target.empty() || target.front() != '/') return std::nullopt;
    // Cutting before decoding keeps an escaped "%3f" as part of the name. The leading "/" always
    // survives the cut, so the substr(1) below stays in range.
    target = target.substr(0, target.find_first_of("?#"));

    std::string decoded;
    decoded.reserve(target.size());
    for (size_t i = 0; i < target.size(); ++i) {
        char c = target[i];
        if (c == '%') {
            // Both digits must exist: "/%4" has size 3 with i = 1, so 3 >= 3 refuses it, while
            // "/%41" passes.
            if (i + 2 >= target.size()) return std::nullopt;
            const int hi = hex_value(target[i + 1]), lo = hex_value(target[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // "%2e" gives 2 * 16 + 14 = 46, a dot. Decoding happens once, so "%252e" stays the
            // literal text "%2e".
            c = char(hi * 16 + lo);
            i += 2;
        }
        // An escaped "/" is a separator like any other: it cannot hide a ".." from the check.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') return std::nullopt;
        decoded += c;
    }

    std::string out;
    std::string_view rest = std::string_view(decoded).substr(1);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (!good_segment(segment)) return std::nullopt;
        if (!out.empty()) out += '/';
        out += segment;
        // "/a/b.js" ends here as "a/b.js"; "/a/" runs out of input instead and becomes
        // "a/index.html", as "/" becomes "index.html".
        if (slash == std::string_view::npos) return out;
        rest.remove_prefix(slash + 1);
    }
    // The target was a folder: its page.
    if (!out.empty()) out += '/';
    return out + "index.html";
}

std::string_view content_type(std::string_view name) {
    // Extensions must be lower case here, since only the asked name's letters are folded before
    // comparing.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> TYPES{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".webp", "image/webp"},
        {".jpg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".gltf", "model/gltf+json"},
        {".glb", "model/gltf-binary"},
        {".wav", "audio/wav"},
        {".ogg", "audio/ogg"},
        {".ttf", "font/ttf"},
        {".data", "application/octet-stream"},
        {".bin", "application/octet-stream"},
    }};
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // A dot in a folder name is no extension: in "v1.2/readme" the last dot precedes the last
    // slash.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        const std::string_view ext = name.substr(dot);
        for (const auto& [e, type] : TYPES) {
            if (ext.size() != e.size()) continue;
            bool same = true;
            for (size_t i = 0; i < e.size() && same; ++i) {
                const char c = ext[i] >= 'A' && ext[i] <= 'Z' ? char(ext[i] - 'A' + 'a') : ext[i];
                same = c == e[i];
            }
            if (same) return type;
        }
    }
    return "application/octet-stream";
}

std::optional<std::string> real_folder(const std::string& folder) {
    if (folder.empty()) return std::nullopt;
    char buf[PATH_MAX];
    if (!::realpath(folder.c_str(), buf)) return std::nullopt;
    struct stat st{};
    if (::stat(buf, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return std::string(buf);
}

Lookup find(const std::string& root_real, const std::string& name, uint64_t file_bytes) {
    Lookup l;
    if (root_real.empty() || name.empty()) return l;
    char buf[PATH_MAX];
    const std::string asked = root_real + "/" + name;
    if (!::realpath(asked.c_str(), buf)) return l;
    const std::string real = buf;
    // A link that leads out of the folder names nothing we serve.
    const std::string inside = root_real == "/" ? root_real : root_real + "/";
    if (real.compare(0, inside.size(), inside) != 0 || real.size() == inside.size()) return l;
    struct stat st{};
    if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return l;
    l.path = real;
    l.size = uint64_t(st.st_size);
    // A size equal to the limit still passes, and path and size are filled in for a forbidden file
    // too, so callers must check found first.
    l.found = l.size > file_bytes ? Found::forbidden : Found::file;
    return l;
}

}  // namespace net::http_files
