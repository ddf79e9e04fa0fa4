/*
 * Implements the file layer on POSIX descriptors. A colon path is split into checked components
 * and walked from the base folder, giving an open parent folder and a leaf name on which the
 * operations act. In a write mode Open fills a temporary file, and finishFile renames it over the
 * target when the file is closed, another is opened or the object dies. Reading goes through one
 * read-ahead buffer, so the descriptor's offset can be ahead of the logical position, which Write,
 * GetPos, SetPos and IsEof allow for. store_faults::BeforeChange can veto a change before it is
 * made.
 */
#include "QuenvarPresets/CPosixFileIO.h"

#include "Lumvane/Assertions.h"
#include "QuenvarPresets/NumberText.h"
#include "QuenvarPresets/PluginSpecific.h"
#include "QuenvarPresets/StoreFaults.h"
#include "platform/folders/Folders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kMaxComponent = 255;
constexpr std::size_t kMaxPath = 1023;
constexpr int kMaxRemovalDepth = 32;

// ENOENT, which is 2, gives -1002. This keeps system errors apart from the fixed codes, the lowest
// of which is -50.
int fileSystemCode(int error)
{
    return ERR_FILE_SYSTEM - error;
}

// An owned descriptor.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : mFd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        // Without this test a self-move would close the descriptor in reset and end up holding -1.
        if (this != &other)
        {
            reset();
            mFd = std::exchange(other.mFd, -1);
        }
        return *this;
    }
    int get() const { return mFd; }
    bool valid() const { return mFd >= 0; }
    int release() { return std::exchange(mFd, -1); }
    void reset(int fd = -1)
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = fd;
    }

private:
    int mFd = -1;
};

// A name that one colon-path component addresses: the rule for path pieces
// going in and for listed names coming out.
bool isValidComponent(const std::string& component)
{
    if (component.empty() || component.size() > kMaxComponent || component == "." || component == "..")
        return false;
    // Pieces from splitColonPath hold no ':' any more. The test for it matters for the new name in
    // Rename and for names read from a folder.
    return component.find_first_of("/:") == std::string::npos;
}

// Splits the components of a colon path that begins with ':'.
bool splitColonPath(const char* path, std::vector<std::string>& components)
{
    if (path == nullptr || path[0] != ':')
        return false;
    const std::size_t length = std::strlen(path);
    if (length > kMaxPath)
        return false;
    components.clear();
    std::string current;
    // The loop runs one step past the last character so that the final component is stored too.
    // ":A:B" gives A and B, while ":", ":A:" and "::A" fail because they hold an empty component.
    for (std::size_t i = 1; i <= length; ++i)
    {
        if (i == length || path[i] == ':')
        {
            if (!isValidComponent(current))
                return false;
            components.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it is cleared before the next
            // component is collected.
            current.clear();
        }
        else
        {
            current.push_back(path[i]);
        }
    }
    return !components.empty();
}

int openBaseFolder(const PluginSpecific* identity, Fd& base)
{
    QUENVAR_ASSERT(identity != nullptr);
    QUENVAR_ASSERT(identity->mFolderBaseIdentifier != 0);
    if (identity->mFolderBaseIdentifier != kFolderTypeApplicationSupport)
        return ERR_NO_BASE;
    const std::string folder = platform::folders::applicationSupportFolder();
    base.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return base.valid() ? ERR_NO : ERR_NO_BASE;
}

// Walks every component but the last from `start`, refusing symbolic links.
// Result: ERR_NO when the last component exists, ERR_NOT_FOUND when only the
// last component is missing, ERR_PATH for anything else.
int walkComponents(Fd start, const std::vector<std::string>& components, Fd& parent, std::string& leaf)
{
    Fd current = std::move(start);
    for (std::size_t i = 0; i + 1 < components.size(); ++i)
    {
        // Opening relative to the descriptor already held means that a folder renamed or replaced
        // during the walk cannot redirect the steps already taken.
        Fd next(::openat(current.get(), components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return ERR_PATH;
        current = std::move(next);
    }
    leaf = components.back();
    struct stat st {};
    // A link in last place counts as existing, even when its target is missing, because it is not
    // followed. What happens to it is up to the caller: openRegularFile and openFolder refuse it,
    // Delete and Rename act on the link itself.
    if (::fstatat(current.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    {
        if (errno != ENOENT)
            return ERR_PATH;
        // The parent is handed over although the leaf is missing, because Mkdir and the write
        // modes create the leaf in it.
        parent = std::move(current);
        return ERR_NOT_FOUND;
    }
    parent = std::move(current);
    return ERR_NO;
}

// Resolves a colon path below the store's base folder: ERR_NO, ERR_NOT_FOUND
// (parent set), ERR_PATH or ERR_NO_BASE.
int resolve(const PluginSpecific* identity, const char* path, Fd& parent, std::string& leaf)
{
    Fd base;
    if (const int result = openBaseFolder(identity, base); result != ERR_NO)
        return result;
    std::vector<std::string> components;
    if (!splitColonPath(path, components))
        return ERR_PATH;
    return walkComponents(std::move(base), components, parent, leaf);
}

std::string joinPath(const PluginSpecific* identity, const char* folder, const char* name)
{
    // Nothing is checked here: the joined text is validated when resolve splits it.
    return std::string(folder) + identity->getSeparator() + name;
}

bool isWriteMode(const char* mode)
{
    return mode != nullptr && (std::strcmp(mode, "w") == 0 || std::strcmp(mode, "w+") == 0 || std::strcmp(mode, "wb") == 0);
}

constexpr char kTemporaryStart[] = ".~lv";
constexpr char kTemporaryEnd[] = ".tmp";
constexpr std::size_t kTemporaryDigits = 16;

// The counter separates calls that read the same clock value. The name still need not be unique:
// openResolved creates it with O_EXCL and tries another on a clash. The format yields exactly the
// sixteen lower-case hex digits that IsTemporaryName expects, so the two must change together.
std::string temporaryName()
{
    static std::atomic<unsigned long long> counter{0};
    const auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long value = (static_cast<unsigned long long>(::getpid()) << 40) ^ now
                                     ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    char name[40];
    std::snprintf(name, sizeof name, "%s%016llx%s", kTemporaryStart, value, kTemporaryEnd);
    return name;
}

// Opens the folder `name` below parentFd to read its entries (a link is not
// followed): ERR_NO with dir set, or the file-system code.
int openFolder(int parentFd, const char* name, DIR*& dir)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fileSystemCode(errno);
    // On success the stream owns the descriptor, and closedir closes both.
    dir = ::fdopendir(fd);
    if (dir == nullptr)
    {
        // errno is saved first because close may overwrite it. After a failed fdopendir the
        // descriptor still belongs to this function.
        const int error = errno;
        ::close(fd);
        return fileSystemCode(error);
    }
    return ERR_NO;
}

// Opens `name` below parentFd with `access` (O_RDONLY, or O_RDWR | O_CREAT, which
// creates it as 0644): a blocking descriptor when it is a regular file, else -1.
// It is opened non-blocking so that a FIFO put in its place cannot hang the open.
int openRegularFile(int parentFd, const char* name, int access)
{
    if ((access & O_CREAT) != 0 && !store_faults::BeforeChange())
        return -1;
    Fd fd(::openat(parentFd, name, access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    struct stat st {};
    // The check is made on the open descriptor, not on the name, so it describes the very file
    // that was opened. On a refusal the Fd closes it.
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return -1;
    return fd.release();
}

// Every name in dir but "." and "..": ERR_NO, or the file-system code of a failed read.
int readNames(DIR* dir, std::vector<std::string>& names)
{
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before every call, since storing a name may have changed it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    return errno != 0 ? fileSystemCode(errno) : ERR_NO;
}

// Removes `name` in `parentFd` and, when it is a folder, everything in it.
// Symbolic links are removed as links.
int removeTree(int parentFd, const char* name, int depth)
{
    struct stat st {};
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fileSystemCode(errno);
    if (!S_ISDIR(st.st_mode))
    {
        if (!store_faults::BeforeChange())
            return fileSystemCode(errno);
        return ::unlinkat(parentFd, name, 0) == 0 ? ERR_NO : fileSystemCode(errno);
    }
    // Rmdir starts at depth 0, so folders down to depth 32 are entered and one at depth 33 is
    // refused. The limit bounds both the recursion and the descriptors in use, as each level keeps
    // its folder open while it handles the entries.
    if (depth > kMaxRemovalDepth)
        return fileSystemCode(ELOOP);

    DIR* dir = nullptr;
    if (const int opened = openFolder(parentFd, name, dir); opened != ERR_NO)
        return opened;
    std::vector<std::string> entries;
    // All names are collected before the first removal, because whether readdir still returns
    // entries removed during the listing is unspecified.
    int result = readNames(dir, entries);
    for (const std::string& entry : entries)
    {
        const int removed = removeTree(::dirfd(dir), entry.c_str(), depth + 1);
        // The first failure is kept, but the loop goes on and removes what it can. The folder
        // itself then stays, so a failed call can leave a partly emptied tree.
        if (result == ERR_NO)
            result = removed;
    }
    ::closedir(dir);
    if (result != ERR_NO)
        return result;
    if (!store_faults::BeforeChange())
        return fileSystemCode(errno);
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 ? ERR_NO : fileSystemCode(errno);
}

// atoi / atol on a token: optional sign, leading digits, saturated to the range.
long long parseInteger(const char* text, long long minimum, long long maximum)
{
    // Unlike parseDecimal in CChunk.cpp, this skips no leading blanks: a token holds none, since
    // its bytes start at 33.
    const char* c = text;
    bool negative = false;
    if (*c == '+' || *c == '-')
        negative = *c++ == '-';
    return number_text::SaturatedDigits(c, negative, minimum, maximum);
}

float parseFloat(const char* text)
{
    // No end pointer is asked for, so ScanFloat stores a result even for a token without a number,
    // where CChunk::GetFloatValue keeps the old value.
    return number_text::SaturatedFloat(number_text::ParseDouble(text, nullptr));
}

} // namespace

// The name has 4 + 16 + 4 = 24 characters. The length is tested first, which keeps the offsets of
// the later comparisons inside the string. Upper-case hex digits do not match.
bool CCPFileIO::IsTemporaryName(const std::string& name)
{
    const std::size_t start = sizeof kTemporaryStart - 1;
    const std::size_t end = sizeof kTemporaryEnd - 1;
    if (name.size() != start + kTemporaryDigits + end || name.compare(0, start, kTemporaryStart) != 0
        || name.compare(start + kTemporaryDigits, end, kTemporaryEnd) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(start),
                       name.begin() + static_cast<std::ptrdiff_t>(start + kTemporaryDigits),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

CPosixFileIO::CPosixFileIO(PluginSpecific* identity) : CCPFileIO(identity) {}

CPosixFileIO::~CPosixFileIO()
{
    // An object deleted without Close still completes its rewrite, but the result is lost. A
    // caller that must know whether the new contents arrived has to call Close.
    if (mStatus == kStatusOpen)
        finishFile();
}

int CPosixFileIO::OpenWithFileDialog(void*, char*, char*, char*)
{
    return ERR_FAILED;
}

int CPosixFileIO::NewWithFileDialog(const char*, const char*, char*)
{
    return ERR_FAILED;
}

// Takes one of two ways. Reading, and writing without truncation, opens the item itself; a
// truncating write opens a temporary file beside it and records what finishFile needs for the
// rename. The callers finish any open file first, so mFd is -1 on entry, and the creation loop
// relies on that. The status turns to open only at the end, so a failure leaves the object closed.
int CPosixFileIO::openResolved(int parentFd, const std::string& leaf, bool exists, bool write, bool truncate)
{
    if (!write || !truncate)
    {
        // A missing file is an error for reading only; a write without truncation creates it
        // through O_CREAT.
        if (!write && !exists)
            return ERR_OPEN;
        const int fd = openRegularFile(parentFd, leaf.c_str(), write ? O_RDWR | O_CREAT : O_RDONLY);
        if (fd < 0)
            return ERR_OPEN;
        mFd = fd;
    }
    else
    {
        // Close renames the new contents over the item, which checks nothing
        // of what it replaces: only a regular file may be rewritten.
        struct stat st {};
        if (exists && (::fstatat(parentFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)))
            return ERR_OPEN;
        // The caller's descriptor closes when the caller returns, but finishFile needs the folder
        // for its rename, so the object keeps its own duplicate.
        Fd parent(::fcntl(parentFd, F_DUPFD_CLOEXEC, 0));
        if (!parent.valid())
            return ERR_OPEN;
        for (int attempt = 0; attempt < 100 && mFd < 0; ++attempt)
        {
            std::string name = temporaryName();
            if (!store_faults::BeforeChange())
                return ERR_OPEN;
            // O_EXCL makes a name clash fail with EEXIST instead of opening someone else's file.
            // The loop then tries a fresh name, up to 100 times; any other error ends it at once.
            const int fd = ::openat(parent.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0)
            {
                mFd = fd;
                mTempName = std::move(name);
            }
            else if (errno != EEXIST)
            {
                return ERR_OPEN;
            }
        }
        if (mFd < 0)
            return ERR_OPEN;
        mRewrite = true;
        mWriteFailed = false;
        mParentFd = parent.release();
        mTargetName = leaf;
    }
    mStatus = kStatusOpen;
    mEverOpened = true;
    mWritten = false;
    mReadPos = mReadLength = 0;
    return ERR_NO;
}

int CPosixFileIO::Open(const char* path, const char* mode)
{
    // This runs before the new path is looked at, so even an Open that fails has already closed
    // the previous file and carried out its rename. The result of that step is not reported; call
    // Close first to get it.
    if (mStatus == kStatusOpen)
        finishFile();
    Fd parent;
    std::string leaf;
    const int resolved = resolve(mPluginSpecific, path, parent, leaf);
    // A missing leaf is let through here, because openResolved decides by mode whether that is an
    // error.
    if (resolved != ERR_NO && resolved != ERR_NOT_FOUND)
        return ERR_OPEN;
    return openResolved(parent.get(), leaf, resolved == ERR_NO, isWriteMode(mode), true);
}

int CPosixFileIO::OpenAbsolute(const char* path, const char* mode)
{
    if (mStatus == kStatusOpen)
        finishFile();
    if (path == nullptr || path[0] == ':' || path[0] == '\0')
        return ERR_OPEN;
    // "Volume:a:b:c" names /a/b/c; it must lie below the base folder.
    const char* rest = std::strchr(path, ':');
    if (rest == nullptr)
        return ERR_OPEN;
    std::vector<std::string> components;
    if (!splitColonPath(rest, components))
        return ERR_OPEN;
    std::vector<std::string> baseComponents;
    const std::string baseFolder = platform::folders::applicationSupportFolder();
    std::string current;
    // Splits the base folder at '/', starting after the leading one. Empty pieces are skipped, so
    // a doubled or trailing slash makes no difference to the comparison.
    for (std::size_t i = 1; i <= baseFolder.size(); ++i)
    {
        if (i == baseFolder.size() || baseFolder[i] == '/')
        {
            if (!current.empty())
                baseComponents.push_back(current);
            current.clear();
        }
        else
        {
            current.push_back(baseFolder[i]);
        }
    }
    // With the base /a/b, "Vol:a:b:c:d" passes and leaves c and d to walk. "Vol:a:b" is refused,
    // as at least one component must follow the base. The volume name is not compared.
    if (components.size() <= baseComponents.size()
        || !std::equal(baseComponents.begin(), baseComponents.end(), components.begin()))
        return ERR_OPEN;
    components.erase(components.begin(), components.begin() + static_cast<std::ptrdiff_t>(baseComponents.size()));

    Fd base;
    if (openBaseFolder(mPluginSpecific, base) != ERR_NO)
        return ERR_OPEN;
    Fd parent;
    std::string leaf;
    const int resolved = walkComponents(std::move(base), components, parent, leaf);
    if (resolved != ERR_NO && resolved != ERR_NOT_FOUND)
        return ERR_OPEN;
    // Without truncation there is no temporary file: writes change the item in place from offset
    // 0, and a failed write is not undone at Close.
    return openResolved(parent.get(), leaf, resolved == ERR_NO, isWriteMode(mode), false);
}

// Ends the open file and resets the object to closed, whatever the outcome. A rewrite takes effect
// here: the rename within one folder replaces the target in a single step, so a reader finds
// either the old or the new contents.
int CPosixFileIO::finishFile()
{
    int result = ERR_NO;
    if (mRewrite)
    {
        // close can report a write error that write itself did not, so it must come before the
        // rename and count as a failed write.
        if (::close(mFd) != 0)
            mWriteFailed = true;
        if (mWriteFailed || !store_faults::BeforeChange()
            || ::renameat(mParentFd, mTempName.c_str(), mParentFd, mTargetName.c_str()) != 0)
        {
            // Removing the temporary file is a change too and can be vetoed. It then stays behind
            // under a name that IsTemporaryName recognises.
            if (store_faults::BeforeChange())
                ::unlinkat(mParentFd, mTempName.c_str(), 0);
            result = ERR_CLOSE;
        }
        ::close(mParentFd);
        mParentFd = -1;
        mRewrite = false;
        mWriteFailed = false;
        mTempName.clear();
        mTargetName.clear();
    }
    else if (::close(mFd) != 0)
    {
        result = ERR_CLOSE;
    }
    // Cleared even when close failed: Linux has released the number by then, and closing it again
    // could hit a descriptor opened since.
    mFd = -1;
    mStatus = kStatusClosed;
    mReadPos = mReadLength = 0;
    return result;
}

int CPosixFileIO::Close()
{
    // An object that never opened a file gets an error, while closing an already closed one
    // succeeds.
    if (!mEverOpened)
        return ERR_NOT_OPEN;
    if (mStatus == kStatusOpen)
        return finishFile();
    return ERR_NO;
}

bool CPosixFileIO::dropReadAhead()
{
    // Moves the descriptor back over the bytes that were buffered but not consumed. With 100 bytes
    // buffered and 30 consumed it seeks back 70, so the next write lands where the caller stopped
    // reading.
    if (mReadPos < mReadLength)
    {
        const auto unread = static_cast<off_t>(mReadLength - mReadPos);
        if (::lseek(mFd, -unread, SEEK_CUR) < 0)
            return false;
    }
    mReadPos = mReadLength = 0;
    return true;
}

int CPosixFileIO::readByte(unsigned char& byte)
{
    // Refills only when the buffer is used up. At the end of the file or on an error both indexes
    // stay equal, so the next call asks the descriptor again.
    if (mReadPos == mReadLength)
    {
        ssize_t got;
        do
            got = ::read(mFd, mReadAhead, sizeof mReadAhead);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return -1;
        if (got == 0)
            return 0;
        mReadPos = 0;
        mReadLength = static_cast<std::size_t>(got);
    }
    byte = mReadAhead[mReadPos++];
    return 1;
}

// 1 when all bytes were read, 0 at the end of the file, -1 on error.
int CPosixFileIO::readBytes(unsigned char* data, std::size_t size)
{
    std::size_t done = 0;
    // Buffered bytes go first, and the rest is read straight into data. For 10 bytes with 4
    // buffered, 4 are copied and 6 read. When the file ends early, the bytes obtained so far are
    // in data and have been consumed.
    const std::size_t buffered = std::min(size, mReadLength - mReadPos);
    std::memcpy(data, mReadAhead + mReadPos, buffered);
    mReadPos += buffered;
    done += buffered;
    while (done < size)
    {
        const ssize_t got = ::read(mFd, data + done, size - done);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            return 0;
        done += static_cast<std::size_t>(got);
    }
    return 1;
}

int CPosixFileIO::Read(void* data, int size, int count)
{
    if (mStatus != kStatusOpen || data == nullptr || size < 0 || count < 0)
        return ERR_NOT_OPEN;
    // The product is formed in 64 bits, since 65536 times 65536 would overflow an int. The limit
    // also keeps the byte count that Read returns within int.
    const long long total = static_cast<long long>(size) * count;
    if (total > INT_MAX)
        return ERR_NOT_OPEN;
    const int result = readBytes(static_cast<unsigned char*>(data), static_cast<std::size_t>(total));
    if (result < 0)
        return ERR_READ;
    if (result == 0)
        return ERR_EOF;
    return static_cast<int>(total);
}

int CPosixFileIO::Write(const void* data, int size, int count)
{
    if (mStatus != kStatusOpen || data == nullptr || size < 0 || count < 0)
        return ERR_NOT_OPEN;
    const long long total = static_cast<long long>(size) * count;
    if (total > INT_MAX)
        return ERR_NOT_OPEN;
    // Must come before the first write, which would otherwise land after the bytes read ahead.
    if (!dropReadAhead())
    {
        mWriteFailed = true;
        return ERR_WRITE;
    }
    // A file's writes count as one change of the file system: the first.
    if (total > 0 && !mWritten)
    {
        mWritten = true;
        if (!store_faults::BeforeChange())
        {
            mWriteFailed = true;
            return ERR_WRITE;
        }
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    // write may accept fewer bytes than asked for, so the loop goes on from where it stopped.
    while (done < static_cast<std::size_t>(total))
    {
        const ssize_t written = ::write(mFd, bytes + done, static_cast<std::size_t>(total) - done);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            // The flag stays set until the file is finished, even if later writes succeed. In a
            // rewrite it makes finishFile drop the temporary file, and the target keeps its old
            // contents.
            mWriteFailed = true;
            return ERR_WRITE;
        }
        done += static_cast<std::size_t>(written);
    }
    return ERR_NO;
}

int CPosixFileIO::IsEof()
{
    if (mStatus != kStatusOpen)
        return ERR_NOT_OPEN;
    struct stat st {};
    const off_t position = ::lseek(mFd, 0, SEEK_CUR);
    if (position < 0 || ::fstat(mFd, &st) != 0)
        return ERR_FAILED;
    // Bytes read ahead but not consumed still lie before the caller: offset 100 with 30 unread
    // bytes means position 70.
    const off_t logical = position - static_cast<off_t>(mReadLength - mReadPos);
    // The result is a code, not a truth value: 0 means there is more to read, ERR_EOF that the end
    // is reached.
    return logical < st.st_size ? ERR_NO : ERR_EOF;
}

int CPosixFileIO::GetPos(long* position)
{
    if (mStatus != kStatusOpen)
        return ERR_OPEN;
    const off_t offset = ::lseek(mFd, 0, SEEK_CUR);
    if (position == nullptr || offset < 0)
        return ERR_FAILED;
    *position = static_cast<long>(offset - static_cast<off_t>(mReadLength - mReadPos));
    return ERR_NO;
}

int CPosixFileIO::SetPos(long position)
{
    if (mStatus != kStatusOpen)
        return ERR_OPEN;
    // The buffer is dropped after the seek has succeeded, so a failed SetPos leaves the reading
    // position as it was.
    if (position < 0 || ::lseek(mFd, static_cast<off_t>(position), SEEK_SET) < 0)
        return ERR_SETPOS;
    mReadPos = mReadLength = 0;
    return ERR_NO;
}

int CPosixFileIO::GetStatus()
{
    return mStatus;
}

// Write passes its bytes to the descriptor at once, so nothing is held back that would need
// flushing.
void CPosixFileIO::Flush() {}

int CPosixFileIO::Delete(const char* path)
{
    Fd parent;
    std::string leaf;
    if (const int resolved = resolve(mPluginSpecific, path, parent, leaf); resolved != ERR_NO)
        return resolved;
    if (!store_faults::BeforeChange())
        return ERR_DELETE;
    if (::unlinkat(parent.get(), leaf.c_str(), 0) == 0)
        return ERR_NO;
    // unlink refuses a folder with EISDIR on Linux or EPERM by POSIX. The second call removes it
    // only when it is empty, so a folder with contents gives ERR_DELETE; Rmdir is the call for
    // those.
    if ((errno == EISDIR || errno == EPERM) && ::unlinkat(parent.get(), leaf.c_str(), AT_REMOVEDIR) == 0)
        return ERR_NO;
    return ERR_DELETE;
}

int CPosixFileIO::Mkdir(const char* folder, const char* name)
{
    if (folder == nullptr || name == nullptr)
        return ERR_MKDIR;
    const std::string path = joinPath(mPluginSpecific, folder, name);
    Fd parent;
    std::string leaf;
    // ERR_NOT_FOUND is the one good answer here: the parent exists and the name is free. ERR_NO
    // means the item is already there.
    if (resolve(mPluginSpecific, path.c_str(), parent, leaf) != ERR_NOT_FOUND)
        return ERR_MKDIR;
    if (!store_faults::BeforeChange())
        return ERR_MKDIR;
    return ::mkdirat(parent.get(), leaf.c_str(), 0755) == 0 ? ERR_NO : ERR_MKDIR;
}

int CPosixFileIO::Rmdir(const char* path)
{
    Fd parent;
    std::string leaf;
    if (const int resolved = resolve(mPluginSpecific, path, parent, leaf); resolved != ERR_NO)
        return resolved;
    struct stat st {};
    if (::fstatat(parent.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fileSystemCode(errno);
    // removeTree would also delete a plain file or a link, so anything but a real folder is turned
    // away first.
    if (!S_ISDIR(st.st_mode))
        return fileSystemCode(ENOTDIR);
    return removeTree(parent.get(), leaf.c_str(), 0);
}

int CPosixFileIO::Rename(const char* folder, const char* from, const char* to)
{
    if (folder == nullptr || from == nullptr || to == nullptr)
        return ERR_RENAME;
    const std::string path = joinPath(mPluginSpecific, folder, from);
    Fd parent;
    std::string leaf;
    if (const int resolved = resolve(mPluginSpecific, path.c_str(), parent, leaf); resolved != ERR_NO)
        return resolved;
    const std::string target(to);
    // The new name never passes through resolve, so it is checked here. "a/b" or ".." would
    // otherwise move the item to another folder.
    if (!isValidComponent(target))
        return ERR_RENAME;
    if (!store_faults::BeforeChange())
        return ERR_RENAME;
    // The kernel tests for an existing target and renames in one step. EINVAL or ENOSYS means that
    // the flag or the call is not supported, and only then does the fallback run.
    if (::renameat2(parent.get(), leaf.c_str(), parent.get(), target.c_str(), RENAME_NOREPLACE) == 0)
        return ERR_NO;
    if (errno != EINVAL && errno != ENOSYS)
        return ERR_RENAME;
    // A file system without RENAME_NOREPLACE.
    struct stat st {};
    // Only ENOENT shows that the name is free; after any other error its state is unknown and the
    // rename is refused.
    if (::fstatat(parent.get(), target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return ERR_RENAME;
    return ::renameat(parent.get(), leaf.c_str(), parent.get(), target.c_str()) == 0 ? ERR_NO : ERR_RENAME;
}

int CPosixFileIO::Copy(const char*, const char*)
{
    return ERR_NO;
}

int CPosixFileIO::CopyDir(const char*, const char*)
{
    return ERR_NO;
}

int CPosixFileIO::Gets(int max, char* line)
{
    if (mStatus != kStatusOpen || line == nullptr)
        return ERR_NOT_OPEN;
    int stored = 0;
    // The line end counts towards max as well. With max 3, "abcd" gives "abc" and the next call
    // starts at 'd'. "AB" followed by CR and LF gives "AB" and then an empty line, since each of
    // the two bytes ends a line.
    for (int i = 0; i < max; ++i)
    {
        unsigned char byte = 0;
        const int got = readByte(byte);
        if (got <= 0)
        {
            line[stored] = '\0';
            // A last line without a line end is still stored, but reported as ERR_EOF, so callers
            // should look at line before they stop.
            return got == 0 ? ERR_EOF : ERR_READ;
        }
        if (byte == '\n' || byte == '\r')
            break;
        line[stored++] = static_cast<char>(byte);
    }
    line[stored] = '\0';
    return ERR_NO;
}

// Skips separators, then collects token bytes up to the next separator, which is consumed too. A
// token that runs to the end of the file is stored but returns ERR_EOF.
int CPosixFileIO::parseForString(char* token)
{
    unsigned char byte = 0;
    for (;;)
    {
        const int got = readByte(byte);
        if (got <= 0)
        {
            token[0] = '\0';
            return got == 0 ? ERR_EOF : ERR_READ;
        }
        if (IsTokenByte(byte))
            break;
    }
    int length = 0;
    for (;;)
    {
        // Bytes past the limit are read and dropped, so a token of 300 bytes gives its first 255
        // and the next scan starts after all 300.
        if (length < kMaxToken)
            token[length++] = static_cast<char>(byte);
        const int got = readByte(byte);
        if (got <= 0)
        {
            token[length] = '\0';
            return got == 0 ? ERR_EOF : ERR_READ;
        }
        if (!IsTokenByte(byte))
            break;
    }
    token[length] = '\0';
    return ERR_NO;
}

int CPosixFileIO::ScanString(char* token)
{
    if (mStatus != kStatusOpen || token == nullptr)
        return ERR_NOT_OPEN;
    return parseForString(token);
}

// Shared by the three number scans. The value is written only when parseForString returns ERR_NO,
// so a number that ends the file without a separator after it gives ERR_EOF and leaves the value
// unchanged.
template <typename T, typename Parse>
int CPosixFileIO::scanNumber(T* value, Parse parse)
{
    if (mStatus != kStatusOpen || value == nullptr)
        return ERR_NOT_OPEN;
    char token[kMaxToken + 1];
    if (const int result = parseForString(token); result != ERR_NO)
        return result;
    *value = parse(token);
    return ERR_NO;
}

int CPosixFileIO::ScanInt(int* value)
{
    return scanNumber(value, [](const char* token) { return static_cast<int>(parseInteger(token, INT_MIN, INT_MAX)); });
}

int CPosixFileIO::ScanLong(long* value)
{
    return scanNumber(value, [](const char* token) { return static_cast<long>(parseInteger(token, LONG_MIN, LONG_MAX)); });
}

int CPosixFileIO::ScanFloat(float* value)
{
    return scanNumber(value, parseFloat);
}

// Serves the counts and the listings: with null names it returns the number of matches and ignores
// count, otherwise it fills at most count slots and returns how many it filled. Temporary files of
// a rewrite are not filtered out.
int CPosixFileIO::list(const char* folder, Kind kind, int count, char** names)
{
    Fd parent;
    std::string leaf;
    if (const int resolved = resolve(mPluginSpecific, folder, parent, leaf); resolved != ERR_NO)
        return resolved;
    DIR* dir = nullptr;
    if (const int opened = openFolder(parent.get(), leaf.c_str(), dir); opened != ERR_NO)
        return opened;
    std::vector<std::string> entries;
    bool failed = readNames(dir, entries) != ERR_NO;
    std::vector<std::string> found;
    for (std::string& name : entries)
    {
        if (failed)
            break;
        // A name holding the separator would address another item when joined
        // to the folder's path, so the listing leaves it out.
        if (!isValidComponent(name))
            continue;
        struct stat st {};
        // Links are not followed, so a link to a folder counts as a file. An entry that disappears
        // between the reading of the names and this call makes the whole listing fail.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        {
            failed = true;
            break;
        }
        const bool isFolder = S_ISDIR(st.st_mode);
        // For Kind::files the inner comparison is false, so it matches whatever is not a folder.
        if (kind == Kind::all || (kind == Kind::folders) == isFolder)
            found.push_back(std::move(name));
    }
    ::closedir(dir);
    if (failed)
        return ERR_FAILED;
    // readdir gives no useful order. Byte order puts "P10" before "P2", so callers must not take
    // it for numeric order.
    std::sort(found.begin(), found.end());
    if (names == nullptr)
        return static_cast<int>(found.size());
    int filled = 0;
    for (const std::string& name : found)
    {
        if (filled >= count)
            break;
        char* slot = names[filled++];
        const std::size_t length = std::min<std::size_t>(name.size(), 255);
        std::memcpy(slot, name.data(), length);
        slot[length] = '\0';
    }
    return filled;
}

int CPosixFileIO::GetNbFiles(const char* folder)
{
    return list(folder, Kind::files, 0, nullptr);
}

int CPosixFileIO::GetNbDir(const char* folder)
{
    return list(folder, Kind::folders, 0, nullptr);
}

int CPosixFileIO::GetFileList(const char* folder, int count, char** names)
{
    // list would take null names as a request to count and return a total, so the three listing
    // methods refuse it here.
    if (names == nullptr)
        return ERR_NOT_OPEN;
    return list(folder, Kind::files, count, names);
}

int CPosixFileIO::GetDirList(const char* folder, int count, char** names)
{
    if (names == nullptr)
        return ERR_NOT_OPEN;
    return list(folder, Kind::folders, count, names);
}

int CPosixFileIO::GetAllList(const char* folder, int count, char** names)
{
    if (names == nullptr)
        return ERR_NOT_OPEN;
    return list(folder, Kind::all, count, names);
}

// Creates a new file on the Desktop under the first free number: with 0 and 1 taken it opens
// number 2. The file is written in place, without a temporary file, so finishFile merely closes
// it.
int CPosixFileIO::OpenExportFile()
{
    if (mStatus == kStatusOpen)
        finishFile();
    const std::string desktop = platform::folders::homeFolder() + "/Desktop";
    Fd dir(::open(desktop.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return ERR_NO_BASE;
    for (int n = 0; n < 100000; ++n)
    {
        char name[40];
        std::snprintf(name, sizeof name, "CindralExportBank%d", n);
        struct stat st {};
        if (::fstatat(dir.get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        if (errno != ENOENT)
            return fileSystemCode(errno);
        if (!store_faults::BeforeChange())
            return ERR_OPEN;
        const int fd = ::openat(dir.get(), name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
        {
            // Another program took the name after the check above; O_EXCL noticed it, and the next
            // number is tried.
            if (errno == EEXIST)
                continue;
            return ERR_OPEN;
        }
        mFd = fd;
        mStatus = kStatusOpen;
        mEverOpened = true;
        mWritten = false;
        mReadPos = mReadLength = 0;
        return ERR_NO;
    }
    return fileSystemCode(EEXIST);
}

// Builds a native path with '/' rather than a colon path, and out must hold 256 bytes. The folder
// is looked up once and kept in mPrefPath for later calls.
int CPosixFileIO::changePath2Pref(char* out, const char* name)
{
    if (out == nullptr || name == nullptr)
        return ERR_PARAM;
    if (mPrefPath.empty())
    {
        mPrefPath = platform::folders::libraryFolder();
        if (mPrefPath.size() > 255)
        {
            // Emptied so that the next call looks the folder up again instead of using the
            // rejected path.
            mPrefPath.clear();
            return fileSystemCode(ENAMETOOLONG);
        }
    }
    const int written = std::snprintf(out, 256, "%s/%s", mPrefPath.c_str(), name);
    // snprintf returns the length it needed. A folder of 250 bytes with a name of 4 needs 255 and
    // fits; a name of 5 needs 256 and is refused, with out emptied so that no cut path is used.
    if (written < 0 || written >= 256)
    {
        out[0] = '\0';
        return fileSystemCode(ENAMETOOLONG);
    }
    return ERR_NO;
}
