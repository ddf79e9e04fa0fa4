/*
 * Opens an output by its exact name and supplies steady time as a 32-bit millisecond count.
 */
#include "platform/midi/MidiPorts.h"

#include <algorithm>
#include <chrono>

namespace platform::midi {

std::unique_ptr<IMidiOutputPort> openOutputNamed(IMidiPortSystem& ports, const std::string& name)
{
    const std::vector<std::string> names = ports.listOutputs();
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        return nullptr;
    // The position found is an index into the list just taken, so no other listing may come
    // between.
    return ports.openOutput(static_cast<int>(it - names.begin()));
}

std::uint32_t SteadyClock::millisecondCounter()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Keeps the low 32 bits, which gives the wrap.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace platform::midi
