// The whole editor through the host: the player's component in auhost's view
// window with the stand-in engines and a small user library installed. The
// pointer goes where a user's would (window coordinates of the editor's
// layout); what changed is read back from the host's output, the window's
// pixels, the audio rendered meanwhile and the files the player leaves.
// Screenshots of every page in every skin stay in <build>/acceptance/.
#include "HostTestSupport.h"
#include "PlayerComponentSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// On the full page: a list row's name, by its place in the list.
constexpr int kRowX = 240;
constexpr int rowY(int row) { return 90 + 15 * row; }
constexpr int kFilterAmbrelX = 85, kFilterAmbrelY = 118;
constexpr int kLevelKnobX = 93, kLevelKnobY = 440;
constexpr int kPad1X = 534, kPad1Y = 440;
constexpr int kWhiteKeyX = 170, kWhiteKeyY = 670;
constexpr int kLogoX = 590, kLogoY = 482;
// The about box's animation toggle, the box centred on the full page.
constexpr int kAnimationToggleX = 220, kAnimationToggleY = 338;
} // namespace at

// Regions of the full page the tests read.
struct Region
{
    int x, y, w, h;
};
constexpr Region kToolbarName{107, 4, 120, 15};
constexpr Region kIdCard{515, 68, 130, 220};
constexpr Region kLevelKnob{72, 421, 40, 40};
constexpr Region kPad1Lamp{517 + 9, 434 + 4, 17, 7};
constexpr Region kListFirstFourRows{192, 85, 115, 60};
constexpr Region kAboutBox{0, 248, 700, 205};

// The user library, sorted by name as the list shows it; each name starts with
// "0 " so that the user presets come before every factory preset.
std::vector<UserPreset> library()
{
    std::vector<UserPreset> presets = {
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
    for (UserPreset& p : presets)
        p.name = "0 " + p.name;
    return presets;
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

// The largest channel difference of pixel `i` of `a` and pixel `j` of `b`.
int difference(const Shot& a, std::size_t i, const Shot& b, std::size_t j)
{
    int d = 0;
    for (int c = 0; c < 3; ++c)
        d = std::max(d, std::abs(a.rgb[i * 3 + c] - b.rgb[j * 3 + c]));
    return d;
}

// How many pixels of the region of `s` differ by more than `threshold` from
// `reference`'s pixel there, or from `s`'s top-left pixel of the region when
// `reference` is null.
int pixelsApart(const Shot& s, const Shot* reference, const Region& r, int threshold)
{
    if (reference != nullptr && (reference->width != s.width || reference->rgb.size() != s.rgb.size()))
        return -1;
    const std::size_t corner = static_cast<std::size_t>(r.y) * s.width + r.x;
    int n = 0;
    for (int y = r.y; y < r.y + r.h && y < s.height; ++y)
        for (int x = r.x; x < r.x + r.w && x < s.width; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * s.width + x;
            n += difference(s, i, reference != nullptr ? *reference : s, reference != nullptr ? i : corner) > threshold;
        }
    return n;
}

// Pixels of the region changed between two shots of one size.
int changedPixels(const Shot& a, const Shot& b, const Region& r) { return pixelsApart(b, &a, r, 24); }

// The text and lines drawn on a plain LCD background in the region.
int inkPixels(const Shot& s, const Region& r) { return pixelsApart(s, nullptr, r, 40); }

// Peak of the rendered audio, both channels.
double peakOf(const Wav& w) { return std::max(peak(w.left), peak(w.right)); }

// Sign changes a second of the left channel between its first and its last
// sample above a tenth of its peak: how bright the sound is.
double crossingsPerSecond(const Wav& w)
{
    const double threshold = peak(w.left) / 10;
    const auto loud = [&](float v) { return std::fabs(v) > threshold; };
    const auto first = std::find_if(w.left.begin(), w.left.end(), loud);
    const auto last = std::find_if(w.left.rbegin(), w.left.rend(), loud).base();
    if (first >= last || w.rate <= 0)
        return 0.0;
    std::size_t crossings = 0;
    for (auto i = first + 1; i < last; ++i)
        crossings += (*i < 0) != (*(i - 1) < 0) ? 1 : 0;
    return static_cast<double>(crossings) * w.rate / static_cast<double>(last - first);
}

// The framework's assertion lines of a debug build's run, but for the one on
// attribute names that start with a digit: the player's state and favourite
// files number their attributes ("0", "1", ...), which the framework's XML
// writes as they are.
std::string frameworkAssertions(const std::string& err)
{
    std::string found;
    for (const std::string& line : lines(err))
        if (contains(line, "JUCE Assertion failure") && !contains(line, "juce_XmlElement.cpp:66"))
            found += line + "\n";
    return found;
}

std::string click(int x, int y) { return " --click " + std::to_string(x) + " " + std::to_string(y); }
std::string shiftClick(int x, int y) { return " --shift-click " + std::to_string(x) + " " + std::to_string(y); }
std::string drag(int x, int y, int toX, int toY)
{
    return " --drag " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(toX) + " "
         + std::to_string(toY);
}
// A key held for about a third of a second.
std::string playKey() { return drag(at::kWhiteKeyX, at::kWhiteKeyY, at::kWhiteKeyX + 2, at::kWhiteKeyY); }
std::string wait(double seconds) { return " --wait " + std::to_string(seconds); }

class EditorInHost : public testing_support::TempFoldersTest
{
protected:
    void SetUp() override
    {
        installStandInEngines(folders, kEngines);
        writeUserPresets(folders, library());
    }

    HostRun host(const std::string& arguments) { return runHostOnOwnDisplay(folders, arguments); }

    // The audio of a key held on the full page, the preset of the list's row
    // `row` chosen first.
    Wav keyPlayedWith(int row, const std::string& wav)
    {
        const HostRun run = host("'" + kPlayer + "' view 1.5" + click(at::kRowX, at::rowY(row)) + wait(0.8) + playKey()
                                 + wait(0.8) + " --render '" + wav + "'");
        EXPECT_EQ(run.code, 0) << run.out << run.err;
        return readWav(wav);
    }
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
        const HostRun run =
            host("'" + kPlayer + "' view 1.5 --shot '" + full + "'" + click(at::kSynthPageX, at::kPageButtonY)
                 + " --wait 0.15 --shot '" + between + "' --wait 1.5 --shot '" + synth + "'"
                 + click(at::kPresetPageX, at::kPageButtonY) + " --wait 1.5 --shot '" + preset + "'");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(frameworkAssertions(run.err), "") << run.err;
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

// One run on the full page: a row of the list loads its preset (toolbar, id
// card, knobs, host values); the Level knob, a snapshot pad, a key, a filter
// cell and the about box's animation toggle each do their part.
TEST_F(EditorInHost, EachControlTypeAnswersAClick)
{
    writePreferences(folders, 0, 1);
    const std::string start = shotPath("click-0-start"), loaded = shotPath("click-1-mono-bass"),
                      turned = shotPath("click-2-level-turned"), stored = shotPath("click-3-pad-stored"),
                      filtered = shotPath("click-4-ambrel-filter"), about = shotPath("click-5-about");
    const std::string wav = folders.root() + "/played.wav";
    const HostRun run = host(
        "'" + kPlayer + "' view 1.5 --shot '" + start + "'" + click(at::kRowX, at::rowY(5)) + wait(0.8) + " --shot '"
        + loaded + "'" + drag(at::kLevelKnobX, at::kLevelKnobY, at::kLevelKnobX, at::kLevelKnobY - 40) + wait(0.6)
        + " --shot '" + turned + "'" + shiftClick(at::kPad1X, at::kPad1Y) + wait(0.6) + " --shot '" + stored + "'"
        + drag(at::kLevelKnobX, at::kLevelKnobY, at::kLevelKnobX, at::kLevelKnobY + 40) + click(at::kPad1X, at::kPad1Y)
        + wait(0.6) + playKey() + wait(0.6) + click(at::kFilterAmbrelX, at::kFilterAmbrelY) + wait(0.6) + " --shot '"
        + filtered + "'" + click(at::kLogoX, at::kLogoY) + wait(0.6) + click(at::kAnimationToggleX, at::kAnimationToggleY)
        + wait(0.6) + " --shot '" + about + "' --render '" + wav + "'");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(frameworkAssertions(run.err), "") << run.err;
    const auto out = lines(run.out);
    const auto after = [&](const std::string& line, int from) {
        for (int i = std::max(from, 0); i < static_cast<int>(out.size()); ++i)
            if (out[static_cast<std::size_t>(i)] == line)
                return i;
        return -1;
    };
    const Shot s0 = readShot(start), s1 = readShot(loaded), s2 = readShot(turned), s3 = readShot(stored),
               s4 = readShot(filtered), s5 = readShot(about);

    // The list row: "Mono Bass" stores Level 0.3 and Cutoff 0.15; the toolbar,
    // the id card and the Level knob show it.
    const int shot0 = after("screenshot " + start + " 700 700", 0);
    ASSERT_GE(shot0, 0) << run.out;
    EXPECT_GT(after("notify param-change 0 0.300000", shot0), shot0) << run.out;
    EXPECT_GT(after("notify param-change 1 0.150000", shot0), shot0) << run.out;
    EXPECT_GT(changedPixels(s0, s1, kToolbarName), 50);
    EXPECT_GT(changedPixels(s0, s1, kIdCard), 50);
    EXPECT_GT(changedPixels(s0, s1, kLevelKnob), 20);

    // The knob dragged up 40 pixels turns Level up and shows it.
    const int shot1 = after("screenshot " + loaded + " 700 700", shot0);
    EXPECT_GT(after("notify param-change 0 0.460000", shot1), shot1) << run.out;
    EXPECT_GT(changedPixels(s1, s2, kLevelKnob), 20);

    // Shift on pad 1 stores the snapshot and lights the pad; after Level is
    // turned back down, a click on the pad recalls 0.46.
    EXPECT_GT(changedPixels(s2, s3, kPad1Lamp), 40);
    const int shot3 = after("screenshot " + stored + " 700 700", shot1);
    const int turnedBack = after("notify param-change 0 0.300000", shot3);
    EXPECT_GT(turnedBack, shot3) << run.out;
    EXPECT_GT(after("notify param-change 0 0.460000", turnedBack), turnedBack) << run.out;

    // The key played the preset.
    EXPECT_GT(peakOf(readWav(wav)), 0.01);

    // The Ambrel cell leaves Ambrel presets only: the first four rows, the
    // library's first four presets of four instruments before, now show its four
    // Ambrel presets.
    EXPECT_GT(changedPixels(s3, s4, kListFirstFourRows), 200);

    // The logo shows the about box; its first toggle turns the page animation off.
    EXPECT_GT(changedPixels(s4, s5, kAboutBox), 5000);
    const std::string preferences = textOfFrame(testing_support::TempFolders::readFile(preferencesPath(folders)));
    EXPECT_TRUE(contains(preferences, "anim=\"0\"")) << preferences;
}

// The sound follows the preset chosen in the list: "Full Drawbars" (an organ,
// Level 0.85) and "Mono Bass" (a bass, Level 0.3) play the same key apart.
TEST_F(EditorInHost, APresetChosenInTheListChangesTheSound)
{
    writePreferences(folders, 0, 0);
    const Wav organ = keyPlayedWith(2, (acceptanceFolder() / "full-drawbars-key.wav").string());
    const Wav bass = keyPlayedWith(5, (acceptanceFolder() / "mono-bass-key.wav").string());
    ASSERT_GT(peakOf(bass), 0.01);
    ASSERT_GT(peakOf(organ), 0.01);
    EXPECT_GT(crossingsPerSecond(organ), 1.5 * crossingsPerSecond(bass));
}

// The editor opened and closed 50 times while a held chord renders in real
// time: the run ends cleanly (under the address sanitizer, with no leak) and
// the chord sounds through every tenth of a second from its start to the
// end of the run.
TEST_F(EditorInHost, OpenedAndClosedFiftyTimesWhileAChordPlays)
{
    writeUserPresets(folders, {{0, 0, 0, "Warm Poly", "Pad", "Lumvane", "", {{0, 0.8f}}}});
    // The player starts on it, the last preset of its preferences.
    testing_support::TempFolders::writeFileAt(
        preferencesPath(folders), frameOf("<TmPrefs tune=\"0.5\"><lastpreset presetid=\"U0_0_0\"/><ui_prefs lcd=\"0\""
                                          " anim=\"1\" over=\"1\" clic=\"1\" assign=\"0\"/></TmPrefs>"));
    const std::string wav = folders.root() + "/cycles.wav";
    const HostRun run = host("'" + kPlayer + "' view 0.05 --cycles 50 --render '" + wav
                             + "' --script '1 on 48 100; 1 on 55 100; 1 on 64 100'");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(frameworkAssertions(run.err), "") << run.err;
    EXPECT_FALSE(contains(run.err, "ERROR: AddressSanitizer")) << run.err;
    int panes = 0;
    for (const std::string& line : lines(run.out))
        panes += line == "view pane 700 700" ? 1 : 0;
    EXPECT_EQ(panes, 50) << run.out;
    EXPECT_GE(lineIndex(lines(run.out), "render slices ", true), 0) << run.out;

    const Wav w = readWav(wav);
    ASSERT_GT(w.rate, 0);
    const std::size_t window = static_cast<std::size_t>(w.rate) / 10;
    const std::size_t onset = static_cast<std::size_t>(w.rate) * 3 / 2; // after the notes
    ASSERT_GT(w.left.size(), onset + 10 * window) << "the run rendered too little";
    for (std::size_t from = onset; from + window <= w.left.size(); from += window)
        ASSERT_GT(rms(w.left, from, from + window), 1e-4) << "silent from " << from << " of " << w.left.size();
}

} // namespace
