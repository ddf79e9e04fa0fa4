// The record of every call the probe engine receives, shared by the probe bundle
// and the tests that drive it. The bundle exports `probe_log()`; a test opens the
// same file with dlopen(RTLD_NOLOAD) to read it. Each copy of the bundle file has
// its own log.
#pragma once

#include "platform/vst/VstTypes.h"

#include <cstdint>

enum class EProbeCall : int
{
    kCreate,
    kDispatch,
    kProcess,
    kSetSampleRate,
    kSetParameter,
    kGetParameter,
    kGetNumParameters,
    kGetParameterName,
    kGetParameterLongName,
    kIsBankFactory,
    kGetNbBank,
    kGetNbSubbank,
    kGetNbPreset,
    kGetBankName,
    kGetSubbankName,
    kGetPresetName,
    kSetPreset,
    kSetPresetByUid,
    kGetPolyphony,
    kIsParameterPertinent,
    kAdaptMW,
    kAdaptAT,
    kGetPerfParCapability,
    kGetPerfParValue,
    kSetPerfParValue,
    kDestroy,
};

struct CProbeCall
{
    EProbeCall kind;
    long a, b, c;        // integer arguments in order (opcode/index/value, indexes, type/value, frames)
    float value;         // float argument (parameter value, sample rate, opt)
    const void* ptr;     // pointer argument
    bool inputsNull;     // process: inputs was null
    std::int32_t numEvents;
    VstMidiEvent event;  // dispatch(effProcessEvents): the first event
    bool secondEventNull;
    char text[64];       // setPresetByUid: the uid
};

struct CProbeLog
{
    static constexpr int kMaxCalls = 16384;
    static constexpr int kMaxParameters = 4096;

    // Settings the test may change before the calls it wants to see.
    int numParameters = 2200;
    int banks = 3, subBanks = 2, presets = 4;
    int mwResult = 1, atResult = 1;
    int tempoSyncCapability = 0x5A5A;
    int perfValue[8] = {0, 10, 20, 30, 40, 50, 60, 70};
    // setPreset writes `presetTuneValue` into `presetTuneParameter` (when >= 0).
    int presetTuneParameter = -1;
    float presetTuneValue = 0.5f;

    // State.
    float parameters[kMaxParameters] = {};
    long processedFrames = 0;            // process writes processedFrames + i (left), its negation (right)
    audioMasterCallback hostCallback = nullptr;
    std::intptr_t hostVersion = 0;       // the callback's answer to audioMasterVersion at creation
    int liveEngines = 0;
    const void* lastCreated = nullptr;   // the engine object main_plugin answered last

    int count = 0;
    int dropped = 0;
    CProbeCall calls[kMaxCalls];

    void clearCalls() { count = 0; dropped = 0; }
};

using ProbeLogProc = CProbeLog* (*)();
