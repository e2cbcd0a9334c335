#pragma once
// Serving the browser client's files over plain HTTP on the game port: the request target is
// turned into a file name inside one folder, or refused. This half is free of Beast, so the
// normaliser can be fuzzed and tested alone; the sockets are in http_files_beast.cpp.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net::http_files {

struct Limits {
    uint64_t file_bytes = 64ull << 20;  // a larger file is refused
    size_t header_bytes = 8192;         // a request whose header is longer is cut off
    double seconds = 60;                // a whole response must be written within this
    int sessions = 64;                  // responses under way at once; more get 503
    // Connections held at once, those waiting for their next request (or reading out the rest
    // after a refusal) included: each holds a descriptor. A request that finds them all held
    // closes a waiting one; with none waiting it gets 503.
    int connections = 96;
    // Of the sessions, what one peer address can never take: it is kept for the others. A proxy
    // in front of the port (every browser of a secure host comes through one) may take the
    // rest, so a crowd behind it still loads its pages. Past this many connections of its own,
    // an address gives up its oldest waiting one for a new request.
    int share = 16;
};

// The longest request target taken, in bytes.
constexpr size_t TARGET_LIMIT = 1024;

// The file a request target names, relative to the served folder, "index.html" for a folder
// ("/" or a path ending in "/"); the query and fragment are dropped. Nothing for a target that
// is not an absolute path, is longer than 1024 bytes, has a bad or NUL escape, a control
// character or a backslash, or a segment that is empty, "." or ".." or begins with "." (after
// decoding, so "%2e%2e" is caught too): such a target could leave the folder or reach its
// hidden files, and no page of ours names one.
std::optional<std::string> normalise(std::string_view target);

// The Content-Type of a file by its extension; "application/octet-stream" for one we do not know.
std::string_view content_type(std::string_view name);

enum class Found { file, missing, forbidden };
struct Lookup {
    Found found = Found::missing;
    std::string path;  // the real path to open
    uint64_t size = 0;
};
// Finds the relative name (normalise's answer) under `root_real`, a folder's real path: a
// regular file whose real path, symbolic links followed, lies inside the folder. A file past
// the size limit is forbidden; anything else that is no such file is missing.
Lookup find(const std::string& root_real, const std::string& name, uint64_t file_bytes);

// The real path of a folder; nothing when it is not a readable folder.
std::optional<std::string> real_folder(const std::string& folder);

}  // namespace net::http_files
