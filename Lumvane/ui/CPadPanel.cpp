/*
 * Creates the four snapshot pads and handles their clicks and display. A click goes out to the
 * instrument or to the editor's MIDI pop-up, depending on the modifier keys, and does not touch
 * the lamp. The lamp and the highlight frame change when the editor calls setParameter and
 * setHighlight on the pad as a registered listener.
 */
#include "Lumvane/ui/CPadPanel.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/WidgetSupport.h"

namespace layout = lumvane::ui::layout;

CPadButton::CPadButton(IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter)
    : juce::ImageButton(juce::String()),
      mInstrument(instrument),
      mEditor(editor),
      mParameter(parameter)
{
    // Paired with the removal in the destructor, without which the editor could call a destroyed
    // pad.
    mEditor->addGuiParameterListener(mParameter, this);
    // The pad listens to itself, so its own clicks arrive in buttonClicked.
    addListener(this);
}

CPadButton::~CPadButton()
{
    mEditor->removeGuiParameterListener(mParameter, this);
}

const juce::Colour& CPadButton::onColour()
{
    static const juce::Colour colour(232, 243, 255);
    return colour;
}

const juce::Colour& CPadButton::offColour()
{
    static const juce::Colour colour(76, 81, 95);
    return colour;
}

const juce::Rectangle<int>& CPadButton::lampArea()
{
    static const juce::Rectangle<int> area = layout::kPadLamp.rect();
    return area;
}

juce::Colour CPadButton::highlightColour(int highlight)
{
    switch (highlight)
    {
        case 0: return juce::Colours::red;
        case 1: return juce::Colours::yellow;
        case 2: return juce::Colours::green;
        case 3: return juce::Colours::blue;
        default: return juce::Colours::transparentBlack;
    }
}

void CPadButton::setLightOn(bool on)
{
    // Repeated reports of the same state cause no repaint.
    if (on != mLit)
    {
        mLit = on;
        repaint();
    }
}

void CPadButton::buttonClicked(juce::Button*)
{
    // The click callback carries no mouse event, so the modifiers are read from their current
    // state.
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    const bool command = mods.isCommandDown();
    const bool shift = mods.isShiftDown();
    // Recall and store parameters run in parallel, so a fixed distance converts one to the other:
    // the second pad has recall 19, and 19 + (27 - 18) = 28 is its store parameter. Saving takes a
    // zero-based snapshot index instead, here 19 - 18 = 1.
    if (command && !shift)
        mEditor->showBubbleMidi(mParameter, this, -1);
    else if (command && shift)
        mEditor->showBubbleMidi(mParameter + (player_params::kFirstSnapshotSave - player_params::kFirstSnapshotRecall),
                                this, -1);
    else if (shift)
        mInstrument->saveSnapShot(mParameter - player_params::kFirstSnapshotRecall, false);
    else
        mInstrument->parameterChanged(mParameter, 1.0f);
}

void CPadButton::setParameter(int, float value)
{
    setLightOn(value > 0.5f);
}

void CPadButton::setGhostValue(int, float) {}

void CPadButton::setHighlight(int id, float value)
{
    // Highlights for other parameters are ignored, and a repaint follows only when takeHighlight
    // returns true.
    if (id == mParameter && lumvane::ui::takeHighlight(mHighlight, value))
        repaint();
}

void CPadButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // The lamp goes first, so the image covers all of it but the window. The highlight frame goes
    // last, on top of the image.
    g.setColour(mLit ? onColour() : offColour());
    g.fillRect(lampArea());
    juce::ImageButton::paintButton(g, isMouseOver, isButtonDown);
    // The initial highlight of -1 maps to transparent, so no frame is drawn.
    const juce::Colour frame = highlightColour(mHighlight);
    if (!frame.isTransparent())
    {
        g.setColour(frame);
        g.drawRect(0, 0, getWidth() - 1, getHeight() - 1, 1);
    }
}

CPadPanel::CPadPanel(IQuenvarInstrument* instrument, IQuenvarEditor* editor)
    : mInstrument(instrument),
      mEditor(editor)
{
    struct PadImage
    {
        const char* data;
        int size;
    };
    // Per pad its normal and its lit image.
    const PadImage images[kNumPads][2] = {{{LUMVANE_IMAGE_DATA(swish_01_up)}, {LUMVANE_IMAGE_DATA(swish_01_down)}},
                                       {{LUMVANE_IMAGE_DATA(swish_02_up)}, {LUMVANE_IMAGE_DATA(swish_02_down)}},
                                       {{LUMVANE_IMAGE_DATA(swish_03_up)}, {LUMVANE_IMAGE_DATA(swish_03_down)}},
                                       {{LUMVANE_IMAGE_DATA(swish_04_up)}, {LUMVANE_IMAGE_DATA(swish_04_down)}}};
    // A transparent overlay makes ImageButton draw the images in their own colours.
    const juce::Colour clear = juce::Colours::transparentWhite;
    for (int i = 0; i < kNumPads; ++i)
    {
        auto& pad = mPads[static_cast<size_t>(i)];
        pad = std::make_unique<CPadButton>(mInstrument, mEditor, player_params::kFirstSnapshotRecall + i);
        const auto up = juce::ImageCache::getFromMemory(images[i][0].data, images[i][0].size);
        const auto down = juce::ImageCache::getFromMemory(images[i][1].data, images[i][1].size);
        // The first argument sizes the pad to its normal image, so only a position is set below.
        // The empty middle image makes the hover state use the normal one, and the final zero
        // threshold makes the whole rectangle clickable, even where the image is transparent.
        pad->setImages(true, false, true, up, 1.0f, clear, {}, 1.0f, clear, down, 1.0f, clear, 0.0f);
        pad->setTopLeftPosition(layout::kPadLeft[i], layout::kPadTop);
        pad->getProperties().set(lumvane::ui::kVariationNumberProperty, i);
        addAndMakeVisible(*pad);
    }
}

CPadPanel::~CPadPanel() = default;

void CPadPanel::updateButtons() {}
