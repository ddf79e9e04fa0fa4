// What the probe component tells a test about one of its processors, through
// its exported LumvaneProbeInspect(processor pointer from private property 64000).
#pragma once

#include <cstdint>

struct LumvaneProbeReport
{
    std::int64_t blocksRendered;      // processBlock calls
    std::int64_t midiEventsReceived;  // every message handed to processBlock
    std::int64_t notesReceived;       // note-ons among them
    std::int32_t prepareCount;
    std::int32_t releaseCount;
    double preparedSampleRate;
    std::int32_t preparedBlockSize;
    std::int32_t lastOutputChannels;  // channels of the last output buffer
    std::int32_t lastChannelsAliased; // 1 when its two channels share memory
    std::int32_t positionAnswered;    // the last getCurrentPositionInfo answer
    double bpm;
    double ppqPosition;
    double ppqPositionOfLastBarStart;
    double timeInSeconds;
    std::int32_t timeSigNumerator;
    std::int32_t timeSigDenominator;
    std::int32_t frameRate;
    std::int32_t isPlaying;
    std::int32_t editorsCreated;
    std::int32_t editorsDeleted;
};

// 0 when the pointer is a probe processor and the report was filled, -1 otherwise.
extern "C" int LumvaneProbeInspect(void* processor, LumvaneProbeReport* report);
