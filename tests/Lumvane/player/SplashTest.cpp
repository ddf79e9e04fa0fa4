// The start-up splash on a display: shown by a start-up on the message thread,
// gone by itself after its delay or at once when asked; and the controller
// keyboard's connect splash. The last pictures of both are left in
// <build>/test-shots/ (splash.png, connect-splash.png) to be looked at.
#include "PlayerKeyboardFixture.h"

#include "Lumvane/ui/CSplashScreen.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Tmo32Splash.h"

#include <cstdlib>

namespace player_test {
namespace {

using testing_support::runMessageLoopUntil;

// The picture of a window, left in <build>/test-shots/<name>.png to be looked at.
void keepPicture(juce::Component& component, const char* name)
{
    const char* build = std::getenv("LUMVANE_BINARY_DIR");
    if (build == nullptr)
        return;
    const juce::File file = juce::File(build).getChildFile("test-shots").getChildFile(juce::String(name) + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(component.createComponentSnapshot(component.getLocalBounds()), out);
}

class Splash : public PlayerTest
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
    }
    void TearDown() override { CSplashScreen::deleteAllNow(); }

};

TEST_F(Splash, ATextSetBeforeShowingIsTheFirstOneDrawn)
{
    auto* splash = new CSplashScreen();
    EXPECT_EQ(splash->getText(), "base text");
    splash->updateText("Initialize instruments");
    juce::Image image = LUMVANE_IMAGE(splash);
    splash->show(&image);
    EXPECT_EQ(CSplashScreen::showing(), splash);
    EXPECT_TRUE(splash->isOnDesktop());
    EXPECT_EQ(splash->getWidth(), 472);
    EXPECT_EQ(splash->getHeight(), 265);
    const juce::Rectangle<int> screen =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ(splash->getBounds().getCentre(), screen.getCentre());

    const juce::Image drawn = splash->createComponentSnapshot(splash->getLocalBounds());
    int dark = 0;
    for (int y = 175; y < 194; ++y)
        for (int x = 253; x < 400; ++x)
            dark += drawn.getPixelAt(x, y).getBrightness() < 0.35f ? 1 : 0;
    EXPECT_GT(dark, 30) << "the progress text on its light band";
    keepPicture(*splash, "splash");
}

TEST_F(Splash, DeleteAllNowRemovesItAtOnceAndNothingFiresAfterwards)
{
    CSplashScreen::deleteAllNow(); // none showing: nothing
    auto* splash = new CSplashScreen();
    juce::Image image = LUMVANE_IMAGE(splash);
    splash->show(&image);
    splash->deleteIn(500);
    runMessageLoopUntil([] { return false; }, 100);
    ASSERT_EQ(CSplashScreen::showing(), splash);
    CSplashScreen::deleteAllNow();
    EXPECT_EQ(CSplashScreen::showing(), nullptr);
    EXPECT_EQ(CSplashScreen::fading(), nullptr);
    runMessageLoopUntil([] { return false; }, 800);
}

TEST_F(Splash, AfterItsDelayItFadesOutAndGoes)
{
    auto* splash = new CSplashScreen();
    juce::Image image = LUMVANE_IMAGE(splash);
    splash->show(&image);
    splash->deleteIn(300);
    EXPECT_TRUE(runMessageLoopUntil([&] { return CSplashScreen::fading() == splash; }, 2000));
    EXPECT_EQ(CSplashScreen::showing(), nullptr);
    EXPECT_TRUE(runMessageLoopUntil([] { return CSplashScreen::fading() == nullptr; }, 3000));
}

TEST_F(Splash, AStartUpOnTheMessageThreadShowsItWithItsTexts)
{
    installProbes({0});
    create();
    player->prepareToPlay(44100.0, 512);
    CSplashScreen* splash = CSplashScreen::showing();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getText(), "Initialization complete");
    // It goes by itself half a second later, fading out for a second.
    EXPECT_TRUE(runMessageLoopUntil([] { return CSplashScreen::showing() == nullptr; }, 2000));
    // The player takes a splash still fading with it.
    stop();
    EXPECT_EQ(CSplashScreen::fading(), nullptr);
}

class KeyboardSplash : public PlayerKeyboardTest
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
    }
    void TearDown() override { CSplashScreen::deleteAllNow(); }

    static Tmo32Splash* connectSplash()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* splash = dynamic_cast<Tmo32Splash*>(juce::Desktop::getInstance().getComponent(i)))
                return splash;
        return nullptr;
    }
};

// The player hands the mapper its connect splash: shown when the keyboard is
// found, in skin 0, and taken with the player.
TEST_F(KeyboardSplash, TheKeyboardsConnectionShowsItsSplash)
{
    installProbes({0});
    createWithKeyboard({});
    player->prepareToPlay(44100.0, 512);
    CSplashScreen::deleteAllNow();
    EXPECT_EQ(connectSplash(), nullptr);
    exchange();
    juce::Component::SafePointer<Tmo32Splash> splash(connectSplash());
    ASSERT_NE(splash.getComponent(), nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->getBackgroundColour(), juce::Colour(196, 197, 157));
    keepPicture(*splash, "connect-splash");
    stop();
    EXPECT_EQ(splash.getComponent(), nullptr);
}

} // namespace
} // namespace player_test
