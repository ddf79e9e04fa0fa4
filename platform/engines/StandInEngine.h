// A stand-in engine: a small polyphonic synthesizer on the synthesis library behind
// the engine interface, shaped by one instrument's table (StandInTables.h).
//
// Threads: parameters, performance values and the sample rate are atomics written
// by whichever thread calls and read by the render thread once per block; preset
// selection writes parameters only. MIDI events (dispatch 25) and process come from
// the render thread, which alone touches the voices. Nothing on the render path
// allocates or locks.
#pragma once

#include "Lumvane/contract/IQuenvarPlugin.h"
#include "platform/engines/StandInStore.h"
#include "platform/engines/StandInTables.h"

#include <atomic>
#include <memory>

namespace standin {

class CRendu;

class CStandInEngine final : public IQuenvarPlugin
{
public:
    // Plays the presets of `store`. Throws std::bad_alloc when the engine's buffers
    // cannot be allocated.
    CStandInEngine(const SInstrumentTable& table, CStandInStore store, audioMasterCallback host);
    // Plays the instrument's installed store, or its built-in programs when none is
    // installed (a store that cannot be read is reported on standard error).
    CStandInEngine(const SInstrumentTable& table, audioMasterCallback host);

    int getPerfParCapability(int type) override;
    int getPerfParValue(int type) override;
    void setPerfParValue(int type, int value) override;

    void protectedSynthInit(audioMasterCallback host, void* data) override;
    // effProcessEvents queues the MIDI events for the coming slices; effClose ends the
    // engine (deletes it). Every other opcode answers 0.
    long dispatch(long opcode, long index, long value, void* ptr, float opt) override;
    void process(float** inputs, float** outputs, long frames) override;
    void setSampleRate(float rate) override;
    void setParameter(int index, float value) override;
    float getParameter(int index) override;
    int getNumParameters() override;
    void getParameterName(int index, char* name) override;
    void getParameterLongName(int index, char* name) override;
    bool isBankFactory(int bank) override;
    int getNbBank() override;
    int getNbSubbank(int bank) override;
    int getNbPreset(int bank, int subBank) override;
    void getBankName(char* name, int bank) override;
    void getSubbankName(char* name, int bank, int subBank) override;
    void getPresetName(char* name, int bank, int subBank, int preset) override;
    void setPreset(int bank, int subBank, int preset) override;
    void setPresetByUid(const char* uid) override;
    void getPolyphony(int& voices, bool& unison) override;
    int isParameterPertinent(int index) override;
    // Gives a program that ignores the modulation wheel (aftertouch) a vibrato
    // (a cutoff rise): 1 adapted, 3 it already responds, 0 the instrument has none.
    int adaptCurrentProgramMW() override;
    int adaptCurrentProgramAT() override;

    ~CStandInEngine();

    CStandInEngine(const CStandInEngine&) = delete;
    CStandInEngine& operator=(const CStandInEngine&) = delete;

    // The value of the role's parameter, or `fallback` when the instrument has none.
    float roleValue(ERole role, float fallback) const;
    int roleIndex(ERole role) const { return mRoleIndex[static_cast<int>(role)]; }
    void setRoleValue(ERole role, float value);

    // The performance choice in effect for `type`: type 1 the bend range in
    // semitones (-1 linear), 2 the mode (0 mono, 1 unison, 2 poly), 3 the voice
    // count, 4 the step index into the step-size list, 5 0 or 1.
    int performance(int type) const;

    const SInstrumentTable& table() const { return mTable; }
    const CStandInStore& store() const { return mStore; }
    float requestedRate() const { return mRate.load(std::memory_order_relaxed); }
    audioMasterCallback host() const { return mHost.load(std::memory_order_relaxed); }

private:
    const SParamInfo* info(int index) const;
    void applyPreset(const SStorePreset& preset);

    const SInstrumentTable& mTable;
    CStandInStore mStore;
    std::atomic<audioMasterCallback> mHost;
    std::unique_ptr<std::atomic<float>[]> mParams;
    std::unique_ptr<short[]> mInfoOfIndex; // position in the table's list, or -1
    int mRoleIndex[kNumRoles];
    std::atomic<int> mPerf[6];
    std::atomic<float> mRate{44100.0f};
    std::unique_ptr<CRendu> mRendu;
};

} // namespace standin
