// Any text as a "Preset" element or as a list of them: reading never fails
// badly, and a rebuilt element reads back to the same preset.
#include "Lumvane/presets/CQPreset.h"
#include "Lumvane/XmlSupport.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The attributes a rebuilt element carries: not the two derived fields, not
// names that cannot be written.
CQPreset::AttributeMap writable(const CQPreset& preset)
{
    CQPreset::AttributeMap out;
    const auto rebuilt = preset.createXml();
    for (const auto* child : rebuilt->getChildWithTagNameIterator("PresetAttributes"))
        out.emplace(child->getAttributeName(0), child->getAttributeValue(0));
    return out;
}

void readOne(const juce::XmlElement& element, bool isUser)
{
    CQPreset preset(element, isUser);
    int instrument = 0, bank = 0, subBank = 0, number = 0;
    preset.getInstrumentId(instrument);
    preset.getPresetIndexes(bank, subBank, number);
    check(instrument >= 0 && instrument <= 255);
    preset.internalSaveXml();
    const auto text = lumvane::xml::toSingleLineText(preset.mXml).toStdString();
    const auto reparsed = lumvane::xml::parseXml(text.data(), text.size());
    check(reparsed != nullptr);
    CQPreset again(*reparsed, isUser);
    check(again.mIds == preset.mIds && again.mId1 == preset.mId1 && again.mId2 == preset.mId2);
    check(writable(again) == writable(preset) && again.mParamAssoc == preset.mParamAssoc);
    check(again.getAttribute("preset_user") == (isUser ? "yes" : "no"));
    const CQPreset copy(preset);
    check(copy.mIsUser && copy.mIds != preset.mIds);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto xml = lumvane::xml::parseXml(reinterpret_cast<const char*>(data), size);
    if (xml == nullptr)
        return 0;
    const bool isUser = size % 2 == 0;
    if (lumvane::xml::hasTag(*xml, "Preset"))
        readOne(*xml, isUser);
    for (const auto* child : xml->getChildIterator())
        if (lumvane::xml::hasTag(*child, "Preset"))
            readOne(*child, isUser);
    return 0;
}
