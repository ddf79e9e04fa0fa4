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

struct Strip
{
    const char* data;
    int size;
};

// The strips of layout::kKnobs, in the same order.
Strip knobStrip(int index)
{
    switch (index)
    {
        case 0: return {BinaryBitmap::poty_01_png, BinaryBitmap::poty_01_pngSize};
        case 1: return {BinaryBitmap::poty_02_png, BinaryBitmap::poty_02_pngSize};
        case 2: return {BinaryBitmap::poty_03_png, BinaryBitmap::poty_03_pngSize};
        case 3: return {BinaryBitmap::poty_06_png, BinaryBitmap::poty_06_pngSize};
        case 4: return {BinaryBitmap::poty_07_png, BinaryBitmap::poty_07_pngSize};
        case 5: return {BinaryBitmap::poty_08_png, BinaryBitmap::poty_08_pngSize};
        case 6: return {BinaryBitmap::poty_09_png, BinaryBitmap::poty_09_pngSize};
        case 7: return {BinaryBitmap::poty_10_png, BinaryBitmap::poty_10_pngSize};
        case 8: return {BinaryBitmap::poty_11_png, BinaryBitmap::poty_11_pngSize};
        case 9: return {BinaryBitmap::molette_01_png, BinaryBitmap::molette_01_pngSize};
        default: return {BinaryBitmap::molette_02_png, BinaryBitmap::molette_02_pngSize};
    }
}

// The lamp of a shift of `steps` octaves in one direction: dark at 0, then
// yellow, orange and red.
void showShift(CLightButton& light, float steps)
{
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

    mOctaveDown = std::make_unique<CLightButton>(BinaryBitmap::swish_09_up_png, BinaryBitmap::swish_09_up_pngSize,
                                                 BinaryBitmap::swish_09_down_png, BinaryBitmap::swish_09_down_pngSize);
    mOctaveDown->setBounds(layout::kOctaveDown.rect());
    addAndMakeVisible(*mOctaveDown);
    mOctaveUp = std::make_unique<CLightButton>(BinaryBitmap::swish_10_up_png, BinaryBitmap::swish_10_up_pngSize,
                                               BinaryBitmap::swish_10_down_png, BinaryBitmap::swish_10_down_pngSize);
    mOctaveUp->setBounds(layout::kOctaveUp.rect());
    addAndMakeVisible(*mOctaveUp);
    mOctaveUp->addListener(this);
    mOctaveDown->addListener(this);

    mLogo = std::make_unique<juce::ImageButton>(juce::String());
    const juce::Colour clear = juce::Colours::transparentBlack;
    mLogo->setImages(true, false, true, LUMVANE_IMAGE(logo), 1.0f, clear, {}, 0.5f,
                     juce::Colours::white.withAlpha(static_cast<juce::uint8>(32)), {}, 1.0f, clear, 0.0f);
    mLogo->setTopLeftPosition(layout::kLogoX, layout::kLogoY);
    addAndMakeVisible(*mLogo);
    mLogo->addListener(this);

    createComponents();

    mEditor->addGuiParameterListener(player_params::kOctaveShift, this);
    setParameter(player_params::kOctaveShift, mInstrument->getParameter(player_params::kOctaveShift));
}

CControlPanel::~CControlPanel()
{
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
    CQKnob* made = knob.get();
    mWidgets.push_back(std::move(knob));
    return made;
}

void CControlPanel::createComponents()
{
    int index = 0;
    for (const auto& place : layout::kKnobs)
    {
        const Strip strip = knobStrip(index++);
        createKnob(place.parameter, place.x, place.y, strip.data, strip.size);
    }
}

CQSlider* CControlPanel::createSlider(int parameter, int x, int y)
{
    auto slider = std::make_unique<CQSlider>(lumvane::ui::playerParameterName(parameter), mInstrument, mEditor,
                                             parameter, BinaryBitmap::slider_png, BinaryBitmap::slider_pngSize);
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

CParamLCD* CControlPanel::createParamLabel(int parameter, int x, int y, int width)
{
    auto lcd = std::make_unique<CParamLCD>(mInstrument, mEditor, parameter, *mLook);
    lcd->setBounds(x, y, width, 12);
    addAndMakeVisible(*lcd);
    CParamLCD* made = lcd.get();
    mWidgets.push_back(std::move(lcd));
    return made;
}

CQKnob* CControlPanel::knobFor(int parameter) const
{
    for (const auto& widget : mWidgets)
        if (auto* knob = dynamic_cast<CQKnob*>(widget.get()); knob != nullptr && knob->getParameterId() == parameter)
            return knob;
    return nullptr;
}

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
    showShift(*mOctaveUp, value);
    showShift(*mOctaveDown, -value);
    mKeyboard->setKeyboardShift(static_cast<int>(value));
}

void CControlPanel::setGhostValue(int, float) {}

void CControlPanel::setHighlight(int, float) {}

void CControlPanel::changeListenerCallback(juce::ChangeBroadcaster*) {}

void CControlPanel::paint(juce::Graphics&) {}

void CControlPanel::showAssignationLCDs(int) {}
