// The player in this process, driven as the audio-unit adapter drives it: a host
// that applies and records the changes it is told of, probe engines installed as
// the bundles of chosen instruments, preset lists handed to the database at
// start-up, and blocks rendered under the callback lock.
#pragma once

#include "bundles/BundleFolder.h"
#include "common/TempFolders.h"
#include "common/juce/JuceTestEnvironment.h"
#include "common/juce/PresetXml.h"

#include "Lumvane/Lumvane.h"
#include "Lumvane/instruments/QuenvarInstrument.h"
#include "Lumvane/presets/CPresetManager.h"
#include "Lumvane/ui/IQuenvarEditor.h"
#include "Lumvane/wrapper/juce_AudioFilterEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace player_test {

using testing_support::TempFolders;

// The host as the adapter presents it: a change it is told of is applied to the
// processor and recorded.
class CFakeHost : public AudioFilterBase::FilterNativeCallbacks
{
public:
    struct Change
    {
        int index;
        float value;
        bool suspended; // the processor's state at the call
        std::thread::id thread;
    };

    bool getCurrentPositionInfo(AudioFilterBase::CurrentPositionInfo& info) override
    {
        if (!answerPosition)
            return false;
        info = position;
        return true;
    }
    void informHostOfParameterChange(int index, float value) override
    {
        filter->setParameter(index, value);
        const std::lock_guard<std::mutex> lock(mutex);
        changes.push_back({index, value, filter->suspended, std::this_thread::get_id()});
    }
    void informHostOfStartAutomate(int) override {}
    void informHostOfEndAutomate(int) override {}
    void informHostOfUpdateDisplay() override { ++displayUpdates; }

    CFakeHost() { changes.reserve(1024); } // no allocation when told from the render thread

    std::vector<Change> takeChanges()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        std::vector<Change> taken(changes);
        changes.clear();
        return taken;
    }

    AudioFilterBase* filter = nullptr;
    bool answerPosition = true;
    AudioFilterBase::CurrentPositionInfo position = [] {
        AudioFilterBase::CurrentPositionInfo p;
        p.bpm = 133.0;
        return p;
    }();
    int displayUpdates = 0;

private:
    std::mutex mutex;
    std::vector<Change> changes;
};

// The player with preset lists of the test's own handed to the database at start-up;
// with lists of its own, the built-in factory list (read just before) gives way to them.
class CTestPlayer : public Lumvane
{
public:
    void loadUserPresets() override
    {
        auto& db = *static_cast<CPresetManager*>(getPresetManager());
        if (lists)
        {
            std::vector<CQPreset*> builtIn;
            for (int i = 0; i < db.getNumPreset(); ++i)
                builtIn.push_back(db.getPreset(i));
            for (CQPreset* preset : builtIn)
            {
                db.removePreset(preset, false);
                delete preset;
            }
        }
        Lumvane::loadUserPresets();
        if (lists)
            lists(db);
    }

    std::function<void(CPresetManager&)> lists;
};

// An editor standing in for the real one: records what it is given.
class CRecordingEditor : public AudioFilterEditor, public IQuenvarEditor
{
public:
    struct Gui
    {
        int id;
        float value;
        bool onMessageThread;
    };

    explicit CRecordingEditor(AudioFilterBase* owner) : AudioFilterEditor(owner) { setSize(10, 10); }

    void setGuiParameter(int id, float value) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            gui.push_back({id, value, juce::MessageManager::getInstance()->isThisTheMessageThread()});
        }
        if (onGui)
            onGui(id, value);
    }
    void addGuiParameterListener(int, IParameterListener*) override {}
    void removeGuiParameterListener(int, IParameterListener*) override {}
    void showPresetEditor(bool) override {}
    void skinChanged() override {}
    void changeToPage(int) override {}
    void LCDModeChanged() override {}
    void showBubbleParam(int, juce::Component*) override {}
    void hideBubbleParam() override {}
    void showBubbleMidi(int, juce::Component*, int) override {}
    void hideBubbleMidi() override {}
    void showAboutBox(bool) override {}
    CQLookAndFeel* getLookAndFeel() override { return nullptr; }
    void registerBrowsable(Browsable*) override {}
    void unregisterBrowsable(Browsable*) override {}
    void browseFocus(int step) override { browseSteps.push_back(step); }
    void browseAction() override { ++browseActions; }

    std::vector<Gui> takeGui()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        std::vector<Gui> taken;
        taken.swap(gui);
        return taken;
    }

    std::function<void(int, float)> onGui;
    std::vector<int> browseSteps;
    int browseActions = 0;

private:
    std::mutex mutex;
    std::vector<Gui> gui;
};

struct SPresetDesc
{
    int instrument = 0;
    int bank = 0, subBank = 0, index = 0;
    std::string id;     // unique id ("ids")
    std::string name;
    std::string type;
    std::map<int, float> stored;      // macro -> stored value
    std::map<int, int> associations;  // macro -> engine parameter
};

// A preset of `instrument` at bank 0, sub-bank 0, preset `index` of its engine store.
inline SPresetDesc presetDesc(int instrument, int index, const std::string& id, const std::string& name = {},
                              const std::string& type = {})
{
    SPresetDesc desc;
    desc.instrument = instrument;
    desc.index = index;
    desc.id = id;
    desc.name = name.empty() ? id : name;
    desc.type = type;
    return desc;
}

// A "Preset" element of a preset list.
inline juce::XmlElement* presetElement(const SPresetDesc& desc)
{
    auto* xml = new juce::XmlElement(
        testing_support::presetXml(desc.instrument, desc.bank, desc.subBank, desc.index, desc.type));
    xml->getChildByName("PresetId")->setAttribute("ids", desc.id);
    xml->createNewChildElement("PresetAttributes")->setAttribute("preset_name", desc.name);
    for (const auto& [macro, engine] : desc.associations)
    {
        auto* parameter = xml->createNewChildElement("Parameter");
        parameter->setAttribute("param1", macro);
        parameter->setAttribute("param2", engine);
    }
    for (const auto& [macro, value] : desc.stored)
    {
        auto* snap = xml->createNewChildElement("paramsnap");
        snap->setAttribute("param", macro);
        snap->setAttribute("val", value);
    }
    return xml;
}

// A factory ("PresetList") or user ("TessmoorUserPresets") list of presets.
inline std::unique_ptr<juce::XmlElement> presetList(const std::vector<SPresetDesc>& descs, bool user = false)
{
    auto list = std::make_unique<juce::XmlElement>(user ? "TessmoorUserPresets" : "PresetList");
    for (const SPresetDesc& desc : descs)
        list->addChildElement(presetElement(desc));
    return list;
}

inline const char* bundleName(int instrument)
{
    switch (instrument)
    {
    case 0: return "ambrel.plugin";
    case 1: return "Cindral.plugin";
    case 2: return "seltane.plugin";
    case 3: return "dastrel.plugin";
    case 6: return "zorvane.plugin";
    default: return "";
    }
}

class PlayerTest : public ::testing::Test
{
protected:
    static constexpr int kMaxFrames = 4096;

    PlayerTest()
    {
        left.reserve(kMaxFrames);
        right.reserve(kMaxFrames);
        hostMidi.ensureSize(16 * 1024);
    }
    ~PlayerTest() override { stop(); }

    // Installs the probe engine as the bundle of each instrument given, once per
    // test: a library stays loaded, so its file is never written again.
    void installProbes(std::initializer_list<int> instruments)
    {
        for (const int id : instruments)
            if (mProbePaths.count(id) == 0)
                mProbePaths[id] = testing_support::installBundle(folders, PROBE_BUNDLE, bundleName(id));
    }

    // The log of the probe engine of an instrument; the player must have loaded it.
    CProbeLog& probe(int instrument)
    {
        CProbeLog* log = testing_support::probeLogOf(mProbePaths.at(instrument));
        if (log == nullptr)
            throw std::runtime_error("probe not loaded");
        return *log;
    }

    // Creates the player (with the host's callbacks unless told otherwise); the
    // factory list `factory` reaches the database at start-up in place of the
    // built-in one.
    void create(const std::vector<SPresetDesc>& factory = {}, bool withHost = true)
    {
        player = std::make_unique<CTestPlayer>();
        host.filter = player.get();
        auto list = std::shared_ptr<juce::XmlElement>(presetList(factory).release());
        player->lists = [list](CPresetManager& db) { db.load(list.get()); };
        player->initialiseInternal(withHost ? &host : nullptr);
    }

    // create(), then initialised and prepared at 44.1 kHz.
    void start(const std::vector<SPresetDesc>& factory = {}, bool withHost = true)
    {
        create(factory, withHost);
        player->prepareToPlay(44100.0, 512);
    }

    void stop()
    {
        if (player != nullptr)
        {
            player->activeEditor = nullptr;
            player.reset();
        }
    }

    CQPreset* preset(const std::string& id) { return player->getPresetManager()->getPresetById(id); }

    // One block (at most kMaxFrames) as the adapter renders it: zeroed output, the
    // callback lock held, silence while suspended. Allocates nothing itself.
    void render(int frames, const juce::MidiBuffer& midi = {})
    {
        left.assign(static_cast<std::size_t>(frames), 0.0f);
        right.assign(static_cast<std::size_t>(frames), 0.0f);
        float* channels[2] = {left.data(), right.data()};
        float* noInputs[1] = {nullptr};
        const AudioSampleBuffer input(noInputs, 0, frames);
        AudioSampleBuffer output(channels, 2, frames);
        hostMidi.clear();
        hostMidi.addEvents(midi, 0, -1, 0);
        const juce::ScopedLock lock(player->callbackLock);
        if (player->suspended)
            output.clear();
        else
            player->processBlock(input, output, false, hostMidi);
    }

    TempFolders folders;
    CFakeHost host;
    std::unique_ptr<CTestPlayer> player;
    std::vector<float> left, right;
    juce::MidiBuffer hostMidi;

private:
    std::map<int, std::string> mProbePaths;
};

inline int countCalls(const CProbeLog& log, EProbeCall kind)
{
    int n = 0;
    for (int i = 0; i < log.count; ++i)
        n += log.calls[i].kind == kind ? 1 : 0;
    return n;
}

// The three MIDI bytes of an event.
inline std::tuple<int, int, int> bytesOf(const VstMidiEvent& event)
{
    const auto byte = [&](int i) { return static_cast<int>(static_cast<unsigned char>(event.midiData[i])); };
    return {byte(0), byte(1), byte(2)};
}

// The MIDI events a probe engine received (dispatch 25), in order.
inline std::vector<VstMidiEvent> eventsOf(const CProbeLog& log)
{
    std::vector<VstMidiEvent> events;
    for (int i = 0; i < log.count; ++i)
        if (log.calls[i].kind == EProbeCall::kDispatch && log.calls[i].a == effProcessEvents)
            events.push_back(log.calls[i].event);
    return events;
}

} // namespace player_test
