/*
 * Lays out every catalogue image on one labelled sheet, and shows the assembled pages against four
 * colour skins. contactSheet works in two passes: cellSize places all entries first, which gives
 * the height to allocate, and drawCell then paints them. The two must agree on the arrangement
 * inside a cell, which they share through framesPerRow and isMask. Labels are measured as well as
 * drawn with sans, so the fonts must be loaded beforehand.
 */
#include "ContactSheet.h"

#include "Art.h"
#include "Catalogue.h"
#include "Pages.h"

#include <algorithm>

namespace imagegen {
namespace {

// `back` fills the area behind an image, and `fore` is the colour in which masks are painted.
struct Skin
{
    juce::Colour back, fore;
};
// The four LCD skins of the look-and-feel.
const Skin kSkins[4] = {
    {{196, 197, 157}, {43, 43, 35}},
    {{207, 224, 240}, {74, 101, 131}},
    {{8, 24, 40}, {224, 227, 232}},
    {{8, 38, 28}, {150, 184, 151}},
};

bool isMask(const std::string& name)
{
    static const char* const masks[] = {"synth_", "logo_quenvar", "logo_app", "about_", "close_button", "tmo32splash"};
    // rfind starting at position 0 can match only at the beginning, so this tests for a prefix:
    // synth_ambrel matches, while plain logo does not.
    for (const char* m : masks)
        if (name.rfind(m, 0) == 0)
            return true;
    return false;
}

void checker(juce::Graphics& g, juce::Rectangle<int> area)
{
    g.saveState();
    // Tiles are always 8 px, so the last ones can overrun: an area 20 wide gets tiles at 0, 8 and
    // 16, the last 4 px too far. The clip cuts them off.
    g.reduceClipRegion(area);
    for (int y = area.getY(); y < area.getBottom(); y += 8)
        for (int x = area.getX(); x < area.getRight(); x += 8)
        {
            g.setColour(((x - area.getX()) / 8 + (y - area.getY()) / 8) % 2 == 0 ? juce::Colour(96, 96, 100)
                                                                                  : juce::Colour(120, 120, 126));
            g.fillRect(x, y, 8, 8);
        }
    g.restoreState();
}

// The cell of one image: width and height needed, and its drawing.
struct Cell
{
    int width, height;
};

constexpr int kPad = 10;
constexpr int kLabel = 14;

int framesPerRow(const Entry& e)
{
    const int frameW = e.width;
    // Each frame takes its width plus a gap of 2 px: at width 60, 1400 / 62 gives 22 per row.
    // Frames wider than 1398 would give 0, hence the minimum of 1.
    return std::max(1, std::min(e.frames, 1400 / (frameW + 2)));
}

juce::String labelOf(const Entry& e)
{
    return juce::String(e.name) + "  " + juce::String(e.width) + "x" + juce::String(e.height) +
           (e.frames > 1 ? "  " + juce::String(e.frames) + " frames" : juce::String());
}

Cell cellSize(const Entry& e)
{
    const int frameH = e.height / e.frames;
    // A label can be wider than its image; the cell takes the larger width so that neighbouring
    // labels do not collide.
    const int labelWidth = sans(11.0f).getStringWidth(labelOf(e)) + 4;
    Cell c{};
    if (isMask(e.name))
        c = {4 * (e.width + 4), kLabel + frameH + 4};
    else if (e.frames == 1)
        c = {e.width, kLabel + e.height};
    else
    {
        const int perRow = framesPerRow(e);
        // Rounds up: 45 frames at 22 per row need (45 + 21) / 22 = 3 rows.
        const int rows = (e.frames + perRow - 1) / perRow;
        c = {perRow * (e.width + 2), kLabel + rows * (frameH + 2)};
    }
    c.width = std::max(c.width, labelWidth);
    return c;
}

void drawCell(juce::Graphics& g, const Entry& e, int x, int y)
{
    const auto& img = image(e.name);
    const int frameH = e.height / e.frames;
    g.setColour(juce::Colour(220, 222, 226));
    g.setFont(sans(11.0f));
    g.drawText(labelOf(e), x, y, 600, kLabel - 2, juce::Justification::centredLeft);
    y += kLabel;
    if (isMask(e.name))
    {
        for (int s = 0; s < 4; ++s)
        {
            const juce::Rectangle<int> area(x + s * (e.width + 4), y, e.width, e.height);
            g.setColour(kSkins[s].back);
            g.fillRect(area);
            g.setColour(kSkins[s].fore);
            // With `true` the image's alpha serves as a stencil for the current colour, and its
            // own colours are ignored.
            g.drawImageAt(img, area.getX(), area.getY(), true);
        }
        return;
    }
    const int perRow = framesPerRow(e);
    for (int f = 0; f < e.frames; ++f)
    {
        // With 22 per row, frame 23 lands in column 1 of row 1.
        const int fx = x + (f % perRow) * (e.width + 2);
        const int fy = y + (f / perRow) * (frameH + 2);
        checker(g, {fx, fy, e.width, frameH});
        g.drawImage(img, fx, fy, e.width, frameH, 0, f * frameH, e.width, frameH);
    }
}

} // namespace

juce::Image contactSheet()
{
    // Shelf packing: cells left to right, a new shelf when the row is full.
    constexpr int kWidth = 2900;
    struct Placed
    {
        const Entry* e;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = kPad, y = kPad, shelf = 0;
    for (const auto& e : catalogue())
    {
        const auto c = cellSize(e);
        // A shelf is as high as its tallest cell, so that height is known, and y can advance, only
        // once the shelf is full.
        if (x + c.width + kPad > kWidth)
        {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        // Keeps a pointer into the catalogue's static vector, so the loop must bind entries by
        // reference.
        placed.push_back({&e, x, y});
        x += c.width + kPad;
        shelf = std::max(shelf, c.height);
    }
    // The last shelf has not been added to y yet, so its height is added here.
    juce::Image sheet(juce::Image::ARGB, kWidth, y + shelf + kPad, true, juce::SoftwareImageType());
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(54, 56, 60));
    for (const auto& p : placed)
        drawCell(g, *p.e, p.x, p.y);
    return sheet;
}

juce::Image pagePreviews()
{
    // The full page, the synth page and the preset page in each skin, the
    // toolbar on top; the LCD windows show the skin's back colour.
    const int w = 700;
    // Four columns of 700 with padding make 2850, and the three page heights with four gaps make
    // 1500.
    juce::Image sheet(juce::Image::ARGB, 4 * (w + kPad) + kPad, 700 + 400 + 360 + 4 * kPad, true, juce::SoftwareImageType());
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(54, 56, 60));
    // The pages are assembled once and reused for all skins. `heights` must follow the same order.
    const juce::Image pages[3] = {dressedPage(2), dressedPage(0), dressedPage(1)};
    const juce::Image toolbar = dressedToolbar();
    const int heights[3] = {700, 400, 360};
    for (int s = 0; s < 4; ++s)
    {
        int y = kPad;
        const int x = kPad + s * (w + kPad);
        for (int p = 0; p < 3; ++p)
        {
            g.saveState();
            // Cuts off whatever would reach beyond the slot into the page below or the next skin's
            // column.
            g.reduceClipRegion(x, y, w, heights[p]);
            g.setColour(kSkins[s].back);
            g.fillRect(x, y, w, heights[p]);
            g.drawImageAt(pages[p], x, y);
            g.drawImageAt(toolbar, x, y);
            g.restoreState();
            y += heights[p] + kPad;
        }
    }
    return sheet;
}

} // namespace imagegen
