#include "Lumvane/ui/CSplashScreen.h"

namespace juce {
// The framework's own step of its message loop (its Linux messaging code).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

CSplashScreen* CSplashScreen::sSplashShowing = nullptr;

namespace {
constexpr int kMaxDispatched = 1000;
}

CSplashScreen::CSplashScreen() = default;

CSplashScreen::~CSplashScreen()
{
    stopTimer();
    if (sSplashShowing == this)
        sSplashShowing = nullptr;
    if (isOnDesktop() && isShowing())
    {
        // A picture of the window fades out while it shrinks to a tenth.
        const juce::Rectangle<int> bounds = getBounds();
        const juce::Rectangle<int> shrunk = bounds.withSizeKeepingCentre(juce::jmax(1, bounds.getWidth() / 10),
                                                                         juce::jmax(1, bounds.getHeight() / 10));
        juce::Desktop::getInstance().getAnimator().animateComponent(this, shrunk, 0.0f, kFadeMs, true, 1.0, 1.0);
    }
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
    if (CSplashScreen* splash = sSplashShowing)
    {
        splash->stopTimer();
        sSplashShowing = nullptr;
        delete splash;
    }
}

void CSplashScreen::timerCallback()
{
    if (juce::Time::getCurrentTime() <= mDeadline)
        return;
    stopTimer();
    if (sSplashShowing == this)
        sSplashShowing = nullptr;
    delete this;
}

void CSplashScreen::paint(juce::Graphics& g)
{
    if (mImage.isValid())
        g.drawImage(mImage, 0, 0, getWidth(), getHeight(), 0, 0, mImage.getWidth(), mImage.getHeight());
    g.setColour(juce::Colours::black.withMultipliedAlpha(0.8f));
    g.setFont(juce::Font(12.0f));
    g.drawFittedText(mText, 253, 175, 250, 19, juce::Justification::centredLeft, 1, 0.7f);
}
