#pragma once
// Files under the storage root: reading whole files, the one atomic write that
// every saved file goes through, and folders private to their owner.
//
// Natively this is POSIX; the browser build links its own form of these
// functions over Emscripten's file system.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace net::files {

// Largest file `read` hands back by default: anything bigger under the storage
// root is not one of ours.
inline constexpr std::size_t READ_LIMIT = 16u << 20;

// Why `read` handed back nothing.
enum class ReadFailure {
    NONE,
    MISSING,     // nothing at the path
    NOT_OURS,    // not a regular file, or larger than the limit
    UNREADABLE,  // a regular file that could not be read now (permissions, I/O, no descriptors)
};

// The whole file, or nothing when it is missing, unreadable, not a regular file
// or larger than `limit` bytes.
std::optional<std::string> read(const std::string& path, std::size_t limit = READ_LIMIT,
                                ReadFailure* why = nullptr);

// True when something (file, folder, ...) exists at the path.
bool exists(const std::string& path);

// True when a regular file exists at the path.
bool is_file(const std::string& path);

struct WriteOptions {
    // Keep the file being replaced as path + ".bak" (an older ".bak" is replaced).
    bool backup = true;
    // Permission bits of a newly written file.
    unsigned mode = 0600;
};

// Which step of `write_atomic` failed (for the caller's report).
enum class WriteStep { NONE, TEMPORARY, BACKUP, RENAME };

// Writes `bytes` to path + ".tmp" (flushed to disk), keeps the current file as
// path + ".bak" when asked, then renames the temporary file to path.
//
// A failure at any step leaves the file at `path` as it was (and returns
// false): it is never missing or half written. A failed backup step also
// leaves the old ".bak" as it was; after a failed final rename the ".bak" holds
// the same content as the untouched file.
bool write_atomic(const std::string& path, std::string_view bytes, const WriteOptions& options = {},
                  WriteStep* failed = nullptr);

// Renames a file, replacing what is at `to`; false on failure.
bool move(const std::string& from, const std::string& to);

// Removes a file; true when it is gone afterwards.
bool remove(const std::string& path);

// Creates the folder (and missing parents) readable only by its owner (0700).
// An existing folder of ours that others may use is made 0700 too; existing
// parents are left as they are. False, with why when asked, when the path is not
// a folder afterwards, or when the folder it leads to belongs to someone else.
bool make_private_dir(const std::string& path, std::string* why = nullptr);

// Called with the path after every successful write_atomic, move and remove, so that storage
// which must be written back (the browser's) can follow; nullptr (the default) for none.
using WrittenHook = void (*)(const std::string& path);
void set_written_hook(WrittenHook hook);

// path joined with name by one "/" (path may be empty: then name alone).
std::string join(std::string_view path, std::string_view name);

}  // namespace net::files
