// What the MIDI manager's tests share: a player that records the parameter
// changes it is told of, and a listener that writes down what it hears.
#pragma once

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/midi/IMidiManager.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace midi_manager_test {

// The manager's target: every parameterChanged, with whether it came on the
// message thread. Told from the render thread too, so it locks and never
// allocates while it has room.
class CTarget final : public IQuenvarInstrument
{
public:
    using Change = std::pair<int, float>;

    CTarget()
    {
        // The capacity set here is also the limit on what gets recorded: parameterChanged drops a
        // change once mChanges is full. Clearing a vector keeps its capacity, so one reserve is
        // enough.
        mChanges.reserve(4096);
        mOnMessageThread.reserve(4096);
    }

    std::vector<Change> takeChanges()
    {
        const std::lock_guard<std::mutex> lock(mLock);
        // Copied, not moved or swapped out: mChanges must keep its reserved buffer, since with a
        // capacity of 0 parameterChanged would record nothing more. The copy allocates under the
        // lock, so a render thread in parameterChanged may have to wait for it.
        std::vector<Change> taken(mChanges);
        mChanges.clear();
        mOnMessageThread.clear();
        return taken;
    }
    // Flag i belongs to change i of the list that takeChanges returns. takeChanges clears both
    // lists, so read the flags first; afterwards this returns an empty vector.
    std::vector<bool> onMessageThread()
    {
        const std::lock_guard<std::mutex> lock(mLock);
        return mOnMessageThread;
    }

    // Apart from parameterChanged, the overrides do nothing or return null, zero, false or an
    // empty string, so a test can't see whether they were called.
    IPresetManager* getPresetManager() override { return nullptr; }
    IMidiManager* getMidiManager() override { return nullptr; }
    void beginAutomation(int) override {}
    void endAutomation(int) override {}
    void parameterChanged(int index, float value) override
    {
        const bool onMessage = juce::MessageManager::getInstance()->isThisTheMessageThread();
        const std::lock_guard<std::mutex> lock(mLock);
        // Both lists gain one entry under the same lock, so they stay equally long. With at least
        // 4096 places reserved, a long run without takeChanges keeps the earliest changes and
        // loses the later ones.
        if (mChanges.size() < mChanges.capacity())
        {
            mChanges.emplace_back(index, value);
            mOnMessageThread.push_back(onMessage);
        }
    }
    float getParameter(int) override { return 0.0f; }
    int getNumPlugParameters() override { return 0; }
    bool isParameterPertinent(int) override { return false; }
    juce::String getPlugParameterName(int, bool) override { return {}; }
    juce::String getPlugParameterLongName(int, bool) override { return {}; }
    void associateParameter(int, int) override {}
    void setPreset(CQPreset*) override {}
    CQPreset* getCurrentPreset() override { return nullptr; }
    void changeToNextPreset(bool) override {}
    void changeToPreviousPreset(bool) override {}
    void newPreset() override {}
    void deletePreset() override {}
    void saveCurrentPreset() override {}
    void getPolyphony(int&, bool&) override {}
    void importPresets() override {}
    void exportPresets() override {}
    void saveSnapShot(int, bool) override {}
    void recallSnapShot(int, bool) override {}
    int getSnapShot() override { return 0; }
    int savePresetBase(bool) override { return 0; }
    void setEstimatedTempo(double) override {}
    void setLcdSkin(int) override {}
    void setShowPopupWhenMouseOver(int) override {}
    void setShowPopupWhenMouseClic(int) override {}
    void setShowAssignationLCDs(int) override {}
    int showPopupWhenMouseOver() override { return 0; }
    int showPopupWhenMouseClic() override { return 0; }
    int showAssignationLCDs() override { return 0; }
    int animationEnabled() override { return 0; }
    void enableAnimation(int) override {}
    bool isFullPluginPresent() override { return false; }
    void openFullPluginWindow() override {}
    int getPerfParCapability(int) override { return 0; }
    int getPerfParValue(int) override { return 0; }
    void setPerfParValue(int, int) override {}

private:
    // Guards both vectors below, which are filled and cleared only together.
    std::mutex mLock;
    std::vector<Change> mChanges;
    std::vector<bool> mOnMessageThread;
};

// Message thread only.
class CListener final : public IMidiManagerListener
{
public:
    void midiActivity() override { heard.push_back("activity"); }
    // The parameter comes first, then the controller: parameter 3 learned on controller 74 gives
    // "learned 3 74".
    void midiLearned(int param, int cc) override { heard.push_back("learned " + std::to_string(param) + " " + std::to_string(cc)); }
    void noteOnOff(int note, int on) override { heard.push_back("note " + std::to_string(note) + " " + std::to_string(on)); }
    void midiConfigChanged() override { heard.push_back("config"); }

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(heard);
        return taken;
    }

    std::vector<std::string> heard;
};

} // namespace midi_manager_test
