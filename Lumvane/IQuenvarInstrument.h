// The player as the editor, its widgets and the MIDI manager drive it. The
// processor (Lumvane) is its only implementation; callers hold it as a pointer
// to this interface. Slot order is fixed.
//
// Player parameter numbers: 0..16 host parameters, 18..25 snapshot recall,
// 26 general tune, 27..34 snapshot save, 35 next preset, 36 previous preset,
// 37 browse, 38 browse activate, 39 octave shift, 40 octave shift up,
// 41 octave shift down.
#pragma once

#include <juce_core/juce_core.h>

class IPresetManager;
class IMidiManager;
class CQPreset;

class IQuenvarInstrument
{
public:
    // The preset database; null before initialisation.
    virtual IPresetManager* getPresetManager() = 0;
    // The embedded MIDI manager.
    virtual IMidiManager* getMidiManager() = 0;
    // Host automation gestures for player parameter `index`.
    virtual void beginAutomation(int index) = 0;
    virtual void endAutomation(int index) = 0;
    // A value changed in the editor or from a controller; 0..16 are reported to
    // the host once the player is initialised.
    virtual void parameterChanged(int index, float value) = 0;
    virtual float getParameter(int index) = 0;
    // Engine parameters of the current slot.
    virtual int getNumPlugParameters() = 0;
    virtual bool isParameterPertinent(int engineIndex) = 0;
    // With isEngineIndex false, `index` is a player parameter 0..16 and the name
    // is that of the engine parameter it drives ("none" when it drives none).
    virtual juce::String getPlugParameterName(int index, bool isEngineIndex) = 0;
    virtual juce::String getPlugParameterLongName(int index, bool isEngineIndex) = 0;
    // Player parameter 0..16 drives `engineIndex` (-1 none) in the current preset.
    virtual void associateParameter(int playerIndex, int engineIndex) = 0;
    virtual void setPreset(CQPreset* preset) = 0;
    virtual CQPreset* getCurrentPreset() = 0;
    // Neighbours in the database's result list, no wrap; `posted` defers the
    // switch to the message thread.
    virtual void changeToNextPreset(bool posted) = 0;
    virtual void changeToPreviousPreset(bool posted) = 0;
    virtual void newPreset() = 0;
    virtual void deletePreset() = 0;
    virtual void saveCurrentPreset() = 0;
    virtual void getPolyphony(int& voices, bool& unison) = 0;
    virtual void importPresets() = 0;
    virtual void exportPresets() = 0;
    virtual void saveSnapShot(int n, bool posted) = 0;
    virtual void recallSnapShot(int n, bool posted) = 0;
    // Always 0.
    virtual int getSnapShot() = 0;
    // Does nothing; 0.
    virtual int savePresetBase(bool) = 0;
    // The tempo handed to every engine.
    virtual void setEstimatedTempo(double bpm) = 0;
    // Editor preferences, stored with the preferences file.
    virtual void setLcdSkin(int skin) = 0;
    virtual void setShowPopupWhenMouseOver(int show) = 0;
    virtual void setShowPopupWhenMouseClic(int show) = 0;
    virtual void setShowAssignationLCDs(int show) = 0;
    virtual int showPopupWhenMouseOver() = 0;
    virtual int showPopupWhenMouseClic() = 0;
    virtual int showAssignationLCDs() = 0;
    virtual int animationEnabled() = 0;
    virtual void enableAnimation(int enable) = 0;
    virtual bool isFullPluginPresent() = 0;
    virtual void openFullPluginWindow() = 0;
    // Performance settings of the current slot (types 1..5).
    virtual int getPerfParCapability(int type) = 0;
    virtual int getPerfParValue(int type) = 0;
    virtual void setPerfParValue(int type, int value) = 0;

protected:
    ~IQuenvarInstrument() = default;
};
