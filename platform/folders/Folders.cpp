/*
 * Builds folder paths from environment variables, with fallbacks below the home folder and two
 * fixed name parts. The path getters call one another, from product or player folder down to the
 * home folder, and keep no state between calls. Only createFolders changes the disk.
 */
#include "platform/folders/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::folders {
namespace {

constexpr const char* kVendorFolder = "Quenvar";
constexpr const char* kProductFolder = "Brimvale";

bool isAbsolute(const char* value)
{
    // An empty value fails too, as its first character is the terminator.
    return value != nullptr && value[0] == '/';
}

std::string withoutTrailingSlashes(std::string path)
{
    // Stops at one character so that the root "/" survives.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string xdgFolder(const char* variable, const char* fallbackBelowHome)
{
    const char* value = std::getenv(variable);
    if (isAbsolute(value))
        return withoutTrailingSlashes(value);
    return withoutTrailingSlashes(homeFolder()) + "/" + fallbackBelowHome;
}

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (isAbsolute(home))
        return withoutTrailingSlashes(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && isAbsolute(pw->pw_dir))
        return withoutTrailingSlashes(pw->pw_dir);
    return "/tmp";
}

std::string libraryFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string playerFolder()
{
    return libraryFolder() + "/" + kVendorFolder + "/" + kProductFolder;
}

std::string applicationSupportFolder()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string productFolder()
{
    return applicationSupportFolder() + "/" + kVendorFolder + "/" + kProductFolder;
}

bool createFolders(const std::string& path)
{
    if (path.empty())
        return false;
    if (isDirectory(path))
        return true;
    // For "/a/b" the prefixes are "/a" and "/a/b"; starting at 1 keeps the leading slash from
    // giving an empty prefix.
    for (std::string::size_type pos = 1; pos <= path.size(); ++pos)
    {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string prefix = path.substr(0, pos);
        // An existing entry is accepted here even if it is a plain file; the final check decides
        // whether the path is a directory.
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return isDirectory(path);
}

} // namespace platform::folders
