/*
 * Checks how the library and support folders follow from HOME and the two XDG variables, and how
 * missing folders are created. For each table case a ScopedEnv saves every variable before
 * changing it, the folders are asked for while it is alive, and its destructor puts the old values
 * back. The environment belongs to the whole process, so without that step one case would change
 * the next. The later tests use TempFolders, which redirects the same two folders.
 */
#include "platform/folders/Folders.h"

#include "common/TempFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Sets or clears environment variables for one test and restores them afterwards.
class ScopedEnv
{
public:
    // A null value removes the variable. The old state is recorded first, since it could not be
    // read after the change.
    void set(const char* name, const char* value)
    {
        remember(name);
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Newest first, so a variable set twice passes through its intermediate value and ends
        // with the original one.
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
            if (it->had) ::setenv(it->name.c_str(), it->value.c_str(), 1); else ::unsetenv(it->name.c_str());
    }

private:
    // The flag had separates a variable that was unset from one that was set but empty.
    struct Saved { std::string name, value; bool had; };
    void remember(const char* name)
    {
        const char* v = std::getenv(name);
        // Copied into strings because a later setenv may invalidate the pointer from getenv, and a
        // string must not be built from null.
        mSaved.push_back({name, v ? v : "", v != nullptr});
    }
    std::vector<Saved> mSaved;
};

// A null config or data leaves that variable unset, which differs from an empty string.
struct FolderCase
{
    const char* name;
    const char* home;
    const char* config;
    const char* data;
    const char* expectedLibrary;
    const char* expectedSupport;
};

class FolderResolution : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderResolution, FollowsTheEnvironmentAtCallTime)
{
    const FolderCase& c = GetParam();
    ScopedEnv env;
    env.set("HOME", c.home);
    env.set("XDG_CONFIG_HOME", c.config);
    env.set("XDG_DATA_HOME", c.data);

    EXPECT_EQ(platform::folders::libraryFolder(), c.expectedLibrary);
    EXPECT_EQ(platform::folders::applicationSupportFolder(), c.expectedSupport);
    // The player folder hangs under the config side, the product folder under the data side.
    EXPECT_EQ(platform::folders::playerFolder(), std::string(c.expectedLibrary) + "/Quenvar/Brimvale");
    EXPECT_EQ(platform::folders::productFolder(), std::string(c.expectedSupport) + "/Quenvar/Brimvale");
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderResolution, ::testing::Values(
    FolderCase{"Set", "/home/u", "/x/conf", "/x/data", "/x/conf", "/x/data"},
    FolderCase{"Unset", "/home/u", nullptr, nullptr, "/home/u/.config", "/home/u/.local/share"},
    // Empty and relative values are not valid XDG folders.
    FolderCase{"EmptyOrRelative", "/home/u", "", "relative/data", "/home/u/.config", "/home/u/.local/share"},
    FolderCase{"TrailingSlashes", "/home/u/", "/x/conf//", "/x/data/", "/x/conf", "/x/data"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(Folders, CreateFoldersMakesMissingParents)
{
    testing_support::TempFolders temp;
    const std::string deep = temp.root() + "/a/b/c";
    ASSERT_TRUE(platform::folders::createFolders(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    // A folder that already exists counts as success.
    EXPECT_TRUE(platform::folders::createFolders(deep));
}

TEST(Folders, CreateFoldersRefusesAPathThroughAFile)
{
    testing_support::TempFolders temp;
    temp.writeFile("file", "x");
    // The parent is a regular file, so no folder can be made below it.
    EXPECT_FALSE(platform::folders::createFolders(temp.root() + "/file/sub"));
    EXPECT_FALSE(platform::folders::createFolders(""));
}

TEST(Folders, TempFoldersRedirectsTheStores)
{
    testing_support::TempFolders temp;
    EXPECT_EQ(platform::folders::libraryFolder(), temp.config());
    EXPECT_EQ(platform::folders::applicationSupportFolder(), temp.data());
}

} // namespace
