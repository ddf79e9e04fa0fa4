// A speech bubble placed beside a target component, drawn in the LCD skin:
// filled with the look-and-feel's tooltip background colour (alpha 0.9) and
// outlined with its tooltip text colour (alpha 0.4). Subclasses give the
// content size and paint the content; the content area and the arrow tip are
// known to them, so children can be laid out inside the content area and the
// bubble can move while its arrow keeps pointing at the target.
//
// Placement follows the framework's bubble: of the allowed sides, the one
// with the most room beside the target in the parent, preferring the long side
// of an elongated target; the bubble is centred on the target along the other
// axis. The content sits on the side away from the arrow, centred across it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CBubble : public juce::Component
{
public:
    enum Placement
    {
        above = 1,
        below = 2,
        left = 4,
        right = 8,
    };

    static constexpr int kArrowSpace = 12; // on the arrow's side, between target and content
    static constexpr int kMargin = 4;      // on the other sides
    static constexpr int kGap = 2;         // between the arrow tip and the target

    CBubble();

    void setAllowedPlacement(int placements);
    int getAllowedPlacement() const noexcept { return mAllowed; }
    // The side the bubble took at the last setPosition.
    Placement getPlacement() const noexcept { return mPlacement; }

    // Sizes and places the bubble in its parent so that it points at `target`.
    void setPosition(juce::Component* target);
    // `target` in the parent's coordinates.
    void setPosition(juce::Rectangle<int> target);

    juce::Rectangle<int> getContentArea() const noexcept { return mContent; }
    juce::Point<int> getArrowTip() const noexcept { return mTip; }

    // Moves the bubble in its parent; the arrow tip stays where it pointed.
    void moveKeepingArrow(int dx, int dy);

    void paint(juce::Graphics&) override;

protected:
    virtual void getContentSize(int& width, int& height) = 0;
    virtual void paintContent(juce::Graphics&, int width, int height) = 0;

private:
    int mAllowed = above | below | left | right;
    Placement mPlacement = above;
    juce::Rectangle<int> mContent;
    juce::Point<int> mTip;
};
