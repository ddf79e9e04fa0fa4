// tools/install-engines: the engines and the factory stores of a build go into the
// Application Support folder; the user's own banks stay as they are.
#include "common/TempFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolders;

// The script is handed nothing but the build path, so product() must name the very folder the
// script works out by itself. Both trees lie under the fixture's temp folders.
class InstallEngines : public testing_support::TempFoldersTest
{
protected:
    // A build tree with stand-in files for the bundles and a factory store whose
    // files say which build made them.
    void makeBuild(const std::string& version)
    {
        // The version goes into the text, so reading an installed file tells which build it came
        // from: after makeBuild("2") an engine reads "engine 2".
        for (const char* bundle : {"ambrel.plugin", "Cindral.plugin", "seltane.plugin", "dastrel.plugin", "zorvane.plugin"})
            TempFolders::writeFileAt(build() + "/engines/" + bundle, "engine " + version);
        const std::string store = build() + "/factory/store/Quenvar/Brimvale/";
        for (const char* standIn : {"Ambrel", "Cindral", "Seltane", "Dastrel", "Zorvane"})
        {
            TempFolders::writeFileAt(store + standIn + "/factory.bank", "factory " + version);
            // The first install is expected to bring this template, a later one to leave the
            // user's copy alone.
            TempFolders::writeFileAt(store + standIn + "/user.bank", "user template " + version);
        }
        for (const char* builtIn : {"Vantor", "Halcyn"})
        {
            // The bank's name is the same for both versions, so the preset below it is what tells
            // two builds apart.
            TempFolders::writeFileAt(store + builtIn + "/save/P0/NomPreset", "Factory FACTORY");
            TempFolders::writeFileAt(store + builtIn + "/save/P0/B0/I0/Parametres", "preset " + version);
        }
    }

    std::string build() const { return folders.root() + "/build"; }
    std::string product() const { return folders.data() + "/Quenvar/Brimvale"; }

    int install() const
    {
        // The quotes keep a path with spaces in one piece. The script's messages are dropped,
        // which leaves the status as the one direct result.
        const std::string command = std::string("'") + LUMVANE_SOURCE + "/tools/install-engines' '" + build() + "' >/dev/null 2>&1";
        // On POSIX this is a wait status, not the plain exit code, so callers compare it with zero
        // and nothing finer.
        return std::system(command.c_str());
    }
};

TEST_F(InstallEngines, InstallsEnginesAndStoresAndKeepsTheUsersBanks)
{
    makeBuild("1");
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(TempFolders::readFile(product() + "/zorvane.plugin"), "engine 1");
    EXPECT_EQ(TempFolders::readFile(product() + "/Ambrel/factory.bank"), "factory 1");
    EXPECT_EQ(TempFolders::readFile(product() + "/Ambrel/user.bank"), "user template 1");
    EXPECT_EQ(TempFolders::readFile(product() + "/Vantor/save/P0/B0/I0/Parametres"), "preset 1");

    // The user's own presets, a bank of their own and the engine's tree cache.
    TempFolders::writeFileAt(product() + "/Ambrel/user.bank", "mine");
    TempFolders::writeFileAt(product() + "/Halcyn/save/P1/NomPreset", "Mine");
    TempFolders::writeFileAt(product() + "/Halcyn/ambt.dat", "cache");
    // Build 2 has no I1, so this file shows whether P0 is replaced whole: a mere copy over the old
    // bank would leave it behind.
    TempFolders::writeFileAt(product() + "/Halcyn/save/P0/B0/I1/Parametres", "gone with the old factory bank");

    makeBuild("2");
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(TempFolders::readFile(product() + "/zorvane.plugin"), "engine 2");
    EXPECT_EQ(TempFolders::readFile(product() + "/Ambrel/factory.bank"), "factory 2");
    EXPECT_EQ(TempFolders::readFile(product() + "/Ambrel/user.bank"), "mine");
    EXPECT_EQ(TempFolders::readFile(product() + "/Halcyn/save/P0/B0/I0/Parametres"), "preset 2");
    EXPECT_FALSE(TempFolders::exists(product() + "/Halcyn/save/P0/B0/I1"));
    EXPECT_EQ(TempFolders::readFile(product() + "/Halcyn/save/P1/NomPreset"), "Mine");
    EXPECT_FALSE(TempFolders::exists(product() + "/Halcyn/ambt.dat")) << "the engine reads its folders again";
}

TEST_F(InstallEngines, AUserBankInTheFactoryBanksPlaceMovesAside)
{
    // The build puts its own bank in P0 and P1 is taken, so the user's P0 has to end up in P2, the
    // first free number, together with its presets.
    TempFolders::writeFileAt(product() + "/Vantor/save/P0/NomPreset", "Mine");
    TempFolders::writeFileAt(product() + "/Vantor/save/P0/B0/I0/Parametres", "my preset");
    TempFolders::writeFileAt(product() + "/Vantor/save/P1/NomPreset", "Mine2");
    makeBuild("1");
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(TempFolders::readFile(product() + "/Vantor/save/P0/NomPreset"), "Factory FACTORY");
    EXPECT_EQ(TempFolders::readFile(product() + "/Vantor/save/P2/NomPreset"), "Mine");
    EXPECT_EQ(TempFolders::readFile(product() + "/Vantor/save/P2/B0/I0/Parametres"), "my preset");
    EXPECT_EQ(TempFolders::readFile(product() + "/Vantor/save/P1/NomPreset"), "Mine2");
}

TEST_F(InstallEngines, RefusesABuildWithoutItsStores)
{
    makeBuild("1");
    // The engines are still there, so a script that copied them before looking for the stores
    // would leave ambrel.plugin behind and fail the last check.
    fs::remove_all(build() + "/factory");
    EXPECT_NE(install(), 0);
    EXPECT_FALSE(TempFolders::exists(product() + "/ambrel.plugin")) << "nothing is installed from half a build";
}

} // namespace
