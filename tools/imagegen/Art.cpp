/*
 * Paints the common building blocks of the interface images with juce::Graphics, and works on
 * single pixels for brushed grain, holes and masks. loadFonts fills the two file-level typefaces
 * that sans and bold read, so it has to run before text is drawn with them. Bevels, rims and inner
 * shadows all pass through strokeHalf, which strokes one outline under two complementary
 * triangular clips to light it from the top left. The pixel routines cast raw pointers to
 * PixelARGB, so the images they receive must be ARGB, the format blank creates.
 */
#include "Art.h"

#include <cmath>
#include <stdexcept>

namespace imagegen {
namespace {

// Null until loadFonts has run, then kept for the life of the program.
juce::Typeface::Ptr sRegular, sBold;

// Reads the whole file into memory and builds a typeface from those bytes, so the font need not be
// installed. Both failures throw with the path in the message, so a returned face is never null.
juce::Typeface::Ptr loadFace(const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        throw std::runtime_error(("cannot read font " + file.getFullPathName()).toStdString());
    auto face = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    if (face == nullptr)
        throw std::runtime_error(("cannot load font " + file.getFullPathName()).toStdString());
    return face;
}

// Scrambles the bits so that neighbouring inputs give unrelated outputs. The arithmetic must stay
// unsigned, because the multiplications rely on wrapping at 32 bits. Zero maps to zero.
std::uint32_t mix(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

} // namespace

void loadFonts(const juce::File& regular, const juce::File& boldFile)
{
    sRegular = loadFace(regular);
    sBold = loadFace(boldFile);
}

juce::Font sans(float height)
{
    return juce::Font(sRegular).withHeight(height);
}

juce::Font bold(float height)
{
    return juce::Font(sBold).withHeight(height);
}

// The `true` clears the pixels to transparent. The software image type keeps them in ordinary
// memory, where BitmapData can reach them directly.
juce::Image blank(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

float hashNoise(int x, int y, std::uint32_t seed)
{
    // The casts come before the arithmetic so that negative coordinates wrap instead of
    // overflowing a signed int. Row and seed are merely added, so y = 1 with seed 5 gives the same
    // value as y = 0 with seed 6; seeds for separate layers should be chosen with that in mind.
    const std::uint32_t h = mix(static_cast<std::uint32_t>(x) * 0x9e3779b1U ^ mix(static_cast<std::uint32_t>(y) + seed));
    // Keeps the low 16 bits: 0 becomes -1, and 65535 becomes 65535 / 32767.5 - 1 = 1.
    return static_cast<float>(h & 0xffffU) / 32767.5f - 1.0f;
}

void fillBrushed(juce::Image& image, juce::Rectangle<int> area, juce::Colour base, int originX, int originY)
{
    // setPixelColour does not clip, so the area is cut to the image first. An area wholly outside
    // becomes empty and the loops do nothing.
    area = area.getIntersection(image.getBounds());
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const int px = x + originX;
            // The division by 23 below is an integer one, so rows 0 to 22 share one value of the
            // drifting part and row 23 takes the next.
            const int py = y + originY;
            // Streaks: one value per column, drifting slowly down the column.
            const float streak = hashNoise(px, py / 23, 11) * 0.35f + hashNoise(px, 0, 7) * 0.65f;
            const float fine = hashNoise(px, py, 5) * 0.18f;
            // The streak weights add up to 1 and the fine part to 0.18, so grain stays within 1.18
            // * 0.025, about 0.03 either way. The sign then chooses between lightening and
            // darkening the base.
            const float grain = (streak + fine) * 0.025f;
            const auto c = grain >= 0 ? base.brighter(grain * 2.2f) : base.darker(-grain * 1.4f);
            pixels.setPixelColour(x, y, c);
        }
}

namespace {

// The part of the plane above the line from the bottom-left to the top-right
// corner of `area` (its top and left edges), or the part below it.
juce::Path upperLeft(juce::Rectangle<float> area, bool upper)
{
    // The margin of 2 keeps a stroke on the edge of the area inside the clip. Both triangles are
    // cut from the same enlarged rectangle and meet along its diagonal, so the two halves of an
    // outline join without a gap.
    const auto r = area.expanded(2.0f);
    juce::Path p;
    if (upper)
        p.addTriangle(r.getTopLeft(), r.getTopRight(), r.getBottomLeft());
    else
        p.addTriangle(r.getBottomRight(), r.getBottomLeft(), r.getTopRight());
    return p;
}

void strokeHalf(juce::Graphics& g, const juce::Path& outline, juce::Rectangle<float> area, bool upper, juce::Colour colour)
{
    // Restores the clip on return. Without it the second half would be clipped to the first
    // triangle as well, and almost nothing of it would remain.
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(upperLeft(area, upper));
    g.setColour(colour);
    g.strokePath(outline, juce::PathStrokeType(1.0f));
}

} // namespace

void drawBevel(juce::Graphics& g, juce::Rectangle<float> area, float corner, bool inverted, float strength)
{
    // Strength scales the palette's own alpha: the 1.2 used by drawSunkenRim raises the highlight
    // from 0.09 to about 0.108.
    const auto light = colours::highlight.withMultipliedAlpha(strength);
    const auto dark = colours::shade.withMultipliedAlpha(strength);
    juce::Path outline;
    // Half a pixel inwards puts the 1 px stroke on whole pixels: with a left edge at 10 the line
    // runs at 10.5 and covers 10 to 11.
    outline.addRoundedRectangle(area.reduced(0.5f), corner);
    strokeHalf(g, outline, area, true, inverted ? dark : light);
    strokeHalf(g, outline, area, false, inverted ? light : dark);
}

void drawInnerShadow(juce::Graphics& g, juce::Rectangle<float> window, float corner, float depth)
{
    // Top and left inner walls in shade, the bottom and right ones catching light.
    for (int i = 0; i < 2; ++i)
    {
        // The first pass draws the outermost pixel at 0.55, the second the next one inwards at
        // 0.25, so the shadow fades into the window. The corner radius shrinks with the inset to
        // keep the two curves parallel, but not below 0.5.
        const float inset = static_cast<float>(i);
        const float alpha = (i == 0 ? 0.55f : 0.25f) * depth;
        juce::Path wall;
        wall.addRoundedRectangle(window.reduced(inset + 0.5f), juce::jmax(0.5f, corner - inset));
        strokeHalf(g, wall, window, true, juce::Colours::black.withAlpha(alpha));
    }
    juce::Path wall;
    wall.addRoundedRectangle(window.reduced(0.5f), corner);
    strokeHalf(g, wall, window, false, juce::Colours::white.withAlpha(0.10f * depth));
}

void drawSunkenRim(juce::Graphics& g, juce::Rectangle<float> window, float corner)
{
    // A chamfered frame 3 px wide around the window, raised from the panel.
    const auto frame = window.expanded(3.0f);
    juce::Path ring;
    ring.addRoundedRectangle(frame, corner + 3.0f);
    ring.addRoundedRectangle(window, corner);
    // Even-odd filling leaves the window, which lies inside both rectangles, unpainted. With
    // non-zero winding the window would be filled too.
    ring.setUsingNonZeroWinding(false);
    g.setColour(colours::panelDark);
    g.fillPath(ring);
    drawBevel(g, frame, corner + 3.0f, false, 1.2f);
    // The edge where the frame drops into the window: dark all round.
    juce::Path lip;
    // Centred half a pixel outside the window, so the line covers the frame's innermost pixel and
    // leaves the window untouched. It comes last to lie over the frame fill.
    lip.addRoundedRectangle(window.expanded(0.5f), corner + 0.5f);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.strokePath(lip, juce::PathStrokeType(1.0f));
}

void punchHole(juce::Image& image, const juce::Path& path)
{
    // The path is painted into a mask of the same size, whose alpha then holds the anti-aliased
    // coverage of each pixel.
    juce::Image mask = blank(image.getWidth(), image.getHeight());
    {
        juce::Graphics g(mask);
        g.setColour(juce::Colours::white);
        g.fillPath(path);
    }
    const juce::Image::BitmapData m(mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData d(image, juce::Image::BitmapData::readWrite);
    // Only pixels near the path are visited. The extra pixel allows for soft edges, and the
    // intersection keeps the raw pointers inside the image.
    const auto bounds = path.getBounds().getSmallestIntegerContainer().expanded(1).getIntersection(image.getBounds());
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
        for (int x = bounds.getX(); x < bounds.getRight(); ++x)
        {
            const auto* mp = reinterpret_cast<const juce::PixelARGB*>(m.getPixelPointer(x, y));
            // Full coverage (255) keeps 0 and clears the pixel, coverage 128 keeps 127, about
            // half, and no coverage keeps 255 and is skipped.
            const int keep = 255 - mp->getAlpha();
            if (keep == 255)
                continue;
            auto* dp = reinterpret_cast<juce::PixelARGB*>(d.getPixelPointer(x, y));
            // PixelARGB is premultiplied, and multiplyAlpha scales the colour channels along with
            // the alpha, so the pixel stays valid.
            dp->multiplyAlpha(keep);
        }
}

void drawPrint(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Justification justification, juce::Colour colour)
{
    g.setFont(font);
    // The dark copy goes first, one pixel lower, so that the coloured text covers all but its
    // lower edge.
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.drawText(text, area.translated(0.0f, 1.0f), justification, false);
    g.setColour(colour);
    g.drawText(text, area, justification, false);
}

void drawSpaced(juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font,
                float extraSpacing, juce::Colour colour)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    // Glyph i moves by i times the spacing: at 2 px the first stays, the second moves 2 and the
    // third 4.
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        glyphs.moveRangeOfGlyphs(i, 1, extraSpacing * static_cast<float>(i), 0.0f);
    // Measured after the spacing is added, since the wider line is what has to be centred.
    const auto bounds = glyphs.getBoundingBox(0, -1, true);
    glyphs.moveRangeOfGlyphs(0, -1, centre.x - bounds.getCentreX(), centre.y - bounds.getCentreY());
    g.setColour(colour);
    glyphs.draw(g);
}

void drawScrew(juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto r = juce::Rectangle<float>(radius * 2, radius * 2).withCentre(centre);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // The shadow is larger than the head and shifted right and down; the head drawn over it leaves
    // just a dark crescent.
    g.fillEllipse(r.expanded(0.8f).translated(0.4f, 0.6f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(104, 108, 116), r.getX(), r.getY(), juce::Colour(44, 46, 51),
                                           r.getRight(), r.getBottom(), false));
    g.fillEllipse(r);
    g.setColour(juce::Colours::black.withAlpha(0.65f));
    const float arm = radius * 0.62f;
    g.drawLine(centre.x - arm, centre.y, centre.x + arm, centre.y, 1.0f);
    g.drawLine(centre.x, centre.y - arm, centre.x, centre.y + arm, 1.0f);
}

void drawLamp(juce::Graphics& g, juce::Point<float> centre, float radius, bool lit)
{
    const auto r = juce::Rectangle<float>(radius * 2, radius * 2).withCentre(centre);
    if (lit)
    {
        // Widest and faintest first: i = 3 grows the disc by 2.7 px at alpha 0.12, i = 1 by 0.9 px
        // at 0.36. The layers overlap, so the glow gains strength towards the lamp.
        for (int i = 3; i >= 1; --i)
        {
            g.setColour(colours::amber.withAlpha(0.12f * static_cast<float>(4 - i)));
            g.fillEllipse(r.expanded(static_cast<float>(i) * 0.9f));
        }
        g.setGradientFill(juce::ColourGradient(juce::Colour(255, 228, 170), centre.x - radius * 0.3f,
                                               centre.y - radius * 0.3f, colours::amber, r.getRight(), r.getBottom(),
                                               true));
        g.fillEllipse(r);
    }
    else
    {
        g.setColour(colours::amberUnlit);
        g.fillEllipse(r);
        g.setColour(juce::Colours::white.withAlpha(0.10f));
        g.fillEllipse(r.withSizeKeepingCentre(radius * 0.8f, radius * 0.6f).translated(-radius * 0.25f, -radius * 0.3f));
    }
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.drawEllipse(r.expanded(0.5f), 1.0f);
}

void drawAt(juce::Graphics& g, const juce::Image& source, int x, int y)
{
    // drawImageAt uses the opacity of the current fill, so a translucent colour set earlier would
    // fade the image.
    g.setOpacity(1.0f);
    g.drawImageAt(source, x, y);
}

juce::Image frameOf(const juce::Image& strip, int frames, int frame)
{
    // `frames` must not be zero. Rows left over by the division belong to no frame.
    const int h = strip.getHeight() / frames;
    // A clipped image shares its pixels with the strip; the copy lets a caller draw on the frame
    // without changing the strip.
    return strip.getClippedImage({0, frame * h, strip.getWidth(), h}).createCopy();
}

juce::Image stack(const juce::Array<juce::Image>& frames)
{
    // The first frame sets the size of every slot, so all frames must match it; a taller one would
    // run into the next slot.
    const int w = frames.getFirst().getWidth();
    const int h = frames.getFirst().getHeight();
    juce::Image strip = blank(w, h * frames.size());
    juce::Graphics g(strip);
    for (int i = 0; i < frames.size(); ++i)
        drawAt(g, frames[i], 0, i * h);
    return strip;
}

juce::Image withMask(const juce::Image& image, const juce::Image& mask)
{
    // Copying a juce::Image shares its pixels, so createCopy is needed to leave the argument
    // unchanged.
    juce::Image out = image.createCopy();
    // The loops cover the image's size and read the mask at the same coordinates, so the mask must
    // be at least as large.
    const juce::Image::BitmapData m(mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData d(out, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < out.getHeight(); ++y)
        for (int x = 0; x < out.getWidth(); ++x)
        {
            const auto* mp = reinterpret_cast<const juce::PixelARGB*>(m.getPixelPointer(x, y));
            reinterpret_cast<juce::PixelARGB*>(d.getPixelPointer(x, y))->multiplyAlpha(mp->getAlpha());
        }
    return out;
}

juce::Image whiteMask(const juce::Image& alphaSource)
{
    juce::Image out = blank(alphaSource.getWidth(), alphaSource.getHeight());
    const juce::Image::BitmapData s(alphaSource, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData d(out, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < out.getHeight(); ++y)
        for (int x = 0; x < out.getWidth(); ++x)
        {
            const auto a = reinterpret_cast<const juce::PixelARGB*>(s.getPixelPointer(x, y))->getAlpha();
            // White in premultiplied form has all channels equal to the alpha: 128 four times is
            // half-transparent white.
            reinterpret_cast<juce::PixelARGB*>(d.getPixelPointer(x, y))->setARGB(a, a, a, a);
        }
    return out;
}

float ease(float t)
{
    // Outside 0 to 1 the curve turns back, for instance to 0 at t = 1.5, so t is limited first.
    // Inside, 0.25 gives about 0.156 and 0.5 gives 0.5.
    t = juce::jlimit(0.0f, 1.0f, t);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace imagegen
