// The preset browser on the real database: a generated library of 1000
// factory and 10 user presets, the fake player standing in for the processor
// (a new preset becomes the database's current preset as the player's
// setPreset does, one already current is ignored), and the panel in the
// editor's look-and-feel at its place on the page. The editor's
// showPresetEditor goes on to the panel, as the editor window's does.
#pragma once

#include "Lumvane/presets/CPresetManager.h"
#include "Lumvane/presets/PresetFields.h"
#include "Lumvane/ui/CPresetPanel.h"
#include "Lumvane/ui/Layout.h"
#include "common/juce/PresetLibrary.h"
#include "harness/UiHarness.h"

#include <memory>

namespace ui_test {

class BrowserPlayer : public FakeInstrument
{
public:
    BrowserPlayer(CPresetManager& presets, IMidiManager* midi) : FakeInstrument(&presets, midi), mPresets(presets) {}

    void setPreset(CQPreset* preset) override
    {
        const bool changes = preset != nullptr && preset != currentPreset;
        FakeInstrument::setPreset(preset);
        if (changes)
            mPresets.setCurrentPreset(preset);
    }

private:
    CPresetManager& mPresets;
};

class BrowserTest : public UiTest
{
protected:
    static constexpr int kFactory = 1000;
    static constexpr int kUser = 10;

    BrowserTest() { testing_support::loadLibrary(db, kFactory, kUser); }
    ~BrowserTest() override { dropPanel(); }

    CPresetPanel& makePanel()
    {
        dropPanel();
        panel = std::make_unique<CPresetPanel>(&player, &editor, &db, editor.look);
        panel->setLookAndFeel(&editor.look);
        panel->setBounds(lumvane::ui::layout::kPresetPanel.rect());
        editor.onShowPresetEditor = [this](bool show) { panel->showPresetEditor(show); };
        return *panel;
    }

    void dropPanel()
    {
        editor.onShowPresetEditor = nullptr;
        if (panel != nullptr)
            panel->setLookAndFeel(nullptr);
        panel.reset();
    }

    // Makes the preset current as a switch elsewhere would, and delivers the news.
    void makeCurrent(CQPreset* preset)
    {
        player.setPreset(preset);
        testing_support::deliverPendingMessages();
    }

    CQPreset* presetById(const std::string& id) { return db.getPresetById(id); }
    static juce::String attribute(const CQPreset& preset, int field)
    {
        return preset.getAttribute(sFieldsNames[static_cast<size_t>(field)]);
    }

    CPresetManager db;
    BrowserPlayer player{db, &midi};
    std::unique_ptr<CPresetPanel> panel;
};

} // namespace ui_test
