/*
 * Lays out bank stores on disk for tests and observes what happens to them. The fixture's path
 * helpers place each bank, sub-bank and preset folder, makeStore and makeBank fill those folders,
 * and snapshot or entries reads the outcome back for comparison. Two guards work through the
 * kernel instead: one queues rename events from its construction until they are drained, the other
 * holds a lowered file-size limit, with the matching signal ignored, until it is destroyed.
 */
#include "StoreTestSupport.h"

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>

namespace store_test {
namespace fs = std::filesystem;

Snapshot snapshot(const std::string& folder)
{
    Snapshot result;
    std::error_code ec;
    // A folder that does not exist gives an empty map, the same as an empty folder.
    if (!fs::exists(fs::symlink_status(folder, ec)))
        return result;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::none, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
    {
        const fs::path& path = it->path();
        const std::string relative = fs::relative(path, folder, ec).string();
        const auto status = fs::symlink_status(path, ec);
        // The status does not follow links and links are tested first, so a dangling link or a
        // link to a folder is recorded by its target text.
        if (fs::is_symlink(status))
            result[relative] = "-> " + fs::read_symlink(path, ec).string();
        else if (fs::is_directory(status))
            result[relative] = "<dir>";
        else
            result[relative] = readFile(path.string());
    }
    return result;
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string record(const std::string& tag, const std::string& payload)
{
    // Padding before cutting makes the tag exactly four bytes: "AB" gains two spaces and "ABCDE"
    // becomes "ABCD".
    std::string bytes = (tag + "    ").substr(0, 4);
    // The length is 16 bits, high byte first: a payload of 300 bytes gives 0x01 0x2C. It can
    // describe at most 65535 bytes.
    bytes.push_back(static_cast<char>((payload.size() >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(payload.size() & 0xFF));
    return bytes + payload;
}

StoreTest::StoreTest() : identity("Quenvar:Brimvale:Halcyn", "PELLIX")
{
    identity.mMacFileCreator = MakeFourCharCode('Q', 'p', 'e', 'l');
    identity.mMacFileTypeBank = MakeFourCharCode('M', 'p', 'e', 'l');
    identity.mFolderBaseIdentifier = kFolderTypeApplicationSupport;
    identity.setExportData(".pellixbank", "Pellix Preset File (*.pellixbank)|*.pellixbank||");
    // The base fixture has already built its temporary folders here, so a test that adds no banks
    // starts with an empty save folder.
    fs::create_directories(save());
}

void StoreTest::makeBank(int n, const BankLayout& bank) const
{
    writeFile(bankFolder(n) + "/NomPreset", bank.name + (bank.factory ? " FACTORY" : ""));
    for (std::size_t j = 0; j < bank.subBanks.size(); ++j)
    {
        const SubBankLayout& subBank = bank.subBanks[j];
        writeFile(subBankFolder(n, static_cast<int>(j)) + "/NomBanque", subBank.name);
        for (std::size_t k = 0; k < subBank.presets.size(); ++k)
        {
            const std::string folder = presetFolder(n, static_cast<int>(j), static_cast<int>(k));
            writeFile(folder + "/NomInstrument", subBank.presets[k].name);
            writeFile(folder + "/Parametres", subBank.presets[k].parameters);
        }
    }
}

void StoreTest::makeStore(const std::vector<BankLayout>& banks, int first) const
{
    for (std::size_t n = 0; n < banks.size(); ++n)
        makeBank(first + static_cast<int>(n), banks[n]);
}

RenameRecorder::RenameRecorder(const std::string& folder)
{
    // Non-blocking mode lets renames() stop at an empty queue instead of waiting for another
    // event.
    mFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mFd >= 0)
        ::inotify_add_watch(mFd, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
}

RenameRecorder::~RenameRecorder()
{
    if (mFd >= 0)
        ::close(mFd);
}

// Reading consumes the events, so a second call reports only later renames. A move into or out of
// the folder has no partner event and is left out.
std::vector<std::string> RenameRecorder::renames()
{
    std::vector<std::pair<uint32_t, std::string>> from;
    std::vector<std::string> result;
    // One read can return several events, each a header followed by a name of varying length. They
    // are parsed in place, hence the alignment.
    alignas(inotify_event) char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read(mFd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t offset = 0; offset < got;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            const std::string name = event->len > 0 ? event->name : "";
            if (event->mask & IN_MOVED_FROM)
            {
                from.emplace_back(event->cookie, name);
            }
            else if (event->mask & IN_MOVED_TO)
            {
                // The kernel gives both halves of one rename the same cookie.
                for (auto it = from.begin(); it != from.end(); ++it)
                {
                    if (it->first == event->cookie)
                    {
                        if (it->second.rfind(".~lv", 0) != 0)
                            result.push_back(it->second + ">" + name);
                        from.erase(it);
                        break;
                    }
                }
            }
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return result;
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    mOldSoft = limit.rlim_cur;
    mOldHard = limit.rlim_max;
    // The default action of SIGXFSZ ends the process. Ignoring it before the limit drops turns an
    // oversized write into an ordinary error.
    mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, because an unprivileged process cannot raise a hard limit
    // again.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit is restored before the handler, so the default action is not active while the low
    // limit still applies. Nested guards must end in reverse order.
    rlimit limit{};
    limit.rlim_cur = mOldSoft;
    limit.rlim_max = mOldHard;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, mOldHandler);
}

} // namespace store_test
