/*
 * Connects each image name to the function that draws it and keeps the results. A call to image
 * looks in the store of drawn images first; on a miss it takes the expected size from entry and
 * the function from renderers, draws, checks the size and stores the image. The catalogue and the
 * function table are built once on first use and never change, while the store grows until
 * releaseImages empties it. A name has to be present in both the catalogue and the table before it
 * can be drawn.
 */
#include "Catalogue.h"

#include "Controls.h"
#include "Pages.h"
#include "Pictures.h"
#include "Lumvane/ui/Layout.h"

#include <functional>
#include <map>
#include <stdexcept>

namespace imagegen {
namespace L = lumvane::ui::layout;
namespace {

using Renderer = std::function<juce::Image()>;

juce::Image tool(ToolIcon icon, ToolState state, L::Box place)
{
    return toolbarButton(icon, state, place.rect());
}

const std::map<std::string, Renderer>& renderers()
{
    // Filled by a lambda that runs once, at the first call. It stores functions only; nothing is
    // drawn until image calls one of them.
    static const std::map<std::string, Renderer> table = [] {
        std::map<std::string, Renderer> r;
        r["fond"] = fullPage;
        r["anim2_5"] = synthPage;
        r["anim1_6"] = presetPage;
        // The index is captured by value because the lambda runs long after the loop has ended.
        for (int i = 0; i < 6; ++i)
            r["anim1_" + std::to_string(i)] = [i] { return fullToPresetFrame(i); };
        for (int i = 0; i < 5; ++i)
            r["anim2_" + std::to_string(i)] = [i] { return fullToSynthFrame(i); };

        r["tb_fond"] = toolbarBackground;
        using I = ToolIcon;
        using S = ToolState;
        r["tb_save_up"] = [] { return tool(I::save, S::up, L::kToolbarSave); };
        r["tb_save_down"] = [] { return tool(I::save, S::down, L::kToolbarSave); };
        r["tb_save_disable"] = [] { return tool(I::save, S::disabled, L::kToolbarSave); };
        r["tb_saveas_up"] = [] { return tool(I::saveAs, S::up, L::kToolbarSaveAs); };
        r["tb_saveas_down"] = [] { return tool(I::saveAs, S::down, L::kToolbarSaveAs); };
        r["tb_delete_up"] = [] { return tool(I::remove, S::up, L::kToolbarDelete); };
        r["tb_delete_down"] = [] { return tool(I::remove, S::down, L::kToolbarDelete); };
        r["tb_delete_disable"] = [] { return tool(I::remove, S::disabled, L::kToolbarDelete); };
        r["tb_import_up"] = [] { return tool(I::importInto, S::up, L::kToolbarImport); };
        r["tb_import_down"] = [] { return tool(I::importInto, S::down, L::kToolbarImport); };
        r["tb_export_up"] = [] { return tool(I::exportOut, S::up, L::kToolbarExport); };
        r["tb_export_down"] = [] { return tool(I::exportOut, S::down, L::kToolbarExport); };
        // I::up and I::down are icons, S::up and S::down are button states, so tb_up_down is the
        // up icon in its down state.
        r["tb_up_up"] = [] { return tool(I::up, S::up, L::kToolbarPrevious); };
        r["tb_up_down"] = [] { return tool(I::up, S::down, L::kToolbarPrevious); };
        r["tb_down_up"] = [] { return tool(I::down, S::up, L::kToolbarNext); };
        r["tb_down_down"] = [] { return tool(I::down, S::down, L::kToolbarNext); };
        r["tb_page1_up"] = [] { return tool(I::page1, S::up, L::kToolbarPage1); };
        r["tb_page1_down"] = [] { return tool(I::page1, S::down, L::kToolbarPage1); };
        r["tb_page2_up"] = [] { return tool(I::page2, S::up, L::kToolbarPage2); };
        r["tb_page2_down"] = [] { return tool(I::page2, S::down, L::kToolbarPage2); };
        r["tb_page3_up"] = [] { return tool(I::page3, S::up, L::kToolbarPage3); };
        r["tb_page3_down"] = [] { return tool(I::page3, S::down, L::kToolbarPage3); };
        r["tb_midi_led"] = midiLampStrip;
        r["tb_knob_tune"] = tuneKnobStrip;
        r["logo"] = logoButton;

        for (const char* knob : {"poty_01", "poty_02", "poty_03", "poty_06", "poty_07", "poty_08", "poty_09", "poty_10", "poty_11"})
        {
            const std::string name = knob;
            r[name] = [name] {
                // The size is looked up when the knob is drawn. The catalogue holds the height of
                // the whole strip, so it is divided by the frame count: a strip 1200 high with 20
                // frames has knobs 60 high.
                const auto& e = entry(name);
                return knobStrip(e.width, e.height / e.frames, false);
            };
        }
        r["molette_01"] = wheelStrip;
        r["molette_02"] = wheelStrip;
        r["swish_09_up"] = [] { return octaveButtonImage(false, false); };
        r["swish_09_down"] = [] { return octaveButtonImage(false, true); };
        r["swish_10_up"] = [] { return octaveButtonImage(true, false); };
        r["swish_10_down"] = [] { return octaveButtonImage(true, true); };
        r["slider"] = sliderThumb;
        for (int pad = 0; pad < 4; ++pad)
        {
            // Names count from 1 and the drawing index from 0: swish_01 is pad 0.
            const std::string base = "swish_0" + std::to_string(pad + 1);
            r[base + "_up"] = [pad] { return padImage(pad, false); };
            r[base + "_down"] = [pad] { return padImage(pad, true); };
        }

        static const char* const kKeyNames[13] = {"note_c", "note_cd", "note_d", "note_dd", "note_e", "note_f", "note_fd",
                                                  "note_g", "note_gd", "note_a", "note_ad", "note_b", "note_c_up"};
        // Keyboard x of each white key image's first use.
        static const int kWhiteX[13] = {0, 0, 33, 0, 65, 98, 0, 130, 0, 162, 0, 195, 454};
        for (int i = 0; i < 13; ++i)
        {
            // An entry of 2 in kKeyFrames selects the black key drawing. kWhiteX is read for the
            // other keys only, so its value at a black key's index has no effect.
            const bool black = L::kKeyFrames[i] == 2;
            // kWhiteX can be used here without a capture because it is static; as a plain local it
            // would be gone by the time the lambda runs.
            r[kKeyNames[i]] = [i, black] { return black ? blackKeyStrip(i) : whiteKeyStrip(i, kWhiteX[i]); };
        }

        // This array may be a plain local, since its names are copied into the map keys during the
        // build.
        const char* const pictures[] = {"synth_ambrel", "synth_cindral", "synth_seltane", "synth_dastrel",
                                        "synth_vantor", "synth_halcyn", "synth_zorvane"};
        for (int i = 0; i < 7; ++i)
            r[pictures[i]] = [i] { return instrumentPicture(i); };
        r["logo_quenvar"] = makerLogo;
        r["logo_app"] = productLogo;
        r["about_rect"] = aboutFrame;
        r["about_button_off"] = [] { return aboutToggle(false); };
        r["about_button_on"] = [] { return aboutToggle(true); };
        r["close_button"] = closeCross;
        r["splash"] = startSplash;
        r["tmo32splash"] = connectSplash;
        return r;
    }();
    return table;
}

} // namespace

const std::vector<Entry>& catalogue()
{
    // LUMVANE_UI_IMAGES applies the macro to each row of the image list. `#name` turns the row's
    // identifier into the text used for lookups, so it must equal the key in renderers letter for
    // letter.
    static const std::vector<Entry> entries = {
#define LUMVANE_ENTRY(name, width, height, frames, colour) {#name, width, height, frames, lumvane::ui::PngColour::colour},
        LUMVANE_UI_IMAGES(LUMVANE_ENTRY)
#undef LUMVANE_ENTRY
    };
    return entries;
}

// Searches in list order and throws for an unknown name. The reference stays valid, as the vector
// is never changed after it is built.
const Entry& entry(const std::string& name)
{
    for (const auto& e : catalogue())
        if (name == e.name)
            return e;
    throw std::runtime_error("no image named " + name);
}

namespace {
// A std::map does not move its elements on insertion, so references handed out by image survive
// later drawings.
std::map<std::string, juce::Image>& drawnImages()
{
    static std::map<std::string, juce::Image> drawn;
    return drawn;
}
} // namespace

// Ends the validity of every reference image has returned. The next request for a name draws it
// again.
void releaseImages()
{
    drawnImages().clear();
}

const juce::Image& image(const std::string& name)
{
    auto& drawn = drawnImages();
    if (auto found = drawn.find(name); found != drawn.end())
        return found->second;
    const auto& e = entry(name);
    const auto renderer = renderers().find(name);
    if (renderer == renderers().end())
        throw std::runtime_error("no drawing for " + name);
    // A drawing function may ask image for other names, which adds them to the store during this
    // call; no iterator into the store is held across it. A function that asked for its own name
    // would recurse without end.
    juce::Image img = renderer->second();
    // Frames are cut using the catalogue's sizes, so a drawing of another size is refused before
    // it is stored.
    if (img.getWidth() != e.width || img.getHeight() != e.height)
        throw std::runtime_error(name + " is drawn at the wrong size");
    // The stored juce::Image shares its pixels with the local one, so nothing is redrawn or
    // duplicated here.
    return drawn.emplace(name, img).first->second;
}

} // namespace imagegen
