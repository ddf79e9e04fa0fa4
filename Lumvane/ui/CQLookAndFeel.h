// The LCD look-and-feel: four colour skins (an LCD back and fore colour each),
// the LCD fonts, the skin menu, the framework colours each skin sets, and the
// tick boxes, toggle buttons and automation highlights drawn in the skin. The
// editor owns one and hands it to every panel and widget; widgets ask it for
// the current colours when they paint.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CQLookAndFeel : public juce::LookAndFeel_V1
{
public:
    static constexpr int kNumSkins = 4;

    // Skin 0 selected.
    CQLookAndFeel();

    // Makes `index` (0..3) the current skin and sets the framework colour ids.
    void setCurrentLcdLF(int index);
    int getCurrentLcdLF() const noexcept { return mCurrent; }

    // A negative index means the current skin.
    juce::String getLcdLFName(int index);
    juce::Colour& getLcdBackColour(int index);
    juce::Colour& getLcdForeColour(int index);
    juce::Font& getLcdFont() { return mLcdFont; }
    juce::Font& getLcdSmallFont() { return mLcdSmallFont; }

    // The skin menu at the mouse (through the dialogs seam); the current skin
    // index afterwards, changed when an item was chosen.
    int showLcdSkinMenu();

    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool isMouseOver, bool isButtonDown) override;
    int getDefaultScrollbarWidth() override;

    // Automation highlight colours: 1 yellow, 2 green, 3 blue, any other red.
    virtual juce::Colour& getProtoolsColor(int type);
    // A rounded frame in getProtoolsColor(type) at (x + 1, y + 1, w - 1, h - 1).
    virtual void drawPTHighlight(juce::Graphics&, int type, int x, int y, int w, int h);

private:
    juce::Colour mLcdBack[kNumSkins];
    juce::Colour mLcdFore[kNumSkins];
    juce::Font mLcdFont;
    juce::Font mLcdSmallFont;
    int mCurrent = 0;
    juce::PopupMenu mSkinMenu;
};

// Skin names ("BROWN", "L.BLUE", "D.BLUE", "GREEN") and menu texts.
extern const juce::String sLcdName[CQLookAndFeel::kNumSkins];
extern const juce::String sLcdMenu[CQLookAndFeel::kNumSkins];
