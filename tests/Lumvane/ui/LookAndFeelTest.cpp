// The LCD look-and-feel and its widgets: skins and the framework colours they
// set, the skin menu, LCD fills and text colours from component snapshots,
// tick box, toggle and close-cross geometry, highlights, tooltips, panels.
#include "Lumvane/ui/CLcdButton.h"
#include "Lumvane/ui/CLcdCloseButton.h"
#include "Lumvane/ui/CPanel.h"
#include "Lumvane/ui/CQLcdLabel.h"
#include "Lumvane/ui/GuiIds.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/TmLookAndFeel.h"
#include "harness/UiHarness.h"

namespace {

using ui_test::near;
using ui_test::pixel;

// What is expected of one skin: its internal name, its text in the menu and its two colours.
struct SkinRow
{
    const char* name;
    const char* menu;
    juce::Colour back, fore;
};
// The position in this array is the skin number that the look-and-feel uses, so the order matters.
// The menu's item ids are the same numbers plus one.
const SkinRow kSkins[4] = {
    {"BROWN", "Brown", {196, 197, 157}, {43, 43, 35}},
    {"L.BLUE", "Light Blue", {207, 224, 240}, {74, 101, 131}},
    {"D.BLUE", "Dark Blue", {8, 24, 40}, {224, 227, 232}},
    {"GREEN", "Green", {8, 38, 28}, {150, 184, 151}},
};

// A pixel whose colour is close to `c` and nearly opaque: text or lines drawn in c.
auto drawnIn(juce::Colour c)
{
    // Alpha is tested by itself and then set to full, so that the tolerance of 40 applies to the
    // colour alone. The cast picks the overload that takes 0 to 255; a plain int would be
    // ambiguous with the one that takes a float.
    return [c](juce::Colour p) { return p.getAlpha() > 200 && near(p.withAlpha(juce::uint8(255)), c, 40); };
}

int distance(juce::Colour a, juce::Colour b)
{
    // The sum of the channel differences, from 0 for equal colours to 765 between black and white.
    // The channels are promoted to int before subtracting, so a negative difference is possible
    // and abs is needed.
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) + std::abs(a.getBlue() - b.getBlue());
}

// Text pixels in `ink` on `paper`: opaque and much nearer the ink.
auto inkOn(juce::Colour ink, juce::Colour paper)
{
    // Smoothed letter edges mix both colours, and this keeps the pixels that are mostly ink. In
    // the brown skin ink and paper are 429 apart, so on the straight line between them a pixel
    // counts if it is less than 143 from the ink.
    return [ink, paper](juce::Colour p) { return p.getAlpha() > 200 && 2 * distance(p, ink) < distance(p, paper); };
}

class LookAndFeelTest : public ui_test::UiTest
{
};

TEST_F(LookAndFeelTest, EachSkinHasItsNameColoursAndFrameworkColours)
{
    // A reference to the editor's own look-and-feel, so a skin chosen here is the one that the
    // editor and its widgets see.
    CQLookAndFeel& look = editor.look;
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const auto& s = kSkins[i];
        EXPECT_EQ(look.getLcdLFName(i), s.name);
        EXPECT_EQ(sLcdMenu[i], s.menu);
        // Asked by number before the skin is made current, so this also shows that a skin's
        // colours can be read without switching to it.
        EXPECT_EQ(look.getLcdBackColour(i), s.back);
        EXPECT_EQ(look.getLcdForeColour(i), s.fore);

        look.setCurrentLcdLF(i);
        // An index of -1 stands for the current skin, so this confirms that the switch on the line
        // before took effect.
        EXPECT_EQ(look.getLcdLFName(-1), s.name);
        // Checked after the switch, because choosing a skin is what writes these ids. Most follow
        // the skin's two colours; the button colour stays transparent in all four. In menus the
        // background is the darkened back colour, so the highlighted row, in the plain one, stands
        // out.
        const std::pair<int, juce::Colour> ids[] = {
            {juce::TextButton::buttonColourId, juce::Colours::transparentBlack},
            {juce::TextEditor::highlightColourId, s.back.brighter(0.4f)},
            {juce::TooltipWindow::backgroundColourId, s.back},
            {juce::TooltipWindow::textColourId, s.fore},
            {juce::ScrollBar::thumbColourId, s.fore},
            {juce::ScrollBar::backgroundColourId, s.back},
            {juce::ComboBox::backgroundColourId, s.back},
            {juce::ComboBox::outlineColourId, s.fore},
            {juce::ComboBox::buttonColourId, s.fore},
            {juce::ComboBox::textColourId, s.fore},
            {juce::PopupMenu::textColourId, s.fore},
            {juce::PopupMenu::backgroundColourId, s.back.darker(0.4f)},
            {juce::PopupMenu::highlightedTextColourId, s.fore},
            {juce::PopupMenu::highlightedBackgroundColourId, s.back},
        };
        for (const auto& [id, colour] : ids)
            EXPECT_EQ(look.findColour(id), colour) << "colour id " << std::hex << id;
    }
}

TEST_F(LookAndFeelTest, ANewLookIsBrownAndIndexedColoursIgnoreTheCurrentSkin)
{
    // A new object and not the editor's, so that what is checked is the state left by the
    // constructor.
    CQLookAndFeel look;
    EXPECT_EQ(look.getCurrentLcdLF(), 0);
    EXPECT_EQ(look.getLcdLFName(-1), "BROWN");
    look.setCurrentLcdLF(1);
    // Skin 1 is current, yet index 2 still gives the dark blue skin's text colour. The -1 on the
    // next line gives that of skin 1.
    EXPECT_EQ(look.getLcdForeColour(2), juce::Colour(224, 227, 232));
    EXPECT_EQ(look.getLcdBackColour(-1), juce::Colour(207, 224, 240));
    EXPECT_EQ(look.getDefaultScrollbarWidth(), 14);
}

TEST_F(LookAndFeelTest, TextIsSetInTheInterfaceTypeface)
{
    CQLookAndFeel& look = editor.look;
    EXPECT_EQ(look.getLcdFont().getHeight(), 10.0f);
    EXPECT_EQ(look.getLcdSmallFont().getHeight(), 8.0f);
    for (auto* font : {&look.getLcdFont(), &look.getLcdSmallFont()})
    {
        EXPECT_EQ(font->getTypefaceName(), "DejaVu Sans");
        // The line above reads the name the font asks for; this one reads the typeface actually
        // found. If the face were missing and another took its place, this is the check that would
        // show it.
        EXPECT_EQ(font->getTypefacePtr()->getName(), "DejaVu Sans");
    }
    // Framework-drawn text asks the look-and-feels for the default sans-serif face.
    TmLookAndFeel tm;
    // This font names no face, so the look-and-feel decides what the default becomes. Both classes
    // are asked, since each has to answer for the components it draws.
    EXPECT_EQ(tm.getTypefaceForFont(juce::Font(12.0f))->getName(), "DejaVu Sans");
    EXPECT_EQ(look.getTypefaceForFont(juce::Font(12.0f))->getName(), "DejaVu Sans");
}

TEST_F(LookAndFeelTest, SkinMenuOffersTheFourSkinsAndChangesOnlyOnAChoice)
{
    CQLookAndFeel& look = editor.look;
    look.setCurrentLcdLF(1);
    // The answers given to the two menus in turn. Item 4 is skin 3, because ids start at 1; 0 is
    // what a menu returns when it is dismissed.
    dialogs.menuAnswers = {4, 0};
    EXPECT_EQ(look.showLcdSkinMenu(), 3);
    EXPECT_EQ(look.getCurrentLcdLF(), 3);
    EXPECT_EQ(look.showLcdSkinMenu(), 3) << "dismissed: unchanged";

    ASSERT_EQ(dialogs.menus.size(), 2u);
    // Turns a recorded menu into a list of id, text and tick, so that its items can be reached by
    // position.
    const auto items = [](const juce::PopupMenu& menu) {
        std::vector<std::tuple<int, juce::String, bool>> out;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            out.emplace_back(it.getItem().itemID, it.getItem().text, it.getItem().isTicked);
        return out;
    };
    const auto first = items(dialogs.menus[0]);
    ASSERT_EQ(first.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        // Ids run from 1 to 4, as an item with id 0 could not be told from a dismissed menu.
        EXPECT_EQ(std::get<0>(first[static_cast<size_t>(i)]), i + 1);
        EXPECT_EQ(std::get<1>(first[static_cast<size_t>(i)]), kSkins[i].menu);
        EXPECT_EQ(std::get<2>(first[static_cast<size_t>(i)]), i == 1) << "the current skin is ticked";
    }
    // The second menu was opened after skin 3 had been chosen, so the tick has to have moved to
    // that item.
    EXPECT_TRUE(std::get<2>(items(dialogs.menus[1])[3]));
}

TEST_F(LookAndFeelTest, LcdLabelFillsWithTheSkinAndHighlightsTowardsTheMiddle)
{
    CQLookAndFeel& look = editor.look;
    for (int skin = 0; skin < 4; ++skin)
    {
        SCOPED_TRACE(skin);
        look.setCurrentLcdLF(skin);
        const auto& s = kSkins[skin];
        // Built anew for each skin, after the switch, so the label takes its colours at
        // construction and needs no change message.
        CQLcdLabel label({}, "LCD 42", look);
        label.setBounds(0, 0, 80, 15);
        auto image = ui_test::snapshot(label);
        ui_test::saveSnapshot(image, "lcd-label-skin" + juce::String(skin));
        // The point (70, 2) lies near the top right corner, away from the text, so it shows the
        // fill alone. The checks of the highlight below read the same point.
        EXPECT_TRUE(near(pixel(image, 70, 2), s.back));
        EXPECT_GT(ui_test::countPixels(image, image.getBounds(), inkOn(s.fore, s.back)), 10) << "text in the fore colour";
        EXPECT_EQ(label.getFont().getHeight(), 10.0f);

        label.highlight(true);
        // Bright backs get darker and dark ones brighter. The brown back has brightness 197/255 =
        // 0.77 and is darkened; the dark blue one has 40/255 = 0.16 and is brightened.
        const auto expected = s.back.getBrightness() > 0.5f ? s.back.darker(0.2f) : s.back.brighter(0.2f);
        EXPECT_TRUE(near(pixel(ui_test::snapshot(label), 70, 2), expected));

        // The highlight is still on here, so the transparent back has to win over it.
        label.setTransparentBack(true);
        EXPECT_EQ(pixel(ui_test::snapshot(label), 70, 2).getAlpha(), 0) << "a transparent back shows no highlight";

        label.setBorders(true);
        // Borders are drawn even while the back is transparent; the point is on the top edge,
        // halfway along.
        EXPECT_TRUE(near(pixel(ui_test::snapshot(label), 40, 0), s.fore));
    }
    // Skin 0 is bright: its highlight is darker; skin 2 is dark: brighter.
    EXPECT_LT(kSkins[0].back.darker(0.2f).getBrightness(), kSkins[0].back.getBrightness());
    EXPECT_GT(kSkins[2].back.brighter(0.2f).getBrightness(), kSkins[2].back.getBrightness());
}

TEST_F(LookAndFeelTest, LcdLabelFollowsALookAndFeelChange)
{
    CQLookAndFeel& look = editor.look;
    CQLcdLabel label({}, "TEXT", look);
    label.setBounds(0, 0, 60, 15);
    look.setCurrentLcdLF(3);
    // The label was built in the brown skin and holds colours of its own, so it has to be told to
    // take them again after the switch.
    label.sendLookAndFeelChange();
    EXPECT_TRUE(near(pixel(ui_test::snapshot(label), 55, 2), kSkins[3].back));
    EXPECT_EQ(label.findColour(juce::TextEditor::backgroundColourId), kSkins[3].back);
    // The label sets this id for itself, as the back darkened by 0.2. The look-and-feel's own
    // value for the same id is the back brightened by 0.4, so the two must not be confused.
    EXPECT_EQ(label.findColour(juce::TextEditor::highlightColourId), kSkins[3].back.darker(0.2f));
}

TEST_F(LookAndFeelTest, LcdButtonDrawsOffOnHoveredAndDisabledStates)
{
    CQLookAndFeel& look = editor.look;
    // One bright and one dark skin are enough to cover both directions of the hover change.
    for (int skin : {0, 2})
    {
        SCOPED_TRACE(skin);
        look.setCurrentLcdLF(skin);
        const auto& s = kSkins[skin];
        CLcdButton button("Learn", look);
        button.setBounds(0, 0, 60, 15);

        auto off = ui_test::snapshot(button);
        ui_test::saveSnapshot(off, "lcd-button-off-skin" + juce::String(skin));
        // The point (3, 3) is inside the frame and left of the text, so it shows the button's fill
        // in each state.
        EXPECT_TRUE(near(pixel(off, 3, 3), s.back));
        EXPECT_TRUE(near(pixel(off, 30, 0), s.fore)) << "1-pixel frame";
        EXPECT_GT(ui_test::countPixels(off, {4, 4, 52, 7}, inkOn(s.fore, s.back)), 8);

        button.setState(juce::Button::buttonOver);
        // Hovering shifts the fill by 0.1, half the step a highlighted label uses, in the same
        // direction.
        const auto hover = s.back.getBrightness() > 0.5f ? s.back.darker(0.1f) : s.back.brighter(0.1f);
        EXPECT_TRUE(near(pixel(ui_test::snapshot(button), 3, 3), hover));

        // The button is still in the hovered state when it is switched on, which is what lets the
        // next check show that hovering leaves a lit button alone.
        button.setToggleState(true, juce::dontSendNotification);
        auto on = ui_test::snapshot(button);
        ui_test::saveSnapshot(on, "lcd-button-on-skin" + juce::String(skin));
        EXPECT_TRUE(near(pixel(on, 3, 3), s.fore)) << "inverted, and no hover change";
        // Ink and paper change places with the fill: the text is now in the back colour.
        EXPECT_GT(ui_test::countPixels(on, {4, 4, 52, 7}, inkOn(s.back, s.fore)), 8);

        button.setToggleState(false, juce::dontSendNotification);
        // Both the lit and the hovered state are taken back first, so that what follows shows the
        // effect of disabling alone.
        button.setState(juce::Button::buttonNormal);
        button.setEnabled(false);
        EXPECT_TRUE(near(pixel(ui_test::snapshot(button), 3, 3), s.back));
        // A disabled button is veiled with the back colour at half strength. The frame becomes a
        // mixture, for red in skin 0 about (196 + 43) / 2 = 120, while the fill checked above does
        // not change, being the same colour as the veil.
        EXPECT_TRUE(near(pixel(ui_test::snapshot(button), 30, 0), ui_test::over(s.back.withAlpha(0.5f), s.fore), 3));
    }
}

TEST_F(LookAndFeelTest, CloseCrossIsTwelvePixelsTintedInTheForeColour)
{
    CQLookAndFeel& look = editor.look;
    look.setCurrentLcdLF(2);
    CLcdCloseButton close(look);
    // No bounds have been set: the button gives itself this size when it is built.
    EXPECT_EQ(close.getWidth(), 12);
    EXPECT_EQ(close.getHeight(), 12);
    const auto fore = kSkins[2].fore;
    auto normal = ui_test::snapshot(close);
    ui_test::saveSnapshot(normal, "close-cross");
    EXPECT_TRUE(near(pixel(normal, 6, 6), fore)) << "the middle of the cross";
    // A point on one of the diagonal arms, with a wider tolerance than the centre, where the two
    // arms cross.
    EXPECT_TRUE(near(pixel(normal, 3, 3), fore, 30));
    EXPECT_EQ(pixel(normal, 6, 1).getAlpha(), 0) << "between the arms";
    EXPECT_EQ(pixel(normal, 0, 6).getAlpha(), 0);

    close.setState(juce::Button::buttonOver);
    EXPECT_TRUE(near(pixel(ui_test::snapshot(close), 6, 6), fore.brighter(0.2f)));
    close.setState(juce::Button::buttonDown);
    // Pressing brightens by 0.4, twice the step for hovering, and both start from the fore colour
    // and do not add up.
    EXPECT_TRUE(near(pixel(ui_test::snapshot(close), 6, 6), fore.brighter(0.4f)));

    close.setState(juce::Button::buttonNormal);
    look.setCurrentLcdLF(0);
    // The button was built in skin 2 and has to take its colour again. Its state is set back to
    // normal first, as the last check expects the fore colour without any brightening.
    close.sendLookAndFeelChange();
    EXPECT_TRUE(near(pixel(ui_test::snapshot(close), 6, 6), kSkins[0].fore));
}

// The box of a toggle button: where its outline and fill are drawn.
juce::Rectangle<int> tickBoxBounds(const juce::Image& image)
{
    // The low limit of 60 takes in the faint edges of the outline. The image must come from a
    // button without text, or the letters would widen the result.
    return ui_test::boundsOf(image, [](juce::Colour p) { return p.getAlpha() > 60; });
}

TEST_F(LookAndFeelTest, ToggleButtonSizesItsTickBoxAndTextByItsHeight)
{
    CQLookAndFeel& look = editor.look;
    struct Case
    {
        int height, tick, textLeft;
    };
    // The rows fit a tick size of height - 4 but at most 20, with the text 4 further right: height
    // 30 is capped at 20, while 16 gives 12 and 23 gives 19.
    for (const Case c : {Case{30, 20, 24}, Case{16, 12, 16}, Case{23, 19, 23}})
    {
        SCOPED_TRACE(c.height);
        juce::ToggleButton box;
        box.setLookAndFeel(&look);
        box.setBounds(0, 0, 120, c.height);
        const auto boxOnly = tickBoxBounds(ui_test::snapshot(box));
        // The box is measured in ninths of the tick size and is 6 of them wide and high. For
        // height 30 the unit is 2.22, so the box runs from x = 2 to about 15.3 and from y = 9.4 to
        // about 22.8.
        const float unit = static_cast<float>(c.tick) / 9.0f;
        const float top = static_cast<float>(c.height - c.tick) * 0.5f + 2.0f * unit;
        EXPECT_NEAR(boxOnly.getX(), 2.0f, 1.0f);
        EXPECT_NEAR(boxOnly.getRight(), 2.0f + 6.0f * unit, 1.5f);
        EXPECT_NEAR(boxOnly.getY(), top, 1.0f);
        EXPECT_NEAR(boxOnly.getBottom(), top + 6.0f * unit, 1.5f);

        box.setButtonText("MMMM");
        const auto withText = ui_test::snapshot(box);
        // The part to the right of the box is cut out so that the text alone is found. Positions
        // in the cut image start again at 0, which is why the next check adds the offset back.
        const auto text = ui_test::boundsOf(withText.getClippedImage({boxOnly.getRight() + 1, 0, 120 - boxOnly.getRight() - 1, c.height}),
                                            drawnIn(kSkins[0].fore));
        EXPECT_NEAR(text.getX() + boxOnly.getRight() + 1, c.textLeft, 2.0f) << "text starts at the text left";

        // The text is removed again because it is drawn in the same colour as the tick and would
        // count as part of it.
        box.setButtonText({});
        box.setToggleState(true, juce::dontSendNotification);
        const auto ticked = ui_test::boundsOf(ui_test::snapshot(box), drawnIn(kSkins[0].fore));
        EXPECT_LT(ticked.getY(), boxOnly.getY()) << "the tick rises above the box";
        box.setLookAndFeel(nullptr);
    }
}

TEST_F(LookAndFeelTest, ProtoolsColoursAndHighlightFrame)
{
    CQLookAndFeel& look = editor.look;
    // The numbers are the highlight indices that the controls receive. Those outside 0 to 3, here
    // 7 and -1, fall back to red.
    const std::pair<int, juce::Colour> table[] = {{0, juce::Colours::red},   {1, juce::Colours::yellow},
                                                  {2, juce::Colours::green}, {3, juce::Colours::blue},
                                                  {7, juce::Colours::red},   {-1, juce::Colours::red}};
    for (const auto& [type, colour] : table)
        EXPECT_EQ(look.getProtoolsColor(type), colour) << type;

    juce::Image image(juce::Image::ARGB, 40, 30, true);
    {
        // The inner block ends the drawing context before the pixels are read. The image starts
        // out cleared, so an alpha of 0 in the middle means that nothing was drawn there.
        juce::Graphics g(image);
        look.drawPTHighlight(g, 3, 0, 0, 39, 29);
    }
    EXPECT_TRUE(near(pixel(image, 1, 15), juce::Colours::blue, 30)) << "left side of the frame";
    EXPECT_TRUE(near(pixel(image, 20, 1), juce::Colours::blue, 30)) << "top side";
    EXPECT_EQ(pixel(image, 20, 15).getAlpha(), 0) << "the frame is hollow";
}

TEST_F(LookAndFeelTest, TooltipsAreTheirTextPlusFourteenByTen)
{
    TmLookAndFeel tm;
    const juce::Rectangle<int> screen(0, 0, 1280, 1024);
    // One text that fits on a line and one of 660 characters that has to wrap.
    for (const juce::String& text : {juce::String("Cutoff"), juce::String::repeatedString("long words ", 60)})
    {
        const auto layout = TmLookAndFeel::layoutTooltipText(text, juce::Colours::black);
        const auto bounds = tm.getTooltipBounds(text, {100, 100}, screen);
        // The margin is added before the fraction is cut off: a layout 37.6 wide gives 51.6 and so
        // 51. As a line is at most 400 wide, no tooltip exceeds 414.
        EXPECT_EQ(bounds.getWidth(), static_cast<int>(layout.getWidth() + 14.0f));
        EXPECT_EQ(bounds.getHeight(), static_cast<int>(layout.getHeight() + 10.0f));
        EXPECT_LE(layout.getWidth(), 400.0f);
    }
    const auto oneLine = TmLookAndFeel::layoutTooltipText("Cutoff", juce::Colours::black);
    const auto wrapped = TmLookAndFeel::layoutTooltipText(juce::String::repeatedString("long words ", 60), juce::Colours::black);
    EXPECT_EQ(oneLine.getNumLines(), 1);
    EXPECT_GT(wrapped.getNumLines(), 3);
    EXPECT_EQ(oneLine.getLine(0).runs[0]->font.getHeight(), 12.0f);
}

TEST_F(LookAndFeelTest, PanelDrawsItsImageScaledOrNothing)
{
    CPanel plain;
    plain.setBounds(0, 0, 40, 20);
    // A panel built without image data paints nothing at all, so whatever lies behind it stays
    // visible.
    EXPECT_EQ(ui_test::countPixels(ui_test::snapshot(plain), {0, 0, 40, 20}, [](juce::Colour p) { return p.getAlpha() > 0; }), 0);

    CPanel withImage(BinaryBitmap::about_rect_png, BinaryBitmap::about_rect_pngSize);
    withImage.setBounds(0, 0, 94, 40); // twice the image's size
    const auto image = LUMVANE_IMAGE(about_rect);
    const auto painted = ui_test::snapshot(withImage);
    // At twice the size, image point (10, 0) lands on (20, 0) and (0, 10) on (0, 20). Alpha is
    // compared on two edges, which shows that the picture is stretched over the panel and not
    // drawn at its own size in a corner.
    EXPECT_EQ(pixel(painted, 20, 0).getAlpha(), image.getPixelAt(10, 0).getAlpha());
    EXPECT_EQ(pixel(painted, 0, 20).getAlpha(), image.getPixelAt(0, 10).getAlpha());
    EXPECT_FALSE(withImage.getWantsKeyboardFocus());
}

TEST(GuiIds, RangesRouteToValueHighlightAndGhost)
{
    using gui_ids::Delivery;
    struct Case
    {
        int id;
        Delivery delivery;
        int parameter;
    };
    // Each range is 100000 ids wide, and the parameter is the id less the start of its range:
    // 100026 is the highlight of 26 and 200005 the ghost of 5. The cases sit on both sides of each
    // border, where an error of one would send a message to the wrong kind.
    for (const Case c : {Case{0, Delivery::value, 0}, Case{99999, Delivery::value, 99999},
                         Case{100000, Delivery::highlight, 0}, Case{100026, Delivery::highlight, 26},
                         Case{199999, Delivery::highlight, 99999}, Case{200000, Delivery::ghost, 0},
                         Case{200005, Delivery::ghost, 5}})
    {
        const auto r = gui_ids::route(c.id);
        EXPECT_EQ(r.delivery, c.delivery) << c.id;
        EXPECT_EQ(r.parameter, c.parameter) << c.id;
    }
}

} // namespace
