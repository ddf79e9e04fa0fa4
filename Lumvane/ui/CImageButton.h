// Buttons drawn from the embedded images.
//
// CImageButton is a plain push button (normal, pressed and optionally
// disabled image) or, in toggle mode, a toggle whose off and on images are
// masks tinted in the LCD fore colour of the current skin, tinted again
// whenever a look-and-feel change reaches it. A toggle-mode button does not
// toggle itself on a click: its owner sets the state.
//
// CMidiImageButton is a plain CImageButton bound to a player parameter: a
// Command-press opens the MIDI-learn pop-up for the parameter instead of
// pressing the button.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CQLookAndFeel;
class IQuenvarInstrument;
class IQuenvarEditor;

class CImageButton : public juce::DrawableButton
{
public:
    CImageButton(CQLookAndFeel& lookAndFeel, bool toggleMode);
    ~CImageButton() override;

    void setImages(const void* up, int upSize, const void* down, int downSize, const void* disabled, int disabledSize);
    void setImages(const void* up, int upSize, const void* down, int downSize);
    void setToggleImages(const void* off, int offSize, const void* on, int onSize);

    bool isToggleMode() const noexcept { return mToggleMode; }

    void lookAndFeelChanged() override;

private:
    CQLookAndFeel* mLook;
    bool mToggleMode;
    std::unique_ptr<juce::DrawableImage> mOff;
    std::unique_ptr<juce::DrawableImage> mOn;
};

class CMidiImageButton : public CImageButton
{
public:
    CMidiImageButton(CQLookAndFeel& lookAndFeel, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter);

    int getParameterId() const noexcept { return mParameter; }

    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

private:
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    int mParameter;
};
