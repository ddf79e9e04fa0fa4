#include "Lumvane/ui/CSplashScreen.h"

namespace juce {
// The framework's own step of its message loop (its Linux messaging code).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

CSplashScreen* CSplashScreen::sSplashShowing = nullptr;
CSplashScreen* CSplashScreen::sSplashFading = nullptr;

namespace {
constexpr int kMaxDispatched = 1000;
}

CSplashScreen::CSplashScreen() = default;

CSplashScreen::~CSplashScreen()
{
    stopTimer();
    if (sSplashShowing == this)
        sSplashShowing = nullptr;
    if (sSplashFading == this)
        sSplashFading = nullptr;
}

void CSplashScreen::dispatchPendingMessages()
{
    for (int i = 0; i < kMaxDispatched && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

void CSplashScreen::show(juce::Image* image)
{
    if (image != nullptr)
        mImage = *image;
    setOpaque(mImage.isValid() && !mImage.hasAlphaChannel());
    setAlwaysOnTop(false);
    setVisible(true);
    centreWithSize(juce::jmax(1, mImage.getWidth()), juce::jmax(1, mImage.getHeight()));
    mShownBounds = getBounds();
    addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    toFront(false);
    sSplashShowing = this;
    dispatchPendingMessages();
    repaint();
}

void CSplashScreen::updateText(const juce::String& text)
{
    mText = text;
    dispatchPendingMessages();
    repaint();
}

void CSplashScreen::deleteIn(int milliseconds)
{
    mDeadline = juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds(milliseconds);
    startTimer(kPollMs);
}

void CSplashScreen::deleteAllNow()
{
    delete sSplashShowing;
    delete sSplashFading;
}

void CSplashScreen::startFading()
{
    stopTimer();
    if (sSplashShowing == this)
        sSplashShowing = nullptr;
    if (!isOnDesktop())
    {
        delete this;
        return;
    }
    delete sSplashFading;
    sSplashFading = this;
    mFadingOut = true;
    mFadeStart = juce::Time::getMillisecondCounter();
    startTimer(kFadeStepMs);
}

void CSplashScreen::timerCallback()
{
    if (!mFadingOut)
    {
        if (juce::Time::getCurrentTime() > mDeadline)
            startFading();
        return;
    }
    const float progress = static_cast<float>(juce::Time::getMillisecondCounter() - mFadeStart) / kFadeMs;
    if (progress >= 1.0f)
    {
        delete this;
        return;
    }
    // Shrinks towards a tenth of its size, around its centre, as it fades.
    const float scale = 1.0f - 0.9f * progress;
    setAlpha(1.0f - progress);
    setBounds(mShownBounds.withSizeKeepingCentre(juce::jmax(1, juce::roundToInt(mShownBounds.getWidth() * scale)),
                                                 juce::jmax(1, juce::roundToInt(mShownBounds.getHeight() * scale))));
}

void CSplashScreen::paint(juce::Graphics& g)
{
    // Drawn at the picture's size, scaled to the window (which shrinks as it fades).
    if (mImage.isValid() && mImage.getWidth() > 0)
        g.addTransform(juce::AffineTransform::scale(static_cast<float>(getWidth()) / mImage.getWidth(),
                                                    static_cast<float>(getHeight()) / mImage.getHeight()));
    if (mImage.isValid())
        g.drawImageAt(mImage, 0, 0);
    g.setColour(juce::Colours::black.withMultipliedAlpha(0.8f));
    g.setFont(juce::Font(12.0f));
    g.drawFittedText(mText, 253, 175, 250, 19, juce::Justification::centredLeft, 1, 0.7f);
}
