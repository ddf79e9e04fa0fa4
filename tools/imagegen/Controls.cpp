/*
 * Paints the knobs, wheels, keys, buttons and toolbar as JUCE images, with many sizes taken from
 * the layout constants. A strip function draws one blank image per frame and hands the list to
 * stack, so the order of the add calls is the frame numbering. knobAngle turns a frame number into
 * an angle for both kinds of knob, while drawCap, whiteKeyFrame, lampButton and drawIcon hold
 * drawing that several pictures share. Painting runs from back to front, and lamp and display
 * windows are cut out once the surface around them is painted. toolbarButton also needs the
 * finished toolbar background, which it builds once and keeps.
 */
#include "Controls.h"

#include "Art.h"
#include "Lumvane/ui/Layout.h"

#include <cmath>

namespace imagegen {
namespace L = lumvane::ui::layout;
namespace {

constexpr float kPi = juce::MathConstants<float>::pi;

// Angles follow JUCE's circle convention: 0 points straight up and values grow clockwise, so pi /
// 2 is the point on the right. addCentredArc counts the same way, which lets ticks, arcs and the
// needle share one angle.
juce::Point<float> polar(juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference(radius, angle);
}

// Fakes a blur with five stacked discs. Their radii shrink from radius + 2.2 to radius in steps of
// 0.55, so the outer ring gets one layer and the middle gets five. At strength 1 that is 7 % black
// at the rim and 1 - 0.93^5, about 30 %, inside. Draw it before the cap, which must cover the dark
// middle.
void drawSoftShadow(juce::Graphics& g, juce::Point<float> centre, float radius, float strength = 1.0f)
{
    for (int i = 0; i < 5; ++i)
    {
        const float r = radius + 2.2f - static_cast<float>(i) * 0.55f;
        g.setColour(juce::Colours::black.withAlpha(0.07f * strength));
        // The shift to the right and down agrees with the cap's highlight at the upper left.
        g.fillEllipse(juce::Rectangle<float>(r * 2, r * 2).withCentre(centre.translated(0.7f, 1.4f)));
    }
}

// A knurled cap: rim with ridges that turn with the knob, a domed top and the
// amber indicator.
void drawCap(juce::Graphics& g, juce::Point<float> c, float rimRadius, float topRadius, int ridges, float angle,
             float indicatorFrom, float indicatorTo, float indicatorWidth)
{
    // The light stays put while the knob turns: rim, dome and sheen ignore `angle`, and only the
    // ridges and the indicator follow it.
    const auto rim = juce::Rectangle<float>(rimRadius * 2, rimRadius * 2).withCentre(c);
    g.setGradientFill(juce::ColourGradient(juce::Colour(84, 88, 96), rim.getX(), rim.getY(), juce::Colour(26, 27, 31),
                                           rim.getRight(), rim.getBottom(), false));
    g.fillEllipse(rim);
    for (int i = 0; i < ridges; ++i)
    {
        // Ridges are spread evenly from the knob's angle. With 28 ridges they stand 360 / 28,
        // about 12.9 degrees, apart.
        const float a = angle + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(ridges);
        g.setColour(juce::Colours::black.withAlpha(0.55f));
        g.drawLine(juce::Line<float>(polar(c, topRadius + 0.2f, a), polar(c, rimRadius - 0.1f, a)), 0.9f);
        // The light line sits half a pitch after the dark one, so each ridge reads as a groove
        // beside a raised edge.
        const float b = a + kPi / static_cast<float>(ridges);
        g.setColour(juce::Colours::white.withAlpha(0.09f));
        g.drawLine(juce::Line<float>(polar(c, topRadius + 0.2f, b), polar(c, rimRadius - 0.1f, b)), 0.8f);
    }
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.drawEllipse(rim.reduced(0.25f), 0.7f);

    const auto top = juce::Rectangle<float>(topRadius * 2, topRadius * 2).withCentre(c);
    // The last argument makes this gradient radial: it starts at a point up and left of the
    // centre, which gives the top its domed look.
    juce::ColourGradient dome(juce::Colour(104, 108, 117), c.x - topRadius * 0.35f, c.y - topRadius * 0.45f,
                              juce::Colour(42, 44, 49), c.x + topRadius * 0.9f, c.y + topRadius * 0.9f, true);
    g.setGradientFill(dome);
    g.fillEllipse(top);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.drawEllipse(top, 0.8f);
    juce::Path sheen;
    // The arc runs from about -132 to -29 degrees, the upper left of the cap, and lies 1.1 px
    // inside the edge of the top.
    sheen.addCentredArc(c.x, c.y, topRadius - 1.1f, topRadius - 1.1f, 0.0f, -2.3f, -0.5f, true);
    g.setColour(juce::Colours::white.withAlpha(0.16f));
    g.strokePath(sheen, juce::PathStrokeType(0.8f));

    const juce::Line<float> needle(polar(c, indicatorFrom, angle), polar(c, indicatorTo, angle));
    // A wider, faint line goes under the needle as a glow. It has to come first, or it would tint
    // the crisp line.
    g.setColour(colours::amber.withAlpha(0.28f));
    g.drawLine(needle, indicatorWidth + 1.8f);
    g.setColour(colours::amber);
    // The needle is stroked as a path rather than drawn with drawLine because only a stroke type
    // can give it rounded ends.
    juce::Path line;
    line.startNewSubPath(needle.getStart());
    line.lineTo(needle.getEnd());
    g.strokePath(line, juce::PathStrokeType(indicatorWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace

float knobAngle(int frame)
{
    const float degrees = frame <= L::kKnobCentreFrame ? -150.0f + 150.0f * static_cast<float>(frame) / 31.0f
                                                       : 150.0f * static_cast<float>(frame - 31) / 32.0f;
    return juce::degreesToRadians(degrees);
}

// Width and height only set the frame size and the centre; the radii are fixed and don't scale.
// The groove reaches 16.6 + 1.2 = 17.8 px from the centre, so a frame less than about 36 px wide
// would cut it off.
juce::Image knobStrip(int width, int height, bool bipolar)
{
    juce::Array<juce::Image> frames;
    const juce::Point<float> c(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
    const float start = juce::degreesToRadians(-150.0f);
    const float end = juce::degreesToRadians(150.0f);
    for (int f = 0; f < L::kKnobFrames; ++f)
    {
        // Every frame gets a new image. juce::Image shares its pixels between copies, so drawing
        // all frames into one image would leave the whole strip showing the last frame.
        juce::Image img = blank(width, height);
        juce::Graphics g(img);
        const float a = knobAngle(f);

        // Travel: a groove in the panel, the value in amber, end ticks.
        juce::Path track;
        track.addCentredArc(c.x, c.y, 16.6f, 16.6f, 0.0f, start, end, true);
        g.setColour(juce::Colours::black.withAlpha(0.5f));
        g.strokePath(track, juce::PathStrokeType(2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour(juce::Colours::white.withAlpha(0.06f));
        // The same arc, moved 1.2 px down in faint white, is the light catching the lower edge of
        // the groove.
        g.strokePath(track, juce::PathStrokeType(0.8f), juce::AffineTransform::translation(0.0f, 1.2f));
        const float from = bipolar ? 0.0f : start;
        // Leaves out the value arc where it has no length: frame 0 of a normal knob and frame 31
        // of a bipolar one. With rounded stroke ends an empty arc could still show as a dot. The
        // next frame is already more than 4 degrees away, far above 0.01 radians, so no other
        // frame is caught.
        if (std::abs(a - from) > 0.01f)
        {
            juce::Path value;
            // In a bipolar knob the angle lies on either side of 0, so the ends are sorted to keep
            // the arc running clockwise. Frame 0 gives -150 to 0 degrees, frame 63 gives 0 to 150.
            value.addCentredArc(c.x, c.y, 16.6f, 16.6f, 0.0f, juce::jmin(from, a), juce::jmax(from, a), true);
            g.setColour(colours::amber.withAlpha(0.22f));
            g.strokePath(value, juce::PathStrokeType(3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour(colours::amber.withAlpha(0.85f));
            g.strokePath(value, juce::PathStrokeType(1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        g.setColour(colours::printDim);
        for (float t : {start, end})
            g.drawLine(juce::Line<float>(polar(c, 18.4f, t), polar(c, 19.4f, t)), 1.0f);

        // The cap's outer radius of 12.6 stays clear of the groove, whose inner edge is at 16.6 -
        // 1.2 = 15.4 px, so the value arc remains visible at all angles.
        drawSoftShadow(g, c, 12.6f);
        drawCap(g, c, 12.6f, 10.4f, 28, a, 3.0f, 9.2f, 2.0f);
        frames.add(img);
    }
    return stack(frames);
}

// Uses knobAngle like the large knobs, so the same frame number means the same position, but has
// no travel arc. The centre is fixed at (9.5, 8.5) and doesn't follow the size of
// kToolbarTuneKnob; a new box size needs a new centre.
juce::Image tuneKnobStrip()
{
    juce::Array<juce::Image> frames;
    const juce::Point<float> c(9.5f, 8.5f);
    for (int f = 0; f < L::kKnobFrames; ++f)
    {
        juce::Image img = blank(L::kToolbarTuneKnob.w, L::kToolbarTuneKnob.h);
        juce::Graphics g(img);
        drawSoftShadow(g, c, 7.2f, 0.8f);
        drawCap(g, c, 7.4f, 6.0f, 20, knobAngle(f), 1.2f, 5.2f, 1.6f);
        frames.add(img);
    }
    return stack(frames);
}

// Paints each frame in three passes: the slot, the shaded cylinder pixel by pixel, then grooves
// and notch projected onto the cylinder. The shading is the same in all frames; only the marks
// move, as the light does not turn with the wheel.
juce::Image wheelStrip()
{
    constexpr int w = 36, h = 81;
    const juce::Rectangle<float> slot(4.0f, 1.5f, 28.0f, 78.0f);
    const float left = 9.0f, right = 27.0f;
    const float cy = 40.5f, radius = 37.0f;
    juce::Array<juce::Image> frames;
    for (int f = 0; f < L::kKnobFrames; ++f)
    {
        // This block ends the Graphics context before the pixels are opened directly, and the next
        // block closes the pixel access before a new context starts. Keep the two kinds of access
        // from overlapping.
        juce::Image img = blank(w, h);
        {
            juce::Graphics g(img);
            drawSunkenRim(g, slot, 3.0f);
            g.setColour(colours::recess);
            g.fillRoundedRectangle(slot, 3.0f);
        }
        // The cylinder, lit from above: brightest a little over the middle.
        {
            juce::Image::BitmapData pixels(img, juce::Image::BitmapData::readWrite);
            for (int y = 4; y < h - 4; ++y)
            {
                // Converts the middle of the pixel row into a height on the cylinder, then into
                // the angle of the surface there: negative above the middle, 0 at the middle,
                // positive below. Rows 4 to 76 give about -0.97 to 0.97, and jlimit keeps asin
                // within its domain if the sizes change.
                const float s = (static_cast<float>(y) + 0.5f - cy) / radius;
                const float beta = std::asin(juce::jlimit(-1.0f, 1.0f, s));
                // Brightest where beta is -0.38, which is 37 * sin(0.38), about 14 px, above the
                // middle. Near the bottom beta reaches about 1.34, and cos(1.34 + 0.38) is
                // negative; without jmax, pow with the exponent 1.3 would return NaN there.
                const float light = 0.18f + 0.82f * std::pow(juce::jmax(0.0f, std::cos(beta + 0.38f)), 1.3f);
                for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x)
                {
                    const float u = (static_cast<float>(x) + 0.5f - left) / (right - left);
                    // Darkens the cylinder towards its two sides: a factor of about 0.55 at the
                    // edges and 1 in the middle column.
                    const float edge = 0.55f + 0.45f * std::sin(u * kPi);
                    const float v = light * edge;
                    // Neither light nor edge exceeds 1, so the brightest colour is (88, 92, 102)
                    // and the casts to uint8 cannot overflow.
                    const juce::Colour c(static_cast<juce::uint8>(18 + 70 * v), static_cast<juce::uint8>(19 + 73 * v),
                                         static_cast<juce::uint8>(22 + 80 * v));
                    pixels.setPixelColour(x, y, c);
                }
            }
        }
        juce::Graphics g(img);
        // Keeps grooves and notch on the cylinder face, since a mark close to the top or bottom
        // may be partly outside it.
        g.reduceClipRegion(juce::Rectangle<int>(static_cast<int>(left), 4, static_cast<int>(right - left), h - 8));
        // Turn of the wheel in radians, positive upwards. Frame 31 gives 0, frame 0 about -0.79
        // and frame 63 about 0.81, so the notch travels from roughly row 67 up to row 14 and rests
        // at 40.5.
        const float phi = static_cast<float>(f - L::kKnobCentreFrame) / 31.5f * 0.8f;
        const float step = 0.15f;
        for (int k = -14; k <= 14; ++k)
        {
            // The extra half step puts the grooves on both sides of the notch instead of under it.
            // The nearest ones are 0.075 radians away, about 2.8 px at rest, while the notch
            // reaches only 2.2 px from its middle.
            const float alpha = phi + static_cast<float>(k) * step + step * 0.5f;
            const float cosA = std::cos(alpha);
            // Drops grooves at the very edge of the visible half and those behind it, where the
            // cosine is small or negative and would give negative heights and alphas.
            if (cosA <= 0.08f)
                continue;
            // Projects the angle back to a row. The cosine then thins and fades the groove as it
            // nears the edge, as a real one would look when seen at a slant.
            const float y = cy - radius * std::sin(alpha);
            g.setColour(juce::Colours::black.withAlpha(0.6f * cosA));
            g.fillRect(juce::Rectangle<float>(left, y - 0.6f * cosA, right - left, 1.2f * cosA));
            g.setColour(juce::Colours::white.withAlpha(0.13f * cosA));
            g.fillRect(juce::Rectangle<float>(left, y + 0.6f * cosA, right - left, 0.7f * cosA));
        }
        // The centre notch turns with the wheel.
        const float cosP = std::cos(phi);
        // Same projection as for the grooves, without the half step. The notch is drawn after them
        // and its black band goes under the amber one, which leaves a dark border above and below.
        const float ny = cy - radius * std::sin(phi);
        g.setColour(juce::Colours::black.withAlpha(0.75f));
        g.fillRect(juce::Rectangle<float>(left, ny - 2.2f * cosP, right - left, 4.4f * cosP));
        g.setColour(colours::amber);
        g.fillRect(juce::Rectangle<float>(left + 1.0f, ny - 0.9f * cosP, right - left - 2.0f, 1.8f * cosP));
        g.setColour(juce::Colours::black.withAlpha(0.5f));
        // Shades the outermost column on each side last, so that grooves and notch also darken
        // where the wheel meets its slot.
        g.fillRect(juce::Rectangle<float>(left, 4.0f, 1.0f, static_cast<float>(h - 8)));
        g.fillRect(juce::Rectangle<float>(right - 1.0f, 4.0f, 1.0f, static_cast<float>(h - 8)));
        frames.add(img);
    }
    return stack(frames);
}

namespace {

// Right edge, in key coordinates, of the black key that lies over the left
// part of the white key at keyX; 0 when none does.
int leftBlackKeyRight(int keyX, int keyWidth)
{
    // Image index of each of the ten black keys. The two octaves share five images, so widths come
    // through this table while positions come straight from kBlackKeyX.
    static constexpr int kBlackImage[10] = {1, 3, 6, 8, 10, 1, 3, 6, 8, 10};
    for (int i = 0; i < 10; ++i)
    {
        const int right = L::kBlackKeyX[i] + L::kKeyWidth[kBlackImage[i]];
        // Takes a black key only if it begins left of this white key and ends within it. A black
        // key at 20, 14 wide, over a white key at 28 gives 34 - 28 = 6. One that ends exactly at
        // keyX, or that starts inside the key and covers its right part, does not count.
        if (L::kBlackKeyX[i] < keyX && right > keyX && right < keyX + keyWidth)
            return right - keyX;
    }
    return 0;
}

// Draws one state of a white key from the body outwards: surface, lip, shade at the back, shadow
// of the black key, left wall, edges. The later layers are mostly translucent and rely on the body
// below them, so the order matters.
juce::Image whiteKeyFrame(int width, bool pressed, bool leftWhitePressed, bool leftBlackPressed, int blackRight,
                          bool hasLeftWall)
{
    constexpr int h = L::kWhiteKeyHeight;
    // A pressed key is drawn 2 px shorter and its last two rows stay as blank left them. The image
    // keeps its full height because all frames of a strip must be the same size.
    const float len = pressed ? static_cast<float>(h - 2) : static_cast<float>(h);
    const float w = static_cast<float>(width);
    juce::Image img = blank(width, h);
    juce::Graphics g(img);

    const float dim = pressed ? 0.955f : 1.0f;
    // Dims a held key slightly. The factor is at most 1, so the values stay in range; the cast
    // cuts off decimals, for example 242 * 0.955 = 231.11 becomes 231.
    auto tone = [dim](int r, int gr, int b) {
        return juce::Colour(static_cast<juce::uint8>(r * dim), static_cast<juce::uint8>(gr * dim),
                            static_cast<juce::uint8>(b * dim));
    };
    juce::ColourGradient body(tone(222, 218, 207), 0.0f, 0.0f, tone(242, 238, 229), 0.0f, len, false);
    body.addColour(0.55, tone(236, 232, 222));
    g.setGradientFill(body);
    g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, w, len));

    // Front lip of the key.
    const float lip = len - 6.0f;
    g.setGradientFill(juce::ColourGradient(tone(214, 210, 199), 0.0f, lip, tone(190, 186, 176), 0.0f, len, false));
    g.fillRect(juce::Rectangle<float>(0.0f, lip, w, len - lip));
    g.setColour(juce::Colours::white.withAlpha(0.7f));
    g.fillRect(juce::Rectangle<float>(0.0f, lip - 1.0f, w, 1.0f));
    g.setColour(juce::Colours::black.withAlpha(0.25f));
    g.fillRect(juce::Rectangle<float>(0.0f, len - 1.0f, w, 1.0f));

    // The shade of the key back at the top: deeper while the key is held.
    const float felt = pressed ? 16.0f : 9.0f;
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(pressed ? 0.42f : 0.24f), 0.0f, 0.0f,
                                           juce::Colours::transparentBlack, 0.0f, felt, false));
    g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, w, felt));

    // The black key to the left casts its shadow to the right and below.
    if (blackRight > 0)
    {
        const float bx = static_cast<float>(blackRight);
        // With the black key down as well, it stands less high above the white one, so its shadow
        // is both weaker and shorter: 1 px instead of 3 below its end, and 2 px instead of 4 to
        // its right.
        const float strength = leftBlackPressed ? 0.45f : 1.0f;
        const float bottom = static_cast<float>(L::kBlackKeyHeight) + (leftBlackPressed ? 1.0f : 3.0f);
        // The gradient is transparent from 2 or 4 px on, so the rectangle can stay 4 px wide in
        // both cases.
        g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.26f * strength), bx, 0.0f,
                                               juce::Colours::transparentBlack, bx + (leftBlackPressed ? 2.0f : 4.0f),
                                               0.0f, false));
        g.fillRect(juce::Rectangle<float>(bx, 0.0f, 4.0f, bottom));
        g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.2f * strength), 0.0f,
                                               static_cast<float>(L::kBlackKeyHeight), juce::Colours::transparentBlack,
                                               0.0f, bottom + 1.0f, false));
        // The second part of the shadow lies below the black key's front end, from the left edge
        // to 1 px past its right side.
        g.fillRect(juce::Rectangle<float>(0.0f, static_cast<float>(L::kBlackKeyHeight), bx + 1.0f, bottom + 1.0f - static_cast<float>(L::kBlackKeyHeight)));
    }

    // The left wall below the black keys: the side of this key shows when the
    // neighbour is down; a held key lies in the neighbour's shade.
    const float lower = static_cast<float>(L::kBlackKeyHeight) + 2.0f;
    // Only a difference in height shows at the wall. When both keys are up or both are down they
    // are level, and neither branch draws anything.
    if (!pressed && leftWhitePressed)
    {
        g.setColour(juce::Colour(198, 193, 181));
        g.fillRect(juce::Rectangle<float>(0.0f, lower, 1.5f, len - lower));
    }
    else if (pressed && !leftWhitePressed && hasLeftWall)
    {
        g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.32f), 0.0f, 0.0f,
                                               juce::Colours::transparentBlack, 4.0f, 0.0f, false));
        g.fillRect(juce::Rectangle<float>(0.0f, lower, 4.0f, len - lower));
    }

    // Edges: light on the left, the dark gap to the next key on the right.
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, 1.0f, len));
    g.setColour(juce::Colour(72, 70, 66));
    g.fillRect(juce::Rectangle<float>(w - 1.0f, 0.0f, 1.0f, len));
    g.setColour(juce::Colours::black.withAlpha(0.12f));
    g.fillRect(juce::Rectangle<float>(w - 2.0f, 0.0f, 1.0f, len));
    return img;
}

} // namespace

// The number of frames has to match kKeyFrames, because Pages.cpp cuts the strip with that same
// table: an entry is either 8, or 3 for the branch below. keyX only matters for strips of 8.
juce::Image whiteKeyStrip(int index, int keyX)
{
    const int width = L::kKeyWidth[index];
    const int frames = L::kKeyFrames[index];
    juce::Array<juce::Image> out;
    if (frames == 8)
    {
        const int blackRight = leftBlackKeyRight(keyX, width);
        // The frame number is a set of bits: 4 for this key held, 2 for the white key to its left
        // held, 1 for the black key to its left held. Frame 5 is therefore 4 + 1, this key and the
        // black one down. Whoever picks a frame must use the same bits.
        for (int f = 0; f < 8; ++f)
            out.add(whiteKeyFrame(width, (f & 4) != 0, (f & 2) != 0, (f & 1) != 0, blackRight, true));
    }
    else
    {
        // The short strip has no black key shadow and only three states, in this order: up, held
        // alone, held together with the white key to the left.
        out.add(whiteKeyFrame(width, false, false, false, 0, true));
        out.add(whiteKeyFrame(width, true, false, false, 0, true));
        out.add(whiteKeyFrame(width, true, true, false, 0, true));
    }
    return stack(out);
}

juce::Image blackKeyStrip(int index)
{
    const int width = L::kKeyWidth[index];
    constexpr int h = L::kBlackKeyHeight;
    juce::Array<juce::Image> out;
    // Frame 0 is the key at rest and frame 1 the held key.
    for (int pressed = 0; pressed < 2; ++pressed)
    {
        juce::Image img = blank(width, h);
        juce::Graphics g(img);
        const float w = static_cast<float>(width);
        const float len = pressed ? static_cast<float>(h - 2) : static_cast<float>(h);
        // Length and slope both shrink by 2 px when pressed, so the top face ends at h - 7 in both
        // frames: h - 7 at rest and (h - 2) - 5 when held. Only the front face gets shorter, which
        // reads as the key sinking.
        const float slope = pressed ? 5.0f : 7.0f;
        const float dim = pressed ? 0.8f : 1.0f;
        auto tone = [dim](int v, int b) {
            return juce::Colour(static_cast<juce::uint8>(v * dim), static_cast<juce::uint8>(v * dim),
                                static_cast<juce::uint8>(b * dim));
        };
        g.setColour(tone(16, 18));
        // Starts 3 px above the image so that the 2 px rounding of the upper corners falls outside
        // it; only the lower corners look round.
        g.fillRoundedRectangle(juce::Rectangle<float>(0.0f, -3.0f, w, len + 3.0f), 2.0f);
        const auto top = juce::Rectangle<float>(1.5f, 0.0f, w - 3.0f, len - slope);
        g.setGradientFill(juce::ColourGradient(tone(40, 46), 0.0f, 0.0f, tone(28, 32), 0.0f, top.getBottom(), false));
        g.fillRect(top);
        g.setColour(juce::Colours::white.withAlpha(pressed ? 0.05f : 0.08f));
        g.fillRect(juce::Rectangle<float>(3.0f, 2.0f, 1.5f, top.getHeight() - 6.0f));
        const auto front = juce::Rectangle<float>(1.0f, top.getBottom(), w - 2.0f, slope - 1.0f);
        g.setGradientFill(juce::ColourGradient(tone(54, 59), 0.0f, front.getY(), tone(30, 33), 0.0f, front.getBottom(), false));
        g.fillRoundedRectangle(front, 1.5f);
        g.setColour(juce::Colours::white.withAlpha(0.13f));
        // A thin light line on the ridge between top and front, drawn after both faces so that
        // neither covers it.
        g.fillRect(juce::Rectangle<float>(1.5f, top.getBottom(), w - 3.0f, 0.8f));
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, 1.0f, len - 1.0f));
        g.fillRect(juce::Rectangle<float>(w - 1.0f, 0.0f, 1.0f, len - 1.0f));
        out.add(img);
    }
    return stack(out);
}

namespace {

// A raised rounded button with a transparent lamp window; pressed, the body
// sits 1 px lower with the light turned round.
juce::Image lampButton(int width, int height, L::Box lamp, bool down, juce::String glyph)
{
    juce::Image img = blank(width, height);
    {
        juce::Graphics g(img);
        // Moves the body but not the lamp window, which keeps its place so that it still lies over
        // whatever is painted behind the button. The body's lower edge goes from height - 0.5 to
        // the full height.
        const auto body = juce::Rectangle<float>(0.5f, down ? 1.5f : 0.5f, static_cast<float>(width) - 1.0f,
                                                 static_cast<float>(height) - (down ? 1.5f : 1.0f));
        g.setColour(juce::Colours::black.withAlpha(0.45f));
        g.fillRoundedRectangle(body.translated(0.0f, 0.8f), 2.5f);
        // Raised, the body runs from light at the top to dark at the bottom; pressed, the order
        // flips and the contrast drops.
        g.setGradientFill(juce::ColourGradient(down ? juce::Colour(46, 48, 54) : juce::Colour(66, 69, 76), 0.0f,
                                               body.getY(), down ? juce::Colour(52, 54, 60) : juce::Colour(44, 46, 52),
                                               0.0f, body.getBottom(), false));
        g.fillRoundedRectangle(body, 2.5f);
        drawBevel(g, body, 2.5f, down, 1.3f);
        const auto window = lamp.rect().toFloat();
        g.setColour(juce::Colours::black.withAlpha(0.75f));
        g.drawRoundedRectangle(window.expanded(0.5f), 1.5f, 1.0f);
        if (glyph.isNotEmpty())
        {
            g.setColour(colours::print.withAlpha(0.85f));
            // Centres the sign in the space between the lamp and the button's right border. A lamp
            // ending at 12 in a button 26 wide gives 12 + (14 - 1) * 0.5 = 18.5.
            const float gx = static_cast<float>(lamp.right()) + (static_cast<float>(width - lamp.right()) - 1.0f) * 0.5f;
            const float gy = static_cast<float>(height) * 0.5f + (down ? 0.5f : 0.0f);
            // Any glyph that isn't empty draws the horizontal bar, and "+" adds the upright below;
            // "-" is the bar alone.
            g.fillRect(juce::Rectangle<float>(gx - 1.5f, gy - 0.5f, 3.0f, 1.0f));
            if (glyph == "+")
                g.fillRect(juce::Rectangle<float>(gx - 0.5f, gy - 1.5f, 1.0f, 3.0f));
        }
    }
    // The window is cut last, after the block above has closed its Graphics. It clears body, bevel
    // and rim inside the lamp in one go, so nothing before has to paint around it.
    juce::Path hole;
    hole.addRectangle(lamp.rect().toFloat());
    punchHole(img, hole);
    return img;
}

} // namespace

// The pad number is ignored, as all pads look alike; their numbers are printed on the control
// module under the pads.
juce::Image padImage(int, bool down)
{
    return lampButton(L::kPadWidth, L::kPadHeight, L::kPadLamp, down, {});
}

// Both directions take their size from kOctaveUp, so kOctaveDown has to keep the same width and
// height.
juce::Image octaveButtonImage(bool up, bool down)
{
    return lampButton(L::kOctaveUp.w, L::kOctaveUp.h, L::kLightButtonLamp, down, up ? "+" : "-");
}

juce::Image sliderThumb()
{
    juce::Image img = blank(42, 19);
    juce::Graphics g(img);
    // Leaves room in the 19 px image for the shadow: the cap ends at 17.5 and its shadow, 1.2 px
    // lower, at 18.7.
    const juce::Rectangle<float> cap(1.0f, 1.0f, 40.0f, 16.5f);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.fillRoundedRectangle(cap.translated(0.0f, 1.2f), 2.5f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(78, 82, 90), 0.0f, cap.getY(), juce::Colour(40, 42, 47), 0.0f,
                                           cap.getBottom(), false));
    g.fillRoundedRectangle(cap, 2.5f);
    drawBevel(g, cap, 2.5f, false, 1.4f);
    // Grip lines in two pairs, each a dark line with a light one directly under it. The gap
    // between the pairs is left for the amber mark at 9.0.
    for (float y : {4.5f, 6.5f, 12.5f, 14.5f})
    {
        g.setColour(juce::Colours::black.withAlpha(0.45f));
        g.fillRect(juce::Rectangle<float>(4.0f, y, 34.0f, 0.8f));
        g.setColour(juce::Colours::white.withAlpha(0.08f));
        g.fillRect(juce::Rectangle<float>(4.0f, y + 0.8f, 34.0f, 0.6f));
    }
    g.setColour(colours::amber);
    g.fillRect(juce::Rectangle<float>(3.0f, 9.0f, 36.0f, 1.4f));
    return img;
}

juce::Image logoButton()
{
    juce::Image img = blank(96, 22);
    juce::Graphics g(img);
    drawLamp(g, {9.0f, 11.0f}, 2.6f, true);
    // The dark copy lies 1 px lower and must be drawn first, so the light text covers it and looks
    // engraved.
    drawSpaced(g, "LUMVANE", {54.0f, 11.5f}, bold(13.0f), 1.6f, juce::Colours::black.withAlpha(0.6f));
    drawSpaced(g, "LUMVANE", {54.0f, 10.5f}, bold(13.0f), 1.6f, colours::print);
    return img;
}

// The button images are painted over a copy of this picture, so a change here also changes how
// every toolbar button looks.
juce::Image toolbarBackground()
{
    juce::Image img = blank(L::kToolbar.w, L::kToolbar.h);
    fillBrushed(img, img.getBounds(), juce::Colour(44, 46, 51), 0, 900);
    juce::Graphics g(img);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.04f), 0.0f, 0.0f,
                                           juce::Colours::black.withAlpha(0.12f), 0.0f, 24.0f, false));
    g.fillRect(img.getBounds());
    g.setColour(juce::Colours::white.withAlpha(0.1f));
    // These lines close the toolbar at fixed rows: light on row 0, darker on rows 22 and 23. They
    // assume a height of 24 and do not follow kToolbar.h.
    g.fillRect(0, 0, L::kToolbar.w, 1);
    g.setColour(juce::Colours::black.withAlpha(0.3f));
    g.fillRect(0, 22, L::kToolbar.w, 1);
    g.setColour(juce::Colours::black.withAlpha(0.8f));
    g.fillRect(0, 23, L::kToolbar.w, 1);

    // Grooves between the groups of controls.
    for (int x : {100, 376, 581})
    {
        g.setColour(juce::Colours::black.withAlpha(0.55f));
        g.fillRect(x, 3, 1, 18);
        g.setColour(juce::Colours::white.withAlpha(0.08f));
        g.fillRect(x + 1, 3, 1, 18);
    }

    drawPrint(g, "MIDI", {442.0f, 3.0f, 28.0f, 18.0f}, bold(9.0f), juce::Justification::centred);
    drawPrint(g, "TUNE", {516.0f, 3.0f, 34.0f, 18.0f}, bold(9.0f), juce::Justification::centred);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    // A dark ring, 1.5 px wider than the lamp's box on each side, as a bed for the separate lamp
    // image.
    g.fillEllipse(L::kToolbarMidiLamp.rect().toFloat().expanded(1.5f));

    // Three passes in a fixed order: the rims first, then the holes, which clear anything inside
    // the windows, then the inner shadows. A shadow drawn before its hole would be erased with the
    // rest.
    for (const auto& window : {L::kToolbarPresetDisplay, L::kToolbarChannelDisplay})
        drawSunkenRim(g, window.rect().toFloat(), 2.0f);
    for (const auto& window : {L::kToolbarPresetDisplay, L::kToolbarChannelDisplay})
    {
        juce::Path hole;
        hole.addRoundedRectangle(window.rect().toFloat(), 2.0f);
        punchHole(img, hole);
    }
    juce::Graphics shadows(img);
    for (const auto& window : {L::kToolbarPresetDisplay, L::kToolbarChannelDisplay})
        drawInnerShadow(shadows, window.rect().toFloat(), 2.0f, 1.2f);
    return img;
}

namespace {

// Draws around the centre `c`, so the caller shifts an icon simply by moving that point. A new
// ToolIcon value needs its own case here; without one the button is left with no symbol.
void drawIcon(juce::Graphics& g, ToolIcon icon, juce::Point<float> c, juce::Colour colour)
{
    g.setColour(colour);
    const juce::PathStrokeType stroke(1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::square);
    switch (icon)
    {
        case ToolIcon::save:
        case ToolIcon::saveAs:
        {
            const juce::Rectangle<float> disk(c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f);
            juce::Path outline;
            // The outline leaves out the upper right corner, cutting it off by 2.5 px as on a
            // floppy disk.
            outline.startNewSubPath(disk.getX(), disk.getY());
            outline.lineTo(disk.getRight() - 2.5f, disk.getY());
            outline.lineTo(disk.getRight(), disk.getY() + 2.5f);
            outline.lineTo(disk.getRight(), disk.getBottom());
            outline.lineTo(disk.getX(), disk.getBottom());
            outline.closeSubPath();
            g.strokePath(outline, juce::PathStrokeType(1.2f));
            g.fillRect(juce::Rectangle<float>(disk.getX() + 2.5f, disk.getY(), 5.5f, 3.5f));
            g.drawRect(juce::Rectangle<float>(disk.getX() + 2.5f, disk.getY() + 6.5f, 7.0f, 5.5f), 1.0f);
            if (icon == ToolIcon::saveAs)
            {
                // Adds a plus sign to the disk. Both bars cross at (c.x + 7, c.y + 2.7), so the
                // sign reaches past the disk's right edge.
                g.setColour(colours::amber);
                g.fillRect(juce::Rectangle<float>(c.x + 4.5f, c.y + 2.0f, 5.0f, 1.4f));
                g.fillRect(juce::Rectangle<float>(c.x + 6.3f, c.y + 0.2f, 1.4f, 5.0f));
            }
            break;
        }
        case ToolIcon::remove:
        {
            g.fillRect(juce::Rectangle<float>(c.x - 6.0f, c.y - 5.0f, 12.0f, 1.3f));
            g.drawRect(juce::Rectangle<float>(c.x - 2.0f, c.y - 7.0f, 4.0f, 2.2f), 1.0f);
            juce::Path bin;
            bin.startNewSubPath(c.x - 4.8f, c.y - 2.8f);
            bin.lineTo(c.x - 3.8f, c.y + 6.5f);
            bin.lineTo(c.x + 3.8f, c.y + 6.5f);
            bin.lineTo(c.x + 4.8f, c.y - 2.8f);
            g.strokePath(bin, juce::PathStrokeType(1.2f));
            for (float dx : {-1.8f, 0.0f, 1.8f})
                g.fillRect(juce::Rectangle<float>(c.x + dx - 0.45f, c.y - 1.0f, 0.9f, 6.0f));
            break;
        }
        case ToolIcon::importInto:
        case ToolIcon::exportOut:
        {
            juce::Path tray;
            tray.startNewSubPath(c.x - 6.5f, c.y + 1.5f);
            tray.lineTo(c.x - 6.5f, c.y + 6.0f);
            tray.lineTo(c.x + 6.5f, c.y + 6.0f);
            tray.lineTo(c.x + 6.5f, c.y + 1.5f);
            g.strokePath(tray, stroke);
            // Both directions share the tray and the shaft, and only the arrow head differs. Into:
            // the tip is at +3.5 with its base at -0.5, pointing down into the tray. Out: the tip
            // is at -8 with its base at -4, pointing up.
            const bool into = icon == ToolIcon::importInto;
            g.fillRect(juce::Rectangle<float>(c.x - 0.65f, c.y - 7.0f, 1.3f, 9.0f));
            juce::Path head;
            const float tip = into ? c.y + 3.5f : c.y - 8.0f;
            const float base = into ? c.y - 0.5f : c.y - 4.0f;
            head.addTriangle(c.x, tip, c.x - 3.5f, base, c.x + 3.5f, base);
            g.fillPath(head);
            break;
        }
        case ToolIcon::up:
        case ToolIcon::down:
        {
            juce::Path chevron;
            // Flips the chevron. As y grows downwards, s = -1 puts the tip 1.5 px above the centre
            // and the ends 1.5 px below it.
            const float s = icon == ToolIcon::up ? -1.0f : 1.0f;
            chevron.startNewSubPath(c.x - 3.5f, c.y - 1.5f * s);
            chevron.lineTo(c.x, c.y + 1.5f * s);
            chevron.lineTo(c.x + 3.5f, c.y - 1.5f * s);
            g.strokePath(chevron, juce::PathStrokeType(1.3f));
            break;
        }
        case ToolIcon::page1:
        case ToolIcon::page2:
        case ToolIcon::page3:
        {
            const juce::String digit = icon == ToolIcon::page1 ? "1" : icon == ToolIcon::page2 ? "2" : "3";
            g.setFont(bold(12.0f));
            g.drawText(digit, juce::Rectangle<float>(c.x - 8.0f, c.y - 7.0f, 16.0f, 14.0f), juce::Justification::centred);
            break;
        }
    }
}

} // namespace

juce::Image toolbarButton(ToolIcon icon, ToolState state, juce::Rectangle<int> place)
{
    // Rendered on the first call and shared by all buttons after that, so the brushed surface is
    // not painted again for each icon and state.
    static const juce::Image background = toolbarBackground();
    // Where the toolbar is transparent the toolbar component shows black.
    juce::Image img(juce::Image::ARGB, place.getWidth(), place.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(img);
    g.fillAll(juce::Colours::black);
    // Shifts the toolbar so that the part under the button lands at the image's origin: for a
    // place at (104, 3) the background is drawn at (-104, -3). `place` must therefore be in
    // toolbar coordinates and match where the button is shown, or the grain will not line up.
    g.drawImageAt(background, -place.getX(), -place.getY());

    // Buttons less than 12 px high get a tighter inset and corner and no drop shadow, since they
    // have no pixels to spare for it.
    const bool small = place.getHeight() < 12;
    const bool down = state == ToolState::down;
    const auto body = small ? juce::Rectangle<float>(0.5f, 0.5f, static_cast<float>(place.getWidth()) - 1.0f,
                                                    static_cast<float>(place.getHeight()) - 1.0f)
                            : juce::Rectangle<float>(1.5f, 1.5f, static_cast<float>(place.getWidth()) - 3.0f,
                                                    static_cast<float>(place.getHeight()) - 3.0f);
    const float corner = small ? 1.5f : 2.5f;
    if (!small)
    {
        g.setColour(juce::Colours::black.withAlpha(0.45f));
        g.fillRoundedRectangle(body.translated(0.0f, 1.0f), corner);
    }
    // A pressed button is lighter at the bottom than at the top, the reverse of a raised one. A
    // disabled one keeps the raised order but with little contrast and a weaker bevel, so it looks
    // flat.
    const juce::Colour top = down ? juce::Colour(40, 42, 47) : state == ToolState::disabled ? juce::Colour(50, 52, 57)
                                                                                            : juce::Colour(68, 71, 79);
    const juce::Colour bottom = down ? juce::Colour(50, 52, 58) : juce::Colour(45, 47, 53);
    g.setGradientFill(juce::ColourGradient(top, 0.0f, body.getY(), bottom, 0.0f, body.getBottom(), false));
    g.fillRoundedRectangle(body, corner);
    drawBevel(g, body, corner, down, state == ToolState::disabled ? 0.6f : 1.3f);

    auto colour = colours::print;
    if (state == ToolState::disabled)
        colour = colour.withAlpha(0.35f);
    // The symbol sinks 1 px with the pressed state, while the body itself stays where it is.
    const auto centre = body.getCentre().translated(0.0f, down ? 1.0f : 0.0f);
    drawIcon(g, icon, centre, colour);
    return img;
}

juce::Image midiLampStrip()
{
    juce::Array<juce::Image> frames;
    // Frame 0 is the dark lamp and frame 1 the lit one; the toolbar preview picks the lit lamp as
    // frame 1.
    for (bool lit : {false, true})
    {
        juce::Image img = blank(L::kToolbarMidiLamp.w, L::kToolbarMidiLamp.h);
        juce::Graphics g(img);
        drawLamp(g, {5.0f, 5.0f}, 3.2f, lit);
        frames.add(img);
    }
    return stack(frames);
}

} // namespace imagegen
