// How the browser page looks: the page image over the panel leaves every
// child inside its transparent LCD window, and the page in each of the four
// skins, with and without the preset editor, for people to look at
// (<build>/ui-snapshots/browser-*.png).
#include "BrowserFixture.h"

#include "Lumvane/ui/CPresetEdit.h"
#include "Lumvane/ui/CPresetFilter.h"
#include "Lumvane/ui/CPresetIdCard.h"
#include "Lumvane/ui/CPresetList.h"
#include "Lumvane/ui/Images.h"

namespace {

namespace L = lumvane::ui::layout;
using testing_support::deliverPendingMessages;
using ui_test::near;
using ui_test::pixel;

// The preset page as the editor shows it: its background and the panel at (0, 30).
class PresetPage : public juce::Component
{
public:
    explicit PresetPage(juce::Component& panel)
    {
        setSize(L::kEditorWidth, L::kPresetPageHeight);
        addAndMakeVisible(panel);
    }
    void paint(juce::Graphics& g) override { g.drawImageAt(mBackground, 0, 0); }

private:
    juce::Image mBackground = LUMVANE_IMAGE(anim1_6);
};

class BrowserLook : public ui_test::BrowserTest
{
};

TEST_F(BrowserLook, EveryChildLiesInTheTransparentWindowOfThePageImage)
{
    auto& p = makePanel();
    const juce::Image overlay = LUMVANE_IMAGE(fond);
    const int top = CPresetPanel::kImageTop;
    const auto transparent = [&](juce::Rectangle<int> area) {
        return ui_test::countPixels(overlay, area.translated(0, top), [](juce::Colour c) { return c.getAlpha() != 0; }) == 0;
    };
    for (auto* child : p.getChildren())
        EXPECT_TRUE(transparent(child->getBounds())) << child->getName() << " " << child->getBounds().toString();
    // The window itself: clear inside, the panel's metal right outside it,
    // and filled with the LCD colour behind.
    const auto window = L::kLcdWindow.translated(0, -top).rect();
    EXPECT_TRUE(transparent(window.reduced(L::kLcdWindowCorner)));
    for (const auto& outside : {juce::Point<int>(window.getX() - 1, window.getCentreY()),
                                juce::Point<int>(window.getRight(), window.getCentreY()),
                                juce::Point<int>(window.getCentreX(), window.getY() - 1),
                                juce::Point<int>(window.getCentreX(), window.getBottom())})
        EXPECT_EQ(overlay.getPixelAt(outside.x, outside.y + top).getAlpha(), 255) << outside.toString();
    EXPECT_TRUE(L::kPresetLcdFill.rect().contains(window));

    const auto image = ui_test::snapshot(p);
    const auto back = editor.look.getLcdBackColour(-1);
    EXPECT_TRUE(near(pixel(image, window.getX() + 4, window.getY() + 4), back)) << "LCD colour in the window";
    EXPECT_FALSE(near(pixel(image, window.getX() - 3, window.getCentreY()), back)) << "the page image outside it";
}

TEST_F(BrowserLook, ThePageInEachSkin)
{
    // An engine with every performance setting.
    player.perfCapability = {{1, 0x10000 | (12 << 8)}, {2, 7}, {3, 0xffff}, {4, 0x7fffffff}, {5, 1}};
    player.perfValue = {{1, 3}, {2, 2}, {3, 7}, {4, 19}, {5, -1}};
    player.voices = 8;
    auto& p = makePanel();
    PresetPage page(p);
    CQPreset* current = presetById("U1006"); // PELLIX
    makeCurrent(current);
    db.setFilter("instrument_name", "PELLIX", true);
    db.setFilter("instrument_name", "AMBREL", true);
    db.setAttribute(current, lumvane::vocabulary::kFavourite, "yes");
    deliverPendingMessages();
    editor.browsables[5]->setBrowseFocus(true);

    for (int skin = 0; skin < CQLookAndFeel::kNumSkins; ++skin)
    {
        SCOPED_TRACE(skin);
        editor.look.setCurrentLcdLF(skin);
        p.sendLookAndFeelChange();
        p.presetEditor().setVisible(false);
        const auto browser = ui_test::snapshot(page);
        ui_test::saveSnapshot(browser, "browser-skin" + juce::String(skin));
        p.presetEditor().setVisible(true);
        const auto form = ui_test::snapshot(page);
        ui_test::saveSnapshot(form, "browser-editor-skin" + juce::String(skin));

        // The skin reaches the list, the labels and the editor.
        const auto back = editor.look.getLcdBackColour(-1);
        const auto at = [&](const juce::Image& image, juce::Component& c, int x, int y) {
            const auto point = page.getLocalPoint(&c, juce::Point<int>(x, y));
            return pixel(image, point.x, point.y);
        };
        EXPECT_TRUE(near(at(browser, p.list(), 150, 235), back));
        EXPECT_TRUE(near(at(browser, p.entryCount(), 122, 6), back));
        EXPECT_TRUE(near(at(form, p.presetEditor(), 300, 140), back));
    }

    // A factory preset: its name, type and characteristics greyed.
    editor.look.setCurrentLcdLF(0);
    p.sendLookAndFeelChange();
    makeCurrent(db.getPreset(1));
    ui_test::saveSnapshot(ui_test::snapshot(page), "browser-editor-factory-skin0");

    // The arrow in a narrow column.
    db.sortBy(lumvane::vocabulary::kCpuUsage);
    db.sortBy(lumvane::vocabulary::kCpuUsage);
    deliverPendingMessages();
    ui_test::saveSnapshot(ui_test::snapshot(p.list()), "browser-list-cpu-descending");
}

} // namespace
