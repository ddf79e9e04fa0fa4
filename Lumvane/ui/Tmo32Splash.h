// The controller keyboard's connect splash: the tmo32splash picture as a
// silhouette in one of four colour schemes, on the desktop for a while or
// until the next mouse click.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class Tmo32Splash : public juce::SplashScreen
{
public:
    static constexpr int kNumSkins = 4;
    static constexpr int kShowMs = 2000;

    // On the desktop at once (the framework's splash), still empty; a skin
    // outside 0..3 is taken as the nearest one.
    explicit Tmo32Splash(int skin);

    // Sizes the splash to `image`, centred, and has it delete itself after
    // `milliseconds` or at the next mouse click.
    void show(juce::Image* image, int milliseconds, bool dropShadow);

    // The skin's background at alpha 0.9 and the picture filled with the
    // skin's foreground colour.
    void paint(juce::Graphics&) override;

    juce::Colour getBackgroundColour() const { return mBackground[mSkin]; }
    juce::Colour getForegroundColour() const { return mForeground[mSkin]; }

    // The connect splash as the controller-keyboard mapper shows it: a new
    // splash with the embedded picture for kShowMs. Null, and nothing shown,
    // off the message thread.
    static Tmo32Splash* showConnectSplash(int skin);

private:
    juce::Colour mBackground[kNumSkins];
    juce::Colour mForeground[kNumSkins];
    int mSkin;
    juce::Image mImage;
};
