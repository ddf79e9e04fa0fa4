// The start-up splash and the controller connect splash: size, centring,
// texts, the deadline with the injected clock, removal, and no window off the
// message thread.
#include "Lumvane/ui/CSplashScreen.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/Tmo32Splash.h"
#include "harness/UiHarness.h"

#include <thread>

namespace {

namespace L = lumvane::ui::layout;
using ui_test::near;
using ui_test::pixel;

// A splash lives on after the code that created it and may remove itself, so the tests hold it in
// a SafePointer wherever they need to see it go.
class SplashTest : public ui_test::UiTest
{
protected:
    // Splashes are made with plain new and static state keeps track of them, so one left by a test
    // would show up in the next. Running animations are dropped too, with false so that components
    // are not moved to their final places.
    ~SplashTest() override
    {
        CSplashScreen::deleteAllNow();
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
    }

    // Returns a splash already on show. The caller does not delete it as a rule: it goes through
    // its own deadline, deleteAllNow or the fixture's destructor. An empty `text` leaves the
    // default text in place.
    CSplashScreen* shownSplash(const juce::String& text = {})
    {
        auto* splash = new CSplashScreen();
        if (text.isNotEmpty())
            splash->updateText(text);
        // The macro's argument names the picture, not the local pointer of the same name.
        juce::Image image = LUMVANE_IMAGE(splash);
        splash->show(&image);
        return splash;
    }

    // Pixels of `a` and `b` that differ, as a bounding box.
    static juce::Rectangle<int> difference(const juce::Image& a, const juce::Image& b)
    {
        // The box starts inside out, so the first differing pixel sets all four sides. `right`
        // still at -1 at the end means that no pixel differed. Only the area of `a` is scanned, so
        // both images should have the same size.
        int left = a.getWidth(), top = a.getHeight(), right = -1, bottom = -1;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                {
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                }
        // `right` and `bottom` are the last differing pixels, hence the + 1: a single pixel at (4,
        // 7) gives a box at (4, 7) of size 1 by 1.
        return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(left, top, right - left + 1, bottom - top + 1);
    }
};

TEST_F(SplashTest, ShowsTheImageCentredOnTheMainDisplayAsAnOpaqueWindow)
{
    const int before = juce::Desktop::getInstance().getNumComponents();
    auto* splash = shownSplash();
    EXPECT_EQ(CSplashScreen::showing(), splash);
    EXPECT_TRUE(splash->isOnDesktop());
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), before + 1);
    EXPECT_EQ(splash->getWidth(), L::kSplashWidth);
    EXPECT_EQ(splash->getHeight(), L::kSplashHeight);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // One pixel of tolerance covers the rounding when an odd difference in size is halved.
    EXPECT_NEAR(splash->getBounds().getCentreX(), area.getCentreX(), 1);
    EXPECT_NEAR(splash->getBounds().getCentreY(), area.getCentreY(), 1);
    EXPECT_TRUE(splash->isOpaque());
    EXPECT_FALSE(splash->isAlwaysOnTop());
    // An assertion that ends the test, because the next two lines dereference the peer.
    ASSERT_NE(splash->getPeer(), nullptr);
    EXPECT_NE(splash->getPeer()->getStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    EXPECT_EQ(splash->getPeer()->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
}

TEST_F(SplashTest, ATextSetBeforeShowIsDrawnInTheBoxOnOneLine)
{
    // The baseline must have no text at all. A new splash starts with "base text", so it is
    // cleared explicitly before the snapshot.
    auto* plain = new CSplashScreen();
    plain->updateText({});
    EXPECT_EQ(CSplashScreen().getText(), "base text");
    juce::Image image = LUMVANE_IMAGE(splash);
    plain->setSize(image.getWidth(), image.getHeight());
    plain->show(&image);
    const auto empty = ui_test::snapshot(*plain);
    // Removed by hand before the next splash is made, so the two are not on show together.
    delete plain;

    auto* splash = shownSplash("Initialize instruments");
    const auto drawn = ui_test::snapshot(*splash);
    ui_test::saveSnapshot(drawn, "splash");
    // The two snapshots differ in their text alone, so the differing pixels outline what was
    // drawn.
    const auto changed = difference(empty, drawn);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_TRUE(L::kSplashText.rect().contains(changed));
    // Dark text on the light band.
    EXPECT_GT(ui_test::countPixels(drawn, L::kSplashText.rect(), [](juce::Colour p) { return p.getBrightness() < 0.35f; }), 20);

    // Four copies of the phrase are far too wide for the box. The text is also changed after show
    // this time, so the new one has to appear on a splash already on screen.
    splash->updateText(juce::String::repeatedString("Initialize the whole preset database ", 4));
    const auto squeezed = ui_test::snapshot(*splash);
    ui_test::saveSnapshot(squeezed, "splash-long-text");
    const auto longChanged = difference(empty, squeezed);
    EXPECT_TRUE(L::kSplashText.rect().getIntersection(drawn.getBounds()).contains(longChanged)) << "never wraps";
}

// The deadline is 100000 + 500. The ticks at 200, 400 and exactly 500 leave the splash alone,
// since the deadline must be passed and not just reached; the tick at 600 starts the fade. While
// fading, the splash is no longer the showing one but is still alive.
TEST_F(SplashTest, DeletesItselfAfterTheDelayTestedEvery200Ms)
{
    juce::Component::SafePointer<CSplashScreen> splash(shownSplash());
    splash->deleteIn(500);
    EXPECT_TRUE(splash->isTimerRunning());
    EXPECT_EQ(splash->getTimerInterval(), 200);
    for (int elapsed : {200, 400, 500})
    {
        clock.set(100000 + static_cast<juce::uint32>(elapsed));
        // The tick is called directly after setting the clock, so the test does not wait for the
        // real timer.
        splash->timerCallback();
        ASSERT_NE(splash.getComponent(), nullptr) << elapsed;
    }
    clock.set(100600);
    splash->timerCallback();
    EXPECT_EQ(CSplashScreen::showing(), nullptr);
    EXPECT_EQ(CSplashScreen::fading(), splash.getComponent());
    EXPECT_TRUE(juce::Desktop::getInstance().getAnimator().isAnimating(splash.getComponent())) << "it fades out";
    // Taken at once, mid-fade.
    CSplashScreen::deleteAllNow();
    EXPECT_EQ(splash.getComponent(), nullptr);
    EXPECT_FALSE(juce::Desktop::getInstance().getAnimator().isAnimating());
}

TEST_F(SplashTest, DeleteAllNowRemovesTheSplashAtOnceOrDoesNothing)
{
    // With no splash at all the call must simply return.
    CSplashScreen::deleteAllNow();
    EXPECT_EQ(CSplashScreen::showing(), nullptr);

    juce::Component::SafePointer<CSplashScreen> splash(shownSplash());
    splash->deleteIn(500);
    clock.advance(100);
    CSplashScreen::deleteAllNow();
    EXPECT_EQ(splash.getComponent(), nullptr);
    EXPECT_EQ(CSplashScreen::showing(), nullptr);
    // Goes past the deadline of the deleted splash, 1100 ms after deleteIn(500), and runs the
    // messages: anything still pending for it would now touch a deleted object.
    clock.advance(1000);
    testing_support::deliverPendingMessages();
}

// Showing a second splash replaces the first as the registered one without deleting it. When the
// first then fades, it must not clear a registration that is no longer its own, and deleteAllNow
// has to take both.
TEST_F(SplashTest, AnEarlierSplashGoingAwayLeavesTheShowingOneRegistered)
{
    juce::Component::SafePointer<CSplashScreen> first(shownSplash());
    juce::Component::SafePointer<CSplashScreen> second(shownSplash());
    EXPECT_EQ(CSplashScreen::showing(), second.getComponent());
    first->deleteIn(0);
    // With a delay of 0 the deadline is the present moment, and it has to be passed, so the clock
    // moves on by 1 ms.
    clock.advance(1);
    first->timerCallback();
    EXPECT_EQ(CSplashScreen::fading(), first.getComponent());
    EXPECT_EQ(CSplashScreen::showing(), second.getComponent());
    CSplashScreen::deleteAllNow();
    EXPECT_EQ(first.getComponent(), nullptr);
    EXPECT_EQ(second.getComponent(), nullptr);
}

TEST_F(SplashTest, NoWindowOffTheMessageThread)
{
    const int before = juce::Desktop::getInstance().getNumComponents();
    CSplashScreen* made = nullptr;
    // The join makes `made` ready to read here and ensures that the calls on the other thread are
    // over.
    std::thread([&] {
        made = new CSplashScreen();
        made->updateText("Initialize instruments");
        juce::Image image(juce::Image::RGB, 10, 10, true);
        made->show(&image);
    }).join();
    // Gives a window requested by message the chance to appear, so the unchanged count also rules
    // out a late one.
    testing_support::deliverPendingMessages();
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), before);
    EXPECT_FALSE(made->isOnDesktop());
    EXPECT_EQ(CSplashScreen::showing(), nullptr);
    EXPECT_EQ(made->getText(), "Initialize instruments");
    // It was never registered as showing, so deleteAllNow would not reach it and the test deletes
    // it itself.
    delete made;

    // From another thread, deleteAllNow hands the deletion to the message thread.
    juce::Component::SafePointer<CSplashScreen> splash(shownSplash());
    std::thread([] { CSplashScreen::deleteAllNow(); }).join();
    // Still alive after the join, because no messages have run yet; the deletion takes place in
    // the next line.
    EXPECT_NE(splash.getComponent(), nullptr);
    testing_support::deliverPendingMessages();
    EXPECT_EQ(splash.getComponent(), nullptr);

    // Starts as a non-null value that is never dereferenced, so the null checked below can only
    // come from showConnectSplash.
    Tmo32Splash* connect = reinterpret_cast<Tmo32Splash*>(1);
    std::thread([&] { connect = Tmo32Splash::showConnectSplash(0); }).join();
    EXPECT_EQ(connect, nullptr);
}

// Skins 0 to 2 have their own colours, and 7 gets the same pair as 3. The background is painted at
// 90 percent opacity, the silhouette opaque.
TEST_F(SplashTest, ConnectSplashPaintsThePictureInItsSkinColours)
{
    struct Case
    {
        int skin;
        juce::Colour back, fore;
    };
    for (const Case c : {Case{2, {8, 24, 40}, {224, 227, 232}}, Case{0, {196, 197, 157}, {43, 43, 35}},
                         Case{1, {207, 224, 240}, {74, 101, 131}}, Case{3, {8, 38, 28}, {150, 184, 151}},
                         Case{7, {8, 38, 28}, {150, 184, 151}}})
    {
        SCOPED_TRACE(c.skin);
        juce::Component::SafePointer<Tmo32Splash> splash(new Tmo32Splash(c.skin));
        juce::Image picture = LUMVANE_IMAGE(tmo32splash);
        splash->show(&picture, 10000, false);
        EXPECT_EQ(splash->getWidth(), L::kConnectSplashWidth);
        EXPECT_EQ(splash->getHeight(), L::kConnectSplashHeight);
        const auto image = ui_test::snapshot(*splash);
        if (c.skin == 2 || c.skin == 0)
            ui_test::saveSnapshot(image, "connect-splash-skin" + juce::String(c.skin));
        // A pixel outside the silhouette and one inside it.
        juce::Point<int> outside, inside;
        // The origin doubles as "not found yet". If the pixel at (0, 0) itself matches, a later
        // match may replace it, which is just as good a sample. Demanding alpha 0 or 255 exactly
        // keeps the soft edges out, where both colours mix.
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const int a = picture.getPixelAt(x, y).getAlpha();
                if (a == 0 && outside.isOrigin())
                    outside = {x, y};
                if (a == 255 && inside.isOrigin())
                    inside = {x, y};
            }
        // Positions found in the picture are used in the snapshot as they are, so the picture has
        // to be drawn at the origin and unscaled.
        EXPECT_TRUE(near(pixel(image, outside.x, outside.y), c.back.withAlpha(0.9f), 2));
        EXPECT_TRUE(near(pixel(image, inside.x, inside.y), c.fore, 2));
        delete splash.getComponent();
    }
}

TEST_F(SplashTest, AClickRemovesTheConnectSplashBeforeItsTime)
{
    juce::Component::SafePointer<Tmo32Splash> splash(Tmo32Splash::showConnectSplash(0));
    ASSERT_NE(splash.getComponent(), nullptr);
    EXPECT_TRUE(splash->isOnDesktop());
    // The condition is never true, so this just runs the message loop for 150 ms, to show that the
    // splash stays up without a click.
    testing_support::runMessageLoopUntil([] { return false; }, 150);
    ASSERT_NE(splash.getComponent(), nullptr) << "2 seconds to go";
    ui_test::Mouse mouse;
    mouse.click(*splash, {250, 70});
    // The removal may come through a later message, so the loop runs until the SafePointer turns
    // null, for 2 seconds at most.
    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return splash.getComponent() == nullptr; }, 2000));
}

} // namespace
