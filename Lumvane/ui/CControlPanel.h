// The synth page's panel: the snapshot pads, the 25-key keyboard, the octave
// buttons with their lamps, the logo that opens the about panel, the nine
// knobs of player parameters 0, 1, 2 and 9..14, the pitch wheel (16, springing
// back to the centre) and the modulation wheel (15). It follows the octave
// shift (player parameter 39): the lamps show it and the keyboard moves with it.
//
// The panel has no background of its own: the editor's page image shows
// through, with windows for the lamps of the pads and octave buttons.
#pragma once

#include "Lumvane/ui/CPanel.h"
#include "Lumvane/ui/IQuenvarEditor.h"

#include <memory>
#include <vector>

class IQuenvarInstrument;
class CQLookAndFeel;
class CKeyboard;
class CPadPanel;
class CLightButton;
class CQKnob;
class CQSlider;
class CQParamChooser;
class CParamLCD;

class CControlPanel : public CPanel,
                      public juce::ChangeListener,
                      public juce::Button::Listener,
                      public IParameterListener
{
public:
    CControlPanel(IQuenvarInstrument* instrument, IQuenvarEditor* editor, CQLookAndFeel& lookAndFeel);
    ~CControlPanel() override;

    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void buttonClicked(juce::Button*) override;
    void setParameter(int id, float value) override;
    void setGhostValue(int id, float value) override;
    void setHighlight(int id, float value) override;
    void paint(juce::Graphics&) override;

    // The assignation-LCD preference: nothing to show on this panel.
    void showAssignationLCDs(int show);

    // Factories of the panel's parameter widgets; the widget is added visible
    // and owned by the panel.
    CQKnob* createKnob(int parameter, int x, int y, const void* imageData, int imageSize);
    void createComponents();
    CQSlider* createSlider(int parameter, int x, int y);
    CQParamChooser* createParamChooser(int parameter, int x, int y);
    CParamLCD* createParamLabel(int parameter, int x, int y, int width);

    CKeyboard& keyboard() { return *mKeyboard; }
    CPadPanel& padPanel() { return *mPadPanel; }
    CLightButton& octaveUp() { return *mOctaveUp; }
    CLightButton& octaveDown() { return *mOctaveDown; }
    juce::ImageButton& logo() { return *mLogo; }
    // The knob of a player parameter, null when the panel has none.
    CQKnob* knobFor(int parameter) const;

private:
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    CQLookAndFeel* mLook;
    std::unique_ptr<CKeyboard> mKeyboard;
    std::unique_ptr<CPadPanel> mPadPanel;
    std::unique_ptr<CLightButton> mOctaveUp;
    std::unique_ptr<CLightButton> mOctaveDown;
    std::unique_ptr<juce::ImageButton> mLogo;
    std::vector<std::unique_ptr<juce::Component>> mWidgets; // knobs and the other factories' widgets
};
