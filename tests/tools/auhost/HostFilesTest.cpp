// The host's file access: only regular files are read, and a file is replaced
// through a fresh temporary file, never written through a link or over
// something that is not a regular file.
#include "FolderNames.h"
#include "common/TempFolders.h"
#include "platform/files/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using testing_support::TempFolders;

// Tries readRegularFile, replaceFile and writeAll on real files, FIFOs, folders, links and devices
// rather than on fakes. The fixture's helpers lay out entries in a temporary folder; a test then
// calls the function and compares error text, file contents and, where it matters, type bits,
// permissions and the folder's listing. A leftover temporary file shows up as an extra name in
// that listing. names() hides "config" and "data", so a test must not use those two names for its
// own entries.
class HostFiles : public testing_support::TempFoldersTest
{
protected:
    std::string path(const std::string& name) const { return folders.root() + "/" + name; }

    // What the test put in its temporary folder.
    std::set<std::string> names() const { return host_test::folderNames(folders.root(), {"config", "data"}); }

    // Takes the message of replaceFile. The reading test hides it behind a local of the same name.
    std::string error;

    // ASSERT_EQ returns from this helper only: when mkfifo fails the test is marked failed but
    // still runs on.
    void makeFifo(const std::string& name) const { ASSERT_EQ(mkfifo(path(name).c_str(), 0600), 0); }
    // The target comes first, as in symlink itself, and need not exist; "dangling-link" below
    // relies on that.
    void makeLink(const std::string& to, const std::string& name) const
    {
        ASSERT_EQ(symlink(to.c_str(), path(name).c_str()), 0);
    }
};

// Uses lstat unless told to follow, so a link answers with its own type and not its target's. When
// the call fails, the failure is recorded and the zeroed status gives mode 0.
mode_t modeOf(const std::string& path, bool follow = false)
{
    struct stat status{};
    EXPECT_EQ(follow ? stat(path.c_str(), &status) : lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
}

// Reading judges what a link leads to: a link to a regular file is read, a link to a FIFO is
// refused. Replacing is stricter and refuses both.
TEST_F(HostFiles, ReadingTakesOnlyRegularFiles)
{
    folders.writeFile("plain", "content");
    makeFifo("fifo");
    ASSERT_EQ(mkdir(path("folder").c_str(), 0700), 0);
    makeLink(path("plain"), "link-to-plain");
    makeLink(path("fifo"), "link-to-fifo");

    std::string bytes, error;
    EXPECT_TRUE(platform::files::readRegularFile(path("plain"), 100, bytes, error)) << error;
    EXPECT_EQ(bytes, "content");
    EXPECT_TRUE(platform::files::readRegularFile(path("link-to-plain"), 100, bytes, error)) << error;
    EXPECT_EQ(bytes, "content");

    const struct
    {
        std::string path;
        const char* why;
    } refused[] = {
        {path("fifo"), "it is a FIFO, not a regular file"},         // would wait for a writer
        {path("link-to-fifo"), "it is a FIFO, not a regular file"},
        {path("folder"), "it is a folder, not a regular file"},
        {"/dev/zero", "it is a device, not a regular file"},        // would never end
        {path("absent"), "No such file or directory"},
    };
    for (const auto& r : refused)
    {
        EXPECT_FALSE(platform::files::readRegularFile(r.path, 100, bytes, error)) << r.path;
        // The message names the path that was asked for, even when the FIFO lies behind a link.
        EXPECT_EQ(error, "cannot read " + r.path + ": " + r.why);
    }
    // "content" has 7 bytes, so a limit of 6 is one too few. Here the message starts with the
    // path, without "cannot read".
    EXPECT_FALSE(platform::files::readRegularFile(path("plain"), 6, bytes, error));
    EXPECT_EQ(error, path("plain") + " is larger than 6 bytes");
}

TEST_F(HostFiles, ReplacingWritesAFreshFileAndLeavesNothingElse)
{
    EXPECT_TRUE(platform::files::replaceFile(path("state"), "first", 5, error)) << error;
    // 0640 differs from the 0600 usual for temporary files and from the 0644 that a mask of 022
    // gives, so kept permissions can be told from default ones.
    ASSERT_EQ(chmod(path("state").c_str(), 0640), 0);
    EXPECT_TRUE(platform::files::replaceFile(path("state"), "second", 6, error)) << error;
    EXPECT_EQ(TempFolders::readFile(path("state")), "second");
    EXPECT_EQ(modeOf(path("state")) & 0777, 0640u) << "a replaced file keeps its permissions";
    EXPECT_EQ(names(), std::set<std::string>{"state"});

    // A new file gets what the creation mask allows.
    const mode_t mask = umask(027);
    // 0666 without the bits of 027 is 0640. The check does not end the test, so the mask, which
    // belongs to the whole process, is put back in any case.
    EXPECT_TRUE(platform::files::replaceFile(path("new"), "x", 1, error)) << error;
    umask(mask);
    EXPECT_EQ(modeOf(path("new")) & 0777, 0640u);

    // A bare name is a file in the current folder.
    char* previous = getcwd(nullptr, 0);
    // The current folder is shared by the whole process, so it must be changed back before later
    // tests run. getcwd allocated the old path, hence the free below.
    ASSERT_EQ(chdir(folders.root().c_str()), 0);
    EXPECT_TRUE(platform::files::replaceFile("bare", "b", 1, error)) << error;
    ASSERT_EQ(chdir(previous), 0);
    free(previous);
    EXPECT_EQ(TempFolders::readFile(path("bare")), "b");
}

TEST_F(HostFiles, TheTemporaryFileFollowsNoLink)
{
    // Links waiting under the names a predictable writer would use.
    folders.writeFile("victim", "untouched");
    for (const char* name : {"state.tmp", ".state.tmp", "state~"})
        makeLink(path("victim"), name);
    // Had the writer opened one of these names, "saved" would have gone through the link into the
    // victim.
    EXPECT_TRUE(platform::files::replaceFile(path("state"), "saved", 5, error)) << error;
    EXPECT_EQ(TempFolders::readFile(path("victim")), "untouched");
    EXPECT_EQ(TempFolders::readFile(path("state")), "saved");
    EXPECT_TRUE(S_ISREG(modeOf(path("state"))));
    EXPECT_EQ(names(), (std::set<std::string>{"victim", "state.tmp", ".state.tmp", "state~", "state"}));
}

TEST_F(HostFiles, ATargetThatIsNotARegularFileIsRefused)
{
    folders.writeFile("victim", "untouched");
    makeFifo("fifo");
    ASSERT_EQ(mkdir(path("folder").c_str(), 0700), 0);
    makeLink("/dev/null", "link-to-device");
    makeLink(path("victim"), "link-to-file");
    makeLink(path("absent"), "dangling-link");
    const struct
    {
        std::string name;
        const char* kind;
    } targets[] = {{"fifo", "a FIFO"},
                   {"folder", "a folder"},
                   {"link-to-device", "a symbolic link"},
                   {"link-to-file", "a symbolic link"},
                   {"dangling-link", "a symbolic link"}};
    // Taken after the setup, so that any name added by a refused call makes the last comparison
    // fail.
    const auto before = names();
    for (const auto& t : targets)
    {
        // The mode holds the type bits too, so a link or FIFO swapped for a regular file is
        // noticed even if the permissions match.
        const mode_t mode = modeOf(path(t.name));
        EXPECT_FALSE(platform::files::replaceFile(path(t.name), "saved", 5, error)) << t.name;
        EXPECT_EQ(error, "will not replace " + path(t.name) + ": it is " + t.kind + ", not a regular file");
        EXPECT_EQ(modeOf(path(t.name)), mode) << t.name << " changed";
    }
    EXPECT_EQ(TempFolders::readFile(path("victim")), "untouched");
    EXPECT_EQ(names(), before) << "no temporary file is left";
    EXPECT_FALSE(platform::files::replaceFile("/dev/null", "x", 1, error));
    // With the slash at its end, the path names the folder itself and no file in it.
    EXPECT_FALSE(platform::files::replaceFile(path("folder") + "/", "x", 1, error));
}

TEST_F(HostFiles, AFailedWriteKeepsTheOldFile)
{
    folders.writeFile("state", "old state");
    EXPECT_FALSE(platform::files::replaceFile(
        path("state"),
        [](int fd, std::string& why) {
            why = "the disk is full";
            // Writes four bytes and then reports failure whatever writeAll answered, so the
            // temporary file holds partial data when it is given up.
            return platform::files::writeAll(fd, "half", 4) && false;
        },
        error));
    EXPECT_EQ(error, "cannot write " + path("state") + ": the disk is full");
    EXPECT_EQ(TempFolders::readFile(path("state")), "old state");
    EXPECT_EQ(names(), std::set<std::string>{"state"});
}

TEST_F(HostFiles, AFolderThatCannotBeWrittenIsReported)
{
    ASSERT_EQ(mkdir(path("locked").c_str(), 0500), 0);
    // A superuser may write despite mode 0500, and then the refusal tested here cannot happen.
    if (access(path("locked").c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore permissions";
    EXPECT_FALSE(platform::files::replaceFile(path("locked") + "/state", "x", 1, error));
    EXPECT_EQ(error, "cannot write " + path("locked") + "/state: Permission denied");
}

} // namespace
