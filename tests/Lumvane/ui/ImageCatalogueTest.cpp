// The embedded images against the image catalogue of the interface: sizes,
// frame layouts and PNG colour types, the shared decoded copies, and the
// parts of the pictures the widgets rely on (indicator and notch positions,
// lamp windows, LCD windows, pressed keys).
#include "Lumvane/ui/BinaryBitmap.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace {

namespace L = lumvane::ui::layout;

// The values are those of the colour type byte in a PNG header, so they can be compared with the
// file directly and must not be renumbered.
enum ColourType : int
{
    kRgb = 2,
    kGreyAlpha = 4,
    kRgba = 6,
};

// Width and height are those of the whole image. Frames are stacked from top to bottom, so one
// frame is height / frames high: 1088 / 64 = 17 for tb_knob_tune.
struct Expected
{
    const char* name;
    const char* data;
    int size;
    int width, height, frames;
    int colourType;
};

// The name is pasted into the two resource symbols as well as turned into a string, so an entry
// with no embedded image of that name does not compile.
#define IMG(name, w, h, frames, type) {#name, BinaryBitmap::name##_png, BinaryBitmap::name##_pngSize, w, h, frames, type}
// The catalogue: name, pixel size, frames, alpha ("yes" RGBA, "grey" grey with alpha, "no" RGB).
const Expected kCatalogue[] = {
    IMG(fond, 700, 700, 1, kRgba),           IMG(anim2_5, 700, 700, 1, kRgb),
    IMG(anim1_6, 700, 700, 1, kRgba),        IMG(anim1_0, 700, 700, 1, kRgba),
    IMG(anim1_1, 700, 700, 1, kRgba),        IMG(anim1_2, 700, 700, 1, kRgba),
    IMG(anim1_3, 700, 700, 1, kRgba),        IMG(anim1_4, 700, 700, 1, kRgba),
    IMG(anim1_5, 700, 700, 1, kRgba),        IMG(anim2_0, 700, 700, 1, kRgba),
    IMG(anim2_1, 700, 700, 1, kRgba),        IMG(anim2_2, 700, 700, 1, kRgba),
    IMG(anim2_3, 700, 700, 1, kRgba),        IMG(anim2_4, 700, 700, 1, kRgba),
    IMG(tb_fond, 700, 24, 1, kRgba),         IMG(tb_save_up, 30, 22, 1, kRgb),
    IMG(tb_save_down, 30, 22, 1, kRgb),      IMG(tb_save_disable, 30, 22, 1, kRgb),
    IMG(tb_saveas_up, 30, 22, 1, kRgb),      IMG(tb_saveas_down, 30, 22, 1, kRgb),
    IMG(tb_delete_up, 30, 22, 1, kRgb),      IMG(tb_delete_down, 30, 22, 1, kRgb),
    IMG(tb_delete_disable, 30, 22, 1, kRgb), IMG(tb_import_up, 30, 22, 1, kRgb),
    IMG(tb_import_down, 30, 22, 1, kRgb),    IMG(tb_export_up, 30, 22, 1, kRgb),
    IMG(tb_export_down, 30, 22, 1, kRgb),    IMG(tb_up_up, 15, 9, 1, kRgb),
    IMG(tb_up_down, 15, 9, 1, kRgb),         IMG(tb_down_up, 15, 9, 1, kRgb),
    IMG(tb_down_down, 15, 9, 1, kRgb),       IMG(tb_page1_up, 36, 20, 1, kRgb),
    IMG(tb_page1_down, 36, 20, 1, kRgb),     IMG(tb_page2_up, 36, 20, 1, kRgb),
    IMG(tb_page2_down, 36, 20, 1, kRgb),     IMG(tb_page3_up, 36, 20, 1, kRgb),
    IMG(tb_page3_down, 36, 20, 1, kRgb),     IMG(tb_midi_led, 10, 20, 2, kRgba),
    IMG(tb_knob_tune, 19, 1088, 64, kRgba),  IMG(logo, 96, 22, 1, kRgba),
    IMG(poty_01, 43, 2496, 64, kRgba),       IMG(poty_02, 44, 2496, 64, kRgba),
    IMG(poty_03, 46, 2496, 64, kRgba),       IMG(poty_06, 47, 2496, 64, kRgba),
    IMG(poty_07, 47, 2496, 64, kRgba),       IMG(poty_08, 48, 2496, 64, kRgba),
    IMG(poty_09, 51, 2496, 64, kRgba),       IMG(poty_10, 46, 2496, 64, kRgba),
    IMG(poty_11, 48, 2496, 64, kRgba),       IMG(molette_01, 36, 5184, 64, kRgba),
    IMG(molette_02, 36, 5184, 64, kRgba),    IMG(swish_09_up, 33, 14, 1, kRgba),
    IMG(swish_09_down, 33, 14, 1, kRgba),    IMG(swish_10_up, 33, 14, 1, kRgba),
    IMG(swish_10_down, 33, 14, 1, kRgba),    IMG(slider, 42, 19, 1, kRgba),
    IMG(swish_01_up, 35, 13, 1, kRgba),      IMG(swish_01_down, 35, 13, 1, kRgba),
    IMG(swish_02_up, 35, 13, 1, kRgba),      IMG(swish_02_down, 35, 13, 1, kRgba),
    IMG(swish_03_up, 35, 13, 1, kRgba),      IMG(swish_03_down, 35, 13, 1, kRgba),
    IMG(swish_04_up, 35, 13, 1, kRgba),      IMG(swish_04_down, 35, 13, 1, kRgba),
    IMG(note_c, 33, 510, 3, kRgba),          IMG(note_cd, 20, 206, 2, kRgba),
    IMG(note_d, 32, 1360, 8, kRgba),         IMG(note_dd, 20, 206, 2, kRgba),
    IMG(note_e, 33, 1360, 8, kRgba),         IMG(note_f, 32, 510, 3, kRgba),
    IMG(note_fd, 18, 206, 2, kRgba),         IMG(note_g, 32, 1360, 8, kRgba),
    IMG(note_gd, 19, 206, 2, kRgba),         IMG(note_a, 33, 1360, 8, kRgba),
    IMG(note_ad, 19, 206, 2, kRgba),         IMG(note_b, 32, 1360, 8, kRgba),
    IMG(note_c_up, 33, 510, 3, kRgba),       IMG(synth_ambrel, 125, 174, 1, kRgba),
    IMG(synth_cindral, 125, 174, 1, kRgba),  IMG(synth_seltane, 125, 174, 1, kRgba),
    IMG(synth_dastrel, 125, 174, 1, kRgba),  IMG(synth_vantor, 125, 174, 1, kRgba),
    IMG(synth_halcyn, 125, 174, 1, kRgba),   IMG(synth_zorvane, 125, 174, 1, kGreyAlpha),
    IMG(logo_quenvar, 196, 100, 1, kRgba),   IMG(logo_app, 323, 47, 1, kRgba),
    IMG(about_rect, 47, 20, 1, kRgba),       IMG(about_button_off, 43, 16, 1, kRgba),
    IMG(about_button_on, 43, 16, 1, kRgba),  IMG(close_button, 12, 12, 1, kRgba),
    IMG(splash, 472, 265, 1, kRgb),          IMG(tmo32splash, 500, 140, 1, kRgba),
};
#undef IMG

// PNG stores its numbers with the highest byte first: 00 00 02 BC is 700. Each byte is widened to
// 32 bits unsigned before the shift, so a high first byte cannot run into a sign bit.
std::uint32_t bigEndian(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

juce::Image load(const Expected& e)
{
    return lumvane::ui::embeddedImage(e.data, e.size);
}

// Returns a reference into the static table, so callers may keep it. A misspelt name throws, which
// fails the test at once instead of letting it check the wrong image.
const Expected& find(const std::string& name)
{
    for (const auto& e : kCatalogue)
        if (name == e.name)
            return e;
    throw std::runtime_error("no image " + name);
}

juce::Image frame(const std::string& name, int index)
{
    const auto& e = find(name);
    const int h = e.height / e.frames;
    // The clipped image refers to the pixels of the whole strip and copies nothing. Frame 31 of
    // poty_01 starts at row 31 * 39 = 1209. The index must be below the entry's frame count.
    return load(e).getClippedImage({0, index * h, e.width, h});
}

int alphaAt(const juce::Image& image, int x, int y)
{
    // JUCE gives transparent black for a position outside the image. An area given to a "clear"
    // check must therefore lie within the image, or it passes without looking at any pixel.
    return image.getPixelAt(x, y).getAlpha();
}

// Every pixel of `area` has alpha within [low, high].
::testing::AssertionResult alphaIn(const juce::Image& image, juce::Rectangle<int> area, int low, int high)
{
    // Both alpha limits are inclusive, while the right and bottom edges of the area are not. The
    // scan stops at the first pixel out of range and reports it, and an empty area succeeds.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const int a = alphaAt(image, x, y);
            if (a < low || a > high)
                return ::testing::AssertionFailure() << "alpha " << a << " at (" << x << ", " << y << ")";
        }
    return ::testing::AssertionSuccess();
}

bool isAmber(juce::Colour c)
{
    return c.getAlpha() > 140 && c.getRed() > 200 && c.getGreen() > 110 && c.getGreen() < 215 && c.getBlue() < 130;
}

// Centroid of the amber pixels within `radius` of `centre`, relative to it.
juce::Point<float> amberCentroid(const juce::Image& image, juce::Point<float> centre, float radius)
{
    float sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Distances are taken from pixel centres, hence the half. Without it every centroid
            // would lie half a pixel too far left and up, much of the 0.6 tolerance used for the
            // knobs.
            const juce::Point<float> p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (p.getDistanceFrom(centre) <= radius && isAmber(image.getPixelAt(x, y)))
            {
                sx += p.x - centre.x;
                sy += p.y - centre.y;
                ++n;
            }
        }
    // With no amber pixel the result is a point far away, which avoids a division by zero and
    // fails a check that expects the centroid near the centre.
    return n == 0 ? juce::Point<float>(1000.0f, 1000.0f) : juce::Point<float>(sx / static_cast<float>(n), sy / static_cast<float>(n));
}

TEST(ImageCatalogue, EveryImageIsACompletePngOfItsSizeFramesAndColourType)
{
    std::set<std::string> names;
    for (const auto& e : kCatalogue)
    {
        SCOPED_TRACE(e.name);
        names.insert(e.name);
        // 57 bytes is the least a PNG can take: 8 for the signature, 25 for the header chunk and
        // 12 each for an empty data chunk and the end chunk. It is an ASSERT because the fixed
        // offsets read below need those bytes to exist.
        ASSERT_GT(e.size, 57);
        const auto* bytes = reinterpret_cast<const unsigned char*>(e.data);
        EXPECT_EQ(0, std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8));
        // The signature takes 8 bytes and the chunk length 4, so the chunk's name is at 12 and its
        // data at 16: width, height, then single bytes for depth, colour type, compression, filter
        // and interlacing.
        EXPECT_EQ(0, std::memcmp(bytes + 12, "IHDR", 4));
        EXPECT_EQ(bigEndian(bytes + 16), static_cast<std::uint32_t>(e.width));
        EXPECT_EQ(bigEndian(bytes + 20), static_cast<std::uint32_t>(e.height));
        EXPECT_EQ(bytes[24], 8) << "bits per channel";
        EXPECT_EQ(bytes[25], e.colourType);
        EXPECT_EQ(bytes[28], 0) << "not interlaced";
        // The byte length is the file's: the IEND chunk ends exactly there.
        EXPECT_EQ(0, std::memcmp(bytes + e.size - 8, "IEND", 4));

        const auto image = load(e);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), e.width);
        EXPECT_EQ(image.getHeight(), e.height);
        // A remainder would be cut off by the division that gives the frame height, and each later
        // frame would be taken from a little further off its place.
        EXPECT_EQ(image.getHeight() % e.frames, 0);
        // Grey images with alpha must decode to an image with an alpha channel just like RGBA
        // ones. Only plain RGB has none.
        EXPECT_EQ(image.hasAlphaChannel(), e.colourType != kRgb);
    }
    // The set drops repeated names, so the count also shows that no entry is listed twice. A new
    // image needs a new table line and a higher number here.
    EXPECT_EQ(names.size(), 92u);
}

TEST(ImageCatalogue, FilmstripFramesHaveTheirControlsSizes)
{
    struct Strip
    {
        const char* name;
        int frameWidth, frameHeight;
    };
    // These sizes are written out by hand instead of being derived from the catalogue, so a wrong
    // frame count there shows up: 5184 / 64 = 81 for the wheels, 1360 / 8 and 510 / 3 both 170 for
    // white keys.
    const Strip strips[] = {
        {"poty_01", 43, 39},   {"poty_09", 51, 39},  {"molette_01", 36, 81}, {"molette_02", 36, 81},
        {"tb_knob_tune", 19, 17}, {"tb_midi_led", 10, 10}, {"note_d", 32, 170}, {"note_c", 33, 170},
        {"note_cd", 20, 103}, {"note_fd", 18, 103},
    };
    for (const auto& s : strips)
    {
        SCOPED_TRACE(s.name);
        const auto& e = find(s.name);
        EXPECT_EQ(e.width, s.frameWidth);
        EXPECT_EQ(e.height / e.frames, s.frameHeight);
    }
}

TEST(ImageCatalogue, TheCacheDecodesEachImageOnceAndSharesIt)
{
    const auto a = LUMVANE_IMAGE(anim1_5);
    const auto b = LUMVANE_IMAGE(anim1_5);
    const auto c = lumvane::ui::embeddedImage(BinaryBitmap::anim1_5_png, BinaryBitmap::anim1_5_pngSize);
    // Comparing two juce::Image objects asks whether they share the same pixel data, not whether
    // they look alike. Two separate decodings of one file would be unequal.
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == c);
    EXPECT_FALSE(a == LUMVANE_IMAGE(anim1_4));
}

TEST(ImageCatalogue, KnobIndicatorsSweepFromLowerLeftThroughTopToLowerRight)
{
    const char* knobs[] = {"poty_01", "poty_02", "poty_03", "poty_06", "poty_07",
                           "poty_08", "poty_09", "poty_10", "poty_11", "tb_knob_tune"};
    for (const char* name : knobs)
    {
        SCOPED_TRACE(name);
        const auto& e = find(name);
        // The centre is that of a single frame, since `frame` returns images whose own origin is
        // at the top left.
        const juce::Point<float> centre(static_cast<float>(e.width) * 0.5f, static_cast<float>(e.height / e.frames) * 0.5f);
        // The cap keeps amber pixels further out from pulling the average. The toolbar knob's
        // frame is only 19 x 17, so it gets a smaller radius.
        const float cap = std::string(name) == "tb_knob_tune" ? 6.0f : 10.0f;

        const auto up = amberCentroid(frame(name, L::kKnobCentreFrame), centre, cap);
        EXPECT_NEAR(up.x, 0.0f, 0.6f) << "frame 31 points straight up";
        // Image y grows downwards, so above the centre is negative. Frames 0 and 63 have positive
        // y, which puts both ends of the sweep below the centre.
        EXPECT_LT(up.y, -2.0f);
        const auto start = amberCentroid(frame(name, 0), centre, cap);
        EXPECT_LT(start.x, -1.0f);
        EXPECT_GT(start.y, 0.5f);
        const auto end = amberCentroid(frame(name, 63), centre, cap);
        EXPECT_GT(end.x, 1.0f);
        EXPECT_GT(end.y, 0.5f);

        // The indicator turns clockwise frame by frame.
        float previous = -10.0f;
        for (int f = 0; f < 64; f += 3)
        {
            const auto p = amberCentroid(frame(name, f), centre, cap);
            // Swapping the arguments and negating y measures the angle clockwise from straight up:
            // 0 at the top, positive to the right, negative to the left. The jump from pi to -pi
            // lies straight down, between the two ends of the sweep, so the angle can rise
            // steadily. The starting value of -10 is below any angle.
            const float angle = std::atan2(p.x, -p.y);
            EXPECT_GT(angle, previous) << "frame " << f;
            previous = angle;
        }
    }
    // The frame number is cut down, not rounded: 0.5 * 63 = 31.5 gives 31 and 0.999 * 63 = 62.9
    // gives 62. Only the full value reaches frame 63.
    EXPECT_EQ(L::knobFrame(0.0f), 0);
    EXPECT_EQ(L::knobFrame(0.5f), 31);
    EXPECT_EQ(L::knobFrame(0.999f), 62);
    EXPECT_EQ(L::knobFrame(1.0f), 63);
}

TEST(ImageCatalogue, WheelNotchRestsInTheMiddleAtFrame31AndRollsWithTheValue)
{
    for (const char* name : {"molette_01", "molette_02"})
    {
        SCOPED_TRACE(name);
        // Half of a 36 x 81 frame. The radius of 40 takes in nearly the whole height, because the
        // notch travels up and down instead of turning about the centre.
        const juce::Point<float> centre(18.0f, 40.5f);
        EXPECT_NEAR(amberCentroid(frame(name, 31), centre, 40.0f).y, 0.0f, 1.0f);
        // A higher frame moves the notch up, to negative y, and frame 0 has it below the middle.
        EXPECT_LT(amberCentroid(frame(name, 63), centre, 40.0f).y, -10.0f);
        EXPECT_GT(amberCentroid(frame(name, 0), centre, 40.0f).y, 10.0f);
    }
}

TEST(ImageCatalogue, LampWindowsOfPadsAndOctaveButtonsAreClear)
{
    for (int pad = 1; pad <= 4; ++pad)
        for (const char* state : {"_up", "_down"})
        {
            const std::string name = "swish_0" + std::to_string(pad) + state;
            SCOPED_TRACE(name);
            const auto image = load(find(name));
            // Alpha must be exactly 0 in the lamp's rectangle, so that whatever is drawn beneath
            // the image shows through unchanged. The solid patch checked next rules out an image
            // that is simply empty.
            EXPECT_TRUE(alphaIn(image, L::kPadLamp.rect(), 0, 0));
            EXPECT_TRUE(alphaIn(image, {2, 5, 5, 4}, 255, 255)) << "the pad body beside the window";
        }
    for (const char* name : {"swish_09_up", "swish_09_down", "swish_10_up", "swish_10_down"})
    {
        SCOPED_TRACE(name);
        const auto image = load(find(name));
        EXPECT_TRUE(alphaIn(image, L::kLightButtonLamp.rect(), 0, 0));
        // The lower limit is 200, not 255 as for the pads, so slightly translucent pixels are
        // accepted here.
        EXPECT_TRUE(alphaIn(image, {29, 5, 2, 4}, 200, 255));
    }
}

TEST(ImageCatalogue, PageImagesAreClearOverTheBrowserAndSolidAroundIt)
{
    const L::Box children[] = {L::kFilterColumn, L::kEntryCount, L::kPresetList, L::kIdCard, L::kEditButton};
    for (const char* name : {"fond", "anim1_6", "anim1_0", "anim2_0"})
    {
        SCOPED_TRACE(name);
        const auto page = load(find(name));
        for (const auto& child : children)
            EXPECT_TRUE(alphaIn(page, child.translated(0, L::kPresetPanel.y).rect(), 0, 0));
        const auto window = L::kLcdWindow.rect();
        // Four strips, each 4 pixels thick, are checked around the LCD window. The 4 or 5 pixels
        // next to the window are left out, so the edge itself may be partly transparent.
        EXPECT_TRUE(alphaIn(page, {window.getX(), window.getY() - 8, window.getWidth(), 4}, 255, 255));
        EXPECT_TRUE(alphaIn(page, {window.getX(), window.getBottom() + 5, window.getWidth(), 4}, 255, 255));
        EXPECT_TRUE(alphaIn(page, {window.getX() - 9, window.getY(), 4, window.getHeight()}, 255, 255));
        EXPECT_TRUE(alphaIn(page, {window.getRight() + 5, window.getY(), 4, window.getHeight()}, 255, 255));
    }
    // The control panel's part of the full page is solid.
    EXPECT_TRUE(alphaIn(load(find("fond")), {0, L::kControlPanelYFull, 700, L::kControlPanelHeight}, 255, 255));
}

TEST(ImageCatalogue, ToolbarIsClearBehindItsLabelsAndSolidBehindItsButtons)
{
    // The toolbar fills black under its image: its labels' white text sits on
    // dark display windows (at most a faint inner shadow).
    const auto bar = load(find("tb_fond"));
    for (const auto& label : {L::kToolbarName, L::kToolbarInstrument, L::kToolbarType, L::kToolbarChannel})
    {
        // The whole label may carry alpha up to 90, which leaves room for the shadow at its rim.
        // Three pixels further in, nothing may cover the black fill.
        EXPECT_TRUE(alphaIn(bar, label.rect(), 0, 90));
        EXPECT_TRUE(alphaIn(bar, label.rect().reduced(3), 0, 0));
    }
    for (const auto& button : {L::kToolbarSave, L::kToolbarExport, L::kToolbarPage1, L::kToolbarPage3, L::kToolbarTuneKnob})
        EXPECT_TRUE(alphaIn(bar, button.rect(), 255, 255));
}

TEST(ImageCatalogue, PressedKeysAreShorterAtTheFront)
{
    // `pressed` lists the frames that show the key down: the upper half of an eight-frame strip,
    // frames 1 and 2 of three, and frame 1 of two. A frame not listed must show the key up.
    struct Key
    {
        const char* name;
        int height;
        std::set<int> pressed;
    };
    const Key keys[] = {
        {"note_d", 170, {4, 5, 6, 7}}, {"note_e", 170, {4, 5, 6, 7}}, {"note_g", 170, {4, 5, 6, 7}},
        {"note_a", 170, {4, 5, 6, 7}}, {"note_b", 170, {4, 5, 6, 7}}, {"note_c", 170, {1, 2}},
        {"note_f", 170, {1, 2}},       {"note_c_up", 170, {1, 2}},    {"note_cd", 103, {1}},
        {"note_dd", 103, {1}},         {"note_fd", 103, {1}},         {"note_gd", 103, {1}},
        {"note_ad", 103, {1}},
    };
    for (const auto& key : keys)
    {
        const auto& e = find(key.name);
        for (int f = 0; f < e.frames; ++f)
        {
            SCOPED_TRACE(std::string(key.name) + " frame " + std::to_string(f));
            const auto image = frame(key.name, f);
            const bool pressed = key.pressed.count(f) != 0;
            // The last two rows of the frame, without 3 pixels at each side so that the key's
            // corners do not count. A pressed key ends above these rows and leaves them clear.
            const juce::Rectangle<int> front(3, key.height - 2, e.width - 6, 2);
            EXPECT_TRUE(pressed ? alphaIn(image, front, 0, 0) : alphaIn(image, front, 255, 255));
            // Rows 20 to 59 must be solid in every frame, so a clear front means a shorter key and
            // not a blank picture.
            EXPECT_TRUE(alphaIn(image, {3, 20, e.width - 6, 40}, 255, 255));
        }
    }
}

TEST(ImageCatalogue, NeighbourFramesOfAWhiteKeyDiffer)
{
    // The eight frames of a key with a black key to its left are eight pictures.
    for (const char* name : {"note_d", "note_e", "note_g", "note_a", "note_b"})
        for (int a = 0; a < 8; ++a)
            for (int b = a + 1; b < 8; ++b)
            {
                // Each pair is compared once, 8 * 7 / 2 = 28 pairs for a key. Both pixel loops
                // stop at the first difference, so only identical frames are read to the end.
                const auto fa = frame(name, a), fb = frame(name, b);
                bool differ = false;
                for (int y = 0; y < fa.getHeight() && !differ; ++y)
                    for (int x = 0; x < fa.getWidth() && !differ; ++x)
                        differ = fa.getPixelAt(x, y) != fb.getPixelAt(x, y);
                EXPECT_TRUE(differ) << name << " frames " << a << " and " << b;
            }
}

TEST(ImageCatalogue, MasksHaveShapesAndClearBackgrounds)
{
    const char* masks[] = {"synth_ambrel", "synth_cindral", "synth_seltane", "synth_dastrel", "synth_vantor",
                           "synth_halcyn", "synth_zorvane", "logo_quenvar", "logo_app", "about_rect",
                           "about_button_off", "about_button_on", "close_button", "tmo32splash"};
    for (const char* name : masks)
    {
        SCOPED_TRACE(name);
        const auto image = load(find(name));
        int clear = 0, solid = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const int a = alphaAt(image, x, y);
                // Each comparison adds 0 or 1. Partly transparent pixels count for neither side,
                // so the two sums need not add up to the total.
                clear += a == 0;
                solid += a == 255;
            }
        const int total = image.getWidth() * image.getHeight();
        // At least about 2 percent must be solid and 10 percent clear. For a 125 x 174 picture
        // that means more than 435 solid and more than 2175 clear pixels out of 21750.
        EXPECT_GT(solid, total / 50);
        EXPECT_GT(clear, total / 10);
    }
}

TEST(ImageCatalogue, SplashHasALightBandUnderItsProgressLine)
{
    const auto splash = load(find("splash"));
    const auto box = L::kSplashText.rect();
    // The scan starts at the text box's left edge but runs on to the right edge of the image, so
    // the band must stay light beyond the box. It samples every third row and every seventh
    // column.
    for (int y = box.getY(); y < box.getBottom(); y += 3)
        for (int x = box.getX(); x < splash.getWidth(); x += 7)
            EXPECT_GT(splash.getPixelAt(x, y).getBrightness(), 0.7f) << x << ", " << y;
}

} // namespace
