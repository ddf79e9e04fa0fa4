// The about panel: its layout, the option toggles and the preferences they
// change, the skin menu through the dialogs seam, the close cross, and the
// credits scrolling on the injected clock.
#include "Lumvane/ui/CAboutPanel.h"
#include "Lumvane/ui/CImageButton.h"
#include "Lumvane/ui/CLcdCloseButton.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/WidgetSupport.h"
#include "harness/UiHarness.h"

namespace {

using ui_test::Mouse;
namespace layout = lumvane::ui::layout;

class AboutPanelTest : public ui_test::UiTest
{
protected:
    AboutPanelTest()
    {
        // The editor's share of a skin change: store it, tell the components.
        editor.onSkinChanged = [this] {
            // The skin is stored first, so that components reacting to the change message on the
            // next line already find the new one.
            instrument.setLcdSkin(editor.look.getCurrentLcdLF());
            window.sendLookAndFeelChange();
        };
        window.setSize(layout::kAboutWidth, layout::kAboutHeight);
    }

    std::unique_ptr<CAboutPanel> makePanel()
    {
        auto panel = std::make_unique<CAboutPanel>(&instrument, &editor, editor.look);
        // Added without being shown, so each test that needs a visible panel calls setVisible
        // itself. The panel is a local of the test and goes before the window, a member of the
        // fixture.
        window.addChildComponent(*panel);
        return panel;
    }

    static std::vector<juce::String> lines(const juce::String& text)
    {
        std::vector<juce::String> out;
        for (const auto& line : juce::StringArray::fromLines(text))
            out.push_back(line);
        return out;
    }

    juce::Component window;
    Mouse mouse;
};

TEST_F(AboutPanelTest, ItsControlsSitInTheFramesOfItsPicture)
{
    auto panel = makePanel();
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, 739, 205));
    EXPECT_FALSE(panel->isVisible()) << "the editor shows it";
    EXPECT_EQ(panel->skinSelector().getBounds(), juce::Rectangle<int>(232, 63, 41, 16));
    EXPECT_EQ(panel->skinSelector().getText(), "BROWN");
    // Pairs of option id and top edge; all three toggles share the same x and size.
    const std::pair<int, int> toggles[] = {{CAboutPanel::kAnimation, 82}, {CAboutPanel::kPopupOnClick, 124},
                                           {CAboutPanel::kPopupOnRest, 143}};
    for (const auto& [id, y] : toggles)
    {
        auto& toggle = panel->option(id);
        EXPECT_EQ(toggle.getBounds(), juce::Rectangle<int>(231, y, 43, 16)) << id;
        EXPECT_TRUE(toggle.isToggleMode());
        // The id that finds a toggle through option() must also be stored on the component as a
        // property.
        EXPECT_EQ(lumvane::ui::intProperty(toggle, lumvane::ui::kQuenvarIdProperty, -1), id);
    }
    // Every framed control lies inside its frame.
    const juce::Rectangle<int> framed[] = {panel->skinSelector().getBounds(), panel->option(1).getBounds(),
                                           panel->option(3).getBounds(), panel->option(2).getBounds()};
    // A frame spans x 230 to 277 and a toggle 231 to 274, which leaves one pixel free on the left
    // and three on the right.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(juce::Rectangle<int>(230, layout::kAboutFrameY[i], 47, 20).contains(framed[i])) << i;

    // Four labels share the top edge of their control. The one at 101 is the heading of the two
    // popup options and has no control.
    const std::pair<const char*, int> labels[] = {{"LCD COLOR", 63},
                                                  {"SHOW ANIMATION", 82},
                                                  {"SHOW CONTROL POPUP WHEN:", 101},
                                                  {"MOUSE CLICKS ON CONTROL", 124},
                                                  {"MOUSE RESTS ON CONTROL", 143}};
    // Stops here on a wrong count, as the loop indexes the labels.
    ASSERT_EQ(panel->labels().size(), std::size(labels));
    for (size_t i = 0; i < std::size(labels); ++i)
    {
        EXPECT_EQ(panel->labels()[i]->getText(), labels[i].first);
        EXPECT_EQ(panel->labels()[i]->getBounds(), juce::Rectangle<int>(50, labels[i].second, 200, 16));
    }
    EXPECT_EQ(panel->closeButton().getBounds(), juce::Rectangle<int>(688, 15, 12, 12));
    EXPECT_EQ(lumvane::ui::intProperty(panel->closeButton(), lumvane::ui::kQuenvarIdProperty, -1), CAboutPanel::kClose);
    EXPECT_EQ(panel->credits().getBounds(), juce::Rectangle<int>(305, 65, 200, 110));
    EXPECT_FALSE(panel->credits().isVisible());
}

TEST_F(AboutPanelTest, EachToggleShowsAndChangesItsPreference)
{
    // Set before the panel is made, and not all alike, so a toggle that ignores its preference
    // shows up.
    instrument.animation = 1;
    instrument.popupOver = 0;
    instrument.popupClic = 1;
    auto panel = makePanel();
    panel->setVisible(true);
    ui_test::DesktopWindow onScreen(window);
    EXPECT_TRUE(panel->option(CAboutPanel::kAnimation).getToggleState());
    EXPECT_FALSE(panel->option(CAboutPanel::kPopupOnRest).getToggleState());
    EXPECT_TRUE(panel->option(CAboutPanel::kPopupOnClick).getToggleState());

    struct Case
    {
        int id;
        // A function rather than a value, so that the preference is read anew after each click.
        std::function<int()> preference;
    };
    const Case cases[] = {{CAboutPanel::kAnimation, [&] { return instrument.animation; }},
                          {CAboutPanel::kPopupOnRest, [&] { return instrument.popupOver; }},
                          {CAboutPanel::kPopupOnClick, [&] { return instrument.popupClic; }}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto& toggle = panel->option(c.id);
        const bool before = toggle.getToggleState();
        // The middle of a toggle 43 wide and 16 high.
        mouse.click(toggle, {21, 8});
        EXPECT_EQ(toggle.getToggleState(), !before);
        // For the animation, which starts on, the first click must store 0 and the second 1; the
        // popup on rest starts off and goes 1, then 0.
        EXPECT_EQ(c.preference(), before ? 0 : 1);
        // The second click puts the option back, so the cases do not affect one another.
        mouse.click(toggle, {21, 8});
        EXPECT_EQ(toggle.getToggleState(), before);
        EXPECT_EQ(c.preference(), before ? 1 : 0);
    }
    // The toggles must leave the other LCD settings alone.
    EXPECT_EQ(instrument.assignationLcds, 0);
    EXPECT_EQ(editor.lcdModeChangedCalls, 0);
}

TEST_F(AboutPanelTest, TheSkinMenuRecoloursEveryLcdAndADismissedMenuNothing)
{
    auto panel = makePanel();
    panel->setVisible(true);
    ui_test::DesktopWindow onScreen(window);
    // Nearer the fore colour than the back colour.
    const auto isFore = [this](juce::Colour c) {
        // Sum of the differences in red, green and blue, enough to tell which of the two skin
        // colours a pixel is closer to.
        const auto distance = [c](juce::Colour to) {
            return std::abs(c.getRed() - to.getRed()) + std::abs(c.getGreen() - to.getGreen()) +
                   std::abs(c.getBlue() - to.getBlue());
        };
        // Pixels with low alpha are left out. The colours are fetched at each call, so the test
        // follows the current skin.
        return c.getAlpha() > 200 && distance(editor.look.getLcdForeColour(-1)) < distance(editor.look.getLcdBackColour(-1));
    };
    // Run after each change of skin. It takes a fresh snapshot and holds the panel against the
    // colours the look-and-feel has at that moment.
    const auto check = [&](const juce::String& name) {
        SCOPED_TRACE(name);
        const auto shown = ui_test::snapshot(*panel);
        const auto back = editor.look.getLcdBackColour(-1);
        // A spot near the lower left corner, clear of the controls. The panel's fill is the back
        // colour at 90 percent opacity.
        EXPECT_TRUE(ui_test::near(shown.getPixelAt(10, 190), back.withAlpha(0.9f), 2)) << "the panel's fill";
        EXPECT_EQ(panel->skinSelector().getText(), name);
        EXPECT_EQ(panel->skinSelector().findColour(juce::Label::textColourId), editor.look.getLcdForeColour(-1));
        EXPECT_EQ(panel->labels()[0]->findColour(juce::Label::textColourId), editor.look.getLcdForeColour(-1));
        // The pixel counts are lower bounds: they show that a part is drawn in the fore colour,
        // not its exact shape.
        EXPECT_GT(ui_test::countPixels(shown, {500, 55, 196, 100}, isFore), 500) << "the maker logo";
        EXPECT_GT(ui_test::countPixels(shown, {29, 9, 323, 47}, isFore), 500) << "the product logo";
        EXPECT_GT(ui_test::countPixels(shown, panel->option(1).getBounds(), isFore), 100) << "a toggle";
        // Two pixels are taken off each side so that the count comes from the text, not from the
        // edge.
        EXPECT_GT(ui_test::countPixels(shown, panel->skinSelector().getBounds().reduced(2), isFore), 25) << "the skin name";
        EXPECT_GT(ui_test::countPixels(shown, {230, 62, 47, 20}, isFore), 60) << "a frame";
        EXPECT_GT(ui_test::countPixels(shown, panel->closeButton().getBounds(), isFore), 10) << "the close cross";
    };
    check("BROWN");
    // Menu answers are one above the skin index, since a popup menu returns 0 when dismissed.
    // Answer 4 therefore selects skin 3.
    dialogs.menuAnswers = {4}; // "Green"
    mouse.click(panel->skinSelector(), {20, 8});
    EXPECT_EQ(dialogs.menusShown, 1);
    EXPECT_EQ(editor.look.getCurrentLcdLF(), 3);
    EXPECT_EQ(instrument.lcdSkin, 3);
    check("GREEN");
    ui_test::saveSnapshot(ui_test::snapshot(*panel), "about-panel-green");

    mouse.click(panel->skinSelector(), {20, 8}); // dismissed
    // A dismissed menu still counts as shown, but skin 3 stays.
    EXPECT_EQ(dialogs.menusShown, 2);
    EXPECT_EQ(editor.look.getCurrentLcdLF(), 3);
    check("GREEN");

    for (int skin = 0; skin < 4; ++skin)
    {
        dialogs.menuAnswers = {skin + 1};
        mouse.click(panel->skinSelector(), {20, 8});
        check(sLcdName[skin]);
        // Over the page, centred as the editor shows it.
        juce::Image page = LUMVANE_IMAGE(fond).createCopy();
        {
            juce::Graphics g(page);
            g.setColour(editor.look.getLcdBackColour(-1));
            // The colour goes over the page first and the page image is drawn again on top, so the
            // colour is left showing only through the transparent window.
            g.fillRect(layout::kLcdWindow.rect());
            g.drawImageAt(LUMVANE_IMAGE(fond), 0, 0);
            // Centred on (350, 350). Integer division gives 350 - 369 = -19 and 350 - 102 = 248,
            // so the panel begins left of the page edge.
            g.drawImageAt(ui_test::snapshot(*panel), 350 - 739 / 2, 350 - 205 / 2);
        }
        ui_test::saveSnapshot(page, "about-panel-over-page-skin" + juce::String(skin));
    }
}

TEST_F(AboutPanelTest, TheCloseCrossAsksTheEditorToHideIt)
{
    auto panel = makePanel();
    panel->setVisible(true);
    ui_test::DesktopWindow onScreen(window);
    mouse.click(panel->closeButton(), {6, 6});
    // Exactly one call, with false: the cross passes the request to the editor.
    EXPECT_EQ(editor.aboutBoxCalls, std::vector<bool>{false});
}

TEST_F(AboutPanelTest, TheCreditsHoldTheBuildLinesAndFiveSections)
{
    const auto text = lines(CScrollableText::text());
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text[0], "Brimvale 2.5 (22518M)");
    EXPECT_EQ(text[1], "May  6 2010 20:44:14");
    EXPECT_EQ(text[2], "");
    // Sections: heading, tab-indented lines, a blank line before the next.
    const std::pair<const char*, size_t> sections[] = {
        {"Developers : ", 7}, {"Graphics : ", 4}, {"Sound Designers : ", 33}, {"Manual : ", 5}, {"Third Party : ", 2}};
    size_t at = 3;
    for (const auto& [heading, count] : sections)
    {
        SCOPED_TRACE(heading);
        // Checked before each access, so a text that is too short fails instead of reading past
        // the end.
        ASSERT_LT(at, text.size());
        EXPECT_EQ(text[at++], heading);
        for (size_t i = 0; i < count; ++i, ++at)
        {
            ASSERT_LT(at, text.size());
            EXPECT_TRUE(text[at].startsWithChar('\t') && text[at].length() > 1) << text[at];
        }
        // The blank is optional, so the last section may end the text directly.
        if (at < text.size() && text[at].isEmpty())
            ++at;
    }
    // Also catches entries or sections that the table above does not list.
    EXPECT_EQ(at, text.size()) << "61 credit lines after the build lines";
    // Only the text after the last heading is searched, so a library named elsewhere does not
    // count.
    const juce::String thirdParty = juce::StringArray::fromLines(CScrollableText::text())
                                        .joinIntoString("\n")
                                        .fromFirstOccurrenceOf("Third Party : ", false, false);
    for (const char* library : {"JUCE", "GPL-3", "zlib", "libpng", "DejaVu"})
        EXPECT_TRUE(thirdParty.contains(library)) << library;
}

TEST_F(AboutPanelTest, TheCreditsStandTwoSecondsThenMoveUpTenPixelsASecond)
{
    auto panel = makePanel();
    auto& credits = panel->credits();
    const int h = credits.getHeight();
    ASSERT_EQ(h, 110);
    panel->setVisible(true);
    EXPECT_TRUE(credits.isVisible());
    EXPECT_TRUE(credits.isTimerRunning());
    // Shown from the top of the text: its first line at the top of the area.
    EXPECT_EQ(credits.getScrollOffset(), h);
    const auto isText = [](juce::Colour c) { return c.getAlpha() > 128; };
    const auto first = ui_test::snapshot(credits);
    ui_test::saveSnapshot(first, "credits-at-start");
    const auto top = ui_test::boundsOf(first, isText);
    ASSERT_FALSE(top.isEmpty());
    EXPECT_LE(top.getY(), 4);

    clock.advance(2000);
    // The timer callback is called by hand after moving the clock, so the result does not depend
    // on real time.
    credits.timerCallback();
    EXPECT_EQ(credits.getScrollOffset(), h) << "two seconds' pause";
    // At 100 ms a pixel, 550 ms is five and a half pixels. Only whole ones count, so the offset is
    // h + 5 and 50 ms are left over.
    clock.advance(550);
    credits.timerCallback();
    EXPECT_EQ(credits.getScrollOffset(), h + 5);
    const auto moved = ui_test::snapshot(credits);
    // Each row must equal the one five lower in the first picture. The last five rows are left out
    // because they show new text.
    for (int y = 0; y < h - 5; ++y)
        for (int x = 0; x < credits.getWidth(); x += 3)
            ASSERT_EQ(moved.getPixelAt(x, y), first.getPixelAt(x, y + 5)) << x << "," << y;

    // Once the whole text has passed it enters again from the bottom.
    const int length = credits.getScrollLength();
    // The scroll length includes the height of the area, so the text leaves completely before it
    // starts again.
    EXPECT_GT(length, h + 61 * 12) << "the whole text below one area of empty space";
    // From h + 5 this goes on to the full length and 30 pixels more. The wrap leaves 30, and the
    // 50 ms left over are too little for another pixel.
    clock.advance(static_cast<juce::uint32>((length - h - 5) * 100 + 100 * 30));
    credits.timerCallback();
    EXPECT_EQ(credits.getScrollOffset(), 30);
    const auto entering = ui_test::snapshot(credits);
    const auto bottom = ui_test::boundsOf(entering, isText);
    ASSERT_FALSE(bottom.isEmpty());
    // At offset 30 the text begins 30 pixels above the bottom, at y 80; one pixel of slack is
    // allowed.
    EXPECT_GE(bottom.getY(), h - 30 - 1);
    ui_test::saveSnapshot(entering, "credits-entering");

    // Hidden, it stops; shown again, it starts over.
    panel->setVisible(false);
    EXPECT_FALSE(credits.isTimerRunning());
    EXPECT_FALSE(credits.isVisible());
    panel->setVisible(true);
    EXPECT_EQ(credits.getScrollOffset(), h);
    // The pause applies again after reopening: 2000 ms of standing and 100 ms of movement make one
    // pixel.
    clock.advance(2100);
    credits.timerCallback();
    EXPECT_EQ(credits.getScrollOffset(), h + 1);
}

TEST_F(AboutPanelTest, TheCreditsAreDrawnInTheForeColour)
{
    auto panel = makePanel();
    panel->setVisible(true);
    for (int skin : {0, 3})
    {
        // The test sends no look-and-feel change itself, so the credits have to pick up the new
        // colour when they are drawn.
        editor.look.setCurrentLcdLF(skin);
        const auto shown = ui_test::snapshot(panel->credits());
        const auto fore = editor.look.getLcdForeColour(-1);
        EXPECT_EQ(ui_test::countPixels(shown, shown.getBounds(),
                                       [&](juce::Colour c) {
                                           // Alpha is set to full before comparing, so a smoothed
                                           // edge is judged by its colour and not by its coverage.
                                           return c.getAlpha() > 128 && !ui_test::near(c.withAlpha(juce::uint8(255)), fore, 3);
                                       }),
                  0);
        // Makes sure that text was drawn at all, since an empty picture would pass the check
        // above.
        EXPECT_GT(ui_test::countPixels(shown, shown.getBounds(), [](juce::Colour c) { return c.getAlpha() > 200; }), 300);
    }
}

} // namespace
