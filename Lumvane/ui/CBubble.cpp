#include "Lumvane/ui/CBubble.h"

CBubble::CBubble()
{
    setInterceptsMouseClicks(false, false);
}

void CBubble::setAllowedPlacement(int placements)
{
    mAllowed = placements;
}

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

void CBubble::moveKeepingArrow(int dx, int dy)
{
    mTip -= juce::Point<int>(dx, dy);
    setTopLeftPosition(getX() + dx, getY() + dy);
    repaint();
}

void CBubble::paint(juce::Graphics& g)
{
    const auto local = getLocalBounds().toFloat();
    const auto body = mContent.toFloat().expanded(static_cast<float>(kMargin) - 0.5f).getIntersection(local.reduced(0.5f));
    const auto tip = juce::Point<float>(juce::jlimit(local.getX(), local.getRight(), static_cast<float>(mTip.x)),
                                        juce::jlimit(local.getY(), local.getBottom(), static_cast<float>(mTip.y)));
    juce::Path bubble;
    bubble.addBubble(body, local, tip, 4.0f, juce::jmin(10.0f, body.getWidth() * 0.3f, body.getHeight() * 0.3f));
    g.setColour(findColour(juce::TooltipWindow::backgroundColourId).withMultipliedAlpha(0.9f));
    g.fillPath(bubble);
    g.setColour(findColour(juce::TooltipWindow::textColourId).withMultipliedAlpha(0.4f));
    g.strokePath(bubble, juce::PathStrokeType(1.0f));

    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(mContent);
    g.setOrigin(mContent.getPosition());
    paintContent(g, mContent.getWidth(), mContent.getHeight());
}
