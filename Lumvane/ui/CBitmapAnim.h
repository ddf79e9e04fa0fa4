// A page transition: full-window frames shown one after the other at 10
// frames per second, forward or backward, over the LCD back colour of the
// current skin. When the last frame has had its tenth of a second the
// animation stops and tells its listeners, through a posted message, with
// code 0. Time comes from uiClock(); the timer only samples it.
#pragma once

#include "Lumvane/ui/IQuenvarEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <vector>

class CQLookAndFeel;

class CBitmapAnim : public juce::Component, public juce::Timer
{
public:
    static constexpr int kTickMs = 50;
    static constexpr juce::uint32 kFramesPerSecond = 10;

    explicit CBitmapAnim(CQLookAndFeel& lookAndFeel);
    ~CBitmapAnim() override;

    // Fill the frames: anim1_0 .. anim1_5; anim2_0 .. anim2_4; anim1_5,
    // anim1_4, anim1_3, anim2_4.
    void loadFull2Preset();
    void loadFull2Synth();
    void loadPreset2Synth();

    // From the first frame on, or from the last frame back.
    void playForward();
    void playBackward();

    void addListener(CBitmapAnimListener* listener);
    void removeListener(CBitmapAnimListener* listener);

    int getNumFrames() const noexcept { return static_cast<int>(mFrames.size()); }
    int getCurrentFrame() const noexcept { return mFrame; }
    // +1 forward, -1 backward, 0 before the first play.
    int getDirection() const noexcept { return mDirection; }
    const juce::Image& getFrame(int index) const { return mFrames[static_cast<std::size_t>(index)]; }

    void paint(juce::Graphics&) override;
    void timerCallback() override;

private:
    class CMessenger : public juce::MessageListener
    {
    public:
        void addListener(CBitmapAnimListener* listener) { mListeners.insert(listener); }
        void removeListener(CBitmapAnimListener* listener) { mListeners.erase(listener); }
        void postMessage(int code);
        void handleMessage(const juce::Message&) override;

    private:
        std::set<CBitmapAnimListener*> mListeners;
    };

    void play(int firstFrame, int direction);

    std::vector<juce::Image> mFrames;
    CMessenger mMessenger;
    int mFrame = 0;
    int mDirection = 0;
    juce::uint32 mStart = 0;
    CQLookAndFeel* mLook;
};
