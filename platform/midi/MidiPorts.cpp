#include "platform/midi/MidiPorts.h"

#include <algorithm>

namespace platform::midi {

std::unique_ptr<IMidiOutputPort> openOutputNamed(IMidiPortSystem& ports, const std::string& name)
{
    const std::vector<std::string> names = ports.listOutputs();
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        return nullptr;
    return ports.openOutput(static_cast<int>(it - names.begin()));
}

} // namespace platform::midi
