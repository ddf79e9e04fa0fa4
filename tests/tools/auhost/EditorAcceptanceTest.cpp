// The whole editor through the host: the player's component in auhost's view
// window with the stand-in engines and a small user library installed. The
// pointer goes where a user's would (window coordinates of the editor's
// layout); what changed is read back from the host's output, the window's
// pixels, the audio rendered meanwhile and the files the player leaves.
// Screenshots of every page in every skin stay in <build>/acceptance/.
#include "HostTestSupport.h"
#include "PlayerComponentSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace host_test;

const std::string kPlayer = PLAYER_PATH;
const std::string kEngines = ENGINES_DIR;

// Where the editor's controls are, in window coordinates (the editor fills
// the window; see Lumvane/ui/Layout.h for the panels' own coordinates).
namespace at {
// Toolbar page buttons: full, synth, preset page.
constexpr int kPageButtonY = 12;
constexpr int kFullPageX = 606, kSynthPageX = 644, kPresetPageX = 681;
} // namespace at

// The user library, sorted by name as the list shows it.
std::vector<UserPreset> library()
{
    return {
        {2, 0, 2, "Brass Section", "Brass", "Lumvane", "", {}},
        {1, 1, 1, "Choir Ahh", "Pad", "Lumvane", "", {}},
        {3, 0, 0, "Full Drawbars", "Organ", "Lumvane", "", {{0, 0.85f}, {1, 0.9f}}},
        {1, 0, 0, "Glass Bells", "FM", "Lumvane", "", {}},
        {3, 0, 1, "Jazz Organ", "Organ", "Lumvane", "", {}},
        {0, 1, 0, "Mono Bass", "Bass", "Lumvane", "", {{0, 0.3f}, {1, 0.15f}}},
        {1, 0, 2, "Pluck Harp", "Guitar", "Lumvane", "", {}},
        {6, 1, 0, "Pulse Motion", "Sequence", "Lumvane", "U_1104537603750", {}},
        {0, 1, 1, "Saw Lead", "Lead", "Lumvane", "", {}},
        {0, 0, 1, "Soft Brass", "Brass", "Lumvane", "", {}},
        {2, 0, 0, "String Machine", "Strings", "Lumvane", "", {}},
        {6, 0, 0, "Vector Sweep", "Pad", "Lumvane", "U_1104537600000", {}},
        {0, 0, 0, "Warm Poly", "Pad", "Lumvane", "", {}},
    };
}

std::filesystem::path acceptanceFolder()
{
    const char* build = std::getenv("LUMVANE_BINARY_DIR");
    const std::filesystem::path folder = std::filesystem::path(build != nullptr ? build : ".") / "acceptance";
    std::filesystem::create_directories(folder);
    return folder;
}

struct Shot
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Shot readShot(const std::string& path)
{
    Shot shot;
    EXPECT_TRUE(readPng(path, shot.width, shot.height, shot.rgb)) << path;
    return shot;
}

class EditorInHost : public testing_support::TempFoldersTest
{
protected:
    void SetUp() override
    {
        installStandInEngines(folders, kEngines);
        writeUserPresets(folders, library());
    }

    HostRun host(const std::string& arguments) { return runHostOnOwnDisplay(folders, arguments); }
    std::string shotPath(const std::string& name) const { return (acceptanceFolder() / (name + ".png")).string(); }
};

TEST_F(EditorInHost, EveryPageInEverySkin)
{
    static const char* const kSkins[] = {"brown", "lightblue", "darkblue", "green"};
    for (int skin = 0; skin < 4; ++skin)
    {
        SCOPED_TRACE(kSkins[skin]);
        writePreferences(folders, skin, 1);
        const std::string name = std::string("skin") + std::to_string(skin) + "-" + kSkins[skin];
        const std::string full = shotPath(name + "-full"), synth = shotPath(name + "-synth"),
                          preset = shotPath(name + "-preset"), between = shotPath(name + "-to-synth");
        const auto click = [](int x, int y) { return " --click " + std::to_string(x) + " " + std::to_string(y); };
        const HostRun run =
            host("'" + kPlayer + "' view 0.5 --shot '" + full + "'" + click(at::kSynthPageX, at::kPageButtonY)
                 + " --wait 0.15 --shot '" + between + "' --wait 0.8 --shot '" + synth + "'"
                 + click(at::kPresetPageX, at::kPageButtonY) + " --wait 0.8 --shot '" + preset + "'");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_FALSE(contains(run.err, "JUCE Assertion failure")) << run.err;
        const auto out = lines(run.out);
        EXPECT_GE(lineIndex(out, "view pane 700 700"), 0) << run.out;
        EXPECT_GE(lineIndex(out, "view resized 700 400"), 0) << run.out;
        EXPECT_GE(lineIndex(out, "view resized 700 360"), 0) << run.out;
        const Shot f = readShot(full), s = readShot(synth), p = readShot(preset);
        EXPECT_EQ(f.width, 700);
        EXPECT_EQ(f.height, 700);
        EXPECT_EQ(s.height, 400);
        EXPECT_EQ(p.height, 360);
    }
}

} // namespace
