// The slot class of each instrument, CPluginProxy<N, CPluginTraits<N> > for the
// instrument id N = 0..6, filled in from one table of per-instrument facts: the
// bundle to load, the engine parameter that carries the general tune and how the
// tune is applied, the default mapping of the 17 macros, and the performance
// choices the instrument offers. Ids 4 and 5 (the built-in engine) and 6 derive
// their own classes from these.
#pragma once

#include "Lumvane/instruments/QuenvarInstrument.h"
#include "Lumvane/presets/PresetFields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace instruments {

enum class ETune
{
    kThirdAroundBase, // (x - 0.5) / 3 + base
    kAroundBase,      // x - 0.5 + base
    kAroundFixed,     // x - 0.5 + kFixedTuneCentre, base unused
};

// The tune centre of instrument 1's engine: the single-precision value 0x3F09FFF8
// (0.539062).
inline float fixedTuneCentre()
{
    const std::uint32_t bits = 0x3F09FFF8u;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct CInstrumentFacts
{
    const char* lightFileName;                     // the engine bundle file
    int tuneParameter;                             // the engine's general-tune parameter
    ETune tune;                                    // how the general tune is applied
    int defaultMapping[CQuenvarInstrument::kNumMacros]; // engine parameter per macro, -1 none
    int capabilities[4];                           // performance types 1..4
};

// Macros: Level, Filter Cutoff, Filter Resonance, LFO Rate, LFO Amnt, Param1..Param4,
// Chorus, Delay, Attack, Decay, Sustain, Release, Mod Wheel, Pitch Wheel.
inline constexpr CInstrumentFacts kInstrumentFacts[7] = {
    {"ambrel.plugin", 2, ETune::kThirdAroundBase,
     {0, 26, 27, 35, 36, 0, 0, 0, 0, 6, 11, 32, 33, 34, 101, 13, 12},
     {0xC00, 7, static_cast<int>(0x800080FFu), 0x1FBBFC00}},
    {"Cindral.plugin", 2105, ETune::kAroundFixed,
     {515, 505, 506, 496, 497, 49, -1, -1, -1, 518, 521, 15, 16, 17, 18, 547, 546},
     {0x11801, 0, 0, 0x1FAAFE00}},
    {"seltane.plugin", 343, ETune::kAroundBase,
     {342, 40, 41, 224, 224, 0, 0, 0, 0, 287, 280, 0, 2, 5, 3, 244, 243},
     {0x3001, 7, static_cast<int>(0x80008FFFu), 0x3FAAFC00}},
    {"dastrel.plugin", 117, ETune::kAroundBase,
     {116, 25, 26, 82, -1, -1, -1, -1, -1, 88, 91, 40, -1, 43, 41, 115, 114},
     {0x3001, 7, static_cast<int>(0x800080FFu), 0x3FAAFC00}},
    {":not used:", 107, ETune::kAroundBase,
     {106, 22, 23, 52, -1, -1, -1, -1, -1, 98, 101, 42, 43, 45, 49, 104, 103},
     {0xC01, 6, static_cast<int>(0x800080FFu), 0}},
    {":not used:", 107, ETune::kAroundBase,
     {106, 17, 19, 51, 104, -1, -1, -1, -1, 98, 101, 28, 29, 30, 31, 104, 103},
     {0xC01, 6, static_cast<int>(0x800080FFu), 0}},
    {"zorvane.plugin", 187, ETune::kAroundBase,
     {184, 12, 13, 0, 17, 3, 9, 11, 16, 189, 200, 25, 26, 27, 28, 242, 978},
     {0x1800, 7, static_cast<int>(0xFFFFFFFEu), 0}},
};

} // namespace instruments

template <int N>
class CPluginTraits
{
    static_assert(N >= 0 && N < 7, "instrument ids are 0..6");

public:
    static constexpr const char* kLightFileName = instruments::kInstrumentFacts[N].lightFileName;

    static void loadDefaultMapping(int* mapping)
    {
        const int* source = instruments::kInstrumentFacts[N].defaultMapping;
        std::copy(source, source + CQuenvarInstrument::kNumMacros, mapping);
    }
};

template <int N, class Traits = CPluginTraits<N> >
class CPluginProxy : public CQuenvarInstrument
{
public:
    static constexpr const instruments::CInstrumentFacts& kFacts = instruments::kInstrumentFacts[N];

    CPluginProxy() { CPluginProxy::loadDefaultMapping(); }

    // Type 0 answers 1, types 1..4 the instrument's word, type 5 the engine's own.
    int getPerfParCapability(int type) override
    {
        if (type == 0)
            return 1;
        if (type >= perfparam::kPitchBendRange && type <= perfparam::kStepSize)
            return kFacts.capabilities[type - 1];
        if (type == perfparam::kTempoSync)
            return mPlugin != nullptr ? mPlugin->getPerfParCapability(type) : 0;
        return 0;
    }

    int getPerfParValue(int type) override { return mPlugin != nullptr ? mPlugin->getPerfParValue(type) : 0; }

    void setPerfParValue(int type, int value) override
    {
        if (mPlugin != nullptr)
            mPlugin->setPerfParValue(type, value);
    }

    int getInstrumentId() override { return N; }
    juce::String getInstrumentName() override { return sInstrumentNames[N]; }
    void InitSpecific() override {}
    int loadPlugin() override { return CQuenvarInstrument::loadPlugin(Traits::kLightFileName, StaticVstCallback); }
    void loadDefaultMapping() override
    {
        int mapping[kNumMacros];
        Traits::loadDefaultMapping(mapping);
        storeMapping(mapping);
    }
    void forceParameters() override {}

    void setGeneralTune(float tune) override
    {
        if (mPlugin != nullptr)
            mPlugin->setParameter(kFacts.tuneParameter, engineTuneValue(tune, mBaseTune));
    }

    float getGeneralTune() override
    {
        return mPlugin != nullptr ? mPlugin->getParameter(kFacts.tuneParameter) : mBaseTune.load();
    }

    bool isFullPluginPresent() override { return false; }
    // The engines offer no window of their own.
    void openFullPluginWindow() override {}

    // The engine tune value for the general tune `x` (0..1, 0.5 neutral) around the
    // preset's own tuning `base`, in single precision and unclamped.
    static float engineTuneValue(float x, float base)
    {
        switch (kFacts.tune)
        {
        case instruments::ETune::kThirdAroundBase:
            return (x - 0.5f) / 3.0f + base;
        case instruments::ETune::kAroundFixed:
            return x - 0.5f + instruments::fixedTuneCentre();
        case instruments::ETune::kAroundBase:
        default:
            return x - 0.5f + base;
        }
    }

    // The host callback this slot class hands to its engine.
    static std::intptr_t StaticVstCallback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                           std::intptr_t value, void* ptr, float opt)
    {
        return CEngineHost::callback(effect, opcode, index, value, ptr, opt);
    }
};
