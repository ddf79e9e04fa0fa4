// The player as widgets see it, for tests: parameter values, engine parameter
// names, preferences and performance settings in plain members; every action
// recorded. getPresetManager and getMidiManager hand out the fakes given.
#pragma once

#include "Lumvane/IQuenvarInstrument.h"

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

// Answers a widget's queries from public members that a test fills in beforehand, and turns the
// widget's actions into log entries or counters the test reads afterwards. Some calls do both:
// parameterChanged, setPreset and setPerfParValue log the call and also update what the matching
// getter returns, so a widget reads back what it wrote. The display preference setters just
// overwrite their member and keep no log. The two manager pointers are borrowed, so the managers
// must outlive any use made of them through this object.
class FakeInstrument : public IQuenvarInstrument
{
public:
    FakeInstrument(IPresetManager* presets, IMidiManager* midi) : mPresets(presets), mMidi(midi) {}

    std::map<int, float> values;                    // getParameter; 0 when absent
    // Short and long names are separate tables with no fallback between them: a parameter given
    // just a short name has an empty long name.
    std::map<int, juce::String> names, longNames;   // by player parameter (isEngineIndex false)
    std::map<int, juce::String> engineNames, engineLongNames;
    // While this is 0, isParameterPertinent answers false for every index, so a test that needs
    // engine parameters must raise it first.
    int numPlugParameters = 0;
    std::set<int> notPertinent; // engine parameters below numPlugParameters that do not matter
    std::vector<std::pair<int, float>> changes;     // parameterChanged calls
    std::function<void(int, float)> onParameterChanged; // runs after a change is recorded
    std::vector<int> automationBegins, automationEnds;
    std::vector<std::pair<int, int>> associations;
    // Borrowed, like the pointers in presetsSet: the preset's owner must keep it alive while a
    // widget can ask for it.
    CQPreset* currentPreset = nullptr;
    std::vector<CQPreset*> presetsSet;
    int nextCalls = 0, previousCalls = 0, newPresetCalls = 0, deleteCalls = 0, saveCalls = 0;
    int importCalls = 0, exportCalls = 0, fullPluginCalls = 0;
    std::vector<std::pair<int, bool>> snapshotsSaved, snapshotsRecalled;
    int voices = 1;
    bool unison = false;
    int lcdSkin = 2, popupOver = 1, popupClic = 1, assignationLcds = 0, animation = 1;
    // Both maps are keyed by the performance parameter type, and a type that is absent reads as 0.
    std::map<int, int> perfCapability, perfValue;
    std::vector<std::pair<int, int>> perfSets;

    IPresetManager* getPresetManager() override { return mPresets; }
    IMidiManager* getMidiManager() override { return mMidi; }
    void beginAutomation(int index) override { automationBegins.push_back(index); }
    void endAutomation(int index) override { automationEnds.push_back(index); }
    void parameterChanged(int index, float value) override
    {
        // The log and the stored value are updated before the hook runs, so a hook that calls
        // getParameter sees the new value. After parameterChanged(5, 0.25f), changes ends with {5,
        // 0.25} and getParameter(5) gives 0.25. A hook that calls parameterChanged itself
        // re-enters here and must bring that recursion to an end.
        changes.emplace_back(index, value);
        values[index] = value;
        if (onParameterChanged)
            onParameterChanged(index, value);
    }
    float getParameter(int index) override
    {
        // find is used because operator[] would insert a 0 for each index read, and values would
        // no longer show just what was set.
        const auto it = values.find(index);
        return it == values.end() ? 0.0f : it->second;
    }
    int getNumPlugParameters() override { return numPlugParameters; }
    bool isParameterPertinent(int engineIndex) override
    {
        // With numPlugParameters at 4 and notPertinent holding 2, the indices 0, 1 and 3 are
        // pertinent, while -1, 2 and 4 are not.
        return engineIndex >= 0 && engineIndex < numPlugParameters && notPertinent.count(engineIndex) == 0;
    }
    juce::String getPlugParameterName(int index, bool isEngineIndex) override
    {
        return lookUp(isEngineIndex ? engineNames : names, index);
    }
    juce::String getPlugParameterLongName(int index, bool isEngineIndex) override
    {
        return lookUp(isEngineIndex ? engineLongNames : longNames, index);
    }
    // Logged only: the name tables do not follow an association, so a test that expects a new name
    // must set it itself.
    void associateParameter(int playerIndex, int engineIndex) override { associations.emplace_back(playerIndex, engineIndex); }
    void setPreset(CQPreset* preset) override
    {
        // A null preset is logged too but leaves currentPreset as it was, so presetsSet.back() and
        // getCurrentPreset() can differ.
        presetsSet.push_back(preset);
        if (preset != nullptr)
            currentPreset = preset;
    }
    CQPreset* getCurrentPreset() override { return currentPreset; }
    // Stepping is counted without moving currentPreset; a test that needs the move sets
    // currentPreset itself.
    void changeToNextPreset(bool) override { ++nextCalls; }
    void changeToPreviousPreset(bool) override { ++previousCalls; }
    void newPreset() override { ++newPresetCalls; }
    void deletePreset() override { ++deleteCalls; }
    void saveCurrentPreset() override { ++saveCalls; }
    void getPolyphony(int& v, bool& u) override
    {
        v = voices;
        u = unison;
    }
    void importPresets() override { ++importCalls; }
    void exportPresets() override { ++exportCalls; }
    void saveSnapShot(int n, bool posted) override { snapshotsSaved.emplace_back(n, posted); }
    void recallSnapShot(int n, bool posted) override { snapshotsRecalled.emplace_back(n, posted); }
    int getSnapShot() override { return 0; }
    int savePresetBase(bool) override { return 0; }
    void setEstimatedTempo(double) override {}
    void setLcdSkin(int skin) override { lcdSkin = skin; }
    void setShowPopupWhenMouseOver(int show) override { popupOver = show; }
    void setShowPopupWhenMouseClic(int show) override { popupClic = show; }
    void setShowAssignationLCDs(int show) override { assignationLcds = show; }
    int showPopupWhenMouseOver() override { return popupOver; }
    int showPopupWhenMouseClic() override { return popupClic; }
    int showAssignationLCDs() override { return assignationLcds; }
    int animationEnabled() override { return animation; }
    void enableAnimation(int enable) override { animation = enable; }
    bool isFullPluginPresent() override { return false; }
    void openFullPluginWindow() override { ++fullPluginCalls; }
    int getPerfParCapability(int type) override { return lookUpInt(perfCapability, type); }
    int getPerfParValue(int type) override { return lookUpInt(perfValue, type); }
    void setPerfParValue(int type, int value) override
    {
        // The value is stored as given, without a look at perfCapability, so a type with
        // capability 0 still reads back what was set.
        perfSets.emplace_back(type, value);
        perfValue[type] = value;
    }

private:
    static juce::String lookUp(const std::map<int, juce::String>& table, int index)
    {
        const auto it = table.find(index);
        return it == table.end() ? juce::String() : it->second;
    }
    static int lookUpInt(const std::map<int, int>& table, int key)
    {
        const auto it = table.find(key);
        return it == table.end() ? 0 : it->second;
    }

    IPresetManager* mPresets;
    IMidiManager* mMidi;
};
