/*
 * Exercises the SHA-256 digest, the random byte draws and the files helpers against a real file
 * system, each files test inside a TempDir of its own. The helpers put, mode_of and block prepare
 * or inspect paths without going through net::files, so a test does not lean on the code it
 * checks. The tests follow write_atomic through temporary file, backup and rename, then look at
 * the hook, at what read refuses and at the modes make_private_dir leaves. The written hook
 * outlives a single call, so the test that sets it also takes it off again.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "net/digest.h"
#include "net/entropy.h"
#include "net/files.h"
#include "temp_dir.h"

namespace net {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed when the
// statement ends and the text can be read back at once.
void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

unsigned mode_of(const std::string& path) {
    struct stat st {};
    // Only the permission bits are kept. A failed stat gives 0, which matches none of the expected
    // modes, so a missing file fails the comparison. stat follows symbolic links.
    return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

// A folder with something in it: renaming a file onto it, or opening it for
// writing, fails even for root.
void block(const std::string& path) {
    fs::create_directories(path);
    // The file inside also makes a plain remove() of the path fail, which would delete an empty
    // folder.
    put(path + "/keep", "x");
}

TEST(Digest, KnownVectors) {
    EXPECT_EQ(digest::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // An empty message still goes through one block that is nothing but padding.
    EXPECT_EQ(digest::sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // 448 bits: the padding spills into a second block.
    EXPECT_EQ(digest::sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Entropy, DrawsDifferentBytes) {
    std::set<std::vector<std::uint8_t>> seen;
    for (int i = 0; i < 8; ++i) {
        auto b = entropy::bytes(16);
        ASSERT_TRUE(b);
        ASSERT_EQ(b->size(), 16u);
        seen.insert(*b);
    }
    // The set drops duplicates, so eight entries mean that all eight draws differed. With 16
    // random bytes each, a chance match among the 28 pairs is out of the question.
    EXPECT_EQ(seen.size(), 8u);
    // Asking for no bytes is a success, not a failed draw.
    EXPECT_TRUE(entropy::bytes(0));
}

TEST(Files, AtomicWriteKeepsThePreviousVersion) {
    TempDir dir;
    const std::string path = dir / "a.json";
    ASSERT_TRUE(files::write_atomic(path, "one"));
    EXPECT_EQ(files::read(path), "one");
    EXPECT_FALSE(files::exists(path + ".bak"));  // nothing to keep the first time
    EXPECT_FALSE(files::exists(path + ".tmp"));
    EXPECT_EQ(mode_of(path), 0600u);

    // Two more writes show that the backup is the version just before the current one: after
    // "three" it holds "two", and "one" is gone.
    ASSERT_TRUE(files::write_atomic(path, "two"));
    ASSERT_TRUE(files::write_atomic(path, "three"));
    EXPECT_EQ(files::read(path), "three");
    EXPECT_EQ(files::read(path + ".bak"), "two");
    EXPECT_FALSE(files::exists(path + ".tmp"));
    EXPECT_FALSE(files::exists(path + ".bak.tmp"));

    // With the backup switched off, the old one is neither refreshed nor deleted: it stays at
    // "two" although "three" is what was replaced.
    ASSERT_TRUE(files::write_atomic(path, "four", {.backup = false}));
    EXPECT_EQ(files::read(path), "four");
    EXPECT_EQ(files::read(path + ".bak"), "two");
}

TEST(Files, LeftoverTemporaryFileGetsPrivateMode) {
    TempDir dir;
    const std::string path = dir / "a.json";
    // The leftover is longer than the new text (14 bytes against 3), so a write that did not
    // truncate would leave a tail. Its 0644 mode matters too, because opening an existing file
    // does not apply a creation mode.
    put(path + ".tmp", "stale and long");
    ::chmod((path + ".tmp").c_str(), 0644);
    ASSERT_TRUE(files::write_atomic(path, "new"));
    EXPECT_EQ(files::read(path), "new");
    EXPECT_EQ(mode_of(path), 0600u);
}

// Each of the three steps failing leaves the file and its backup as they were.
TEST(Files, FailedStepsLeaveTheFilesAsTheyWere) {
    struct Case {
        const char* name;
        const char* obstacle;  // suffix of the path made a non-empty folder
        files::WriteStep step;
    };
    // The third step, the rename, is tested after the loop, because its obstacle is the path
    // itself and there is no current text to compare.
    const Case cases[] = {
        {"temporary file", ".tmp", files::WriteStep::TEMPORARY},
        {"backup", ".bak", files::WriteStep::BACKUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "a.json";
        put(path, "current");
        // When the backup's name is the obstacle, a folder stands there, so no older backup can be
        // written or compared.
        if (std::string(c.obstacle) != ".bak") put(path + ".bak", "older");
        block(path + c.obstacle);
        // Starts at NONE, so a match below shows that the failing call filled it in.
        files::WriteStep step = files::WriteStep::NONE;
        EXPECT_FALSE(files::write_atomic(path, "next", {}, &step));
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(files::read(path), "current");
        if (std::string(c.obstacle) != ".bak") {
            EXPECT_EQ(files::read(path + ".bak"), "older");
        }
        // The failed write must not clear the obstacle out of its way either.
        EXPECT_TRUE(fs::is_directory(path + c.obstacle));
        EXPECT_FALSE(files::exists(path + ".bak.tmp"));
        // With ".tmp" as the obstacle the name exists as a folder, so its absence can only be
        // asked for in the other case.
        if (std::string(c.obstacle) != ".tmp") {
            EXPECT_FALSE(files::exists(path + ".tmp"));
        }
    }
    // The final rename fails when the name is taken by a folder.
    TempDir dir;
    const std::string path = dir / "a.json";
    block(path);
    put(path + ".bak", "older");
    files::WriteStep step = files::WriteStep::NONE;
    EXPECT_FALSE(files::write_atomic(path, "next", {}, &step));
    EXPECT_EQ(step, files::WriteStep::RENAME);
    EXPECT_TRUE(fs::is_directory(path));
    // The older backup survives even though the failure comes at the last step.
    EXPECT_EQ(files::read(path + ".bak"), "older");
    EXPECT_FALSE(files::exists(path + ".tmp"));
}

// Filled by the hook below. Static storage lets the lambda reach it without a capture.
std::vector<std::string> written_paths;

TEST(Files, WrittenHookFollowsEveryChangeAndNoFailure) {
    files::set_written_hook([](const std::string& path) { written_paths.push_back(path); });
    TempDir dir;
    const std::string a = dir / "a.json", b = dir / "b.json";
    EXPECT_TRUE(files::write_atomic(a, "one"));
    EXPECT_TRUE(files::write_atomic(a, "two"));
    EXPECT_TRUE(files::move(a, b));
    EXPECT_TRUE(files::remove(b));
    EXPECT_TRUE(files::remove(b));  // already gone: nothing changed
    block(dir / "c.json");          // a write that fails changes nothing either
    EXPECT_FALSE(files::write_atomic(dir / "c.json", "x"));
    EXPECT_FALSE(files::move(dir / "none", b));
    // Taken off before the last write, which must therefore leave no entry.
    files::set_written_hook(nullptr);
    EXPECT_TRUE(files::write_atomic(a, "three"));
    // In order: the two writes of a, the move, reported under its new name b, and the first
    // removal of b.
    EXPECT_EQ(written_paths, (std::vector<std::string>{a, a, b, b}));
}

TEST(Files, ReadRefusesWhatIsNotOneOfOurFiles) {
    TempDir dir;
    put(dir / "big", std::string(100, 'x'));
    // The size limit is inclusive: 100 bytes pass a limit of 100 and are refused at 99.
    EXPECT_EQ(files::read(dir / "big", 100)->size(), 100u);
    EXPECT_FALSE(files::read(dir / "big", 99));
    EXPECT_FALSE(files::read(dir.path()));  // a folder
    EXPECT_FALSE(files::read(dir / "missing"));
    put(dir / "empty", "");
    // An empty file reads as an empty string, which differs from the empty result of a refusal.
    EXPECT_EQ(files::read(dir / "empty"), "");
    // A pipe in a file's place is refused at once, not waited on.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(files::read(dir / "pipe"));

    // Why: only a regular file that fails to read counts as unreadable.
    fs::create_symlink("/proc/self/mem", dir / "failing");
    // On Linux /proc/self/mem looks like a regular file, but reading it from offset 0 fails, as
    // nothing is mapped there. That gets past the file type check and fails in the read itself.
    const std::pair<std::string, files::ReadFailure> why[] = {
        {dir / "big", files::ReadFailure::NOT_OURS},
        {dir.path(), files::ReadFailure::NOT_OURS},
        {dir / "pipe", files::ReadFailure::NOT_OURS},
        {dir / "missing", files::ReadFailure::MISSING},
        {dir / "missing/below", files::ReadFailure::MISSING},
        {dir / "failing", files::ReadFailure::UNREADABLE},
        {dir / "empty", files::ReadFailure::NONE},
    };
    // Each path is read with a limit of 99, which is what makes the 100-byte file NOT_OURS.
    for (const auto& [path, expected] : why) {
        files::ReadFailure got = files::ReadFailure::NONE;
        (void)files::read(path, 99, &got);
        EXPECT_EQ(got, expected) << path;
    }
}

TEST(Files, PrivateFolders) {
    TempDir dir;
    const std::string deep = dir / "a/b/c";
    ASSERT_TRUE(files::make_private_dir(deep));
    EXPECT_EQ(mode_of(deep), 0700u);
    // Folders created on the way down are private as well, not just the last one.
    EXPECT_EQ(mode_of(dir / "a"), 0700u);
    EXPECT_TRUE(files::make_private_dir(deep + "/"));  // already there
    put(dir / "file", "x");
    EXPECT_FALSE(files::make_private_dir(dir / "file"));
    EXPECT_FALSE(files::make_private_dir(""));
    // An empty folder adds no separator, so the name stays relative instead of becoming "/x", and
    // an existing trailing slash is not doubled.
    EXPECT_EQ(files::join("", "x"), "x");
    EXPECT_EQ(files::join("a/", "x"), "a/x");
    EXPECT_EQ(files::join("a", "x"), "a/x");
}

TEST(Files, AnExistingFolderOfOursIsMadePrivateAndSomeoneElsesIsRefused) {
    TempDir dir;
    struct Case {
        unsigned mode;
        bool ours;
        bool link;  // reached through a symbolic link of ours
        bool ok;
        // The mode expected on the folder itself afterwards. A refused folder keeps the one it
        // had.
        unsigned after;
    };
    const Case cases[] = {
        {0755, true, false, true, 0700},   {0777, true, false, true, 0700},  {0711, true, false, true, 0700},
        {0700, true, false, true, 0700},   {0755, true, true, true, 0700},   {0755, false, false, false, 0755},
        {0700, false, false, false, 0700}, {0700, false, true, false, 0700},
    };
    int n = 0;
    bool skipped = false;
    for (const Case& c : cases) {
        const std::string path = dir / ("root" + std::to_string(n++));
        fs::create_directory(path);
        put(path + "/pilot_0123456789abcdef0123456789abcdef.json", "{}");
        // Set explicitly, because the mode a new folder gets depends on the process umask.
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (!c.ours && ::chown(path.c_str(), 65534, 65534) != 0) {
            skipped = true;  // only root can hand a folder to someone else
            continue;
        }
        std::string given = path;
        if (c.link) {
            given = path + ".link";
            fs::create_directory_symlink(path, given);
        }
        std::string why;
        EXPECT_EQ(files::make_private_dir(given, &why), c.ok) << given;
        // The mode is read from the real path, so the link cases show that the folder behind the
        // link was changed or left alone.
        EXPECT_EQ(mode_of(path), c.after) << path;
        if (!c.ours) {
            // The message names the resolved folder: for a link it gives the target, not the link
            // that was passed in.
            EXPECT_NE(why.find(fs::canonical(path).string() + " belongs to another user (uid 65534)"), std::string::npos)
                << why;
        }
    }
    // A parent that exists is not ours to change.
    const std::string shared = dir / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 0755);
    ASSERT_TRUE(files::make_private_dir(shared + "/mine"));
    EXPECT_EQ(mode_of(shared), 0755u);
    EXPECT_EQ(mode_of(shared + "/mine"), 0700u);
    // Skipping comes last, so the cases that can run have been checked by then, and a failure
    // among them still counts as a failure.
    if (skipped) GTEST_SKIP() << "chown to another user is not possible here (not root): the cases of a folder "
                                 "that belongs to someone else were not run";
}

}  // namespace
}  // namespace net
