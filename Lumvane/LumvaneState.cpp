// The state element "TessmoorChunk" (the current preset, the 17 macro values,
// the tune and the five performance values), the host state chunk that carries
// it, and the eight snapshots that store it.
#include "Lumvane/Lumvane.h"

#include "Lumvane/FindFolder.h"
#include "Lumvane/PlayerFileFrame.h"
#include "Lumvane/PlayerFiles.h"
#include "Lumvane/PlayerParameters.h"
#include "Lumvane/XmlSupport.h"
#include "Lumvane/contract/IPerfParam.h"
#include "Lumvane/instruments/QuenvarInstrument.h"
#include "Lumvane/presets/CPresetManager.h"
#include "Lumvane/ui/IQuenvarEditor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

using namespace player_params;
namespace xml = lumvane::xml;

// Turns the player's state into one XML element and back, and uses that element both for the
// host's chunk and for the snapshots. setXmlState selects the preset first and then applies the
// stored values to the slot that will play it, which may still be waiting for the render thread.
// Saving or recalling a snapshot and exchanging a chunk do nothing until initialisation is
// complete. Snapshots live in mSnapShots and are written to their file after a delay.
const unsigned char Lumvane::kbundle_header[4] = {0xAF, 0xBB, 0xC8, 0x01};

namespace {

const juce::Identifier kTagState("TessmoorChunk");
const juce::Identifier kTagSnapshots("TmSnapshotPresets");
const juce::Identifier kPresetIdentifier("preset_identifier");
const juce::Identifier kTune("tune");
const juce::Identifier kNum("num");

// The performance values in the order they are written and applied.
struct CPerformanceAttribute
{
    // The key given to getPerfParValue and setPerfParValue; the name beside it is the attribute in
    // the stored element.
    int type;
    juce::Identifier name;
};

// Saving and restoring both walk this table, so a new row works in both directions. Renaming an
// attribute makes states stored earlier lose that value.
const CPerformanceAttribute kPerformance[] = {
    {perfparam::kPitchBendRange, "preset_range"}, {perfparam::kPolyphony, "preset_polyphony"},
    {perfparam::kPolyMode, "preset_polymode"},    {perfparam::kStepSize, "preset_step"},
    {perfparam::kTempoSync, "preset_sync"},
};

// Performance values below this count as absent.
constexpr double kLowestPerformanceValue = -9.0;

// The attribute name is the macro's number in decimal: macro 3 is stored under "3". The index is
// not checked, so callers must stay within the macros.
const juce::Identifier& macroAttribute(int index)
{
    // Built once, on the first call, so later calls need not create the strings and identifiers
    // again.
    static const auto names = [] {
        std::array<juce::Identifier, kParamNumParams> n;
        for (int i = 0; i < kParamNumParams; ++i)
            n[static_cast<std::size_t>(i)] = juce::Identifier(juce::String(i));
        return n;
    }();
    return names[static_cast<std::size_t>(index)];
}

} // namespace

// ---- the state element -----------------------------------------------------------

juce::XmlElement* Lumvane::getXmlState()
{
    // The caller owns the result: getStateInformation frees it, saveSnapShot passes it on to the
    // snapshot.
    auto* state = new juce::XmlElement(kTagState);
    if (mCurrentPreset != nullptr)
    {
        state->setAttribute(kPresetIdentifier, juce::String::fromUTF8(mCurrentPreset->mIds.c_str()));
        for (int i = 0; i < kParamNumParams; ++i)
            xml::setFloatAttribute(*state, macroAttribute(i), getParameter(i));
    }
    xml::setFloatAttribute(*state, kTune, getParameter(kGeneralTune));
    // The slot of the current preset, also while its switch waits for the render thread.
    CQuenvarInstrument* const slot = getAnsweringInstrument();
    for (const CPerformanceAttribute& performance : kPerformance)
        state->setAttribute(performance.name, slot != nullptr ? slot->getPerfParValue(performance.type) : 0);
    return state;
}

bool Lumvane::setXmlState(const juce::XmlElement& state)
{
    if (!xml::hasTag(state, kTagState) || mPresetManager == nullptr)
        return false;
    // An unknown preset ends the call before anything has changed.
    CQPreset* const preset = mPresetManager->getPresetById(state.getStringAttribute(kPresetIdentifier).toStdString());
    if (preset == nullptr)
        return false;
    setPreset(preset);
    // A preset that cannot be played (its instrument has no slot) takes nothing.
    if (mCurrentPreset != preset)
        return false;

    // Read after setPreset, which may have started a switch. The one copy serves for the whole
    // call, so the values all go to the same incoming slot even if the render thread moves on
    // meanwhile.
    const CSlotHandOver::State handOver = mHandOver.state();
    CQuenvarInstrument* const incoming =
        handOver.step != CSlotHandOver::EStep::kIdle ? getInstrument(handOver.incoming) : nullptr;
    for (int i = 0; i < kParamNumParams; ++i)
    {
        // A macro missing from the element keeps the value it has from the preset.
        const float value = readUnitValue(state, macroAttribute(i));
        if (value < 0.0f)
            continue;
        // setParameter passes no macro value to a slot while a switch is being prepared, so the
        // incoming slot is written directly; the call below then informs the host and the editor.
        if (incoming != nullptr)
            incoming->setParameter(i, value);
        parameterChanged(i, value);
    }

    CQuenvarInstrument* const slot = incoming != nullptr ? incoming : getCurrentInstrument();
    // The tune reaches the current slot and, while a switch waits, the incoming one.
    const float tune = readUnitValue(state, kTune);
    if (tune >= 0.0f)
        parameterChanged(kGeneralTune, tune);
    if (slot != nullptr)
        for (const CPerformanceAttribute& performance : kPerformance)
        {
            // A missing attribute reads as -10, below the limit of -9, and is skipped. The bounds
            // of int keep the cast valid, and fractions are cut off: 2.7 becomes 2.
            const double value = xml::readDouble(state, performance.name, -10.0, std::numeric_limits<int>::min(),
                                                 std::numeric_limits<int>::max(), xml::OutOfRange::kClamp);
            if (value >= kLowestPerformanceValue)
                slot->setPerfParValue(performance.type, static_cast<int>(std::trunc(value)));
        }
    return true;
}

// ---- the host state chunk ----------------------------------------------------------

void Lumvane::getStateInformation(juce::MemoryBlock& destData)
{
    if (!isInitialisationComplete())
        return;
    const std::unique_ptr<juce::XmlElement> state(getXmlState());
    const juce::MemoryBlock frame = CPlayerFileFrame::writeFrame(*state);
    // The size must be set first, because copyFrom does not enlarge the block. A frame of 100
    // bytes gives a chunk of 104, with the header in front.
    destData.setSize(frame.getSize() + sizeof kbundle_header);
    destData.copyFrom(kbundle_header, 0, sizeof kbundle_header);
    destData.copyFrom(frame.getData(), static_cast<int>(sizeof kbundle_header), frame.getSize());
}

void Lumvane::setStateInformation(const void* data, int sizeInBytes)
{
    constexpr int kHeaderSize = static_cast<int>(sizeof kbundle_header);
    // The size is tested before the header is compared, so memcmp never reads past a short chunk;
    // a chunk with a header and nothing after it is refused too.
    if (!isInitialisationComplete() || data == nullptr || sizeInBytes <= kHeaderSize
        || std::memcmp(data, kbundle_header, sizeof kbundle_header) != 0)
        return;
    const juce::MemoryBlock frame(static_cast<const char*>(data) + kHeaderSize,
                                  static_cast<std::size_t>(sizeInBytes - kHeaderSize));
    if (const std::unique_ptr<juce::XmlElement> state = CPlayerFileFrame::readFrame(frame))
        setXmlState(*state);
}

// ---- snapshots ------------------------------------------------------------------------

void Lumvane::saveSnapShot(int n, bool posted)
{
    if (n < 0 || n >= MAX_PRESET_VARIATION)
        return;
    if (posted)
    {
        postMessage(new CPlayerMessage(kPostSaveSnapshot, n));
        return;
    }
    // Before start-up the slots are not read yet: a save would overwrite the file.
    if (!isInitialisationComplete())
        return;
    juce::XmlElement* const state = getXmlState();
    // The number travels inside the element, so storeSnapShot can put it back in the same place
    // when the file is loaded.
    state->setAttribute(kNum, n);
    mSnapShots[static_cast<std::size_t>(n)].save(state);
    setCurrentSnap(n);
    saveSnapshots(true);
}

void Lumvane::recallSnapShot(int n, bool posted)
{
    if (n < 0 || n >= MAX_PRESET_VARIATION)
        return;
    if (posted)
    {
        postMessage(new CPlayerMessage(kPostRecallSnapshot, n));
        return;
    }
    // Recalling the snapshot already in force does nothing, so edits are not reset twice;
    // setParameter clears the number as soon as a macro changes.
    if (!isInitialisationComplete() || n == mRecalledSnap.load(std::memory_order_relaxed))
        return;
    const juce::XmlElement* const state = mSnapShots[static_cast<std::size_t>(n)].get();
    if (state == nullptr || !setXmlState(*state))
        return;
    // Must follow setXmlState: the macros it applies pass through setParameter, which sets this
    // number to -1.
    mRecalledSnap.store(n, std::memory_order_relaxed);
    setCurrentSnap(n);
}

// Gives null for a number out of range. The element still belongs to the snapshot, so the caller
// must not free it.
const juce::XmlElement* Lumvane::getStoredSnapShot(int n) const
{
    return n >= 0 && n < MAX_PRESET_VARIATION ? mSnapShots[static_cast<std::size_t>(n)].get() : nullptr;
}

void Lumvane::setCurrentSnap(int num)
{
    // -1 means no snapshot and has no lamp. Going from 2 to 5 sends 0 to lamp 2 and 1 to lamp 5;
    // going from -1 to 5 only lights lamp 5.
    if (num != mCurrentSnap)
    {
        if (mCurrentSnap != -1)
            reportToEditor(gui_ids::kFirstSnapshotLamp + mCurrentSnap, 0.0f);
        mCurrentSnap = num;
        if (num != -1)
            reportToEditor(gui_ids::kFirstSnapshotLamp + num, 1.0f);
    }
    mCurrentSnap = num;
}

void Lumvane::storeSnapShot(const juce::XmlElement& state)
{
    if (!xml::hasTag(state, kTagState))
        return;
    // A missing or out-of-range number is refused and not clamped, since clamping would put the
    // element in the place of another snapshot.
    const xml::NumberRead<int> num = xml::intAttribute(state, kNum, 0, MAX_PRESET_VARIATION - 1);
    if (num.status == xml::NumberStatus::kInRange)
        mSnapShots[static_cast<std::size_t>(num.value)].save(new juce::XmlElement(state));
}

void Lumvane::saveSnapshots(bool deferred)
{
    if (deferred)
    {
        // The timer is shared with the favourites; the flag tells that the snapshots are waiting.
        mSnapshotsSavePending = true;
        startTimer(kSaveDelayMs);
        return;
    }
    // The whole file is written anew each time. Empty snapshots are left out, which is harmless to
    // the numbering because each element carries its own number. Copies are added because the root
    // frees its children.
    juce::XmlElement snapshots(kTagSnapshots);
    for (const SnapShot& snapShot : mSnapShots)
        if (const juce::XmlElement* state = snapShot.get())
            snapshots.addChildElement(new juce::XmlElement(*state));
    player_files::writeFrameFile(snapshots, FindFolder::getSnapshotsFile());
}

void Lumvane::loadSnapshots()
{
    const std::unique_ptr<juce::XmlElement> snapshots = player_files::readFrameFile(FindFolder::getSnapshotsFile());
    if (snapshots == nullptr || !xml::hasTag(*snapshots, kTagSnapshots))
        return;
    // Children with another tag or without a valid number are passed over, and the rest still
    // load.
    for (const juce::XmlElement* child : snapshots->getChildIterator())
        storeSnapShot(*child);
}
