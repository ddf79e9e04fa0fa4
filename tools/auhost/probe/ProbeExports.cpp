/*
 * Hands a probe processor's counters across a C boundary, given a void pointer made from an
 * AudioFilterBase pointer.
 */
#include "tools/auhost/probe/ProbeProcessor.h"

extern "C" __attribute__((visibility("default"))) int LumvaneProbeInspect(void* processor, LumvaneProbeReport* report)
{
    auto* probe = dynamic_cast<CProbeProcessor*>(static_cast<AudioFilterBase*>(processor));
    if (probe == nullptr || report == nullptr)
        return -1;
    probe->fillReport(*report);
    return 0;
}
