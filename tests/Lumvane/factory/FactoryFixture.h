// The factory library as the player holds it: the embedded list read into a
// preset database, the engines and their factory stores installed into a test's
// temporary Application Support folder, the slot of each instrument, and a
// preset switch as the player makes it.
#pragma once

#include "platform/engines/EngineFixture.h"

#include "Lumvane/PlayerFileFrame.h"
#include "Lumvane/instruments/HalcynEx.h"
#include "Lumvane/instruments/VantorEx.h"
#include "Lumvane/presets/BinaryPreset.h"
#include "Lumvane/presets/CPresetManager.h"
#include "Lumvane/presets/PresetFields.h"

#include <filesystem>
#include <map>

namespace factory_test {

namespace voc = lumvane::vocabulary;

// The embedded list's document.
inline std::unique_ptr<juce::XmlElement> factoryDocument()
{
    return CPlayerFileFrame::readFrame(BinaryPreset::factory_presets,
                                       static_cast<std::size_t>(BinaryPreset::factory_presetsSize));
}

// The factory presets of a database loaded from the embedded list, by instrument.
struct SLibrary
{
    CPresetManager database;
    std::map<int, std::vector<CQPreset*>> byInstrument;

    SLibrary()
    {
        const std::unique_ptr<juce::XmlElement> document = factoryDocument();
        if (document != nullptr)
            database.load(document.get());
        for (int i = 0; i < database.getNumPreset(); ++i)
        {
            CQPreset* preset = database.getPreset(i);
            int id = -1;
            preset->getInstrumentId(id);
            byInstrument[id].push_back(preset);
        }
    }
};

// The five engine bundles and every factory store, as tools/install-engines lays
// them out, in the test's Application Support folder.
inline void installFactory(const testing_support::TempFolders& folders)
{
    namespace fs = std::filesystem;
    for (const engines_test::SInstrument& instrument : engines_test::instruments())
        engines_test::installEngine(folders, instrument.bundle);
    fs::copy(fs::path(FACTORY_STORE_DIR) / "Quenvar", fs::path(folders.data()) / "Quenvar",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The slot class the player uses for an instrument, its engine loaded.
inline std::unique_ptr<CQuenvarInstrument> makeLoadedSlot(int id)
{
    std::unique_ptr<CQuenvarInstrument> slot;
    if (id == 4)
        slot = std::make_unique<CVantorEx>();
    else if (id == 5)
        slot = std::make_unique<CHalcynEx>();
    else
        slot = engines_test::makeSlot(id);
    if (slot == nullptr || slot->loadPlugin() != 0)
        return nullptr;
    slot->setSampleRate(static_cast<float>(engines_test::kRate));
    return slot;
}

// The slot side of the player's preset switch: default mapping, the preset, the
// forced parameters, the general tune, the preset's associations, then its
// stored values.
inline void switchTo(CQuenvarInstrument& slot, CQPreset& preset, float generalTune = 0.5f)
{
    slot.loadDefaultMapping();
    slot.setPreset(&preset);
    slot.forceParameters();
    slot.setGeneralTune(generalTune);
    for (int macro = 0; macro < CQuenvarInstrument::kNumMacros; ++macro)
    {
        int engine = -1;
        if (preset.getParamAssoc(macro, engine))
            slot.associateParameter(macro, engine);
    }
    for (int macro = 0; macro < CQuenvarInstrument::kNumMacros; ++macro)
        if (preset.getParameter(macro) >= 0.0f)
            slot.setParameter(macro, preset.getParameter(macro));
}

inline juce::String field(const CQPreset& preset, int index)
{
    return preset.getAttribute(sFieldsNames[index]);
}

// The name a preset has in its engine's store (the built-in engine's store names
// are single words).
inline juce::String storeNameOf(const CQPreset& preset, int instrument)
{
    const juce::String name = field(preset, voc::kPresetName);
    return instrument == 4 || instrument == 5 ? name.replaceCharacter(' ', '_') : name;
}

} // namespace factory_test
