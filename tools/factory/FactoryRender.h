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

    // Selects a preset as the player's slot does (by uid for ZORVANE), then
    // stops every note and clears the effects.
    void select(int bank, int subBank, int preset, const std::string& uid);

    // Renders `seconds` with `midi`; the CPU time it took is `cpuSeconds`.
    SStereo render(const std::vector<SMidi>& midi, double seconds, double* cpuSeconds = nullptr);

private:
    int mInstrument;
    std::unique_ptr<PluginSpecific> mIdentity;
    IQuenvarPlugin* mEngine = nullptr;
};

// The measuring phrase: a C major triad (60, 64, 67) at velocity 100 held for
// kChordSeconds, and the render length after it.
constexpr double kChordSeconds = 2.0;
constexpr double kTailSeconds = 4.0;
std::vector<SMidi> chordPhrase(double holdSeconds = kChordSeconds, int velocity = 100);
std::vector<SMidi> notePhrase(int note, double holdSeconds, int velocity = 100);

} // namespace factory
