/*
 * Fills a translucent ground with the scheme's colour and draws the picture over it as a
 * one-colour silhouette. showConnectSplash makes the object on the heap and passes the embedded
 * picture to show, whose delayed deletion then ends its life, so callers must not delete it.
 */
#include "Lumvane/ui/Tmo32Splash.h"

#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"

Tmo32Splash::Tmo32Splash(int skin)
    : juce::SplashScreen({}, lumvane::ui::layout::kConnectSplashWidth, lumvane::ui::layout::kConnectSplashHeight, false),
      mBackground{{196, 197, 157}, {207, 224, 240}, {8, 24, 40}, {8, 38, 28}},
      mForeground{{43, 43, 35}, {74, 101, 131}, {224, 227, 232}, {150, 184, 151}},
      mSkin(juce::jlimit(0, kNumSkins - 1, skin))
{
}

void Tmo32Splash::show(juce::Image* image, int milliseconds, bool dropShadow)
{
    // A null image keeps the picture and size the splash already has; an invalid one leaves the
    // size alone.
    if (image != nullptr)
        mImage = *image;
    if (mImage.isValid())
        centreWithSize(mImage.getWidth(), mImage.getHeight());
    if (dropShadow)
        if (auto* peer = getPeer())
            addToDesktop(peer->getStyleFlags() | juce::ComponentPeer::windowHasDropShadow);
    repaint();
    deleteAfterDelay(juce::RelativeTime::milliseconds(milliseconds), true);
}

void Tmo32Splash::paint(juce::Graphics& g)
{
    g.fillAll(mBackground[mSkin].withAlpha(0.9f));
    g.setColour(mForeground[mSkin]);
    // The final true paints the current colour through the picture's alpha channel.
    if (mImage.isValid())
        g.drawImage(mImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, true);
}

Tmo32Splash* Tmo32Splash::showConnectSplash(int skin)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || !manager->isThisTheMessageThread())
        return nullptr;
    auto* splash = new Tmo32Splash(skin);
    juce::Image picture = LUMVANE_IMAGE(tmo32splash);
    splash->show(&picture, kShowMs, false);
    return splash;
}
