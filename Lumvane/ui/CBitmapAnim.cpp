/*
 * Plays a list of images against the clock. A load method must fill the frames before a play
 * method sets the direction and start time; each tick then works out which frame is due and
 * repaints only if it changed. The end is posted as a message, so listeners run later from the
 * message loop and not inside the timer callback.
 */
#include "Lumvane/ui/CBitmapAnim.h"

#include "Lumvane/ui/CQLookAndFeel.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/UiClock.h"

namespace {

class CAnimMessage : public juce::Message
{
public:
    explicit CAnimMessage(int code) : mCode(code) {}
    const int mCode;
};

} // namespace

CBitmapAnim::CBitmapAnim(CQLookAndFeel& lookAndFeel)
    : mLook(&lookAndFeel)
{
    setOpaque(true);
}

CBitmapAnim::~CBitmapAnim()
{
    stopTimer();
}

void CBitmapAnim::loadFull2Preset()
{
    mFrames = {LUMVANE_IMAGE(anim1_0), LUMVANE_IMAGE(anim1_1), LUMVANE_IMAGE(anim1_2),
               LUMVANE_IMAGE(anim1_3), LUMVANE_IMAGE(anim1_4), LUMVANE_IMAGE(anim1_5)};
}

void CBitmapAnim::loadFull2Synth()
{
    mFrames = {LUMVANE_IMAGE(anim2_0), LUMVANE_IMAGE(anim2_1), LUMVANE_IMAGE(anim2_2), LUMVANE_IMAGE(anim2_3),
               LUMVANE_IMAGE(anim2_4)};
}

void CBitmapAnim::loadPreset2Synth()
{
    mFrames = {LUMVANE_IMAGE(anim1_5), LUMVANE_IMAGE(anim1_4), LUMVANE_IMAGE(anim1_3), LUMVANE_IMAGE(anim2_4)};
}

void CBitmapAnim::playForward()
{
    play(0, 1);
}

void CBitmapAnim::playBackward()
{
    play(getNumFrames() - 1, -1);
}

void CBitmapAnim::play(int firstFrame, int direction)
{
    mFrame = firstFrame;
    mDirection = direction;
    mStart = lumvane::ui::uiClock().nowMs();
    startTimer(kTickMs);
    repaint();
}

void CBitmapAnim::addListener(CBitmapAnimListener* listener)
{
    mMessenger.addListener(listener);
}

void CBitmapAnim::removeListener(CBitmapAnimListener* listener)
{
    mMessenger.removeListener(listener);
}

void CBitmapAnim::timerCallback()
{
    const int count = getNumFrames();
    // Late ticks skip frames and do not slow the animation. At 250 ms step is 2: of six frames,
    // forward play shows frame 2 and backward play frame 6 - 1 - 2 = 3.
    const juce::uint32 step = (lumvane::ui::uiClock().nowMs() - mStart) * kFramesPerSecond / 1000u;
    // Beyond any frame count: the end below is then certain, in either direction.
    const int steps = static_cast<int>(juce::jmin<juce::uint32>(step, 1u << 20));
    int wanted = mFrame;
    if (mDirection > 0)
        wanted = steps;
    else if (mDirection < 0)
        wanted = count - 1 - steps;
    if (wanted != mFrame && count > 0)
    {
        const int shown = juce::jlimit(0, count - 1, wanted);
        if (shown != mFrame)
        {
            mFrame = shown;
            repaint();
        }
    }
    // Six frames end at step 6 in both directions, so the last one shown keeps its full time. With
    // no frames loaded, the first tick ends the play.
    if ((mDirection > 0 && steps >= count) || (mDirection < 0 && wanted < 0))
    {
        stopTimer();
        mMessenger.postMessage(0);
    }
}

void CBitmapAnim::paint(juce::Graphics& g)
{
    g.fillAll(mLook->getLcdBackColour(-1));
    if (mFrame >= 0 && mFrame < getNumFrames())
        g.drawImageAt(getFrame(mFrame), 0, 0);
}

void CBitmapAnim::CMessenger::postMessage(int code)
{
    // The base call is qualified because this class's postMessage(int) hides it. The queue takes
    // ownership of the message.
    juce::MessageListener::postMessage(new CAnimMessage(code));
}

void CBitmapAnim::CMessenger::handleMessage(const juce::Message& message)
{
    const auto* anim = dynamic_cast<const CAnimMessage*>(&message);
    if (anim == nullptr)
        return;
    // A listener may leave (or the page change delete things) while being told.
    const std::set<CBitmapAnimListener*> listeners(mListeners);
    // The check against the live set skips a listener that an earlier one has just removed.
    for (CBitmapAnimListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->animMessage(anim->mCode);
}
