// Playing factory presets on the real engines, as the player's slots drive them:
// one engine per instrument reading the store written for it, MIDI in slices of
// at most 44 frames, a host that answers a tempo of 120.
#pragma once

#include "Lumvane/contract/IQuenvarPlugin.h"
#include "tools/factory/FactoryAnalysis.h"

#include <memory>
#include <string>
#include <vector>

class PluginSpecific;

namespace factory {

// A MIDI message at a time of the render, in seconds.
struct SMidi
{
    double time;
    unsigned char bytes[3];
};

class CEngineBox
{
public:
    // The engine of `instrument` on the stores below `dataFolder` (the folder
    // that holds Quenvar/Brimvale). The built-in engine finds its store through
    // XDG_DATA_HOME, which must name `dataFolder`.
    CEngineBox(int instrument, const std::string& dataFolder);
    ~CEngineBox();
    CEngineBox(const CEngineBox&) = delete;
    CEngineBox& operator=(const CEngineBox&) = delete;

    IQuenvarPlugin& engine() { return *mEngine; }
    int instrument() const { return mInstrument; }

    // Selects a preset as the player's slot does (by uid for ZORVANE), on a fresh
    // engine unless `fresh` is false.
    void select(int bank, int subBank, int preset, const std::string& uid, bool fresh = true);

    // Renders `seconds` with `midi`; the CPU time that rendering from `timedFrom`
    // to `timedTo` seconds took is `cpuSeconds`.
    SStereo render(const std::vector<SMidi>& midi, double seconds, double* cpuSeconds = nullptr,
                   double timedFrom = 0.0, double timedTo = 0.0);

private:
    int mInstrument;
    std::unique_ptr<PluginSpecific> mIdentity;
    IQuenvarPlugin* mEngine = nullptr;
};

// The measuring phrase: a C major triad at velocity 100 held for kChordSeconds,
// and the render length after it. The triad stands on middle C (60), or for a
// bass two octaves lower (36), where basses are played.
constexpr double kChordSeconds = 2.0;
constexpr double kTailSeconds = 4.0;     // rendered after the chord; longer while it still sounds
constexpr double kLongestTail = 10.0;
// Silence rendered after a selection before the first note: the built-in engine's
// master gain rises from nothing over some 40 ms after it is created, as it glides
// from the preset before after a switch.
constexpr double kLeadIn = 0.3;
// Both start after kLeadIn.
std::vector<SMidi> chordPhrase(int root = 60, double holdSeconds = kChordSeconds, int velocity = 100);
// The root of the measuring triad for a preset type.
int chordRoot(int type);
std::vector<SMidi> notePhrase(int note, double holdSeconds, int velocity = 100);

} // namespace factory
