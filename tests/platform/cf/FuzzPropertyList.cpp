// Reads arbitrary bytes as a saved property list; whatever is accepted must
// write back to the same bytes.
#include "platform/cf/PropertyList.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFDataRef input = CFDataCreate(data, static_cast<CFIndex>(size));
    CFPropertyListRef list = CFPropertyListCreateWithData(input, nullptr);
    if (list != nullptr)
    {
        CFDataRef again = CFPropertyListCreateData(list);
        if (again == nullptr || CFDataGetLength(again) != CFDataGetLength(input)
            || std::memcmp(CFDataGetBytePtr(again), CFDataGetBytePtr(input), size) != 0)
            std::abort();
        CFRelease(again);
        CFRelease(list);
    }
    CFRelease(input);
    return 0;
}
