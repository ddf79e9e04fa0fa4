// The snapshot pads (click table, lamps, highlight frames) and the on-screen
// keyboard (key layout, hit testing, the notes of a drag, the octave shift,
// the key frames of the notes the player reports), through the window's peer
// against the fake MIDI manager.
#include "FrameCompare.h"
#include "Lumvane/ui/CKeyboard.h"
#include "Lumvane/ui/CPadPanel.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/WidgetSupport.h"
#include "harness/UiHarness.h"

namespace {

using ui_test::Mouse;
namespace layout = lumvane::ui::layout;

class PadTest : public ui_test::UiTest
{
protected:
    PadTest() { pads.setBounds(layout::kPadPanel.rect()); }

    juce::Colour lampColour(int pad)
    {
        const auto shown = ui_test::snapshot(pads);
        const auto lamp = layout::kPadLamp.rect().translated(layout::kPadLeft[pad], layout::kPadTop);
        return shown.getPixelAt(lamp.getCentreX(), lamp.getCentreY());
    }

    CPadPanel pads{&instrument, &editor};
    Mouse mouse;
};

TEST_F(PadTest, FourPadsSitOnTheRecallParametersWithTheirIndexes)
{
    for (int i = 0; i < 4; ++i)
    {
        auto& pad = pads.pad(i);
        EXPECT_EQ(pad.getBounds(), juce::Rectangle<int>(layout::kPadLeft[i], 74, 35, 13)) << i;
        EXPECT_EQ(pad.getParameterId(), 18 + i);
        EXPECT_EQ(lumvane::ui::intProperty(pad, lumvane::ui::kVariationNumberProperty, -1), i);
        EXPECT_EQ(editor.listenerCount(18 + i), 1);
        EXPECT_FALSE(pad.isLit());
    }
}

TEST_F(PadTest, AClickRecallsAShiftClickStoresAndCommandOpensTheLearnPopup)
{
    ui_test::DesktopWindow window(pads);
    struct Case
    {
        int pad, modifiers;
        std::vector<std::pair<int, float>> changes;
        std::vector<std::pair<int, bool>> saves;
        int learnParameter; // -1 none
    };
    const Case cases[] = {
        {3, 0, {{21, 1.0f}}, {}, -1},
        {0, Mouse::shift, {}, {{0, false}}, -1},
        {2, Mouse::shift, {}, {{2, false}}, -1},
        {0, Mouse::command, {}, {}, 18},
        {0, Mouse::command | Mouse::shift, {}, {}, 27},
        {3, Mouse::command | Mouse::shift, {}, {}, 30},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pad " << c.pad << " modifiers " << c.modifiers);
        instrument.changes.clear();
        instrument.snapshotsSaved.clear();
        editor.midiBubbles.clear();
        mouse.click(pads.pad(c.pad), {17, 6}, c.modifiers);
        EXPECT_EQ(instrument.changes, c.changes);
        EXPECT_EQ(instrument.snapshotsSaved, c.saves);
        if (c.learnParameter < 0)
            EXPECT_TRUE(editor.midiBubbles.empty());
        else
        {
            ASSERT_EQ(editor.midiBubbles.size(), 1u);
            EXPECT_EQ(editor.midiBubbles[0].id, c.learnParameter);
            EXPECT_EQ(editor.midiBubbles[0].target, &pads.pad(c.pad));
            EXPECT_EQ(editor.midiBubbles[0].secondId, -1);
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(pads.pad(i).isLit()) << "a click lights nothing by itself";
    }
}

TEST_F(PadTest, TheLampLightsAboveAHalfInItsColoursBehindTheWindow)
{
    const juce::Colour on(232, 243, 255), off(76, 81, 95);
    EXPECT_TRUE(ui_test::near(lampColour(1), off, 1));
    editor.setGuiParameter(19, 0.5f);
    EXPECT_FALSE(pads.pad(1).isLit()) << "strictly above a half";
    editor.setGuiParameter(19, 0.51f);
    EXPECT_TRUE(pads.pad(1).isLit());
    EXPECT_TRUE(ui_test::near(lampColour(1), on, 1)) << lampColour(1).toDisplayString(true);
    EXPECT_TRUE(ui_test::near(lampColour(0), off, 1));
    ui_test::saveSnapshot(ui_test::snapshot(pads).getClippedImage({510, 68, 155, 24}), "pads-second-lit");

    // The whole window shows the lamp: every transparent pixel of the image.
    const auto shown = ui_test::snapshot(pads);
    const auto window = layout::kPadLamp.rect().translated(layout::kPadLeft[1], layout::kPadTop);
    EXPECT_EQ(ui_test::countPixels(shown, window.expanded(2), [&](juce::Colour c) { return ui_test::near(c, on, 1); }),
              ui_test::countPixels(LUMVANE_IMAGE(swish_02_up), layout::kPadLamp.rect(),
                                   [](juce::Colour c) { return c.getAlpha() == 0; }));

    // The player switches from snapshot 2 to snapshot 6, which has no pad.
    editor.setGuiParameter(19, 0.0f);
    editor.setGuiParameter(23, 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(pads.pad(i).isLit()) << i;
}

TEST_F(PadTest, HighlightFramesTakeTheNamedColoursOfTheirIndex)
{
    struct Case
    {
        float value;
        int stored;
        juce::Colour frame; // transparent: none
    };
    const Case cases[] = {
        {0.0f, 0, juce::Colours::red},   {1.0f, 1, juce::Colours::yellow},       {2.5f, 2, juce::Colours::green},
        {3.9f, 3, juce::Colours::blue},  {4.0f, 4, juce::Colours::transparentBlack}, {-1.0f, -1, juce::Colours::transparentBlack},
    };
    auto& pad = pads.pad(2);
    const auto plain = ui_test::snapshot(pad);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        editor.setGuiParameter(gui_ids::kHighlightBase + 20, c.value);
        EXPECT_EQ(pad.getHighlight(), c.stored);
        const auto shown = ui_test::snapshot(pad);
        if (c.frame.isTransparent())
        {
            EXPECT_EQ(ui_test::framePixelsDiffering(shown, {0, 0}, plain, 1, 0), 0) << "no frame";
            continue;
        }
        // A one-pixel outline of (0, 0, 34, 12): the left, top, right column 33 and row 11.
        const auto isFrame = [&](juce::Colour p) { return ui_test::near(p, c.frame, 1); };
        EXPECT_EQ(ui_test::countPixels(shown, {0, 0, 34, 1}, isFrame), 34);
        EXPECT_EQ(ui_test::countPixels(shown, {0, 0, 1, 12}, isFrame), 12);
        EXPECT_EQ(ui_test::countPixels(shown, {33, 0, 1, 12}, isFrame), 12);
        EXPECT_EQ(ui_test::countPixels(shown, {0, 11, 34, 1}, isFrame), 34);
        EXPECT_EQ(ui_test::countPixels(shown, {34, 0, 1, 13}, isFrame), 0);
        EXPECT_EQ(ui_test::countPixels(shown, {1, 1, 32, 10}, isFrame), 0);
    }
    editor.setGuiParameter(gui_ids::kHighlightBase + 19, 2.0f);
    EXPECT_EQ(pad.getHighlight(), -1) << "another pad's highlight";
    EXPECT_EQ(pads.pad(1).getHighlight(), 2);
}

class KeyboardTest : public ui_test::UiTest
{
protected:
    KeyboardTest()
    {
        keyboard.setBounds(layout::kKeyboard.rect());
        keyboard.setVisible(true);
    }

    std::vector<FakeMidiManager::Note> notes(std::initializer_list<std::pair<int, bool>> list)
    {
        std::vector<FakeMidiManager::Note> out;
        for (const auto& [note, on] : list)
            out.push_back({note, on, 0.7f});
        return out;
    }
    static std::vector<std::pair<int, bool>> played(const std::vector<FakeMidiManager::Note>& sent)
    {
        std::vector<std::pair<int, bool>> out;
        for (const auto& n : sent)
        {
            EXPECT_FLOAT_EQ(n.velocity, 0.7f);
            out.emplace_back(n.note, n.on);
        }
        return out;
    }
    // The frame the key of `offset` shows in the keyboard's snapshot.
    int shownFrame(int offset)
    {
        auto* key = keyboard.keyForOffset(offset);
        const int imageIndex = offset == 24 ? 12 : offset % 12;
        return ui_test::matchingFrame(ui_test::snapshot(*key), {0, 0}, keyImage(imageIndex), layout::kKeyFrames[imageIndex]);
    }
    static juce::Image keyImage(int index)
    {
        const juce::Image images[13] = {LUMVANE_IMAGE(note_c),  LUMVANE_IMAGE(note_cd), LUMVANE_IMAGE(note_d),
                                        LUMVANE_IMAGE(note_dd), LUMVANE_IMAGE(note_e),  LUMVANE_IMAGE(note_f),
                                        LUMVANE_IMAGE(note_fd), LUMVANE_IMAGE(note_g),  LUMVANE_IMAGE(note_gd),
                                        LUMVANE_IMAGE(note_a),  LUMVANE_IMAGE(note_ad), LUMVANE_IMAGE(note_b),
                                        LUMVANE_IMAGE(note_c_up)};
        return images[index];
    }
    void sound(std::initializer_list<int> held)
    {
        midi.tellNote(-1, 0);
        for (int note : held)
            midi.tellNote(note, 1);
    }

    CKeyboard keyboard{&instrument, &editor};
    Mouse mouse;
};

TEST_F(KeyboardTest, TwentyFiveKeysLieSideBySideWithTheBlackKeysOnTop)
{
    ASSERT_EQ(keyboard.getNumChildComponents(), 25);
    static constexpr int kWhiteOffsets[15] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24};
    static constexpr int kWhiteImages[15] = {0, 2, 4, 5, 7, 9, 11, 0, 2, 4, 5, 7, 9, 11, 12};
    static constexpr int kBlackOffsets[10] = {1, 3, 6, 8, 10, 13, 15, 18, 20, 22};
    for (int i = 0; i < 15; ++i)
    {
        auto& key = keyboard.key(i);
        EXPECT_EQ(key.getOffset(), kWhiteOffsets[i]);
        EXPECT_EQ(lumvane::ui::intProperty(key, lumvane::ui::kNoteIdProperty, -1), kWhiteOffsets[i]);
        EXPECT_EQ(key.getBounds(), juce::Rectangle<int>(layout::kWhiteKeyX[i], 0, layout::kKeyWidth[kWhiteImages[i]], 170)) << i;
        EXPECT_EQ(keyboard.getIndexOfChildComponent(&key), i);
    }
    for (int i = 0; i < 10; ++i)
    {
        auto& key = keyboard.key(15 + i);
        EXPECT_EQ(key.getOffset(), kBlackOffsets[i]);
        EXPECT_EQ(key.getBounds(),
                  juce::Rectangle<int>(layout::kBlackKeyX[i], 0, layout::kKeyWidth[kBlackOffsets[i] % 12], 103)) << i;
    }
    EXPECT_EQ(keyboard.key(14).getRight(), 487);
    EXPECT_EQ(midi.listeners.size(), 1u);
    ui_test::saveSnapshot(ui_test::snapshot(keyboard), "keyboard-at-rest");
}

TEST_F(KeyboardTest, PressesPlayTheTopmostKeyUnderThePointerShiftedByOctaves)
{
    ui_test::DesktopWindow window(keyboard);
    struct Case
    {
        int shift;
        juce::Point<int> at;
        int note; // -1 nothing
    };
    const Case cases[] = {
        {0, {20, 10}, 49},  {0, {20, 150}, 48}, {0, {470, 100}, 72}, {0, {500, 50}, -1}, {0, {20, 102}, 49},
        {0, {20, 103}, 48}, {0, {45, 102}, 50}, {-1, {5, 100}, 36}, {-1, {470, 160}, 60}, {3, {5, 100}, 84}, {3, {470, 160}, 108},
        {0, {250, 60}, 61}, {0, {480, 60}, 72},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift << " at " << c.at.toString());
        keyboard.setKeyboardShift(c.shift);
        EXPECT_EQ(keyboard.getBaseNote(), 48 + 12 * c.shift);
        midi.notes.clear();
        mouse.click(keyboard, c.at);
        if (c.note < 0)
            EXPECT_TRUE(midi.notes.empty());
        else
            EXPECT_EQ(played(midi.notes), (std::vector<std::pair<int, bool>>{{c.note, true}, {c.note, false}}));
    }
}

TEST_F(KeyboardTest, ADragReleasesEachNoteBeforeTheNextAndOffTheKeys)
{
    ui_test::DesktopWindow window(keyboard);
    mouse.press(keyboard, {10, 150});
    mouse.drag(keyboard, {12, 140});  // the same key: nothing new
    mouse.drag(keyboard, {20, 10});   // C sharp over the C
    mouse.drag(keyboard, {500, 50});  // right of the top C
    mouse.drag(keyboard, {40, 150});  // D
    mouse.drag(keyboard, {40, 200});  // below the keyboard
    mouse.drag(keyboard, {70, 150});  // E
    mouse.release(keyboard, {70, 150});
    EXPECT_EQ(played(midi.notes), (std::vector<std::pair<int, bool>>{{48, true},
                                                                     {48, false},
                                                                     {49, true},
                                                                     {49, false},
                                                                     {50, true},
                                                                     {50, false},
                                                                     {52, true},
                                                                     {52, false}}));
    EXPECT_EQ(keyboard.getMouseNote(), -1);

    // From the empty part onto a key, then a shift change while it is held.
    midi.notes.clear();
    mouse.press(keyboard, {550, 50});
    mouse.drag(keyboard, {470, 50});
    keyboard.setKeyboardShift(1);
    mouse.release(keyboard, {470, 50});
    EXPECT_EQ(played(midi.notes), (std::vector<std::pair<int, bool>>{{72, true}, {72, false}}))
        << "the held note keeps its number";
}

TEST_F(KeyboardTest, KeysShowTheReportedNotesNotTheClicks)
{
    ui_test::DesktopWindow window(keyboard);
    mouse.press(keyboard, {40, 150});
    EXPECT_EQ(shownFrame(2), 0) << "a click lights nothing by itself";
    midi.tellNote(50, 1);
    EXPECT_EQ(shownFrame(2), 4);
    mouse.release(keyboard, {40, 150});
    EXPECT_EQ(shownFrame(2), 4);
    midi.tellNote(50, 0);
    EXPECT_EQ(shownFrame(2), 0);

    midi.tellNote(200, 1);
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(keyboard.noteState(n), 0);
    sound({48, 49, 60, 72});
    midi.tellNote(-1, 0);
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(keyboard.noteState(n), 0);
    EXPECT_EQ(shownFrame(24), 0);
}

TEST_F(KeyboardTest, WhiteKeysShowThemselvesAndTheirLowerNeighboursTogether)
{
    struct Case
    {
        std::vector<int> held;
        int offset, frame;
    };
    const Case cases[] = {
        {{50}, 2, 4},                 // D alone
        {{48, 50}, 2, 6},             // C and D
        {{49, 50}, 2, 5},             // C sharp and D
        {{48, 49, 50}, 2, 7},         // C, C sharp and D
        {{48}, 2, 2},                 // only the white key below: its shadow on D
        {{49}, 2, 1},                 // only the black key below
        {{52, 53}, 5, 2},             // E and F
        {{53}, 5, 1},                 // F alone
        {{52}, 5, 0},                 // E alone: F is not down
        {{47, 48}, 0, 1},             // the lowest C never shows frame 2
        {{71, 72}, 24, 2},            // B and the top C
        {{59, 60}, 12, 2},            // the second C after the first B
        {{49}, 1, 1},                 // C sharp
        {{48}, 1, 0},
        {{57, 58, 59}, 11, 7},        // A, A sharp and B
        {{54, 55}, 7, 5},             // F sharp and G
    };
    for (const auto& c : cases)
    {
        midi.tellNote(-1, 0);
        for (int note : c.held)
            midi.tellNote(note, 1);
        EXPECT_EQ(shownFrame(c.offset), c.frame) << "offset " << c.offset << " with " << testing::PrintToString(c.held);
    }

    // The shift moves what the keys show.
    midi.tellNote(-1, 0);
    midi.tellNote(38, 1);
    keyboard.setKeyboardShift(-1);
    EXPECT_EQ(shownFrame(2), 4);
    keyboard.setKeyboardShift(0);
    EXPECT_EQ(shownFrame(2), 0);

    sound({48, 50, 52, 53, 55, 58, 61, 66, 70});
    ui_test::saveSnapshot(ui_test::snapshot(keyboard), "keyboard-chord");
}

TEST_F(KeyboardTest, TheKeyboardLeavesTheMidiManagerWithItsLife)
{
    {
        CKeyboard other(&instrument, &editor);
        EXPECT_EQ(midi.listeners.size(), 2u);
    }
    EXPECT_EQ(midi.listeners.size(), 1u);
    midi.tellNote(60, 1); // reaches only the keyboard that is still there
    EXPECT_EQ(keyboard.noteState(60), 1);
}

} // namespace
