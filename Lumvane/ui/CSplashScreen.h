// The window shown while the player starts: the start-up picture and one line of
// progress text. Message thread only. After deleteIn() it goes once the time has
// passed (looked at every 200 ms): it fades out over one second while it shrinks
// to a tenth of its size, then deletes itself. deleteAllNow() deletes a splash
// showing or fading at once, so none outlives the player that showed it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CSplashScreen : public juce::Component, private juce::Timer
{
public:
    static constexpr int kPollMs = 200;
    static constexpr int kFadeMs = 1000;
    static constexpr int kFadeStepMs = 30;

    // Not on the desktop yet; text "base text".
    CSplashScreen();
    ~CSplashScreen() override;

    // Shows `image` centred on the screen in a borderless window of its size,
    // in front without taking the focus, becomes the splash showing, and lets
    // pending messages run so that it is drawn at once.
    void show(juce::Image* image);
    // Replaces the progress text and lets pending messages run.
    void updateText(const juce::String& text);
    // Deletes itself `milliseconds` from now.
    void deleteIn(int milliseconds);
    // Deletes the splash showing, and one still fading out, at once.
    static void deleteAllNow();
    // The splash on the desktop, null when none (a splash fading out is not).
    static CSplashScreen* showing() { return sSplashShowing; }
    static CSplashScreen* fading() { return sSplashFading; }

    const juce::String& getText() const { return mText; }
    void paint(juce::Graphics& g) override;

private:
    void timerCallback() override;
    void startFading();
    static void dispatchPendingMessages();

    juce::Image mImage;
    juce::String mText{"base text"};
    juce::Time mDeadline;
    juce::Rectangle<int> mShownBounds;
    juce::uint32 mFadeStart = 0;
    bool mFadingOut = false;

    static CSplashScreen* sSplashShowing;
    static CSplashScreen* sSplashFading;
};
