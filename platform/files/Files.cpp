/*
 * Wraps POSIX file calls so that a failure comes back as false or -1, in most cases with a
 * readable message. Reading vets the open descriptor first, then loops over it up to a byte limit.
 * Replacing depends on its order: check the target, create the temporary file, let the caller's
 * writer fill it, set its mode, sync, close, check the target again, rename, sync the folder. From
 * the writer up to the rename, each failure goes through one lambda that unlinks the temporary
 * file.
 */
#include "platform/files/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace platform::files {
namespace {

std::string reason(int code) { return std::strerror(code); }

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "not a regular file";
}

// The process's file-creation mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t creationMask()
{
    // For a line such as "Umask: 0022", parsing starts after the six characters of the label;
    // strtoul skips the white space and reads the digits as octal.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    // Used when the status file can't be read or has no such field; new files then get 0666 & ~022
    // = 0644.
    return 022;
}

// "a/b" splits into "a" and "b", "b" into "." and "b", "/b" into "/" and "b". "a/" leaves the name
// empty, which replaceFile refuses.
void splitPath(const std::string& path, std::string& folder, std::string& name)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
    {
        folder = ".";
        name = path;
        return;
    }
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
}

} // namespace

bool writeAll(int fd, const void* bytes, std::size_t size)
{
    const auto* p = static_cast<const char*>(bytes);
    while (size > 0)
    {
        // One call may take fewer bytes than asked, so pointer and remaining size advance by what
        // was really written.
        const ssize_t written = ::write(fd, p, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        p += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

int openRegularFile(const std::string& path, std::string& error, struct stat* info, const char* action)
{
    const std::string failure = std::string("cannot ") + action + " " + path + ": ";
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        error = failure + reason(errno);
        return -1;
    }
    struct stat status{};
    if (::fstat(fd, &status) != 0)
    {
        // The message is built before the close, which may overwrite errno.
        error = failure + reason(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode))
    {
        error = failure + "it is " + kindOf(status.st_mode) + ", not a regular file";
        ::close(fd);
        return -1;
    }
    // Non-blocking mode was needed for the open alone. If the flags can't be read, the descriptor
    // is still returned with the mode set.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (info != nullptr)
        *info = status;
    return fd;
}

bool readRegularFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& error)
{
    struct stat status{};
    const int fd = openRegularFile(path, error, &status);
    if (fd < 0)
        return false;
    bytes.clear();
    // The reported size only guides the reservation; the file may grow meanwhile, so the loop
    // enforces the limit on bytes actually read.
    if (static_cast<std::uint64_t>(status.st_size) <= limit)
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::vector<char> chunk(65536);
    bool ok = true;
    for (;;)
    {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = "cannot read " + path + ": " + reason(errno);
            ok = false;
            break;
        }
        if (got == 0)
            break;
        // Tested before appending, so the result never exceeds the limit: with a limit of 10, a
        // 10-byte file passes and an 11-byte one fails.
        if (bytes.size() + static_cast<std::size_t>(got) > limit)
        {
            error = path + " is larger than " + std::to_string(limit) + " bytes";
            ok = false;
            break;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ok;
}

bool replaceFile(const std::string& path, const ContentWriter& write, std::string& error)
{
    std::string folder, name;
    splitPath(path, folder, name);
    if (name.empty())
    {
        error = "cannot write " + path + ": it names a folder";
        return false;
    }
    mode_t mode = 0666 & ~creationMask();
    struct stat target{};
    // lstat looks at a symbolic link itself, where stat would report the file behind it. A missing
    // target is fine and means a new file.
    if (::lstat(path.c_str(), &target) == 0)
    {
        if (!S_ISREG(target.st_mode))
        {
            error = "will not replace " + path + ": it is " + kindOf(target.st_mode) + ", not a regular file";
            return false;
        }
        mode = target.st_mode & 07777;
    }
    else if (errno != ENOENT)
    {
        error = "cannot write " + path + ": " + reason(errno);
        return false;
    }

    // A hidden name beside the target (the same file system, so the rename is
    // atomic), short enough for any target name.
    std::string pattern = folder + "/." + name.substr(0, 200) + ".XXXXXX";
    // Fills in the six X's in place, so the pattern holds the real name afterwards. A 250-byte
    // target name gives 1 + 200 + 7 = 208 bytes.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
    {
        error = "cannot write " + path + ": " + reason(errno);
        return false;
    }
    const std::string& temporary = pattern;
    const auto fail = [&](const std::string& why) {
        ::unlink(temporary.c_str());
        error = why;
        return false;
    };
    std::string why;
    const bool written = write(fd, why);
    // Saved at once, because closing and unlinking can change errno; it is reported only if the
    // writer left no message.
    const int writeErrno = errno;
    if (!written)
    {
        ::close(fd);
        return fail("cannot write " + path + ": " + (why.empty() ? reason(writeErrno) : why));
    }
    // mkostemp creates the file with mode 0600, so the wanted mode is set explicitly. Syncing
    // before the rename keeps a crash from leaving the new name on incomplete content.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
    {
        const int code = errno;
        ::close(fd);
        return fail("cannot write " + path + ": " + reason(code));
    }
    // Some file systems report a failed write only here.
    if (::close(fd) != 0)
        return fail("cannot write " + path + ": " + reason(errno));
    // The target may have changed while the content was written.
    if (::lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        return fail("will not replace " + path + ": it is " + kindOf(target.st_mode) + ", not a regular file");
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail("cannot write " + path + ": " + reason(errno));
    // The new name itself reaches the disk with the folder.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure to open or sync the folder is ignored, since the replacement has already taken
    // place.
    if (folderFd >= 0)
    {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

bool replaceFile(const std::string& path, const void* bytes, std::size_t size, std::string& error)
{
    // The lambda leaves its message empty, so a failed write is described from errno.
    return replaceFile(
        path, [&](int fd, std::string&) { return writeAll(fd, bytes, size); }, error);
}

} // namespace platform::files
