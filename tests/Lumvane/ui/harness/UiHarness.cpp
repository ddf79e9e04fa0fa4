/*
 * Prepares the global GUI state around each test, renders components into images that can be
 * measured, and feeds synthetic mouse events to real windows. The image helpers work on a snapshot
 * and need no window, whereas Mouse needs its target inside a DesktopWindow, because events enter
 * through the window's peer. Default look-and-feel and keyboard modifiers are process-wide, so the
 * fixture resets them when it ends.
 */
#include "harness/UiHarness.h"

#include "Lumvane/ui/TmLookAndFeel.h"

#include <cstdlib>

namespace ui_test {

UiTest::UiTest()
    : mDefaultLook(std::make_unique<TmLookAndFeel>())
{
    juce::LookAndFeel::setDefaultLookAndFeel(mDefaultLook.get());
    // Typefaces cached under an earlier default look would otherwise be reused; clearing after the
    // switch makes fonts resolve through the new one.
    juce::Typeface::clearTypefaceCache();
}

UiTest::~UiTest()
{
    // This body runs before mDefaultLook is destroyed, so the framework is never left pointing at
    // a dead object. Resetting the modifiers keeps a key held in one test from reaching the next.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
}

juce::Image snapshot(juce::Component& component)
{
    // Scale 1 makes image pixels match component coordinates, so tests can use the same numbers
    // for both.
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

juce::File saveSnapshot(const juce::Image& image, const juce::String& name)
{
    const char* build = std::getenv("LUMVANE_BINARY_DIR");
    const juce::File folder = build != nullptr ? juce::File(build).getChildFile("ui-snapshots")
                                               : juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("ui-snapshots");
    folder.createDirectory();
    const juce::File file = folder.getChildFile(name + ".png");
    // FileOutputStream appends to an existing file, so without the deletion the new image would
    // land behind the old one.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
    return file;
}

juce::Colour pixel(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y);
}

bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    // The 8-bit channels are promoted to int before the subtraction, so 10 - 12 is -2 and not a
    // wrapped value.
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

int countPixels(const juce::Image& image, juce::Rectangle<int> area, const std::function<bool(juce::Colour)>& match)
{
    // Clipping keeps positions outside the image from being counted, as they read as transparent
    // and could satisfy match.
    area = area.getIntersection(image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (match(image.getPixelAt(x, y)))
                ++count;
    return count;
}

juce::Rectangle<int> boundsOf(const juce::Image& image, const std::function<bool(juce::Colour)>& match)
{
    // The edges start inverted so that the first match sets all four; right still at -1 means
    // nothing matched.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (match(image.getPixelAt(x, y)))
            {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // The edges are inclusive, hence the + 1: matches from x 3 to 5 on row 2 give x 3, y 2, width
    // 3, height 1.
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(left, top, right - left + 1, bottom - top + 1);
}

juce::Colour over(juce::Colour colour, juce::Colour background)
{
    return background.overlaidWith(colour);
}

DesktopWindow::DesktopWindow(juce::Component& content, juce::Point<int> topLeft)
    : mContent(content)
{
    // Position and visibility are set before the window is created, so it opens in place; the
    // messages posted meanwhile are delivered before the test goes on.
    content.setTopLeftPosition(topLeft);
    content.setVisible(true);
    content.addToDesktop(0);
    testing_support::deliverPendingMessages();
}

DesktopWindow::~DesktopWindow()
{
    // The test may have taken the component off the desktop already. The component is held by
    // reference and must outlive this object.
    if (mContent.isOnDesktop())
        mContent.removeFromDesktop();
}

void Mouse::send(juce::Component& target, juce::Point<int> local, juce::ModifierKeys modifiers)
{
    auto* top = target.getTopLevelComponent();
    auto* peer = top->getPeer();
    // A failed ASSERT leaves only this function, which must therefore return void; the test
    // records the failure and carries on.
    ASSERT_NE(peer, nullptr) << "the target is not on the desktop (use DesktopWindow)";
    // The peer expects coordinates relative to the top-level component, so a point in a nested
    // child is shifted by the child's offset.
    const auto position = top->getLocalPoint(&target, local).toFloat();
    // As the window system would, before it hands the event over.
    juce::ModifierKeys::currentModifiers = modifiers;
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, mTime);
}

void Mouse::move(juce::Component& target, juce::Point<int> local)
{
    mTime += 20;
    send(target, local, {});
}

void Mouse::press(juce::Component& target, juce::Point<int> local, int modifiers)
{
    // A press comes a full second after the previous event, the others 20 ms after. Two clicks
    // from time T press at T + 1000 and T + 2020, too far apart to count as a double click.
    mTime += 1000;
    send(target, local, juce::ModifierKeys(modifiers | juce::ModifierKeys::leftButtonModifier));
}

void Mouse::drag(juce::Component& target, juce::Point<int> local, int modifiers)
{
    mTime += 20;
    send(target, local, juce::ModifierKeys(modifiers | juce::ModifierKeys::leftButtonModifier));
}

void Mouse::release(juce::Component& target, juce::Point<int> local, int modifiers)
{
    mTime += 20;
    // No button flag is passed, and that is what tells the peer the button has gone up.
    send(target, local, juce::ModifierKeys(modifiers));
}

void Mouse::click(juce::Component& target, juce::Point<int> local, int modifiers)
{
    press(target, local, modifiers);
    release(target, local, modifiers);
}

void Mouse::wheel(juce::Component& target, juce::Point<int> local, float deltaY)
{
    auto* top = target.getTopLevelComponent();
    auto* peer = top->getPeer();
    ASSERT_NE(peer, nullptr) << "the target is not on the desktop (use DesktopWindow)";
    mTime += 20;
    // The braces zero the remaining fields, so the movement is purely vertical. Modifiers stay as
    // the last event or ScopedModifiers left them.
    juce::MouseWheelDetails details{};
    details.deltaY = deltaY;
    peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, top->getLocalPoint(&target, local).toFloat(),
                           mTime, details);
}

ScopedModifiers::ScopedModifiers(int modifiers)
    : mPrevious(juce::ModifierKeys::currentModifiers)
{
    // The old state was saved in the initialiser list, so nested scopes unwind in order. A Mouse
    // press, drag, release or move inside the scope replaces these modifiers.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(modifiers);
}

ScopedModifiers::~ScopedModifiers()
{
    juce::ModifierKeys::currentModifiers = mPrevious;
}

} // namespace ui_test
