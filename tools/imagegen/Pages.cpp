/*
 * Builds the editor's page backgrounds, the preview pages and the frames of the page transitions
 * out of two movable modules, the browser with its LCD window and the control panel. Each module
 * is painted once, cached, and then placed by compose at a given height over a common base. The
 * pages differ mainly in those two heights and in whether the controls are painted in. Painted-in
 * controls come from finished images fetched by name, so those must be obtainable before a module
 * is first requested.
 */
#include "Pages.h"

#include "Art.h"
#include "Catalogue.h"
#include "Lumvane/ui/Layout.h"

namespace imagegen {
namespace L = lumvane::ui::layout;
namespace {

constexpr int kPresetModuleTop = 24;                                   // page row of the browser module
// The browser module fills the space between the toolbar and the control panel on the full page,
// so moving either of them resizes it: 360 - 24 = 336.
constexpr int kPresetModuleHeight = L::kControlPanelYFull - kPresetModuleTop; // 336
constexpr int kControlModuleHeight = L::kControlPanelHeight;

// Grain origins of the two modules: the same whatever page they sit on.
constexpr int kPresetGrainY = 2000;
constexpr int kControlGrainY = 3000;

// Runs parallel to L::kKnobs: entry i is the image for knob i, so the two must keep the same order
// and this list must not be the shorter one. The first nine are knobs, the last two the wheels.
const char* const kKnobImages[] = {"poty_01", "poty_02", "poty_03", "poty_06", "poty_07", "poty_08",
                                   "poty_09", "poty_10", "poty_11", "molette_01", "molette_02"};

// Takes the parameter number, not the position in kKnobs. An unknown number gives an empty label
// instead of an error.
const char* knobLabel(int parameter)
{
    switch (parameter)
    {
        case 0: return "LEVEL";
        case 1: return "CUTOFF";
        case 2: return "RESO";
        case 9: return "CHORUS";
        case 10: return "DELAY";
        case 11: return "ATTACK";
        case 12: return "DECAY";
        case 13: return "SUSTAIN";
        case 14: return "RELEASE";
        case 15: return "MOD";
        case 16: return "PITCH";
        default: return "";
    }
}

// kKnobs holds left edges, so the centre needs the width of the image, which the catalogue entry
// supplies. `index` counts through kKnobs and kKnobImages alike.
float knobCentreX(int index)
{
    return static_cast<float>(L::kKnobs[index].x) + static_cast<float>(entry(kKnobImages[index]).width) * 0.5f;
}

// A group title over knobs: the name on a thin line that spans the group.
void drawGroupTitle(juce::Graphics& g, const juce::String& title, float left, float right, float y)
{
    const auto font = bold(9.0f);
    const float textWidth = font.getStringWidthFloat(title) + 8.0f;
    const float centre = (left + right) * 0.5f;
    g.setColour(colours::printDim.withAlpha(0.7f));
    g.fillRect(juce::Rectangle<float>(left, y, centre - textWidth * 0.5f - left, 1.0f));
    g.fillRect(juce::Rectangle<float>(centre + textWidth * 0.5f, y, right - centre - textWidth * 0.5f, 1.0f));
    g.fillRect(juce::Rectangle<float>(left, y, 1.0f, 4.0f));
    g.fillRect(juce::Rectangle<float>(right - 1.0f, y, 1.0f, 4.0f));
    drawPrint(g, title, {centre - textWidth * 0.5f, y - 6.0f, textWidth, 12.0f}, font);
}

juce::Image presetModule()
{
    juce::Image img = blank(L::kEditorWidth, kPresetModuleHeight);
    fillBrushed(img, img.getBounds(), colours::panel, 0, kPresetGrainY);
    {
        juce::Graphics g(img);
        // The toolbar's shadow over the top of the module.
        g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.45f), 0.0f, 0.0f,
                                               juce::Colours::transparentBlack, 0.0f, 5.0f, false));
        g.fillRect(0, 0, L::kEditorWidth, 5);

        // Layout boxes are in page coordinates while the module starts at row 24, so y is moved up
        // by that much. x needs no change because the module spans the full width.
        const auto window = L::kLcdWindow.translated(0, -kPresetModuleTop).rect().toFloat();
        const float titleY = window.getY() - 16.0f;
        const auto font = bold(9.0f);
        const auto title = [&](const juce::String& text, L::Box box) {
            drawPrint(g, text, {static_cast<float>(box.x), titleY, static_cast<float>(box.w), 11.0f}, font,
                      juce::Justification::centredLeft);
        };
        title("FILTERS", L::kFilterColumn);
        title("PRESETS", L::kPresetList);
        title("INSTRUMENT", L::kIdCard);
        drawSunkenRim(g, window, static_cast<float>(L::kLcdWindowCorner));

        for (const auto& p : {juce::Point<float>(16.0f, 16.0f), juce::Point<float>(684.0f, 16.0f),
                              juce::Point<float>(16.0f, 318.0f), juce::Point<float>(684.0f, 318.0f)})
            drawScrew(g, p);
        drawSpaced(g, "QUENVAR", {90.0f, 318.5f}, bold(9.0f), 2.2f, colours::printDim);

        // The seam to the control module.
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        // Uses the last four rows, 332 to 335. They belong to this module and not to the control
        // panel, so the seam travels with the browser and still shows when it has folded up.
        g.fillRect(0, kPresetModuleHeight - 4, L::kEditorWidth, 1);
        g.setColour(juce::Colours::black.withAlpha(0.75f));
        g.fillRect(0, kPresetModuleHeight - 3, L::kEditorWidth, 2);
        g.setColour(juce::Colours::black.withAlpha(0.4f));
        g.fillRect(0, kPresetModuleHeight - 1, L::kEditorWidth, 1);
    }
    const auto window = L::kLcdWindow.translated(0, -kPresetModuleTop).rect().toFloat();
    juce::Path hole;
    hole.addRoundedRectangle(window, static_cast<float>(L::kLcdWindowCorner));
    // Cuts the window after the block above has closed its Graphics. The inner shadow follows
    // through a new context, since the cut would otherwise erase it; it leaves partly transparent
    // pixels along the window's edge, which compose takes into account.
    punchHole(img, hole);
    juce::Graphics g(img);
    drawInnerShadow(g, window, static_cast<float>(L::kLcdWindowCorner), 1.3f);
    return img;
}

// The control module; with `controls` the knobs, wheels, keys, pads, octave
// buttons and logo are drawn in at rest (for the transitions).
juce::Image controlModule(bool controls)
{
    // Everything that doesn't move is painted first, and the controls go on top of it at the end.
    // The plain and the dressed version thus share the same background pixel for pixel.
    juce::Image img = blank(L::kControlPanelWidth, kControlModuleHeight);
    fillBrushed(img, img.getBounds(), colours::panel, 0, kControlGrainY);
    juce::Graphics g(img);
    g.setColour(juce::Colours::white.withAlpha(0.1f));
    g.fillRect(0, 0, L::kControlPanelWidth, 1);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillRect(0, kControlModuleHeight - 1, L::kControlPanelWidth, 1);

    // Knob groups and names.
    const int count = static_cast<int>(std::size(L::kKnobs));
    // Finds a knob's position from its parameter number. A number that isn't in the table gives 0,
    // so its title would land on the first knob rather than fail.
    auto indexOf = [&](int parameter) {
        for (int i = 0; i < count; ++i)
            if (L::kKnobs[i].parameter == parameter)
                return i;
        return 0;
    };
    const float titleY = 46.0f;
    // `first` and `last` are parameter numbers. The title runs from 18 px left of the first knob's
    // centre to 18 px right of the last one's, so a single knob such as OUT gets 36 px. The last
    // knob must not lie left of the first.
    auto group = [&](const juce::String& name, int first, int last) {
        drawGroupTitle(g, name, knobCentreX(indexOf(first)) - 18.0f, knobCentreX(indexOf(last)) + 18.0f, titleY);
    };
    group("OUT", 0, 0);
    group("FILTER", 1, 2);
    group("EFFECTS", 9, 10);
    group("ENVELOPE", 11, 14);
    // Only the nine knobs get their names here; the wheels, entries 9 and 10, are labelled further
    // down under their plate.
    for (int i = 0; i < 9; ++i)
        drawPrint(g, knobLabel(L::kKnobs[i].parameter), {knobCentreX(i) - 24.0f, 101.0f, 48.0f, 11.0f}, sans(9.0f));

    // Snapshot pads: a recessed strip with the pad numbers.
    const float padsLeft = static_cast<float>(L::kPadLeft[0]) - 4.0f;
    const float padsRight = static_cast<float>(L::kPadLeft[3] + L::kPadWidth) + 4.0f;
    drawGroupTitle(g, "SNAPSHOTS", padsLeft, padsRight, titleY);
    const juce::Rectangle<float> padWell(padsLeft, static_cast<float>(L::kPadTop) - 3.0f, padsRight - padsLeft,
                                         static_cast<float>(L::kPadHeight) + 6.0f);
    g.setColour(colours::panelDark);
    g.fillRoundedRectangle(padWell, 3.0f);
    drawInnerShadow(g, padWell, 3.0f, 0.8f);
    for (int i = 0; i < 4; ++i)
        drawPrint(g, juce::String(i + 1),
                  {static_cast<float>(L::kPadLeft[i]), padWell.getBottom() + 1.0f, static_cast<float>(L::kPadWidth), 11.0f},
                  bold(9.0f));

    // Octave buttons: their lamp windows show the dark glass of the lamps.
    drawPrint(g, "OCTAVE", {4.0f, static_cast<float>(L::kOctaveDown.y), 52.0f, static_cast<float>(L::kOctaveDown.h)},
              bold(9.0f), juce::Justification::centredRight);
    for (const auto& button : {L::kOctaveDown, L::kOctaveUp})
    {
        // The lamp box is relative to its button, so it is moved to the button's place. The glass
        // has to be part of the panel because the button images are transparent there.
        const auto lamp = L::kLightButtonLamp.translated(button.x, button.y).rect().toFloat();
        g.setColour(juce::Colour(34, 30, 26));
        g.fillRect(lamp);
        g.setColour(juce::Colours::white.withAlpha(0.07f));
        g.fillRect(lamp.withHeight(3.0f));
    }

    // Wheels: one recessed plate for both, names under them.
    const juce::Rectangle<float> wheelPlate(58.0f, 193.0f, 88.0f, 92.0f);
    g.setColour(colours::panelDark);
    g.fillRoundedRectangle(wheelPlate, 4.0f);
    drawInnerShadow(g, wheelPlate, 4.0f, 0.9f);
    for (int i = 9; i < 11; ++i)
        drawPrint(g, knobLabel(L::kKnobs[i].parameter), {knobCentreX(i) - 20.0f, 287.0f, 40.0f, 11.0f}, bold(9.0f));

    // The keybed under the keys, with its felt strip.
    const juce::Rectangle<float> keybed(static_cast<float>(L::kKeyboard.x) - 4.0f, static_cast<float>(L::kKeyboard.y) - 7.0f,
                                        static_cast<float>(L::kKeyboardKeysWidth) + 8.0f, static_cast<float>(L::kWhiteKeyHeight) + 11.0f);
    drawSunkenRim(g, keybed, 3.0f);
    g.setColour(colours::recess);
    g.fillRoundedRectangle(keybed, 3.0f);
    g.setColour(juce::Colour(44, 36, 34));
    // The felt begins 2 px below the top of the bed and is 5 px high. As the bed starts 7 px above
    // the keyboard, the strip ends exactly where the keys begin.
    g.fillRect(keybed.withTrimmedTop(2.0f).withHeight(5.0f).reduced(2.0f, 0.0f));
    drawInnerShadow(g, keybed, 3.0f, 1.0f);

    // A vent grille right of the keys.
    for (int i = 0; i < 5; ++i)
    {
        // Slots start every 5.5 px, from 662 to 684; each is 2.5 px wide with a 1 px light edge on
        // its right.
        const juce::Rectangle<float> slot(662.0f + static_cast<float>(i) * 5.5f, 196.0f, 2.5f, 108.0f);
        g.setColour(colours::recess);
        g.fillRoundedRectangle(slot, 1.2f);
        g.setColour(juce::Colours::white.withAlpha(0.08f));
        g.fillRect(slot.withX(slot.getRight()).withWidth(1.0f));
    }

    for (const auto& p : {juce::Point<float>(14.0f, 14.0f), juce::Point<float>(686.0f, 14.0f),
                          juce::Point<float>(14.0f, 326.0f), juce::Point<float>(686.0f, 326.0f)})
        drawScrew(g, p);

    if (controls)
    {
        for (int i = 0; i < count; ++i)
        {
            // Knobs at half travel, the pitch wheel at rest, the modulation wheel down.
            const int frame = L::kKnobs[i].parameter == 15 ? 0 : L::kKnobCentreFrame;
            drawAt(g, frameOf(image(kKnobImages[i]), L::kKnobFrames, frame), L::kKnobs[i].x, L::kKnobs[i].y);
        }
        for (int i = 0; i < 4; ++i)
        {
            g.setColour(juce::Colour(76, 81, 95));
            // The lamp colour must be there before the pad is drawn, as it shows through the pad's
            // transparent window.
            g.fillRect(L::kPadLamp.translated(L::kPadLeft[i], L::kPadTop).rect());
            drawAt(g, image("swish_0" + std::to_string(i + 1) + "_up"), L::kPadLeft[i], L::kPadTop);
        }
        drawAt(g, image("swish_09_up"), L::kOctaveDown.x, L::kOctaveDown.y);
        drawAt(g, image("swish_10_up"), L::kOctaveUp.x, L::kOctaveUp.y);
        drawAt(g, image("logo"), L::kLogoX, L::kLogoY);
        static const char* const kKeyImages[13] = {"note_c", "note_cd", "note_d", "note_dd", "note_e", "note_f", "note_fd",
                                                   "note_g", "note_gd", "note_a", "note_ad", "note_b", "note_c_up"};
        // Image index for each of the 15 white keys: two octaves of seven, then the high C with
        // its own image, 12. Both tables follow the order of kKeyImages.
        static constexpr int kWhiteImage[15] = {0, 2, 4, 5, 7, 9, 11, 0, 2, 4, 5, 7, 9, 11, 12};
        static constexpr int kBlackImage[10] = {1, 3, 6, 8, 10, 1, 3, 6, 8, 10};
        // White keys go first, because the black ones overlap them. Frame 0 is the state with no
        // key held.
        for (int i = 0; i < 15; ++i)
            drawAt(g, frameOf(image(kKeyImages[kWhiteImage[i]]), L::kKeyFrames[kWhiteImage[i]], 0),
                   L::kKeyboard.x + L::kWhiteKeyX[i], L::kKeyboard.y);
        for (int i = 0; i < 10; ++i)
            drawAt(g, frameOf(image(kKeyImages[kBlackImage[i]]), 2, 0), L::kKeyboard.x + L::kBlackKeyX[i], L::kKeyboard.y);
    }
    return img;
}

// The module is painted on the first call and kept for the life of the program, so composing many
// transition frames stays cheap. The image is shared: copy it before drawing on it, as darkened
// does.
const juce::Image& presetModuleImage()
{
    static const juce::Image module = presetModule();
    return module;
}

// Both versions are built on the first call, even if only the plain one is wanted. The control
// images must therefore be obtainable by then, and fetching them must not lead back into this
// function while its statics are still being set up.
const juce::Image& controlModuleImage(bool controls)
{
    static const juce::Image plain = controlModule(false);
    static const juce::Image dressed = controlModule(true);
    return controls ? dressed : plain;
}

// The page under the modules: plain panel under the toolbar, the dark back
// plate where no module lies.
juce::Image pageBase()
{
    juce::Image img = blank(L::kEditorWidth, L::kFullPageHeight);
    fillBrushed(img, img.getBounds(), colours::backplate, 0, 0);
    // Painted over the top 24 rows of the backplate, so this fill has to come second. place never
    // covers these rows.
    fillBrushed(img, {0, 0, L::kEditorWidth, kPresetModuleTop}, colours::panel, 0, 0);
    return img;
}

// A module darkened as it moves away.
juce::Image darkened(const juce::Image& source, float amount)
{
    // A plain assignment would share pixels with the cached module and darken it for good, a
    // little more with each frame; createCopy gives the frame its own.
    juce::Image out = source.createCopy();
    juce::Graphics g(out);
    g.setColour(juce::Colours::black.withAlpha(amount));
    // Only where the module is opaque, so windows stay windows.
    g.drawImageAt(whiteMask(source), 0, 0, true);
    return out;
}

// Places a module; rows above the toolbar's bottom edge are not drawn.
void place(juce::Graphics& g, const juce::Image& module, int y)
{
    // Restores the clip when the call ends, so the caller's context is unchanged. The clip is what
    // lets a module slide under the toolbar with a y above its lower edge.
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(0, kPresetModuleTop, L::kEditorWidth, L::kFullPageHeight - kPresetModuleTop);
    g.drawImageAt(module, 0, y);
}

// Puts the browser down first and the control panel over it, so the panel wins where they overlap.
// Both heights are page rows and may lie partly or wholly outside the page.
juce::Image compose(int presetY, int controlY, bool controls, float controlDarkening = 0.0f)
{
    juce::Image page = pageBase();
    // The module images carry transparent windows: clear the base under them first.
    {
        // The raw pixel access is limited to this block, so it has ended when the Graphics below
        // opens. The casts to PixelARGB only hold for images in ARGB format.
        juce::Image::BitmapData d(page, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData m(presetModuleImage(), juce::Image::BitmapData::readOnly);
        for (int y = 0; y < kPresetModuleHeight; ++y)
        {
            const int py = presetY + y;
            // A folded browser module has a negative presetY, and its upper rows would index
            // before the start of the page. Rows beside the toolbar are skipped too, because place
            // doesn't draw there and the base has to remain.
            if (py < kPresetModuleTop || py >= L::kFullPageHeight)
                continue;
            // Drawing a transparent window over the base would simply leave the base showing.
            // Clearing all pixels that are not fully opaque, the soft shadow at the window's edge
            // included, keeps the window open and the base out of the shadow.
            for (int x = 0; x < L::kEditorWidth; ++x)
                if (reinterpret_cast<const juce::PixelARGB*>(m.getPixelPointer(x, y))->getAlpha() < 255)
                    reinterpret_cast<juce::PixelARGB*>(d.getPixelPointer(x, py))->setARGB(0, 0, 0, 0);
        }
    }
    juce::Graphics g(page);
    place(g, presetModuleImage(), presetY);
    const auto& control = controlModuleImage(controls);
    place(g, controlDarkening > 0.0f ? darkened(control, controlDarkening) : control, controlY);
    return page;
}

} // namespace

// Uses the plain control module, without knobs and keys; dressedPage has the same layout with
// them.
juce::Image fullPage()
{
    return compose(kPresetModuleTop, L::kControlPanelYFull, false);
}

juce::Image synthPage()
{
    // The browser module has folded up under the toolbar: its bottom edge
    // shows above the control module.
    return compose(L::kControlPanelYSynth - kPresetModuleHeight, L::kControlPanelYSynth, false);
}

juce::Image presetPage()
{
    // Sets the control module just below the last row of the page, so nothing of it is drawn and
    // the backplate fills the space under the browser.
    return compose(kPresetModuleTop, L::kFullPageHeight, false);
}

// Page 0 is the synth page, 1 the preset page, and any other number the full page. Page 1 can
// reuse presetPage because no controls are visible on it.
juce::Image dressedPage(int page)
{
    if (page == 0)
        return compose(L::kControlPanelYSynth - kPresetModuleHeight, L::kControlPanelYSynth, true);
    if (page == 1)
        return presetPage();
    return compose(kPresetModuleTop, L::kControlPanelYFull, true);
}

juce::Image dressedToolbar()
{
    juce::Image bar(juce::Image::ARGB, L::kToolbar.w, L::kToolbar.h, true, juce::SoftwareImageType());
    juce::Graphics g(bar);
    // The toolbar image has transparent display windows; the black below gives the texts their
    // dark ground.
    g.fillAll(juce::Colours::black);
    g.drawImageAt(image("tb_fond"), 0, 0);
    // Shows page 1 as the chosen one, with its pressed image, and all other buttons raised.
    const std::pair<const char*, L::Box> buttons[] = {
        {"tb_save_up", L::kToolbarSave},     {"tb_saveas_up", L::kToolbarSaveAs}, {"tb_delete_up", L::kToolbarDelete},
        {"tb_up_up", L::kToolbarPrevious},   {"tb_down_up", L::kToolbarNext},     {"tb_export_up", L::kToolbarExport},
        {"tb_import_up", L::kToolbarImport}, {"tb_page1_down", L::kToolbarPage1}, {"tb_page2_up", L::kToolbarPage2},
        {"tb_page3_up", L::kToolbarPage3},
    };
    for (const auto& [name, box] : buttons)
        g.drawImageAt(image(name), box.x, box.y);
    // Frame 1 of 2 is the lit lamp.
    drawAt(g, frameOf(image("tb_midi_led"), 2, 1), L::kToolbarMidiLamp.x, L::kToolbarMidiLamp.y);
    drawAt(g, frameOf(image("tb_knob_tune"), L::kKnobFrames, L::kKnobCentreFrame), L::kToolbarTuneKnob.x,
           L::kToolbarTuneKnob.y);
    g.setColour(juce::Colours::white);
    g.setFont(sans(10.0f));
    g.drawText("WARM STRINGS", L::kToolbarName.rect(), juce::Justification::centredLeft);
    g.drawText("SELTANE", L::kToolbarInstrument.rect(), juce::Justification::centredLeft);
    g.drawText("STRINGS", L::kToolbarType.rect(), juce::Justification::centredLeft);
    g.drawText("All", L::kToolbarChannel.rect(), juce::Justification::centred);
    return bar;
}

// Slides the control panel down by its own height while the browser stays still. Frame 3, for
// instance, passes 3 / 6 = 0.5 to ease. The same eased value drives the darkening, up to 0.45, so
// movement and shade keep in step.
juce::Image fullToPresetFrame(int frame)
{
    const float t = ease(static_cast<float>(frame) / 6.0f);
    const int controlY = L::kControlPanelYFull + juce::roundToInt(static_cast<float>(kControlModuleHeight) * t);
    return compose(kPresetModuleTop, controlY, true, 0.45f * t);
}

// Moves both modules up together, with the position taken from frame / 5. At t = 0 the panel is at
// its full-page row and at t = 1 at its synth-page row, which match the layouts of fullPage and
// synthPage.
juce::Image fullToSynthFrame(int frame)
{
    const float t = ease(static_cast<float>(frame) / 5.0f);
    const int controlY = L::kControlPanelYFull -
                         juce::roundToInt(static_cast<float>(L::kControlPanelYFull - L::kControlPanelYSynth) * t);
    // The browser's position is derived from the rounded controlY, not rounded by itself, so the
    // modules stay joined without a gap or overlap in every frame.
    return compose(controlY - kPresetModuleHeight, controlY, true);
}

} // namespace imagegen
