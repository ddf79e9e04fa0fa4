/*
 * Tests how an engine bundle is looked up by file name, loaded and asked for an engine, using
 * temporary folders. A table of broken setups feeds one parameterized test, which prepares the
 * folders, runs the loader and compares its code, its printed text and the plugin pointer. The
 * rows follow the loader's path from a missing data folder to an entry function that answers null.
 * The successful case loads a probe bundle and reads the log it keeps to check the callback, the
 * number of live engines and their closing.
 */
#include "BundleFolder.h"
#include "Lumvane/contract/EngineBundle.h"
#include "Lumvane/contract/EngineHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using testing_support::installBundle;
using testing_support::productFolderOf;
using testing_support::TempFolders;

struct LoadResult
{
    int code;
    std::string printed;
    IQuenvarPlugin* plugin;
};

// Runs the loader with standard output captured, so that the printed text can be compared exactly.
// The returned plugin pointer serves only for a comparison with null.
LoadResult load(const char* fileName)
{
    CEngineBundle bundle;
    IQuenvarPlugin* plugin = reinterpret_cast<IQuenvarPlugin*>(0x1); // must be reset
    testing::internal::CaptureStdout();
    const int code = loadEngineBundle(fileName, CEngineHost::callback, bundle, plugin);
    return {code, testing::internal::GetCapturedStdout(), plugin};
}

struct BrokenCase
{
    const char* what;
    // Puts the folders into the broken state and runs just before the loader.
    std::function<void(const TempFolders&)> prepare;
    int code;
    const char* printed;
};

// GoogleTest finds this by argument lookup and prints the description; otherwise it would dump the
// bytes of the structure.
void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.what;
}

class LoaderFailures : public testing::TestWithParam<BrokenCase>
{
};

TEST_P(LoaderFailures, AnswersTheStepsCodeAndText)
{
    TempFolders folders;
    GetParam().prepare(folders);
    // The name is the same for every row, so a bundle installed as "Ambrel.plugin" differs from it
    // only in the case of one letter.
    const LoadResult result = load("ambrel.plugin");
    EXPECT_EQ(result.code, GetParam().code);
    EXPECT_EQ(result.printed, GetParam().printed);
    EXPECT_EQ(result.plugin, nullptr);
}

// Some rows differ in just one respect: a missing vendor folder and a file in its place print the
// same text and are told apart by the code alone. Once the bundle file is found, failures print
// nothing and only the code speaks.
const BrokenCase kBrokenCases[] = {
    {"no application support folder",
     [](const TempFolders& f) { ::setenv("XDG_DATA_HOME", (f.root() + "/absent").c_str(), 1); },
     kBundleFileNotFound, "Couldn't find Application Support/\n"},
    {"no vendor folder", [](const TempFolders&) {}, kBundleFileNotFound,
     "Couldn't find Application Support/Quenvar/ \n"},
    {"vendor folder is a file", [](const TempFolders& f) { f.writeFile("data/Quenvar", "x"); }, kBundleNotAFolder,
     "Couldn't find Application Support/Quenvar/ \n"},
    {"no product folder", [](const TempFolders& f) { std::filesystem::create_directories(f.data() + "/Quenvar"); },
     kBundleFileNotFound, "Couldn't find Application Support/Quenvar/Tessmoor/ \n"},
    {"no bundle file", [](const TempFolders& f) { std::filesystem::create_directories(productFolderOf(f)); },
     kBundleFileNotFound, "Couldn't find Application Support/Quenvar \n"},
    {"bundle name differs in case",
     [](const TempFolders& f) { installBundle(f, PROBE_BUNDLE, "Ambrel.plugin"); }, kBundleFileNotFound,
     "Couldn't find Application Support/Quenvar \n"},
    {"not a library",
     [](const TempFolders& f) { f.writeFile("data/Quenvar/Brimvale/ambrel.plugin", "this is not a library\n"); },
     kBundleNotLoadable, ""},
    {"empty file", [](const TempFolders& f) { f.writeFile("data/Quenvar/Brimvale/ambrel.plugin", ""); },
     kBundleNotLoadable, ""},
    {"no main_plugin", [](const TempFolders& f) { installBundle(f, NO_ENTRY_BUNDLE, "ambrel.plugin"); },
     kBundleNoEntry, ""},
    {"main_plugin answers null", [](const TempFolders& f) { installBundle(f, NULL_ENGINE_BUNDLE, "ambrel.plugin"); },
     kBundleNoEngine, ""},
};

INSTANTIATE_TEST_SUITE_P(Bundles, LoaderFailures, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "no
                             // vendor folder" becomes "no_vendor_folder". Two descriptions must
                             // not end up equal after this. The cast is needed because
                             // std::isalnum is undefined for negative characters.
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(Loader, CreatesTheEngineWithTheHostCallback)
{
    TempFolders folders;
    // The path is kept because the probe's log is looked up by it later.
    const std::string path = installBundle(folders, PROBE_BUNDLE, "zorvane.plugin");

    CEngineBundle bundle;
    IQuenvarPlugin* plugin = nullptr;
    testing::internal::CaptureStdout();
    ASSERT_EQ(loadEngineBundle("zorvane.plugin", CEngineHost::callback, bundle, plugin), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(plugin, nullptr);
    EXPECT_NE(bundle.mHandle, nullptr);
    EXPECT_NE(bundle.mMainPlugin, nullptr);

    CProbeLog* log = testing_support::probeLogOf(path);
    ASSERT_NE(log, nullptr);
    // The log shows that the callback reached the engine unchanged and that calling it gave the
    // host's version, 7. One live engine and a single logged call mean that loading creates the
    // engine and does nothing else to it.
    EXPECT_EQ(log->hostCallback, &CEngineHost::callback);
    EXPECT_EQ(log->hostVersion, 7);
    EXPECT_EQ(log->liveEngines, 1);
    ASSERT_EQ(log->count, 1);
    EXPECT_EQ(log->calls[0].kind, EProbeCall::kCreate);

    // The bundle stays loaded; a second entry call creates a second engine.
    IQuenvarPlugin* second = bundle.mMainPlugin(CEngineHost::callback);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, plugin);
    EXPECT_EQ(log->liveEngines, 2);
    // Closing ends an engine's life, so the live count falls from 2 to 0 and neither pointer may
    // be used afterwards.
    plugin->dispatch(effClose, 0, 0, plugin, 0.0f);
    second->dispatch(effClose, 0, 0, second, 0.0f);
    EXPECT_EQ(log->liveEngines, 0);
}

} // namespace
