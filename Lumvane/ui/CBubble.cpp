/*
 * Places a bubble beside a target and draws it with an arrow pointing there. setPosition() asks
 * for the content size, picks a side by the room available and stores the placement, content area
 * and arrow tip, the last two in the bubble's own coordinates. paint() works from those stored
 * values, so a position must be set before the bubble is shown; moveKeepingArrow() may then shift
 * it.
 */
#include "Lumvane/ui/CBubble.h"

CBubble::CBubble()
{
    setInterceptsMouseClicks(false, false);
}

// Takes effect at the next setPosition(); a bubble already placed stays where it is.
void CBubble::setAllowedPlacement(int placements)
{
    mAllowed = placements;
}

// Converts the target into the space the bubble's own bounds use: the parent's coordinates, or the
// screen's when there is no parent. The rectangle overload expects the same space.
void CBubble::setPosition(juce::Component* target)
{
    jassert(target != nullptr);
    if (target == nullptr)
        return;
    if (auto* parent = getParentComponent())
        setPosition(parent->getLocalArea(target, target->getLocalBounds()));
    else
        setPosition(target->getScreenBounds());
}

void CBubble::setPosition(juce::Rectangle<int> target)
{
    int contentW = 150, contentH = 30;
    getContentSize(contentW, contentH);

    const auto room = getParentComponent() != nullptr ? getParentComponent()->getLocalBounds()
                                                      : getParentMonitorArea();
    const int sideW = contentW + kArrowSpace + kMargin;      // left or right of the target
    const int sideH = contentH + 2 * kMargin;
    const int overW = contentW + 2 * kMargin;                 // above or below it
    const int overH = contentH + kArrowSpace + kMargin;

    // A side that is not allowed gets -1, so it loses even to an allowed side with no room, which
    // gets 0.
    int spaceAbove = (mAllowed & above) != 0 ? juce::jmax(0, target.getY() - room.getY()) : -1;
    int spaceBelow = (mAllowed & below) != 0 ? juce::jmax(0, room.getBottom() - target.getBottom()) : -1;
    int spaceLeft = (mAllowed & left) != 0 ? juce::jmax(0, target.getX() - room.getX()) : -1;
    int spaceRight = (mAllowed & right) != 0 ? juce::jmax(0, room.getRight() - target.getRight()) : -1;

    // Beside the long side of an elongated target when there is room.
    if (target.getWidth() > target.getHeight() * 2 && (spaceAbove > overH + 20 || spaceBelow > overH + 20))
        spaceLeft = spaceRight = juce::jmin(spaceLeft, 0);
    else if (target.getWidth() < target.getHeight() / 2 && (spaceLeft > sideW + 20 || spaceRight > sideW + 20))
        spaceAbove = spaceBelow = juce::jmin(spaceAbove, 0);

    juce::Rectangle<int> bounds;
    // Ties go to above or below before the sides, to above before below, and to right before left.
    // With 40 pixels free on all four sides the bubble goes above; it also does if no side is
    // allowed, as all four values are then -1.
    if (juce::jmax(spaceAbove, spaceBelow) >= juce::jmax(spaceLeft, spaceRight))
    {
        const bool isAbove = spaceAbove >= spaceBelow;
        mPlacement = isAbove ? above : below;
        const int x = target.getCentreX() - overW / 2;
        if (isAbove)
        {
            bounds = {x, target.getY() - kGap - overH, overW, overH};
            mContent = {kMargin, kMargin, contentW, contentH};
            mTip = {overW / 2, overH};
        }
        else
        {
            bounds = {x, target.getBottom() + kGap, overW, overH};
            mContent = {kMargin, kArrowSpace, contentW, contentH};
            mTip = {overW / 2, 0};
        }
    }
    else
    {
        const bool isLeft = spaceLeft > spaceRight;
        mPlacement = isLeft ? left : right;
        const int y = target.getCentreY() - sideH / 2;
        if (isLeft)
        {
            bounds = {target.getX() - kGap - sideW, y, sideW, sideH};
            mContent = {kMargin, kMargin, contentW, contentH};
            mTip = {sideW, sideH / 2};
        }
        else
        {
            bounds = {target.getRight() + kGap, y, sideW, sideH};
            mContent = {kArrowSpace, kMargin, contentW, contentH};
            mTip = {0, sideH / 2};
        }
    }
    setBounds(bounds);
    repaint();
}

// The tip is relative to the bubble, so it moves back by as much as the bubble moves on. A tip at
// x 80 with dx 10 becomes 70, and the arrow still points at the same spot.
void CBubble::moveKeepingArrow(int dx, int dy)
{
    mTip -= juce::Point<int>(dx, dy);
    setTopLeftPosition(getX() + dx, getY() + dy);
    repaint();
}

namespace {

// A rounded body with an arrow on one side; the arrow's base slides along
// that side (clear of the corners) so that the arrow reaches `tip` even when
// the tip lies level with a corner.
juce::Path bubblePath(juce::Rectangle<float> body, juce::Point<float> tip, CBubble::Placement placement, float corner,
                      float halfBase)
{
    const float x0 = body.getX(), y0 = body.getY(), x1 = body.getRight(), y1 = body.getBottom();
    // Keeps the arrow's base off the rounded corners. For a side from 0 to 100 with corner 4 and
    // half base 6 the centre stays within 10 to 90, so a tip at 3 gives 10. On a side shorter than
    // 20 the inner jmax stops the upper limit from falling below the lower one.
    auto along = [&](float value, float low, float high) {
        return juce::jlimit(low + corner + halfBase, juce::jmax(low + corner + halfBase, high - corner - halfBase), value);
    };
    juce::Path p;
    p.startNewSubPath(x0 + corner, y0);
    if (placement == CBubble::below) // arrow on the top side
    {
        const float c = along(tip.x, x0, x1);
        p.lineTo(c - halfBase, y0);
        p.lineTo(tip);
        p.lineTo(c + halfBase, y0);
    }
    p.lineTo(x1 - corner, y0);
    p.quadraticTo(x1, y0, x1, y0 + corner);
    if (placement == CBubble::left) // arrow on the right side
    {
        const float c = along(tip.y, y0, y1);
        p.lineTo(x1, c - halfBase);
        p.lineTo(tip);
        p.lineTo(x1, c + halfBase);
    }
    p.lineTo(x1, y1 - corner);
    p.quadraticTo(x1, y1, x1 - corner, y1);
    if (placement == CBubble::above) // arrow on the bottom side
    {
        // The outline runs clockwise, so this side is drawn from right to left and the base's
        // right end comes first; the other order would make the path cross itself.
        const float c = along(tip.x, x0, x1);
        p.lineTo(c + halfBase, y1);
        p.lineTo(tip);
        p.lineTo(c - halfBase, y1);
    }
    p.lineTo(x0 + corner, y1);
    p.quadraticTo(x0, y1, x0, y1 - corner);
    if (placement == CBubble::right) // arrow on the left side
    {
        const float c = along(tip.y, y0, y1);
        p.lineTo(x0, c + halfBase);
        p.lineTo(tip);
        p.lineTo(x0, c - halfBase);
    }
    p.lineTo(x0, y0 + corner);
    p.quadraticTo(x0, y0, x0 + corner, y0);
    p.closeSubPath();
    return p;
}

} // namespace

void CBubble::paint(juce::Graphics& g)
{
    const auto local = getLocalBounds().toFloat();
    // The half pixel keeps the one-pixel outline, which is centred on the path, inside the
    // component. On the arrow's side, the part of kArrowSpace beyond the margin is left for the
    // arrow.
    const auto body = mContent.toFloat().expanded(static_cast<float>(kMargin) - 0.5f).getIntersection(local.reduced(0.5f));
    // The tip may lie on the far edge; keep it on the last pixel.
    const auto tip = juce::Point<float>(juce::jlimit(local.getX(), local.getRight() - 0.5f, static_cast<float>(mTip.x)),
                                        juce::jlimit(local.getY(), local.getBottom() - 0.5f, static_cast<float>(mTip.y)));
    const auto bubble = bubblePath(body, tip, mPlacement, 4.0f, 6.0f);
    g.setColour(findColour(juce::TooltipWindow::backgroundColourId).withMultipliedAlpha(0.9f));
    g.fillPath(bubble);
    g.setColour(findColour(juce::TooltipWindow::textColourId).withMultipliedAlpha(0.4f));
    g.strokePath(bubble, juce::PathStrokeType(1.0f));

    // Clipping comes before the origin moves, because mContent is in the bubble's coordinates.
    // paintContent() can then draw from 0, 0 without reaching the border, and the saved state
    // undoes both changes.
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(mContent);
    g.setOrigin(mContent.getPosition());
    paintContent(g, mContent.getWidth(), mContent.getHeight());
}
