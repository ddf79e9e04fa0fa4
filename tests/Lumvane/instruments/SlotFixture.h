// A slot driving the probe engine, and a MIDI front end that records what the slot
// hands back to it.
#pragma once

#include "BundleFolder.h"
#include "Lumvane/instruments/PluginProxy.h"
#include "Lumvane/instruments/QuenvarInstrument.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace testing_support {

inline int countCalls(const CProbeLog& log, EProbeCall kind)
{
    int n = 0;
    for (int i = 0; i < log.count; ++i)
        n += log.calls[i].kind == kind ? 1 : 0;
    return n;
}

class CFakeFrontEnd final : public IInstrumentMidi
{
public:
    struct Seen
    {
        juce::uint8 bytes[3];
        int size;
        int processCallsBefore; // slices rendered before the controller was met
    };

    explicit CFakeFrontEnd(const CProbeLog* log) : mLog(log) {}

    const juce::MidiBuffer& getInstrumentMidi() override { return buffer; }

    void processControlEvent(juce::MidiMessage& message) override
    {
        if (count >= kMaxSeen)
            return;
        Seen& s = seen[count++];
        s.size = message.getRawDataSize();
        for (int i = 0; i < 3; ++i)
            s.bytes[i] = i < s.size ? message.getRawData()[i] : 0;
        s.processCallsBefore = mLog != nullptr ? countCalls(*mLog, EProbeCall::kProcess) : 0;
    }

    static constexpr int kMaxSeen = 64;
    juce::MidiBuffer buffer;
    Seen seen[kMaxSeen] = {};
    int count = 0;

private:
    const CProbeLog* mLog;
};

// A probe engine loaded into `slot` from a fresh copy installed as `bundleName`.
// Without `viaSlotLoader` the base loader is used directly (the built-in engine ids
// have no bundle of their own).
inline CProbeLog* loadProbe(const TempFolders& folders, CQuenvarInstrument& slot, const char* bundleName,
                            bool viaSlotLoader)
{
    const std::string path = installBundle(folders, PROBE_BUNDLE, bundleName);
    const int code = viaSlotLoader ? slot.loadPlugin() : slot.loadPlugin(bundleName, CEngineHost::callback);
    EXPECT_EQ(code, 0) << bundleName;
    CProbeLog* log = probeLogOf(path);
    EXPECT_NE(log, nullptr);
    if (log != nullptr)
        log->clearCalls();
    return log;
}

} // namespace testing_support
