#include "net/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace net::files {

namespace {

// Closes a descriptor on every path out of a function.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

// A path with a suffix, or a part of a path, in a buffer of its own: the names a save uses
// cost no heap. A path too long for the system gets the empty name, which no call accepts.
struct Name {
    char text[PATH_MAX + 16];
    Name(std::string_view path, std::string_view suffix = {}) {
        if (path.size() + suffix.size() >= sizeof text) {
            text[0] = '\0';
            return;
        }
        std::copy(path.begin(), path.end(), text);
        std::copy(suffix.begin(), suffix.end(), text + path.size());
        text[path.size() + suffix.size()] = '\0';
    }
    const char* c_str() const { return text; }
};

// Makes a finished rename durable; best effort (not every file system can).
void sync_parent(const std::string& path) {
    auto slash = path.find_last_of('/');
    const Name dir(slash == std::string::npos ? std::string_view(".")
                                              : std::string_view(path).substr(0, slash == 0 ? 1 : slash));
    Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd >= 0) ::fsync(d.fd);
}

WrittenHook written_hook = nullptr;

void written(const std::string& path) {
    if (written_hook) written_hook(path);
}

bool is_dir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<std::string> read(const std::string& path, std::size_t limit, ReadFailure* why) {
    auto fail = [&](ReadFailure reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (why) *why = ReadFailure::NONE;
    // Non-blocking, so that a pipe put in a file's place cannot stall the caller.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (f.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return fail(ReadFailure::MISSING);
        return fail(is_file(path) ? ReadFailure::UNREADABLE : ReadFailure::NOT_OURS);
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return fail(ReadFailure::UNREADABLE);
    if (!S_ISREG(st.st_mode)) return fail(ReadFailure::NOT_OURS);
    if (std::size_t(st.st_size) > limit) return fail(ReadFailure::NOT_OURS);
    std::string out;
    out.reserve(std::size_t(st.st_size));
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(ReadFailure::UNREADABLE);
        }
        if (n == 0) break;
        out.append(buf, std::size_t(n));
        if (out.size() > limit) return fail(ReadFailure::NOT_OURS);  // grew while being read
    }
    return out;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool is_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool write_atomic(const std::string& path, std::string_view bytes, const WriteOptions& options,
                  WriteStep* failed) {
    auto fail = [&](WriteStep step) {
        if (failed) *failed = step;
        return false;
    };
    if (failed) *failed = WriteStep::NONE;
    const Name tmp(path, ".tmp");
    const Name bak(path, ".bak");

    // 1. The new content, complete and on disk, under the temporary name.
    {
        Fd f{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, options.mode)};
        if (f.fd < 0) return fail(WriteStep::TEMPORARY);
        // A leftover temporary file keeps its old permissions through O_TRUNC.
        bool ok = ::fchmod(f.fd, options.mode) == 0 && write_all(f.fd, bytes) && ::fsync(f.fd) == 0;
        int fd = f.fd;
        f.fd = -1;
        if (::close(fd) != 0) ok = false;
        if (!ok) {
            ::unlink(tmp.c_str());
            return fail(WriteStep::TEMPORARY);
        }
    }

    // 2. The current file becomes the backup. A hard link keeps the file under
    //    its own name the whole time; where the file system has no links, the
    //    file is moved and put back should the last step fail.
    bool moved_away = false;
    if (options.backup && is_file(path)) {
        const Name fresh_bak(path, ".bak.tmp");
        ::unlink(fresh_bak.c_str());
        if (::link(path.c_str(), fresh_bak.c_str()) == 0) {
            if (::rename(fresh_bak.c_str(), bak.c_str()) != 0) {
                ::unlink(fresh_bak.c_str());
                ::unlink(tmp.c_str());
                return fail(WriteStep::BACKUP);
            }
        } else if (errno == EPERM || errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP ||
                   errno == EMLINK) {
            if (::rename(path.c_str(), bak.c_str()) != 0) {
                ::unlink(tmp.c_str());
                return fail(WriteStep::BACKUP);
            }
            moved_away = true;
        } else {
            ::unlink(tmp.c_str());
            return fail(WriteStep::BACKUP);
        }
    }

    // 3. The new content takes the final name.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        if (moved_away) ::rename(bak.c_str(), path.c_str());
        return fail(WriteStep::RENAME);
    }
    sync_parent(path);
    written(path);
    return true;
}

bool move(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    sync_parent(to);
    written(to);
    return true;
}

bool remove(const std::string& path) {
    if (::unlink(path.c_str()) == 0) {
        written(path);
        return true;
    }
    return errno == ENOENT;
}

void set_written_hook(WrittenHook hook) { written_hook = hook; }

bool make_private_dir(const std::string& path, std::string* why) {
    auto fail = [why](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    if (path.empty()) return fail("no folder given");
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        std::string part = path.substr(0, pos);
        if (part.empty() || is_dir(part)) continue;
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return fail(part + " cannot be created: " + std::strerror(errno));
    }
    // The folder itself, new or old, is closed to everyone else: the names of the files in
    // it are the players' identity tokens. It is judged where it really is (a link to a
    // folder is that folder), and one that belongs to someone else is refused whatever its
    // mode: its owner could list every token and swap the files.
    char real[PATH_MAX];
    if (!::realpath(path.c_str(), real)) return fail(path + ": " + std::strerror(errno));
    struct stat st {};
    if (::stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) return fail(std::string(real) + " is not a folder");
    if (st.st_uid != ::geteuid())
        return fail(std::string(real) + " belongs to another user (uid " + std::to_string(st.st_uid) + ")");
    if ((st.st_mode & 077) == 0) return true;
    if (::chmod(real, st.st_mode & 07700) != 0) return fail(std::string(real) + ": " + std::strerror(errno));
    return true;
}

std::string join(std::string_view path, std::string_view name) {
    std::string out(path);
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

}  // namespace net::files
