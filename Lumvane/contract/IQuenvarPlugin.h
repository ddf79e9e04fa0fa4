// The engine object behind every instrument: the five engine bundles and the
// built-in engine's adapter implement it, the instrument slots call it.
//
// Calling order over an engine's life: creation (an engine bundle's `main_plugin`
// or the built-in engine's constructor, both given the player's host callback);
// setSampleRate whenever the host prepares to play; per preset selection setPreset
// (or setPresetByUid), adaptCurrentProgram and parameter writes on the message
// thread; per render slice of at most 44 frames dispatch(effProcessEvents) once per
// MIDI message, then process, on the render thread; parameter reads and writes from
// any thread; finally dispatch(effClose), after which the object is not used.
//
// Names are C strings of at most 255 characters written with their terminator into
// the caller's 256-byte buffer. Parameter values are floats, normally 0..1.
// Bank, sub-bank and preset indexes are those of the engine's own store.
#pragma once

#include "Lumvane/contract/IPerfParam.h"
#include "platform/vst/VstTypes.h"

// Results of the program adaptations.
enum : int
{
    kAdaptNotSupported = 0,   // the engine does not adapt programs
    kAdaptDone = 1,           // the program was adapted
    kAdaptImpossible = 2,     // the program cannot be adapted
    kAdaptAlreadyResponds = 3 // the program already responds and was left unchanged
};

// No virtual destructor: an engine ends itself on effClose. An implementer
// declares its own destructor after the last operation.
class IQuenvarPlugin : public IPerfParam
{
public:
    virtual void protectedSynthInit(audioMasterCallback hostCallback, void* data) = 0;
    virtual long dispatch(long opcode, long index, long value, void* ptr, float opt) = 0;
    // `inputs` is null; `outputs` holds the left and right channel, `frames` (1..44)
    // samples each, which the engine overwrites completely.
    virtual void process(float** inputs, float** outputs, long frames) = 0;
    virtual void setSampleRate(float rate) = 0;
    virtual void setParameter(int index, float value) = 0;
    virtual float getParameter(int index) = 0;
    virtual int getNumParameters() = 0;
    virtual void getParameterName(int index, char* name) = 0;
    virtual void getParameterLongName(int index, char* name) = 0;
    virtual bool isBankFactory(int bank) = 0;
    virtual int getNbBank() = 0;
    virtual int getNbSubbank(int bank) = 0;
    virtual int getNbPreset(int bank, int subBank) = 0;
    virtual void getBankName(char* name, int bank) = 0;
    virtual void getSubbankName(char* name, int bank, int subBank) = 0;
    virtual void getPresetName(char* name, int bank, int subBank, int preset) = 0;
    virtual void setPreset(int bank, int subBank, int preset) = 0;
    virtual void setPresetByUid(const char* /*uid*/) {}
    virtual void getPolyphony(int& voices, bool& unison) = 0;
    virtual int isParameterPertinent(int /*index*/) { return 1; }
    virtual void open() {}
    virtual int adaptCurrentProgramMW() { return kAdaptNotSupported; }
    virtual int adaptCurrentProgramAT() { return kAdaptNotSupported; }
    virtual int adaptCurrentProgram(bool mw, bool at)
    {
        const int a = mw ? adaptCurrentProgramMW() : kAdaptNotSupported;
        const int b = at ? adaptCurrentProgramAT() : kAdaptNotSupported;
        return a > b ? a : b;
    }

protected:
    IQuenvarPlugin() = default;
    IQuenvarPlugin(const IQuenvarPlugin&) = default;
    IQuenvarPlugin& operator=(const IQuenvarPlugin&) = default;
    ~IQuenvarPlugin() = default;
};

// The entry point an engine bundle exports as the C symbol "main_plugin": creates one
// engine object bound to `hostCallback`, or answers null on failure.
using MainPluginProc = IQuenvarPlugin* (*)(audioMasterCallback hostCallback);

// Exported engine entry points are declared with this, so that only they leave the
// bundle.
#define QUENVAR_ENGINE_EXPORT extern "C" __attribute__((visibility("default")))
