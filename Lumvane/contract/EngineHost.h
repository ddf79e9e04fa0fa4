// What the player answers its engines: the host callback behind every slot's
// StaticVstCallback, and the timing state it hands out. One timing state per
// process: every plug-in instance and every engine see the same tempo and rate.
#pragma once

#include "platform/vst/VstTypes.h"

#include <atomic>
#include <cstdint>

class CEngineHost
{
public:
    // The four-character code that names the player to its engines (audioMasterCurrentId).
    static constexpr std::int32_t kPlayerId = ('Q' << 24) | ('L' << 16) | ('m' << 8) | 'v';
    // The vendor text answered to audioMasterGetVendorString, written with its NUL.
    static constexpr const char* kVendorString = "QuenvarLumvane";

    // audioMasterVersion: 7; audioMasterCurrentId: kPlayerId; audioMasterGetTime:
    // the shared time information with the estimated tempo and exactly the
    // tempo-valid flag while that tempo is above 0, else 0; audioMasterGetVendorString:
    // kVendorString into `ptr`, answer 0; every other opcode: 0. `effect` is not used.
    static std::intptr_t callback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                  std::intptr_t value, void* ptr, float opt);

    // The tempo in beats per minute, published by the render path before each block.
    static void setEstimatedTempo(double tempo) { sEstimatedTempo.store(tempo, std::memory_order_relaxed); }
    static double estimatedTempo() { return sEstimatedTempo.load(std::memory_order_relaxed); }

    // The sample rate given to the engines, stored as the time information's rate.
    static void setSampleRate(double rate) { vstTimeInfo.sampleRate = rate; }

    static std::atomic<double> sEstimatedTempo;
    // All zero at load; audioMasterGetTime sets the tempo and the flags.
    static VstTimeInfo vstTimeInfo;
};
