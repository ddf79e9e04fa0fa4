// Any bytes as a compressed player file frame, and as the decompressed content.
#include "Lumvane/PlayerFileFrame.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (auto xml = CPlayerFileFrame::readFrame(data, size))
    {
        // What was read writes back and reads again as the same document.
        const auto again = CPlayerFileFrame::readFrame(CPlayerFileFrame::writeFrame(*xml));
        if (again == nullptr || !again->isEquivalentTo(xml.get(), false))
            __builtin_trap();
    }
    juce::MemoryInputStream raw(data, size, false);
    delete CPlayerFileFrame::getXmlFromStream(raw);
    return 0;
}
