/*
 * Turns an RGB table into a back and a fore colour per skin and keeps the index of the current
 * pair. setCurrentLcdLF copies that pair into the framework colour ids for the stock widgets,
 * while the drawing methods fetch it through the getters with -1 at each paint. The skin menu
 * switches through the same method. Nothing here repaints a component, so the caller has to
 * refresh what is on screen after a switch.
 */
#include "Lumvane/ui/CQLookAndFeel.h"

#include "Lumvane/ui/Typeface.h"
#include "platform/dialogs/Dialogs.h"

// Indexed by skin number: the names, the menu texts and kSkins must keep the same order.
const juce::String sLcdName[CQLookAndFeel::kNumSkins] = {"BROWN", "L.BLUE", "D.BLUE", "GREEN"};
const juce::String sLcdMenu[CQLookAndFeel::kNumSkins] = {"Brown", "Light Blue", "Dark Blue", "Green"};

namespace {

struct SkinColours
{
    juce::uint8 back[3], fore[3];
};

// Red, green, blue. The first two skins set darker text on a light back, the last two light text
// on a dark back.
constexpr SkinColours kSkins[CQLookAndFeel::kNumSkins] = {
    {{196, 197, 157}, {43, 43, 35}},
    {{207, 224, 240}, {74, 101, 131}},
    {{8, 24, 40}, {224, 227, 232}},
    {{8, 38, 28}, {150, 184, 151}},
};

} // namespace

CQLookAndFeel::CQLookAndFeel()
{
    lumvane::ui::useInterfaceTypeface(*this);
    for (int i = 0; i < kNumSkins; ++i)
    {
        mLcdBack[i] = juce::Colour(kSkins[i].back[0], kSkins[i].back[1], kSkins[i].back[2]);
        mLcdFore[i] = juce::Colour(kSkins[i].fore[0], kSkins[i].fore[1], kSkins[i].fore[2]);
    }
    mLcdFont = lumvane::ui::interfaceFont(10.0f);
    mLcdSmallFont = lumvane::ui::interfaceFont(8.0f);
    mSkinMenu.setLookAndFeel(this);
    // Has to follow the loop, because it copies from the colour arrays filled there.
    setCurrentLcdLF(0);
}

void CQLookAndFeel::setCurrentLcdLF(int index)
{
    // Clamped, so 9 selects skin 3. A negative index selects skin 0 here, whereas the getters take
    // it as the current skin.
    mCurrent = juce::jlimit(0, kNumSkins - 1, index);
    const juce::Colour back = mLcdBack[mCurrent];
    const juce::Colour fore = mLcdFore[mCurrent];
    setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::highlightColourId, back.brighter(0.4f));
    setColour(juce::TooltipWindow::backgroundColourId, back);
    setColour(juce::TooltipWindow::textColourId, fore);
    setColour(juce::ScrollBar::thumbColourId, fore);
    setColour(juce::ScrollBar::backgroundColourId, back);
    setColour(juce::ComboBox::backgroundColourId, back);
    setColour(juce::ComboBox::outlineColourId, fore);
    setColour(juce::ComboBox::buttonColourId, fore);
    setColour(juce::ComboBox::textColourId, fore);
    setColour(juce::PopupMenu::textColourId, fore);
    setColour(juce::PopupMenu::backgroundColourId, back.darker(0.4f));
    setColour(juce::PopupMenu::highlightedTextColourId, fore);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, back);
}

juce::String CQLookAndFeel::getLcdLFName(int index)
{
    return sLcdName[index < 0 ? mCurrent : juce::jmin(index, kNumSkins - 1)];
}

// Indexes past the end give the last skin. The reference is to the stored entry: writing through
// it changes the skin, but the framework ids keep the old colour until setCurrentLcdLF runs again.
juce::Colour& CQLookAndFeel::getLcdBackColour(int index)
{
    return mLcdBack[index < 0 ? mCurrent : juce::jmin(index, kNumSkins - 1)];
}

juce::Colour& CQLookAndFeel::getLcdForeColour(int index)
{
    return mLcdFore[index < 0 ? mCurrent : juce::jmin(index, kNumSkins - 1)];
}

int CQLookAndFeel::showLcdSkinMenu()
{
    mSkinMenu.clear();
    // Ids are shifted by one because 0 is not a valid item id: choosing item 3 selects skin 2, and
    // a result of 0 or less leaves the skin alone.
    for (int i = 0; i < kNumSkins; ++i)
        mSkinMenu.addItem(i + 1, sLcdMenu[i], true, i == mCurrent);
    const int result = platform::dialogs::current().showMenu(mSkinMenu, nullptr);
    if (result > 0)
        setCurrentLcdLF(result - 1);
    return mCurrent;
}

void CQLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                                bool isEnabled, bool, bool isButtonDown)
{
    const juce::Colour back = getLcdBackColour(-1);
    const juce::Colour fore = getLcdForeColour(-1);
    // Drawn in a 9 x 9 unit square scaled to the box.
    const auto toBox = juce::AffineTransform::scale(w / 9.0f, h / 9.0f).translated(x, y);

    juce::Path box;
    box.addRoundedRectangle(0.0f, 2.0f, 6.0f, 6.0f, 1.0f);
    if (isEnabled)
        g.setColour(back.darker(0.4f).withAlpha(isButtonDown ? 0.3f : 0.1f));
    else
        g.setColour(juce::Colours::lightgrey.withAlpha(0.1f));
    g.fillPath(box, toBox);
    g.setColour(fore.withAlpha(0.6f));
    g.strokePath(box, juce::PathStrokeType(0.9f), toBox);

    if (ticked)
    {
        juce::Path tick;
        // The tick starts inside the box and ends at y 0, above the box's top edge at 2, which is
        // why the box does not fill the 9 unit square.
        tick.startNewSubPath(1.5f, 3.0f);
        tick.lineTo(3.0f, 6.0f);
        tick.lineTo(6.0f, 0.0f);
        g.setColour(isEnabled ? fore : juce::Colours::grey);
        g.strokePath(tick, juce::PathStrokeType(2.5f), toBox);
    }
}

void CQLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    const int h = button.getHeight();
    // The box is 4 pixels less than the button height, capped at 20. A height of 20 gives a box of
    // 16 with text from 20; heights of 24 and more give 20 and 24.
    int tickSize = h - 4;
    int textLeft = h;
    if (h - 4 > 19)
    {
        tickSize = 20;
        textLeft = 24;
    }
    drawTickBox(g, button, 2.0f, static_cast<float>(h - tickSize) * 0.5f, static_cast<float>(tickSize),
                static_cast<float>(tickSize), button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);

    g.setColour(getLcdForeColour(-1));
    g.setFont(lumvane::ui::interfaceFont(juce::jmin(0.6f * static_cast<float>(h), 15.0f)));
    // Must come after setColour, which would replace the reduced opacity.
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    g.drawFittedText(button.getButtonText(), textLeft, 4, button.getWidth() - textLeft, h - 8,
                     juce::Justification::centredLeft, 10, 0.7f);
}

int CQLookAndFeel::getDefaultScrollbarWidth()
{
    return 14;
}

juce::Colour& CQLookAndFeel::getProtoolsColor(int type)
{
    // Static because the method returns references, which must stay valid after it returns. All
    // instances share these four colours.
    static juce::Colour yellow = juce::Colours::yellow;
    static juce::Colour green = juce::Colours::green;
    static juce::Colour blue = juce::Colours::blue;
    static juce::Colour red = juce::Colours::red;
    switch (type)
    {
        case 1: return yellow;
        case 2: return green;
        case 3: return blue;
        default: return red;
    }
}

void CQLookAndFeel::drawPTHighlight(juce::Graphics& g, int type, int x, int y, int w, int h)
{
    g.setColour(getProtoolsColor(type));
    // The line is 2 pixels thick and centred on the rectangle's edge, so it reaches from x to x +
    // w + 1: with x 0 and w 10 it covers 0 to 11.
    g.drawRoundedRectangle(static_cast<float>(x + 1), static_cast<float>(y + 1), static_cast<float>(w - 1),
                           static_cast<float>(h - 1), 3.0f, 2.0f);
}
