/*
 * Answers engine queries from static state; a time request copies the atomic tempo into one shared
 * structure and returns its address, so a later request overwrites what earlier callers still
 * point to.
 */
#include "Lumvane/contract/EngineHost.h"

#include <cstring>

std::atomic<double> CEngineHost::sEstimatedTempo{0.0};
VstTimeInfo CEngineHost::vstTimeInfo{};

std::intptr_t CEngineHost::callback(AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void* ptr, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return 7;
    case audioMasterCurrentId:
        return kPlayerId;
    case audioMasterGetTime:
    {
        // Loaded once, so the value tested is the value stored even if another tempo is published
        // in between.
        const double tempo = estimatedTempo();
        if (!(tempo > 0.0)) // also for NaN
            return 0;
        vstTimeInfo.tempo = tempo;
        vstTimeInfo.flags = kVstTempoValid;
        return reinterpret_cast<std::intptr_t>(&vstTimeInfo);
    }
    case audioMasterGetVendorString:
        if (ptr != nullptr)
            std::memcpy(ptr, kVendorString, std::strlen(kVendorString) + 1);
        return 0;
    default:
        return 0;
    }
}
