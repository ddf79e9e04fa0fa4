/*
 * Carries parameter values from callers on different threads to the widgets registered for them.
 * setGuiParameter either delivers at once or posts a message, and both ways end in
 * internalSendGuiParameter, which strips the range offset from the id and calls the matching
 * listener method. The listener map and the browsable list hold plain pointers without a lock, so
 * they belong to the message thread, and a widget has to unregister before it is destroyed.
 * Besides this the editor moves the browse focus and sets its height by page.
 */
#include "Lumvane/ui/LumvaneEditor.h"

#include "Lumvane/Lumvane.h"

#include <vector>

namespace {

// A GUI parameter on its way to the message thread: the id and the value's bits.
class CGuiParameterMessage : public juce::Message
{
public:
    CGuiParameterMessage(int id, float value) : mId(id), mValue(value) {}
    const int mId;
    const float mValue;
};

} // namespace

LumvaneEditor::LumvaneEditor(Lumvane* player) : AudioFilterEditor(player), mInstrument(player)
{
    // An opaque component promises to cover its whole area, because nothing is drawn behind it;
    // paint keeps that promise with fillAll.
    setOpaque(true);
    setSize(kWidth, kHeight);
}

LumvaneEditor::~LumvaneEditor() = default;

void LumvaneEditor::CMessenger::handleMessage(const juce::Message& message)
{
    if (const auto* gui = dynamic_cast<const CGuiParameterMessage*>(&message))
    {
        // Learned here because this callback is certain to run on the message thread. Until the
        // first posted value arrives the stored id is null, so even calls from the message thread
        // are posted.
        mEditor.mMessageThreadId.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
        mEditor.internalSendGuiParameter(gui->mId, gui->mValue);
    }
}

void LumvaneEditor::setGuiParameter(int id, float value)
{
    // Relaxed order is enough: the id is only compared and no other data is published through it.
    if (juce::Thread::getCurrentThreadId() == mMessageThreadId.load(std::memory_order_relaxed))
        internalSendGuiParameter(id, value);
    else
        mMessenger.postMessage(new CGuiParameterMessage(id, value));
}

// Must run on the message thread, as it walks the listener map and calls into widgets.
void LumvaneEditor::internalSendGuiParameter(int id, float value)
{
    void (IParameterListener::*deliver)(int, float) = &IParameterListener::setParameter;
    // The highest range is tested first, since a ghost id also passes the highlight test: 200026
    // becomes ghost value 26, 100026 becomes highlight 26, and plain 26 stays a value.
    if (id >= gui_ids::kGhostBase)
    {
        id -= gui_ids::kGhostBase;
        deliver = &IParameterListener::setGhostValue;
    }
    else if (id >= gui_ids::kHighlightBase)
    {
        id -= gui_ids::kHighlightBase;
        deliver = &IParameterListener::setHighlight;
    }
    // The listeners of the id as they are now; one that leaves meanwhile is not called.
    const auto range = mListeners.equal_range(id);
    // A copy is walked because a callback may add or remove listeners, which could invalidate an
    // iterator into the map. Listeners added during delivery wait for the next value.
    std::vector<IParameterListener*> listeners;
    for (auto it = range.first; it != range.second; ++it)
        listeners.push_back(it->second);
    for (IParameterListener* listener : listeners)
    {
        // Looked up again before each call, so a pointer removed by an earlier callback is
        // compared but never dereferenced.
        bool stillThere = false;
        const auto now = mListeners.equal_range(id);
        for (auto it = now.first; it != now.second && !stillThere; ++it)
            stillThere = it->second == listener;
        if (stillThere)
            (listener->*deliver)(id, value);
    }
}

void LumvaneEditor::addGuiParameterListener(int id, IParameterListener* listener)
{
    if (listener != nullptr)
        mListeners.emplace(id, listener);
}

void LumvaneEditor::removeGuiParameterListener(int id, IParameterListener* listener)
{
    const auto range = mListeners.equal_range(id);
    // Removes one entry per call, so a listener added twice for an id needs two removals.
    // Returning at once also avoids using the erased iterator.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == listener)
        {
            mListeners.erase(it);
            return;
        }
}

void LumvaneEditor::registerBrowsable(Browsable* browsable)
{
    if (browsable != nullptr)
        mBrowsables.add(browsable);
}

void LumvaneEditor::unregisterBrowsable(Browsable* browsable)
{
    if (browsable == nullptr)
        mBrowsables.clear();
    else
        mBrowsables.removeFirstMatchingValue(browsable);
}

void LumvaneEditor::browseFocus(int step)
{
    const int count = mBrowsables.size();
    if (count == 0)
        return;
    // The index is -1 before the first move and can lie past the end after removals; the array
    // returns null for both.
    if (Browsable* focused = mBrowsables[mBrowseFocus])
        focused->setBrowseFocus(false);
    int index = mBrowseFocus + step;
    // Wraps in both directions for steps of any size: with 5 entries, focus 4 and step 2 give 6,
    // then 1; focus 0 and step -1 give -1, then 4.
    while (index >= count)
        index -= count;
    while (index < 0)
        index += count;
    mBrowseFocus = index;
    if (Browsable* focused = mBrowsables[mBrowseFocus])
        focused->setBrowseFocus(true);
}

void LumvaneEditor::browseAction()
{
    if (Browsable* focused = mBrowsables[mBrowseFocus])
        focused->browseAction();
}

void LumvaneEditor::changeToPage(int page)
{
    if (page == mCurrentPage || page < 0 || page > 2)
        return;
    mCurrentPage = page;
    // Page 0 is 400 high, page 1 is 360 and page 2 has the full 700; the width stays the same.
    setSize(kWidth, page == 0 ? 400 : page == 1 ? 360 : kHeight);
    repaint();
}

void LumvaneEditor::animMessage(int) {}

// The panels, pop-ups, skins and about panel these reach arrive with the pages.
void LumvaneEditor::showPresetEditor(bool) {}
void LumvaneEditor::skinChanged() {}
void LumvaneEditor::LCDModeChanged() {}
void LumvaneEditor::showBubbleParam(int, juce::Component*) {}
void LumvaneEditor::hideBubbleParam() {}
void LumvaneEditor::showBubbleMidi(int, juce::Component*, int) {}
void LumvaneEditor::hideBubbleMidi() {}
void LumvaneEditor::showAboutBox(bool) {}

void LumvaneEditor::paint(juce::Graphics& g)
{
    // The gradient ends at the current height, so it spans the whole window on each page.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff303338), 0.0f, 0.0f, juce::Colour(0xff222428), 0.0f,
                                           static_cast<float>(getHeight()), false));
    g.fillAll();
    g.setColour(juce::Colour(0xff17181b));
    g.fillRect(0, 0, getWidth(), 24);
    g.setColour(juce::Colour(0xffc8ccd2));
    g.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::bold));
    g.drawText("LUMVANE", 10, 0, 200, 24, juce::Justification::centredLeft);
    g.setColour(juce::Colour(0xffffaa3c));
    g.fillRect(0, 24, getWidth(), 1);
}
