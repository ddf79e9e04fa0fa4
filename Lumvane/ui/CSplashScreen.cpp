#include "Lumvane/ui/CSplashScreen.h"

#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/Typeface.h"
#include "Lumvane/ui/UiClock.h"

namespace juce {
// The framework's own step of its message loop (juce_events, every platform):
// dispatches what is pending; false when nothing was.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

CSplashScreen* CSplashScreen::sSplashShowing = nullptr;
CSplashScreen* CSplashScreen::sSplashFading = nullptr;

namespace {

bool onMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

} // namespace

CSplashScreen::CSplashScreen() = default;

CSplashScreen::~CSplashScreen()
{
    stopTimer();
    if (sSplashShowing == this)
        sSplashShowing = nullptr;
    if (sSplashFading == this)
        sSplashFading = nullptr;
    if (onMessageThread())
        juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
}

void CSplashScreen::dispatchPendingMessages()
{
    // The player initialises synchronously on the message thread: without
    // this the window would not be drawn before it ends.
    for (int i = 0; i < 1000; ++i)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            break;
}

void CSplashScreen::show(juce::Image* image)
{
    if (!onMessageThread())
        return;
    if (image != nullptr)
        mImage = *image;
    const int w = mImage.isValid() ? mImage.getWidth() : lumvane::ui::layout::kSplashWidth;
    const int h = mImage.isValid() ? mImage.getHeight() : lumvane::ui::layout::kSplashHeight;
    setOpaque(mImage.isValid() && !mImage.hasAlphaChannel());
    setAlwaysOnTop(false);
    setVisible(true);
    centreWithSize(w, h);
    addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    toFront(false);
    sSplashShowing = this;
    dispatchPendingMessages();
    repaint();
}

void CSplashScreen::updateText(const juce::String& text)
{
    mText = text;
    if (!onMessageThread())
        return;
    dispatchPendingMessages();
    repaint();
}

void CSplashScreen::deleteIn(int milliseconds)
{
    mDeadline = lumvane::ui::uiClock().nowMs() + static_cast<juce::uint32>(juce::jmax(0, milliseconds));
    startTimer(kPollMs);
}

void CSplashScreen::deleteAllNow()
{
    if (!onMessageThread())
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync([] { deleteAllNow(); });
        return;
    }
    delete sSplashShowing;
    delete sSplashFading;
}

void CSplashScreen::startFading()
{
    stopTimer();
    if (sSplashShowing == this)
        sSplashShowing = nullptr;
    if (!onMessageThread() || !isOnDesktop() || !isShowing())
    {
        delete this;
        return;
    }
    delete sSplashFading;
    sSplashFading = this;
    // The framework's animator fades the window itself out while it shrinks to
    // a tenth of its size about its centre. No proxy: a proxy outlives the
    // splash inside the animator, where deleteAllNow cannot reach it, and a
    // unit closed mid-fade took the framework down under it.
    const auto bounds = getBounds();
    const auto end = bounds.withSizeKeepingCentre(juce::jmax(1, bounds.getWidth() / 10),
                                                  juce::jmax(1, bounds.getHeight() / 10));
    juce::Desktop::getInstance().getAnimator().animateComponent(this, end, 0.0f, kFadeMs, false, 0.0, 0.0);
    startTimer(kFadeCheckMs);
}

void CSplashScreen::paint(juce::Graphics& g)
{
    if (mImage.isValid())
    {
        g.setOpacity(1.0f);
        g.drawImage(mImage, 0, 0, getWidth(), getHeight(), 0, 0, mImage.getWidth(), mImage.getHeight());
    }
    g.setColour(juce::Colours::black.withMultipliedAlpha(0.8f));
    g.setFont(lumvane::ui::interfaceFont(12.0f));
    g.drawFittedText(mText, lumvane::ui::layout::kSplashText.rect(), juce::Justification::centredLeft, 1, 0.7f);
}

void CSplashScreen::timerCallback()
{
    if (sSplashFading == this)
    {
        if (!juce::Desktop::getInstance().getAnimator().isAnimating(this))
            delete this;
        return;
    }
    // After the deadline, in wrapping millisecond arithmetic.
    if (static_cast<juce::int32>(lumvane::ui::uiClock().nowMs() - mDeadline) > 0)
        startFading();
}
