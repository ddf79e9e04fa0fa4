/*
 * Builds the synth page's controls and keeps the octave lamps and the keyboard in step with the
 * octave shift. The constructor creates the fixed parts first, then the knobs from a layout table,
 * and last registers for the octave shift and applies its current value. Clicks on the octave
 * buttons go to the instrument as parameter changes; the display is updated separately, when the
 * shift itself comes back through setParameter. Widgets made by the factory methods are owned by
 * mWidgets, and callers get plain pointers that stay valid as long as the panel.
 */
#include "Lumvane/ui/CControlPanel.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/ui/CKeyboard.h"
#include "Lumvane/ui/CLightButton.h"
#include "Lumvane/ui/CPadPanel.h"
#include "Lumvane/ui/CParamLCD.h"
#include "Lumvane/ui/CQKnob.h"
#include "Lumvane/ui/CQParamChooser.h"
#include "Lumvane/ui/CQSlider.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/WidgetSupport.h"

namespace layout = lumvane::ui::layout;

namespace {

// The lamp of a shift of `steps` octaves in one direction: dark at 0, then
// yellow, orange and red.
void showShift(CLightButton& light, float steps)
{
    // A shift of 1, 2 or 3 gives lamp index 0, 1 or 2; larger shifts stay at 2, and a fraction
    // such as 0.5 is held at 0 rather than -1.
    if (steps > 0.0f)
        light.setLightOn(true, juce::jlimit(0, 2, static_cast<int>(steps) - 1));
    else
        light.setLightOn(false, 0);
    light.repaint();
}

} // namespace

CControlPanel::CControlPanel(IQuenvarInstrument* instrument, IQuenvarEditor* editor, CQLookAndFeel& lookAndFeel)
    : mInstrument(instrument),
      mEditor(editor),
      mLook(&lookAndFeel)
{
    mPadPanel = std::make_unique<CPadPanel>(mInstrument, mEditor);
    mPadPanel->setBounds(layout::kPadPanel.rect());
    addAndMakeVisible(*mPadPanel);

    mKeyboard = std::make_unique<CKeyboard>(mInstrument, mEditor);
    mKeyboard->setBounds(layout::kKeyboard.rect());
    addAndMakeVisible(*mKeyboard);

    mOctaveDown = std::make_unique<CLightButton>(LUMVANE_IMAGE_DATA(swish_09_up), LUMVANE_IMAGE_DATA(swish_09_down));
    mOctaveDown->setBounds(layout::kOctaveDown.rect());
    addAndMakeVisible(*mOctaveDown);
    mOctaveUp = std::make_unique<CLightButton>(LUMVANE_IMAGE_DATA(swish_10_up), LUMVANE_IMAGE_DATA(swish_10_down));
    mOctaveUp->setBounds(layout::kOctaveUp.rect());
    addAndMakeVisible(*mOctaveUp);
    mOctaveUp->addListener(this);
    mOctaveDown->addListener(this);

    mLogo = std::make_unique<juce::ImageButton>(juce::String());
    const juce::Colour clear = juce::Colours::transparentBlack;
    // The button takes the image's size at once, so only its position is set below. The empty
    // images for mouse-over and pressed make it reuse the normal one, at half opacity with a faint
    // white overlay while the mouse is over it. The threshold of 0 lets the whole rectangle take
    // clicks, transparent pixels included.
    mLogo->setImages(true, false, true, LUMVANE_IMAGE(logo), 1.0f, clear, {}, 0.5f,
                     juce::Colours::white.withAlpha(static_cast<juce::uint8>(32)), {}, 1.0f, clear, 0.0f);
    mLogo->setTopLeftPosition(layout::kLogoX, layout::kLogoY);
    addAndMakeVisible(*mLogo);
    mLogo->addListener(this);

    createComponents();

    // Listening alone would leave the lamps and keyboard unset until the next change, so the
    // current value is applied by hand. Both steps need mOctaveUp, mOctaveDown and mKeyboard to
    // exist, which is why they stand at the end.
    mEditor->addGuiParameterListener(player_params::kOctaveShift, this);
    setParameter(player_params::kOctaveShift, mInstrument->getParameter(player_params::kOctaveShift));
}

CControlPanel::~CControlPanel()
{
    // Done first, because setParameter dereferences the lamps and the keyboard, which are about to
    // go. The widgets follow while the rest of the panel is still whole.
    mEditor->removeGuiParameterListener(player_params::kOctaveShift, this);
    mWidgets.clear();
}

CQKnob* CControlPanel::createKnob(int parameter, int x, int y, const void* imageData, int imageSize)
{
    auto knob = std::make_unique<CQKnob>(lumvane::ui::playerParameterName(parameter), mInstrument, mEditor, parameter,
                                         imageData, imageSize);
    addAndMakeVisible(*knob);
    knob->setTopLeftPosition(x, y);
    if (parameter == player_params::kPitchWheel)
        knob->setSpringActive(1);
    // The raw pointer is taken before the move, which leaves knob empty.
    CQKnob* made = knob.get();
    mWidgets.push_back(std::move(knob));
    return made;
}

// Called by the constructor; calling it again would add a second set of knobs on top of the first.
void CControlPanel::createComponents()
{
    struct Strip
    {
        const char* data;
        int size;
    };
    // The strips of layout::kKnobs, in the same order.
    const Strip strips[] = {{LUMVANE_IMAGE_DATA(poty_01)}, {LUMVANE_IMAGE_DATA(poty_02)},    {LUMVANE_IMAGE_DATA(poty_03)},
                            {LUMVANE_IMAGE_DATA(poty_06)}, {LUMVANE_IMAGE_DATA(poty_07)},    {LUMVANE_IMAGE_DATA(poty_08)},
                            {LUMVANE_IMAGE_DATA(poty_09)}, {LUMVANE_IMAGE_DATA(poty_10)},    {LUMVANE_IMAGE_DATA(poty_11)},
                            {LUMVANE_IMAGE_DATA(molette_01)}, {LUMVANE_IMAGE_DATA(molette_02)}};
    // Catches an entry added to just one of the two tables, but not a different order: the pairing
    // is by index, so a swapped strip would give a knob the wrong picture.
    static_assert(std::size(strips) == std::size(layout::kKnobs));
    for (size_t i = 0; i < std::size(strips); ++i)
        createKnob(layout::kKnobs[i].parameter, layout::kKnobs[i].x, layout::kKnobs[i].y, strips[i].data, strips[i].size);
}

// The size is fixed at 34 by 74; x and y are the top left corner in the panel.
CQSlider* CControlPanel::createSlider(int parameter, int x, int y)
{
    auto slider = std::make_unique<CQSlider>(lumvane::ui::playerParameterName(parameter), mInstrument, mEditor,
                                             parameter, LUMVANE_IMAGE_DATA(slider));
    addAndMakeVisible(*slider);
    slider->setBounds(x, y, 34, 74);
    CQSlider* made = slider.get();
    mWidgets.push_back(std::move(slider));
    return made;
}

CQParamChooser* CControlPanel::createParamChooser(int parameter, int x, int y)
{
    auto chooser = std::make_unique<CQParamChooser>(lumvane::ui::playerParameterName(parameter), mInstrument, mEditor,
                                                    parameter);
    addAndMakeVisible(*chooser);
    chooser->setBounds(x, y, 90, 20);
    CQParamChooser* made = chooser.get();
    mWidgets.push_back(std::move(chooser));
    return made;
}

// Unlike the other factories this one lets the caller choose the width; the height is always 12.
CParamLCD* CControlPanel::createParamLabel(int parameter, int x, int y, int width)
{
    auto lcd = std::make_unique<CParamLCD>(mInstrument, mEditor, parameter, *mLook);
    lcd->setBounds(x, y, width, 12);
    addAndMakeVisible(*lcd);
    CParamLCD* made = lcd.get();
    mWidgets.push_back(std::move(lcd));
    return made;
}

// The cast skips sliders, choosers and LCDs that share the list. If two knobs have the same
// parameter, the one created first is returned.
CQKnob* CControlPanel::knobFor(int parameter) const
{
    for (const auto& widget : mWidgets)
        if (auto* knob = dynamic_cast<CQKnob*>(widget.get()); knob != nullptr && knob->getParameterId() == parameter)
            return knob;
    return nullptr;
}

// The up and down parameters act as triggers and get 1.0 at a click. The lamps are not touched
// here, since the resulting shift is not known yet.
void CControlPanel::buttonClicked(juce::Button* button)
{
    if (button == mOctaveUp.get())
        mInstrument->parameterChanged(player_params::kOctaveShiftUp, 1.0f);
    else if (button == mOctaveDown.get())
        mInstrument->parameterChanged(player_params::kOctaveShiftDown, 1.0f);
    else if (button == mLogo.get())
        mEditor->showAboutBox(true);
}

void CControlPanel::setParameter(int id, float value)
{
    if (id != player_params::kOctaveShift)
        return;
    // The two lamps get opposite signs, so at most one is lit: a value of 2 lights the up lamp
    // with index 1 and darkens the down lamp, -1 lights the down lamp with index 0, and 0 darkens
    // both.
    showShift(*mOctaveUp, value);
    showShift(*mOctaveDown, -value);
    mKeyboard->setKeyboardShift(static_cast<int>(value));
}

void CControlPanel::setGhostValue(int, float) {}

void CControlPanel::setHighlight(int, float) {}

void CControlPanel::changeListenerCallback(juce::ChangeBroadcaster*) {}

void CControlPanel::paint(juce::Graphics&) {}

void CControlPanel::showAssignationLCDs(int) {}
