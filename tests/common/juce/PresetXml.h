// The XML of a player preset at a location of an engine's store, as the player's
// preset list holds it: "PresetId" with the encoder's id1 / id2 for the location,
// idj (the engine's uid, or empty) and an empty ids, then "PresetAttributes" with
// preset_type unless type is empty. Tests add further children before building
// the CQPreset (needs lumvane_presets).
#pragma once

#include "Lumvane/presets/Encoder.h"

#include <juce_core/juce_core.h>

namespace testing_support {

inline juce::XmlElement presetXml(int instrument, int bank, int subBank, int index, const juce::String& type = {},
                                  const juce::String& idj = {})
{
    int id1 = 0, id2 = 0;
    Encoder::getInstance()->encodePresetId(instrument, bank, subBank, index, id1, id2);
    juce::XmlElement xml("Preset");
    auto* id = xml.createNewChildElement("PresetId");
    id->setAttribute("id1", id1);
    id->setAttribute("id2", id2);
    id->setAttribute("idj", idj);
    id->setAttribute("ids", "");
    if (type.isNotEmpty())
        xml.createNewChildElement("PresetAttributes")->setAttribute("preset_type", type);
    return xml;
}

} // namespace testing_support
