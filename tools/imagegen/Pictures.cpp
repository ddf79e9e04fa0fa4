/*
 * Draws instrument pictures, logos, dialog parts and splash images in code and hands each back as
 * a new image. Apart from the start splash, they are white ink on a blank image, so a shape shows
 * by where the ink is. Detail inside a filled area must therefore be erased with punchHole,
 * directly or through cut, after the fill is down. The drawing helpers at the top set the ink
 * colour and leave it set, and later plain fills rely on that. The start splash instead layers
 * colours from back to front.
 */
#include "Pictures.h"

#include "Art.h"
#include "Lumvane/ui/Layout.h"

#include <cmath>

namespace imagegen {
namespace L = lumvane::ui::layout;
namespace {

constexpr float kPi = juce::MathConstants<float>::pi;
const juce::Colour kInk = juce::Colours::white;

// The stroke is centred on the edge of r, so half the width falls outside it: a 2.2 stroke on a
// body starting at x 6 reaches x 4.9. Leave room for that at the image border.
void outline(juce::Graphics& g, juce::Rectangle<float> r, float corner, float width = 2.0f)
{
    g.setColour(kInk);
    g.drawRoundedRectangle(r, corner, width);
}

void ring(juce::Graphics& g, juce::Point<float> c, float radius, float width = 1.5f)
{
    g.setColour(kInk);
    g.drawEllipse(juce::Rectangle<float>(radius * 2, radius * 2).withCentre(c), width);
}

void dot(juce::Graphics& g, juce::Point<float> c, float radius)
{
    g.setColour(kInk);
    g.fillEllipse(juce::Rectangle<float>(radius * 2, radius * 2).withCentre(c));
}

// A knob seen from the front: a ring with its pointer.
void knob(juce::Graphics& g, juce::Point<float> c, float radius, float angle)
{
    // ring also sets the ink colour that the pointer line below is drawn with. Angles are in
    // radians clockwise from straight up, so -0.8 points to the upper left and 0 to the top.
    ring(g, c, radius, 1.4f);
    // The pointer starts a quarter of the way out and stops half a pixel short of the radius,
    // where it merges with the ring's stroke.
    g.drawLine(juce::Line<float>(c.getPointOnCircumference(radius * 0.25f, angle),
                                 c.getPointOnCircumference(radius - 0.5f, angle)),
               1.4f);
}

// A keyboard: the key bed outlined, white keys divided, black keys filled.
void keys(juce::Graphics& g, juce::Rectangle<float> area, int whiteKeys, float blackDepth = 0.6f)
{
    g.setColour(kInk);
    g.drawRect(area, 1.4f);
    // The key width comes from the area, so a new key count changes the spacing but not the outer
    // size: 14 keys across 103 pixels are about 7.36 wide. whiteKeys must be at least 1.
    const float w = area.getWidth() / static_cast<float>(whiteKeys);
    for (int i = 1; i < whiteKeys; ++i)
        g.fillRect(juce::Rectangle<float>(area.getX() + w * static_cast<float>(i) - 0.5f, area.getY(), 1.0f, area.getHeight()));
    // Black keys after white keys 0, 1, 3, 4, 5 of every octave.
    for (int i = 0; i < whiteKeys - 1; ++i)
    {
        // The pattern starts on the first key of an octave. The loop stops before the last white
        // key, because a black key there would straddle the right edge: with 12 keys, index 11
        // falls on position 4 and would otherwise get one.
        const int inOctave = i % 7;
        if (inOctave == 2 || inOctave == 6)
            continue;
        // x is the boundary between white keys i and i + 1, and the black key reaches 0.32 of a
        // key width to either side of it.
        const float x = area.getX() + w * static_cast<float>(i + 1);
        g.fillRect(juce::Rectangle<float>(x - w * 0.32f, area.getY(), w * 0.64f, area.getHeight() * blackDepth));
    }
}

// Builds an open path of 121 points from left to right. phase is counted in cycles, not radians,
// so 0.25 starts a sine at its peak. The caller chooses whether to stroke the path or cut it out.
juce::Path wave(float left, float right, float centreY, float amplitude, float cycles, float phase = 0.0f,
                bool saw = false)
{
    juce::Path p;
    const int steps = 120;
    for (int i = 0; i <= steps; ++i)
    {
        const float u = static_cast<float>(i) / static_cast<float>(steps);
        const float t = u * cycles + phase;
        // The saw climbs from -1 towards 1 and drops at each whole t. With two cycles, point 59
        // has t 0.983 and v 0.967, while point 60 has t 1 and v -1, so the drop is one steep
        // segment.
        const float v = saw ? 2.0f * (t - std::floor(t)) - 1.0f : std::sin(t * 2.0f * kPi);
        // Image y grows downwards, so v is subtracted to make positive values rise.
        const juce::Point<float> pt(left + (right - left) * u, centreY - v * amplitude);
        if (i == 0)
            p.startNewSubPath(pt);
        else
            p.lineTo(pt);
    }
    return p;
}

// Erases a stroked path from a mask (a line cut into a filled area).
void cut(juce::Image& img, const juce::Path& path, float width)
{
    juce::Path stroked;
    // The line is first turned into the closed outline of its stroke, since the hole has to have
    // an area. Round joints and ends keep the cut smooth at the saw's sharp corners.
    juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath(stroked, path);
    punchHole(img, stroked);
}

juce::Image keyboardSynth()
{
    juce::Image img = blank(125, 174);
    juce::Graphics g(img);
    const juce::Rectangle<float> body(6.0f, 32.0f, 113.0f, 56.0f);
    outline(g, body, 4.0f, 2.2f);
    // Five knobs stand at x 18 to 70, and their angles step from -0.8 to 1.0 so that the pointers
    // differ. A sixth at x 83 would run into the display, which starts at x 84.
    for (int i = 0; i < 5; ++i)
        knob(g, {18.0f + static_cast<float>(i) * 13.0f, 46.0f}, 4.2f, -0.8f + static_cast<float>(i) * 0.45f);
    outline(g, {84.0f, 39.0f, 28.0f, 14.0f}, 1.5f, 1.4f);
    g.strokePath(wave(87.0f, 109.0f, 46.0f, 3.5f, 1.5f), juce::PathStrokeType(1.2f));
    keys(g, {11.0f, 60.0f, 103.0f, 23.0f}, 14);
    // The stand.
    g.setColour(kInk);
    g.drawLine(34.0f, 89.0f, 94.0f, 164.0f, 3.2f);
    g.drawLine(91.0f, 89.0f, 31.0f, 164.0f, 3.2f);
    g.fillRoundedRectangle({20.0f, 163.0f, 24.0f, 4.0f}, 2.0f);
    g.fillRoundedRectangle({81.0f, 163.0f, 24.0f, 4.0f}, 2.0f);
    // The legs cross at x 62.5 and y of about 124.6, inside this dot. Moving either leg means
    // moving the dot as well.
    dot(g, {62.5f, 126.5f}, 4.0f);
    g.fillRect(juce::Rectangle<float>(26.0f, 88.0f, 73.0f, 3.0f));
    return img;
}

juce::Image rackUnit()
{
    juce::Image img = blank(125, 174);
    juce::Graphics g(img);
    g.setColour(kInk);
    for (float x : {5.0f, 111.0f})
        g.fillRoundedRectangle({x, 8.0f, 9.0f, 158.0f}, 2.0f);
    // Unit 1: display and three knobs.
    outline(g, {16.0f, 14.0f, 93.0f, 40.0f}, 2.0f, 1.8f);
    // The display is filled solid here; its two lines of text are erased from it at the end.
    g.fillRoundedRectangle({22.0f, 21.0f, 42.0f, 18.0f}, 1.5f);
    for (int i = 0; i < 3; ++i)
        knob(g, {76.0f + static_cast<float>(i) * 12.0f, 30.0f}, 4.6f, -1.2f + static_cast<float>(i) * 1.1f);
    for (int i = 0; i < 4; ++i)
        dot(g, {25.0f + static_cast<float>(i) * 8.0f, 46.0f}, 1.6f);
    // Unit 2: buttons and a fader.
    outline(g, {16.0f, 60.0f, 93.0f, 22.0f}, 2.0f, 1.8f);
    for (int i = 0; i < 6; ++i)
        g.drawRect(juce::Rectangle<float>(22.0f + static_cast<float>(i) * 9.0f, 67.0f, 6.0f, 8.0f), 1.2f);
    g.fillRect(juce::Rectangle<float>(80.0f, 70.5f, 24.0f, 1.4f));
    g.fillRect(juce::Rectangle<float>(88.0f, 66.0f, 5.0f, 10.0f));
    // Unit 3: a grid of knobs and patch points.
    outline(g, {16.0f, 88.0f, 93.0f, 72.0f}, 2.0f, 1.8f);
    // Twelve knobs, with row * 4 + col numbering them 0 to 11, so the angles run evenly from -1.5
    // to 1.58.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            knob(g, {30.0f + static_cast<float>(col) * 18.0f, 102.0f + static_cast<float>(row) * 17.0f}, 5.0f,
                 -1.5f + static_cast<float>(row * 4 + col) * 0.28f);
    for (int i = 0; i < 3; ++i)
        ring(g, {100.0f, 102.0f + static_cast<float>(i) * 17.0f}, 2.6f, 1.4f);
    juce::Path cable;
    // The cable runs from the middle patch point to the second knob of the bottom row at (48,
    // 136). These are fixed numbers, so they must follow if the grid moves.
    cable.startNewSubPath(100.0f, 119.0f);
    cable.cubicTo(96.0f, 146.0f, 64.0f, 152.0f, 48.0f, 136.0f);
    g.strokePath(cable, juce::PathStrokeType(2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    juce::Path rackHoles;
    // The hole centres are the middles of the two 9 pixel rails, 5 + 4.5 and 111 + 4.5. Twelve
    // holes 13 apart run from y 14 to 157, within the rails' 8 to 166.
    for (float x : {9.5f, 115.5f})
        for (int i = 0; i < 12; ++i)
            rackHoles.addEllipse(x - 1.8f, 14.0f + static_cast<float>(i) * 13.0f - 1.8f, 3.6f, 3.6f);
    punchHole(img, rackHoles);
    juce::Path displayText;
    displayText.addRectangle(26.0f, 25.0f, 26.0f, 3.0f);
    displayText.addRectangle(26.0f, 31.0f, 34.0f, 3.0f);
    punchHole(img, displayText);
    return img;
}

juce::Image stringMachine()
{
    juce::Image img = blank(125, 174);
    juce::Graphics g(img);
    g.setColour(kInk);
    g.fillRoundedRectangle({4.0f, 34.0f, 10.0f, 116.0f}, 4.0f);
    g.fillRoundedRectangle({111.0f, 34.0f, 10.0f, 116.0f}, 4.0f);
    outline(g, {14.0f, 38.0f, 97.0f, 66.0f}, 1.5f, 1.8f);
    const float levels[] = {0.3f, 0.7f, 0.5f, 0.85f, 0.2f, 0.6f, 0.45f};
    for (int i = 0; i < 7; ++i)
    {
        const float x = 24.0f + static_cast<float>(i) * 12.8f;
        g.fillRect(juce::Rectangle<float>(x - 0.7f, 46.0f, 1.4f, 46.0f));
        // A level of 1 puts the cap at the top of the slot and 0 at the bottom: 0.85 gives y 52.9
        // and 0.3 gives y 78.2. Levels outside 0 to 1 would leave the slot.
        const float y = 46.0f + (1.0f - levels[i]) * 46.0f;
        g.fillRoundedRectangle(juce::Rectangle<float>(10.0f, 6.0f).withCentre({x, y}), 1.0f);
        dot(g, {x, 98.0f}, 1.4f);
    }
    keys(g, {14.0f, 108.0f, 97.0f, 38.0f}, 12);
    g.fillRect(juce::Rectangle<float>(8.0f, 150.0f, 6.0f, 14.0f));
    g.fillRect(juce::Rectangle<float>(111.0f, 150.0f, 6.0f, 14.0f));
    return img;
}

juce::Image organ()
{
    juce::Image img = blank(125, 174);
    juce::Graphics g(img);
    g.setColour(kInk);
    g.fillRoundedRectangle({4.0f, 12.0f, 117.0f, 6.0f}, 2.0f);
    outline(g, {9.0f, 18.0f, 107.0f, 26.0f}, 1.0f, 1.6f);
    // How far each bar is drawn down from y 20, in pixels. The longest, 19, puts its cap's lower
    // edge at y 41, just inside the panel that ends at y 44.
    const float lengths[] = {16.0f, 10.0f, 19.0f, 7.0f, 13.0f, 19.0f, 5.0f, 11.0f, 15.0f};
    for (int i = 0; i < 9; ++i)
    {
        const float x = 19.0f + static_cast<float>(i) * 10.8f;
        g.fillRect(juce::Rectangle<float>(x - 2.0f, 20.0f, 4.0f, lengths[i]));
        g.fillRoundedRectangle(juce::Rectangle<float>(7.0f, 4.0f).withCentre({x, 20.0f + lengths[i]}), 1.5f);
    }
    keys(g, {9.0f, 48.0f, 107.0f, 14.0f}, 15, 0.62f);
    keys(g, {9.0f, 65.0f, 107.0f, 14.0f}, 15, 0.62f);
    outline(g, {9.0f, 82.0f, 107.0f, 70.0f}, 2.0f, 2.0f);
    g.fillRoundedRectangle({22.0f, 92.0f, 81.0f, 50.0f}, 4.0f);
    g.fillRect(juce::Rectangle<float>(16.0f, 152.0f, 7.0f, 16.0f));
    g.fillRect(juce::Rectangle<float>(102.0f, 152.0f, 7.0f, 16.0f));
    juce::Path slats;
    // Seven slats 6.5 apart end at y 138.6, inside the solid panel that ends at y 142. An eighth
    // would cut through its lower edge.
    for (int i = 0; i < 7; ++i)
        slats.addRectangle(27.0f, 97.0f + static_cast<float>(i) * 6.5f, 71.0f, 2.6f);
    punchHole(img, slats);
    return img;
}

// The built-in engine's chassis; the two variants differ in what the window
// shows and in the controls below.
juce::Image engineModule(bool vector)
{
    juce::Image img = blank(125, 174);
    {
        juce::Graphics g(img);
        outline(g, {7.0f, 22.0f, 111.0f, 132.0f}, 5.0f, 2.2f);
        g.setColour(kInk);
        // The window is solid ink for both variants. The waves are cut out of it after the drawing
        // block, because a later fill would cover them.
        g.fillRoundedRectangle({15.0f, 31.0f, 95.0f, 46.0f}, 2.5f);
        if (!vector)
        {
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 4; ++col)
                    knob(g, {28.0f + static_cast<float>(col) * 23.0f, 94.0f + static_cast<float>(row) * 26.0f}, 7.0f,
                         -2.0f + static_cast<float>(row * 4 + col) * 0.55f);
            juce::Path cable;
            cable.startNewSubPath(28.0f, 145.0f);
            // The control points at y 172 only pull the curve down to about y 165, so the cable
            // hangs below the chassis, which ends at y 154, yet stays within the 174 pixel height.
            cable.cubicTo(34.0f, 172.0f, 90.0f, 172.0f, 97.0f, 145.0f);
            ring(g, {28.0f, 143.0f}, 3.0f, 1.6f);
            ring(g, {97.0f, 143.0f}, 3.0f, 1.6f);
            g.strokePath(cable, juce::PathStrokeType(2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        else
        {
            for (int col = 0; col < 4; ++col)
                knob(g, {28.0f + static_cast<float>(col) * 23.0f, 95.0f}, 7.0f, -1.6f + static_cast<float>(col) * 1.0f);
            for (int i = 0; i < 8; ++i)
            {
                const juce::Rectangle<float> step(17.0f + static_cast<float>(i) * 11.5f, 116.0f, 8.0f, 8.0f);
                // Steps 0, 3 and 6 are filled and the other five are outlined, which gives an
                // uneven pattern of lit and unlit steps.
                if (i % 3 == 0)
                    g.fillRect(step);
                else
                    g.drawRect(step, 1.3f);
            }
            keys(g, {15.0f, 132.0f, 95.0f, 16.0f}, 12);
        }
    }
    if (!vector)
        cut(img, wave(22.0f, 103.0f, 54.0f, 14.0f, 2.0f, 0.0f, true), 2.0f);
    else
        // A stack of wave-table frames, each a little further back and up.
        for (int i = 0; i < 5; ++i)
        {
            const float fi = static_cast<float>(i);
            const float left = 21.0f + fi * 5.0f, right = 77.0f + fi * 5.0f;
            juce::Path layer;
            const int steps = 60;
            for (int k = 0; k <= steps; ++k)
            {
                const float u = static_cast<float>(k) / static_cast<float>(steps);
                // morph goes from 0 on the front frame to 1 on the back one, blending one sine
                // cycle into one falling ramp. On frame 2, at a quarter of the width, the sine is
                // 1 and the ramp 0.5, so v is 0.75 and y is 47.75.
                const float morph = fi / 4.0f;
                const float sine = std::sin(u * 2.0f * kPi);
                const float saw = 1.0f - 2.0f * u;
                const float v = sine * (1.0f - morph) + saw * morph;
                const juce::Point<float> pt(left + (right - left) * u, 64.0f - fi * 5.5f - v * 7.0f);
                if (k == 0)
                    layer.startNewSubPath(pt);
                else
                    layer.lineTo(pt);
            }
            cut(img, layer, 1.6f);
        }
    return img;
}

juce::Image vectorSynth()
{
    juce::Image img = blank(125, 174);
    {
        juce::Graphics g(img);
        outline(g, {6.0f, 34.0f, 113.0f, 118.0f}, 5.0f, 2.2f);
        const juce::Point<float> c(62.5f, 78.0f);
        const float r = 30.0f;
        juce::Path diamond;
        diamond.startNewSubPath(c.x, c.y - r);
        diamond.lineTo(c.x + r, c.y);
        diamond.lineTo(c.x, c.y + r);
        diamond.lineTo(c.x - r, c.y);
        diamond.closeSubPath();
        g.setColour(kInk);
        g.strokePath(diamond, juce::PathStrokeType(2.0f));
        juce::Path cross;
        cross.startNewSubPath(c.x - r, c.y);
        cross.lineTo(c.x + r, c.y);
        cross.startNewSubPath(c.x, c.y - r);
        cross.lineTo(c.x, c.y + r);
        juce::Path dashed;
        const float dashes[] = {2.5f, 2.5f};
        // The dashed stroke comes back as an outline that already has its 1 pixel thickness, so it
        // is filled rather than stroked. The array holds alternating dash and gap lengths and
        // needs an even count.
        juce::PathStrokeType(1.0f).createDashedStroke(dashed, cross, dashes, 2);
        g.fillPath(dashed);
        g.setFont(bold(10.0f));
        // The four letter boxes are 12 pixels square and stand 2 pixels clear of the diamond's
        // corners, so they follow c and r.
        g.drawText("A", juce::Rectangle<float>(c.x - r - 14.0f, c.y - 6.0f, 12.0f, 12.0f), juce::Justification::centred);
        g.drawText("B", juce::Rectangle<float>(c.x - 6.0f, c.y - r - 14.0f, 12.0f, 12.0f), juce::Justification::centred);
        g.drawText("C", juce::Rectangle<float>(c.x + r + 2.0f, c.y - 6.0f, 12.0f, 12.0f), juce::Justification::centred);
        g.drawText("D", juce::Rectangle<float>(c.x - 6.0f, c.y + r + 2.0f, 12.0f, 12.0f), juce::Justification::centred);
        const juce::Point<float> stick(c.x + 9.0f, c.y - 8.0f);
        g.drawLine(juce::Line<float>(c, stick), 3.0f);
        ring(g, c, 5.0f, 1.6f);
        dot(g, stick, 6.0f);
        keys(g, {13.0f, 124.0f, 99.0f, 22.0f}, 13);
    }
    juce::Path shine;
    // A highlight cut into the stick's knob, which is centred at (71.5, 70). It is given in
    // absolute pixels, so it does not follow when c or the stick offset changes.
    shine.addEllipse(67.5f, 65.5f, 3.5f, 3.0f);
    punchHole(img, shine);
    return img;
}

} // namespace

// Picks the picture by number. The seven pictures share the size 125 by 174, so they can replace
// one another in the same place. Any number outside 0 to 5, negative ones included, gives the
// vector synth.
juce::Image instrumentPicture(int instrument)
{
    switch (instrument)
    {
        case 0: return keyboardSynth();
        case 1: return rackUnit();
        case 2: return stringMachine();
        case 3: return organ();
        case 4: return engineModule(false);
        case 5: return engineModule(true);
        default: return vectorSynth();
    }
}

juce::Image makerLogo()
{
    juce::Image img = blank(196, 100);
    {
        juce::Graphics g(img);
        const juce::Point<float> c(98.0f, 36.0f);
        ring(g, c, 27.0f, 4.0f);
        juce::Path tail;
        // The tail starts about 17 pixels from the centre and ends about 42 out, so it crosses the
        // ring of radius 27.
        tail.startNewSubPath(c.x + 12.0f, c.y + 12.0f);
        tail.lineTo(c.x + 30.0f, c.y + 30.0f);
        g.strokePath(tail, juce::PathStrokeType(5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.strokePath(wave(c.x - 20.0f, c.x + 20.0f, c.y, 9.0f, 1.0f), juce::PathStrokeType(3.2f));
        drawSpaced(g, "QUENVAR", {98.0f, 84.0f}, bold(21.0f), 4.5f, kInk);
    }
    return img;
}

juce::Image productLogo()
{
    juce::Image img = blank(323, 47);
    juce::Graphics g(img);
    drawSpaced(g, "LUMVANE", {161.5f, 21.0f}, bold(34.0f), 7.0f, kInk);
    g.setColour(kInk);
    // The rule runs from x 40 to 283, so its middle is x 161.5, half the image width and the x
    // given for the name.
    g.fillRect(juce::Rectangle<float>(40.0f, 42.0f, 243.0f, 1.5f));
    return img;
}

juce::Image aboutFrame()
{
    juce::Image img = blank(47, 20);
    juce::Graphics g(img);
    // Centred on what it frames (the skin name, a toggle: both 16 high and
    // centred on the same column), with a pixel of space round it; frames
    // stacked 19 rows apart then keep a row between them.
    const float cx = static_cast<float>(L::kAboutSkinSelect.x - L::kAboutFrameX) + static_cast<float>(L::kAboutSkinSelect.w) * 0.5f;
    const float cy = static_cast<float>(L::kAboutRowY[0] - L::kAboutFrameY[0]) + static_cast<float>(L::kAboutRowHeight) * 0.5f;
    // With its stroke the outline covers 45 by 18 of the 47 by 20 image. It stays whole only while
    // cx is between 22.5 and 24.5 and cy between 9 and 11.
    outline(g, {cx - 22.0f, cy - 8.5f, 44.0f, 17.0f}, 3.0f, 1.0f);
    return img;
}

juce::Image aboutToggle(bool on)
{
    juce::Image img = blank(43, 16);
    {
        juce::Graphics g(img);
        const juce::Rectangle<float> pill(1.0f, 1.0f, 41.0f, 14.0f);
        g.setColour(kInk);
        if (on)
            g.fillRoundedRectangle(pill, 7.0f);
        else
        {
            // Half the stroke lies outside the path, so the pill is reduced by 0.6 and its corner
            // from 7 to 6.4. The outer edge then matches the filled pill and the two states have
            // the same size.
            g.drawRoundedRectangle(pill.reduced(0.6f), 6.4f, 1.2f);
            dot(g, {9.0f, 8.0f}, 4.2f);
        }
    }
    if (on)
    {
        juce::Path knobHole;
        // The hole mirrors the dot of the off state: x 34 and x 9 both lie 12.5 from the middle of
        // the 43 pixel width.
        knobHole.addEllipse(34.0f - 4.2f, 8.0f - 4.2f, 8.4f, 8.4f);
        punchHole(img, knobHole);
    }
    return img;
}

juce::Image closeCross()
{
    juce::Image img = blank(12, 12);
    juce::Graphics g(img);
    g.setColour(kInk);
    juce::Path cross;
    // The ends stay 2.5 pixels from the border, which leaves room for the round caps, 0.9 in
    // radius.
    cross.startNewSubPath(2.5f, 2.5f);
    cross.lineTo(9.5f, 9.5f);
    cross.startNewSubPath(9.5f, 2.5f);
    cross.lineTo(2.5f, 9.5f);
    g.strokePath(cross, juce::PathStrokeType(1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return img;
}

juce::Image connectSplash()
{
    juce::Image img = blank(L::kConnectSplashWidth, L::kConnectSplashHeight);
    {
        juce::Graphics g(img);
        const juce::Rectangle<float> body(18.0f, 24.0f, 226.0f, 92.0f);
        outline(g, body, 8.0f, 3.0f);
        for (int i = 0; i < 8; ++i)
            knob(g, {44.0f + static_cast<float>(i) * 25.0f, 44.0f}, 7.0f, -2.0f + static_cast<float>(i) * 0.55f);
        g.setColour(kInk);
        g.fillRoundedRectangle({28.0f, 64.0f, 9.0f, 42.0f}, 3.0f);
        g.fillRoundedRectangle({41.0f, 64.0f, 9.0f, 42.0f}, 3.0f);
        keys(g, {57.0f, 64.0f, 176.0f, 42.0f}, 15);
        drawSpaced(g, "ORVELLE 25", {372.0f, 56.0f}, bold(30.0f), 2.0f, kInk);
        drawSpaced(g, "CONTROLLER CONNECTED", {372.0f, 92.0f}, bold(13.0f), 2.6f, kInk);
        // The rule spans x 262 to 482, centred on the x 372 given for both text lines.
        g.fillRect(juce::Rectangle<float>(262.0f, 74.0f, 220.0f, 2.0f));
    }
    juce::Path wheelNotches;
    // The notches sit at mid-height of the two wheels, whose middle is y 85, and are as wide as
    // the wheels, so they split each one in two.
    wheelNotches.addRectangle(28.0f, 84.0f, 9.0f, 2.0f);
    wheelNotches.addRectangle(41.0f, 84.0f, 9.0f, 2.0f);
    punchHole(img, wheelNotches);
    return img;
}

juce::Image startSplash()
{
    juce::Image img(juce::Image::ARGB, L::kSplashWidth, L::kSplashHeight, true, juce::SoftwareImageType());
    // The opaque base goes down first, and everything after it is blended on top.
    fillBrushed(img, img.getBounds(), juce::Colour(32, 34, 38), 0, 5000);
    juce::Graphics g(img);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.06f), 0.0f, 0.0f,
                                           juce::Colours::black.withAlpha(0.25f), 0.0f, static_cast<float>(L::kSplashHeight), false));
    g.fillAll();

    // A quiet motif of waves running through the lower half.
    for (int i = 0; i < 7; ++i)
    {
        const float fi = static_cast<float>(i);
        // Successive waves sit 3 pixels lower, get flatter (amplitude 26 down to 10.4), and gain
        // cycles and phase, so they fan out. They start left of the image, which hides their ends
        // there.
        const auto path = wave(-10.0f, 482.0f, 206.0f + fi * 3.0f, 26.0f - fi * 2.6f, 1.3f + fi * 0.08f, 0.12f * fi);
        // The third wave is the bright amber accent. The others are faint, from 0.07 up to 0.16
        // opacity on the last, and those after the third pass over it.
        g.setColour((i == 2 ? colours::amber : colours::print).withAlpha(i == 2 ? 0.55f : 0.07f + 0.015f * fi));
        g.strokePath(path, juce::PathStrokeType(i == 2 ? 1.6f : 1.0f));
    }

    // The dark copy is 2 pixels lower and must be drawn first, so that it shows as a shadow under
    // the light name.
    drawSpaced(g, "LUMVANE", {236.0f, 96.0f}, bold(58.0f), 10.0f, juce::Colours::black.withAlpha(0.5f));
    drawSpaced(g, "LUMVANE", {236.0f, 94.0f}, bold(58.0f), 10.0f, colours::print);
    g.setColour(colours::amber);
    g.fillRect(juce::Rectangle<float>(186.0f, 130.0f, 100.0f, 2.0f));
    drawSpaced(g, "QUENVAR", {236.0f, 146.0f}, bold(10.0f), 4.0f, colours::printDim);

    // The light band that carries the progress line.
    const auto text = L::kSplashText.rect().toFloat();
    // The band follows the text's place in the layout, 10 pixels to its left and 4 above and
    // below, but its width is fixed at 400. A wider text area needs a wider band.
    const juce::Rectangle<float> band(text.getX() - 10.0f, text.getY() - 4.0f, 400.0f, text.getHeight() + 8.0f);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // The shadow lies 1.5 pixels lower, so after the band is filled over it just a thin edge shows
    // at the bottom.
    g.fillRoundedRectangle(band.translated(0.0f, 1.5f), 4.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(220, 222, 226), 0.0f, band.getY(), juce::Colour(196, 199, 204),
                                           0.0f, band.getBottom(), false));
    g.fillRoundedRectangle(band, 4.0f);
    drawBevel(g, band, 4.0f, false, 2.0f);
    // The lamp covers 3 to 7 pixels from the band's left edge, within the 10 pixel margin before
    // the text, so the two do not touch.
    drawLamp(g, {band.getX() + 5.0f, band.getCentreY()}, 2.0f, true);
    return img;
}

} // namespace imagegen
