/*
 * Assembles the about box and runs its credits. The panel builds its controls once and copies the
 * instrument's display options into the toggles; later clicks go through buttonClicked(), which
 * routes them by the id stored on the button. The credits are laid out into an image on each
 * resize, and a timer then only moves the part of it that is drawn. CAboutPanel::setVisible()
 * starts and stops that timer. The instrument and editor pointers are used unchecked, so both must
 * be valid.
 */
#include "Lumvane/ui/CAboutPanel.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/ui/CImageButton.h"
#include "Lumvane/ui/CLcdCloseButton.h"
#include "Lumvane/ui/IQuenvarEditor.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/Typeface.h"
#include "Lumvane/ui/UiClock.h"
#include "Lumvane/ui/WidgetSupport.h"

#include <cmath>

namespace layout = lumvane::ui::layout;

namespace {

// The credits, up to the empty entry: a blank line, then five sections, each
// a heading and its tab-indented lines, with a blank line between sections.
const char* const credits[] = {
    "\n",
    "Developers : \n",
    "\tThe Lumvane project:\n",
    "\tplayer core and host bridge\n",
    "\tpreset database\n",
    "\tsynthesis library\n",
    "\tengine bank store\n",
    "\tbuilt-in engine VANTOR / PELLIX\n",
    "\tMIDI, controller keyboard, interface\n",
    "\n",
    "Graphics : \n",
    "\tLumvane image generator\n",
    "\tpanels, knobs, wheels and keys\n",
    "\tLCD skins and masks\n",
    "\tinstrument pictures and logos\n",
    "\n",
    "Sound Designers : \n",
    "\tLumvane Factory\n",
    "\tAMBREL presets\n",
    "\tCINDRAL presets\n",
    "\tSELTANE presets\n",
    "\tDASTREL presets\n",
    "\tVANTOR presets\n",
    "\tPELLIX presets\n",
    "\tZORVANE presets\n",
    "\tBass recipes\n",
    "\tPad recipes\n",
    "\tLead recipes\n",
    "\tEFX recipes\n",
    "\tFM recipes\n",
    "\tBrass recipes\n",
    "\tPercussive recipes\n",
    "\tSequence recipes\n",
    "\tStrings recipes\n",
    "\tGuitar recipes\n",
    "\tOrgan recipes\n",
    "\tPiano recipes\n",
    "\tstand-in engine settings\n",
    "\tsubtractive mode programs\n",
    "\tvector mode wave-tables\n",
    "\thybrid mode programs\n",
    "\tmacro knob assignments\n",
    "\tperformance settings\n",
    "\tstored macro values\n",
    "\tcharacteristics by listening\n",
    "\tlevel matching\n",
    "\tclick and DC checks\n",
    "\trelease tail checks\n",
    "\tlistening sheets\n",
    "\tdemonstration renders\n",
    "\n",
    "Manual : \n",
    "\tThe Lumvane project\n",
    "\tset-up on Debian\n",
    "\tthe project's host\n",
    "\tpresets, banks and snapshots\n",
    "\tMIDI learn and controllers\n",
    "\n",
    "Third Party : \n",
    "\tJUCE 7 (GPL-3; core and events modules ISC)\n",
    "\tzlib (Zlib), libpng (libpng), libjpeg-turbo (IJG, BSD-3-Clause), ALSA (LGPL-2.1), "
    "DejaVu fonts (Bitstream Vera)\n",
    "",
};

// The product, version and build, then the build date and time.
const char* const kProductLine = "Brimvale ";
const char* const kVersion = "2.5";
const char* const kBuild = "22518M";
const char* const kBuildDate = "May  6 2010";
const char* const kBuildTime = "20:44:14";

juce::AttributedString attributedText()
{
    juce::AttributedString text;
    const juce::Font font = lumvane::ui::interfaceFont(12.0f);
    text.setJustification(juce::Justification::topLeft);
    text.setWordWrap(juce::AttributedString::byWord);
    text.append(CScrollableText::text(), font, juce::Colours::white);
    return text;
}

} // namespace

// ---- credits ----------------------------------------------------------------------

CScrollableText::CScrollableText(CQLookAndFeel& lookAndFeel)
    : mLook(&lookAndFeel)
{
    setInterceptsMouseClicks(false, false);
}

CScrollableText::~CScrollableText()
{
    stopTimer();
}

juce::String CScrollableText::text()
{
    juce::String text = juce::String(kProductLine) + kVersion + " (" + kBuild + ")" + "\n";
    text << kBuildDate << " " << kBuildTime << "\n";
    // Ends at the entry whose first character is the terminator. Blank lines hold a newline, so
    // they do not end the loop; without the closing empty entry it would run past the table.
    for (const char* const* line = credits; **line != '\0'; ++line)
        text << juce::String::fromUTF8(*line);
    return text;
}

// Draws the text once into an image with one view height of empty rows above it, which lets the
// credits enter from the bottom after a wrap. With a view of 100 rows and 900 rows of text, the
// image is 1000 rows high and the text starts at row 100, which is also the first offset.
void CScrollableText::resized()
{
    mTextImage = {};
    const int h = getHeight();
    mLayout.createLayout(attributedText(), static_cast<float>(getWidth()));
    const int textWidth = juce::jmax(1, static_cast<int>(std::ceil(mLayout.getWidth())));
    const int textHeight = static_cast<int>(std::ceil(mLayout.getHeight()));
    mTextImage = juce::Image(juce::Image::ARGB, textWidth, h + textHeight, true);
    mLength = h + textHeight;
    mOffset = h;
    juce::Graphics g(mTextImage);
    mLayout.draw(g, juce::Rectangle<float>(0.0f, static_cast<float>(h), static_cast<float>(textWidth),
                                           static_cast<float>(textHeight)));
}

// Restarts the credits whenever it is called with true, even if they were already showing. The
// start time lies kPauseMs ahead, so the text rests at the top until then. The offset is the
// current height, so bounds must be set before the first show.
void CScrollableText::setVisible(bool visible)
{
    if (visible)
    {
        startTimer(kTickMs);
        mStart = lumvane::ui::uiClock().nowMs() + kPauseMs;
        mOffset = getHeight();
    }
    else
        stopTimer();
    juce::Component::setVisible(visible);
}

void CScrollableText::timerCallback()
{
    const juce::uint32 now = lumvane::ui::uiClock().nowMs();
    // The unsigned difference read as signed is negative during the pause, and stays right when
    // the millisecond counter wraps to 0.
    if (static_cast<juce::int32>(now - mStart) <= 0)
        return;
    // Position follows the clock, not the number of ticks, so late ticks cause no drift. With a
    // height of 100, 2500 ms after mStart gives offset 125. With a length of 1000, offset 1001
    // wraps to 1: the view shows empty rows and the first text row at its bottom edge.
    mOffset = getHeight() + static_cast<int>((now - mStart) / kMsPerPixel);
    if (mLength > 0 && mOffset > mLength)
        mOffset %= mLength;
    repaint();
}

void CScrollableText::paint(juce::Graphics& g)
{
    if (!mTextImage.isValid())
        return;
    // The last argument of drawImage() makes the white text a mask filled with this colour, so a
    // new skin needs no new layout. Equal source and target sizes keep the text unscaled.
    g.setColour(mLook->getLcdForeColour(-1));
    g.drawImage(mTextImage, 0, 0, getWidth(), getHeight(), 0, mOffset, getWidth(), getHeight(), true);
}

// ---- skin selector -------------------------------------------------------------------

CSkinSelect::CSkinSelect(IQuenvarEditor* editor, CQLookAndFeel& lookAndFeel)
    : CQLcdLabel(lookAndFeel),
      mEditor(editor),
      mSkinLook(&lookAndFeel)
{
    setTransparentBack(true);
    setJustificationType(juce::Justification::centred);
    setText(mSkinLook->getLcdLFName(-1), juce::dontSendNotification);
}

// Reads the name again after the menu call, so the label follows a new choice.
void CSkinSelect::mouseDown(const juce::MouseEvent&)
{
    mSkinLook->showLcdSkinMenu();
    mEditor->skinChanged();
    setText(mSkinLook->getLcdLFName(-1), juce::dontSendNotification);
}

// ---- panel -----------------------------------------------------------------------------

CAboutPanel::CAboutPanel(IQuenvarInstrument* instrument, IQuenvarEditor* editor, CQLookAndFeel& lookAndFeel)
    : mMakerLogo(LUMVANE_IMAGE(logo_quenvar)),
      mProductLogo(LUMVANE_IMAGE(logo_app)),
      mFrame(LUMVANE_IMAGE(about_rect)),
      mInstrument(instrument),
      mEditor(editor),
      mLook(&lookAndFeel)
{
    setSize(layout::kAboutWidth, layout::kAboutHeight);

    mSkinSelect = std::make_unique<CSkinSelect>(mEditor, lookAndFeel);
    mSkinSelect->setBounds(layout::kAboutSkinSelect.rect());
    addAndMakeVisible(*mSkinSelect);

    makeLabel(layout::kAboutRowY[0], "LCD COLOR");
    mAnimation = createOptionButton(kAnimation, layout::kAboutRowY[1], "SHOW ANIMATION");
    makeLabel(layout::kAboutPopupTitleY, "SHOW CONTROL POPUP WHEN:");
    mPopupOnClick = createOptionButton(kPopupOnClick, layout::kAboutRowY[2], "MOUSE CLICKS ON CONTROL");
    mPopupOnRest = createOptionButton(kPopupOnRest, layout::kAboutRowY[3], "MOUSE RESTS ON CONTROL");

    mClose = std::make_unique<CLcdCloseButton>(lookAndFeel);
    mClose->getProperties().set(lumvane::ui::kQuenvarIdProperty, kClose);
    mClose->setTopRightPosition(layout::kAboutCloseRight, layout::kAboutCloseTop);
    addAndMakeVisible(*mClose);
    mClose->addListener(this);

    // These calls must stay silent: the panel already listens to the buttons, and a click
    // notification would run buttonClicked(), which would take the new state for the old one and
    // store its opposite.
    mAnimation->setToggleState(mInstrument->animationEnabled() != 0, juce::dontSendNotification);
    mPopupOnRest->setToggleState(mInstrument->showPopupWhenMouseOver() != 0, juce::dontSendNotification);
    mPopupOnClick->setToggleState(mInstrument->showPopupWhenMouseClic() != 0, juce::dontSendNotification);

    // Bounds come first, so resized() has built the text image before the first show.
    // addChildComponent() leaves the credits hidden; addAndMakeVisible() would call their
    // setVisible() and start the timer before the panel is shown.
    mCredits = std::make_unique<CScrollableText>(lookAndFeel);
    mCredits->setBounds(layout::kAboutCredits.rect());
    addChildComponent(*mCredits);
}

CAboutPanel::~CAboutPanel() = default;

CQLcdLabel& CAboutPanel::makeLabel(int y, const juce::String& text)
{
    auto label = std::make_unique<CQLcdLabel>(juce::String(), text, *mLook);
    label->setBounds(layout::kAboutLabelX, y, layout::kAboutLabelWidth, layout::kAboutRowHeight);
    label->setTransparentBack(true);
    addAndMakeVisible(*label);
    mLabels.push_back(std::move(label));
    return *mLabels.back();
}

// Makes a row's label and toggle together. The caller must keep the returned pointer, since
// destroying the button also takes it off the panel.
std::unique_ptr<CImageButton> CAboutPanel::createOptionButton(int id, int y, const juce::String& text)
{
    makeLabel(y, text);
    auto button = std::make_unique<CImageButton>(*mLook, true);
    button->setToggleImages(LUMVANE_IMAGE_DATA(about_button_off), LUMVANE_IMAGE_DATA(about_button_on));
    button->setTopLeftPosition(layout::kAboutToggleX, y);
    button->getProperties().set(lumvane::ui::kQuenvarIdProperty, id);
    button->addListener(this);
    addAndMakeVisible(*button);
    return button;
}

CImageButton& CAboutPanel::option(int id)
{
    switch (id)
    {
        case kAnimation: return *mAnimation;
        case kPopupOnRest: return *mPopupOnRest;
        default: return *mPopupOnClick;
    }
}

// Passes the change on, because the credits' timer depends on their own setVisible() and not on
// the panel being hidden.
void CAboutPanel::setVisible(bool visible)
{
    juce::Component::setVisible(visible);
    mCredits->setVisible(visible);
}

void CAboutPanel::lookAndFeelChanged() {}

void CAboutPanel::paint(juce::Graphics& g)
{
    const juce::Colour back = mLook->getLcdBackColour(-1);
    const juce::Colour fore = mLook->getLcdForeColour(-1);
    g.fillAll(back.withAlpha(0.9f));
    g.setColour(fore);
    g.drawImageAt(mMakerLogo, layout::kAboutMakerLogoX, layout::kAboutMakerLogoY, true);
    g.drawImageAt(mProductLogo, layout::kAboutProductLogoX, layout::kAboutProductLogoY, true);
    for (const int y : layout::kAboutFrameY)
        g.drawImageAt(mFrame, layout::kAboutFrameX, y, true);
}

// Inverts the button's state, stores the result in the instrument and only then shows it: a toggle
// that is off gives state true, the instrument gets 1 and the button turns on. Cases that return
// leave the toggle alone.
void CAboutPanel::buttonClicked(juce::Button* button)
{
    const int id = lumvane::ui::intProperty(*button, lumvane::ui::kQuenvarIdProperty, 0);
    const bool state = !button->getToggleState();
    switch (id)
    {
        case kSkinMenu:
            mLook->showLcdSkinMenu();
            mEditor->skinChanged();
            return;
        case kAnimation: mInstrument->enableAnimation(state ? 1 : 0); break;
        case kPopupOnRest: mInstrument->setShowPopupWhenMouseOver(state ? 1 : 0); break;
        case kPopupOnClick: mInstrument->setShowPopupWhenMouseClic(state ? 1 : 0); break;
        case kAssignationLcds:
            mInstrument->setShowAssignationLCDs(state ? 1 : 0);
            mEditor->LCDModeChanged();
            break;
        // Returns at once, so neither the panel nor the button is touched after the editor has
        // been told to hide the box.
        case kClose: mEditor->showAboutBox(false); return;
        default: return;
    }
    button->setToggleState(state, juce::dontSendNotification);
}
