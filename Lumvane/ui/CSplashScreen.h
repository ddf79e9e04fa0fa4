// The start-up splash: a borderless desktop window with the start-up picture
// and one line of progress text, shown while the player initialises, which
// deletes itself a given time after the last text: it then fades out over a
// second while it shrinks, and goes. deleteAllNow takes a fading one too.
//
// Windows exist only on the message thread: called from another thread,
// show, updateText and deleteIn change no window (deleteIn still sets the
// deadline and starts the timer) and deleteAllNow defers to the message
// thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CSplashScreen : public juce::Component, public juce::Timer
{
public:
    static constexpr int kPollMs = 200;
    static constexpr int kFadeMs = 1000;
    static constexpr int kFadeCheckMs = 50;

    // No image, text "base text", not on the desktop.
    CSplashScreen();
    ~CSplashScreen() override;

    // Puts the splash on the desktop with `image` (splash_png), centred on the
    // main display at the image's size, and draws it at once.
    void show(juce::Image* image);
    void updateText(const juce::String& text);
    const juce::String& getText() const noexcept { return mText; }
    // Fades the splash out `milliseconds` from now (tested every 200 ms).
    void deleteIn(int milliseconds);
    // Deletes the splash that is showing and the one fading out, if any.
    static void deleteAllNow();

    void paint(juce::Graphics&) override;
    void timerCallback() override;

    // The splash on the desktop, null when none; the one fading out.
    static CSplashScreen* showing() noexcept { return sSplashShowing; }
    static CSplashScreen* fading() noexcept { return sSplashFading; }

private:
    static void dispatchPendingMessages();
    void startFading();

    static CSplashScreen* sSplashShowing;
    static CSplashScreen* sSplashFading;

    juce::Image mImage;
    juce::String mText{"base text"};
    juce::uint32 mDeadline = 0;
};
