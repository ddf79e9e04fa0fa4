/*
 * Creates a unique folder per object and redirects the two XDG variables into it, then undoes both
 * on destruction. The environment belongs to the whole process, so overlapping objects must be
 * destroyed in reverse order.
 */
#include "common/TempFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace fs = std::filesystem;

TempFolders::TempFolders()
{
    std::string pattern = (fs::temp_directory_path() / "lumvane-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    mRoot = pattern;
    fs::create_directories(config());
    fs::create_directories(data());

    // The flag tells a variable that was unset from one set to an empty string, so each is
    // restored as it was.
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) { mHadConfig = true; mOldConfig = v; }
    if (const char* v = std::getenv("XDG_DATA_HOME")) { mHadData = true; mOldData = v; }
    ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
    ::setenv("XDG_DATA_HOME", data().c_str(), 1);
}

TempFolders::~TempFolders()
{
    if (mHadConfig) ::setenv("XDG_CONFIG_HOME", mOldConfig.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
    if (mHadData) ::setenv("XDG_DATA_HOME", mOldData.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    // The error code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(mRoot, ec);
}

void TempFolders::writeFile(const std::string& relative, const std::string& bytes) const
{
    writeFileAt((fs::path(mRoot) / relative).string(), bytes);
}

void TempFolders::writeFileAt(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolders::readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempFolders::exists(const std::string& path)
{
    std::error_code ec;
    // Links are not followed, so a dangling link counts as existing.
    return fs::exists(fs::symlink_status(path, ec));
}

} // namespace testing_support
