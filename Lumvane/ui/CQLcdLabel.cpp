/*
 * Derives the label's font and colours from the look-and-feel and three flags. Each setter stores
 * its flag and calls lookAndFeelChanged, which recomputes everything, so the setters can be called
 * in any order. The colours are stored as copies, so lookAndFeelChanged has to run again after a
 * skin change.
 */
#include "Lumvane/ui/CQLcdLabel.h"

CQLcdLabel::CQLcdLabel(CQLookAndFeel& lookAndFeel)
    : CQLcdLabel({}, {}, lookAndFeel)
{
}

CQLcdLabel::CQLcdLabel(const juce::String& name, const juce::String& text, CQLookAndFeel& lookAndFeel)
    : juce::Label(name, text),
      mLook(&lookAndFeel)
{
    lookAndFeelChanged();
}

void CQLcdLabel::setBorders(bool borders)
{
    mBorders = borders;
    lookAndFeelChanged();
}

void CQLcdLabel::setTransparentBack(bool transparent)
{
    mTransparentBack = transparent;
    lookAndFeelChanged();
}

void CQLcdLabel::highlight(bool highlighted)
{
    mHighlighted = highlighted;
    lookAndFeelChanged();
}

void CQLcdLabel::lookAndFeelChanged()
{
    const juce::Colour back = mLook->getLcdBackColour(-1);
    const juce::Colour fore = mLook->getLcdForeColour(-1);
    setFont(mLook->getLcdFont());
    setColour(textColourId, fore);
    // A transparent back wins over the highlight. The highlight darkens a back brighter than 0.5
    // and brightens the others.
    if (mTransparentBack)
        setColour(backgroundColourId, juce::Colours::transparentWhite);
    else if (mHighlighted)
        setColour(backgroundColourId, back.getBrightness() > 0.5f ? back.darker(0.2f) : back.brighter(0.2f));
    else
        setColour(backgroundColourId, back);
    setColour(juce::TextEditor::textColourId, fore);
    setColour(juce::TextEditor::backgroundColourId, back);
    setColour(juce::TextEditor::highlightColourId, back.darker(0.2f));
    setColour(outlineColourId, mBorders ? fore : juce::Colours::transparentBlack);
    repaint();
}
