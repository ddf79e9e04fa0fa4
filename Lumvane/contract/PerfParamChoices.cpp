/*
 * Expands a capability word into a list without gaps, so an entry's position depends on which bits
 * are set; choiceAt turns a stored position back into its entry.
 */
#include "Lumvane/contract/PerfParamChoices.h"

#include "Lumvane/contract/IPerfParam.h"

namespace perfparam {

const char* const modeNames[3] = {"Mono", "Unison", "Poly"};

const char* const stepNames1[31] = {
    "T/128", "T/96", "T/64", "T/48", "T/32", "T/24", "T/16", "T/12", "T/10", "T/9", "T/8",
    "T/7",   "T/6",  "T/5",  "T/4",  "T/3",  "T/2.5", "T/2", "T/1.5", "T",  "T*1.5", "T*2",
    "T*2.5", "T*3",  "T*4",  "T*5",  "T*6",  "T*7",  "T*8",  "T*9",  "T*10"};

std::vector<CChoice> choices(int type, std::uint32_t capability)
{
    std::vector<CChoice> list;
    if (capability == 0)
        return list;
    switch (type)
    {
    case kPitchBendRange:
    {
        // Taking position 0 shifts the ranges by one: 0x11801 gives Linear, then 1 to 24 at
        // positions 1 to 24.
        if (capability & 0x10000u)
            list.push_back({kLinearRange, "Linear"});
        const int lowest = static_cast<int>(capability & 0xFFu);
        const int highest = static_cast<int>((capability >> 8) & 0xFFu);
        // 0xC01 gives 1 to 12; a lowest above the highest adds nothing.
        for (int range = lowest; range <= highest; ++range)
            list.push_back({range, std::to_string(range)});
        break;
    }
    case kPolyMode:
        // Word 6 lacks bit 0, so Unison comes at position 0 with amount 1.
        for (int mode = 0; mode < 3; ++mode)
            if (capability & (1u << mode))
                list.push_back({mode, modeNames[mode]});
        break;
    case kPolyphony:
        // 0x800080FF gives 1 to 8, 16 and 32.
        for (int bit = 0; bit < 32; ++bit)
            if (capability & (1u << bit))
                list.push_back({bit + 1, std::to_string(bit + 1)});
        break;
    case kStepSize:
        for (int step = 0; step < 31; ++step)
            if (capability & (1u << step))
                list.push_back({step, stepNames1[step]});
        break;
    default:
        break;
    }
    return list;
}

const CChoice* choiceAt(const std::vector<CChoice>& list, int value)
{
    if (value < 0 || static_cast<std::size_t>(value) >= list.size())
        return nullptr;
    // Points into the caller's list, so it holds only while that list lives unchanged.
    return &list[static_cast<std::size_t>(value)];
}

} // namespace perfparam
