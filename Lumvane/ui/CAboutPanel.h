// The about panel, shown centred over the editor from the control panel's
// logo: the product and maker logos, the version with the credits scrolling
// past, the LCD skin selector and three display options that the player keeps
// as preferences (page animation, value pop-up when the mouse rests on a
// control, value pop-up when it clicks one). Painted in the LCD colours of
// the current skin.
#pragma once

#include "Lumvane/ui/CQLcdLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class IQuenvarInstrument;
class IQuenvarEditor;
class CImageButton;
class CLcdCloseButton;

// The credits: the version and build lines, then the credits table, moving
// up by 10 pixels a second after a pause of two seconds each time the text is
// shown, and entering again from the bottom once it has passed.
class CScrollableText : public juce::Component, public juce::Timer
{
public:
    static constexpr int kTickMs = 50;
    static constexpr juce::uint32 kPauseMs = 2000;
    static constexpr juce::uint32 kMsPerPixel = 100;

    explicit CScrollableText(CQLookAndFeel& lookAndFeel);
    ~CScrollableText() override;

    // The whole text as laid out.
    static juce::String text();

    int getScrollOffset() const noexcept { return mOffset; }
    int getScrollLength() const noexcept { return mLength; }

    void setVisible(bool visible) override;
    void resized() override;
    void timerCallback() override;
    void paint(juce::Graphics&) override;

private:
    juce::TextLayout mLayout;
    juce::Image mTextImage;
    int mOffset = 0;
    int mLength = 0;
    juce::uint32 mStart = 0;
    CQLookAndFeel* mLook;
};

// The current skin's short name; a click opens the skin menu.
class CSkinSelect : public CQLcdLabel
{
public:
    CSkinSelect(IQuenvarEditor* editor, CQLookAndFeel& lookAndFeel);

    void mouseDown(const juce::MouseEvent&) override;

private:
    IQuenvarEditor* mEditor;
    CQLookAndFeel* mSkinLook;
};

class CAboutPanel : public juce::Component, public juce::Button::Listener
{
public:
    // "quenvar_id" of the controls.
    enum Id
    {
        kSkinMenu = 0,
        kAnimation = 1,
        kPopupOnRest = 2,
        kPopupOnClick = 3,
        kAssignationLcds = 4,
        kClose = 5,
    };

    CAboutPanel(IQuenvarInstrument* instrument, IQuenvarEditor* editor, CQLookAndFeel& lookAndFeel);
    ~CAboutPanel() override;

    void setVisible(bool visible) override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics&) override;
    void buttonClicked(juce::Button*) override;

    CSkinSelect& skinSelector() { return *mSkinSelect; }
    CImageButton& option(int id);
    CLcdCloseButton& closeButton() { return *mClose; }
    CScrollableText& credits() { return *mCredits; }
    // The panel's labels, top to bottom.
    const std::vector<std::unique_ptr<CQLcdLabel>>& labels() const { return mLabels; }

private:
    CQLcdLabel& makeLabel(int y, const juce::String& text);
    std::unique_ptr<CImageButton> createOptionButton(int id, int y, const juce::String& text);

    juce::Image mMakerLogo;
    juce::Image mProductLogo;
    juce::Image mFrame;
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    CQLookAndFeel* mLook;
    std::unique_ptr<CSkinSelect> mSkinSelect;
    std::unique_ptr<CImageButton> mAnimation;
    std::unique_ptr<CImageButton> mPopupOnRest;
    std::unique_ptr<CImageButton> mPopupOnClick;
    std::unique_ptr<CScrollableText> mCredits;
    std::unique_ptr<CLcdCloseButton> mClose;
    std::vector<std::unique_ptr<CQLcdLabel>> mLabels;
};
