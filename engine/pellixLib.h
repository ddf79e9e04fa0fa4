#pragma once
// The built-in engine as the player sees it: an IQuenvarPlugin around one Pellix
// engine object. Besides forwarding, it maps the player's performance settings onto
// engine parameters, forces the play mode after a preset load, and rewrites the
// current program so that the modulation wheel or aftertouch reaches a destination.
//
// Threads are those of the engine interface: dispatch(effProcessEvents) and process
// on the render thread, preset selection, names and adaptation on the message
// thread, parameters from any thread.

#include "Lumvane/contract/IQuenvarPlugin.h"

class Pellix;
class PluginSpecific;

class pellixLib : public IQuenvarPlugin
{
public:
    // Builds the engine on `identity`, which must outlive the engine (until
    // dispatch(effClose) or the destructor).
    pellixLib(audioMasterCallback hostCallback, PluginSpecific* identity);

    // Type 1 pitch-bend range 1..12, type 2 unison or poly, type 5 tempo sync;
    // every other type offers nothing.
    int getPerfParCapability(int type) override;
    // The position of the current setting in the type's list of choices (always
    // inside the list), -1 for tempo sync on.
    int getPerfParValue(int type) override;
    // Positions outside the list are taken as its nearest end.
    void setPerfParValue(int type, int value) override;

    void protectedSynthInit(audioMasterCallback, void*) override {}
    // The engine's own dispatcher; effClose then ends the engine.
    long dispatch(long opcode, long index, long value, void* ptr, float opt) override;
    void process(float** inputs, float** outputs, long frames) override;
    void setSampleRate(float rate) override;
    void setParameter(int index, float value) override;
    float getParameter(int index) override;
    // The player sees engine parameters 0..155.
    int getNumParameters() override;
    void getParameterName(int index, char* name) override;
    void getParameterLongName(int index, char* name) override;
    bool isBankFactory(int bank) override;
    // Real banks only: the All bank behind them is not counted, yet reachable at
    // index getNbBank().
    int getNbBank() override;
    int getNbSubbank(int bank) override;
    int getNbPreset(int bank, int subBank) override;
    void getBankName(char* name, int bank) override;
    void getSubbankName(char* name, int bank, int subBank) override;
    void getPresetName(char* name, int bank, int subBank, int preset) override;
    // Loads the preset; a play mode of exactly 0 becomes 1.
    void setPreset(int bank, int subBank, int preset) override;
    // 1..8, 16 or 32 voices.
    void getPolyphony(int& voices, bool& unison) override;
    int adaptCurrentProgramMW() override;
    int adaptCurrentProgramAT() override;

    virtual ~pellixLib();

    pellixLib(const pellixLib&) = delete;
    pellixLib& operator=(const pellixLib&) = delete;

    // The engine object; null once closed.
    Pellix* engine() { return mEngine; }

    static constexpr int kNumParameters = 156;
    // Voice counts by NBR_VOICES position; the list the player's capability offers.
    static constexpr int kVoiceCounts[10] = {1, 2, 3, 4, 5, 6, 7, 8, 16, 32};

private:
    Pellix* mEngine = nullptr;
};
