// The image generator repeats itself: a fresh run writes, byte for byte, the
// PNG files that the build's run embedded.
#include "Lumvane/ui/BinaryBitmap.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <cstring>

namespace {

struct Embedded
{
    const char* name;
    const char* data;
    int size;
};

const Embedded kEmbedded[] = {
#define LUMVANE_EMBEDDED(name, width, height, frames, colour) {#name, BinaryBitmap::name##_png, BinaryBitmap::name##_pngSize},
    LUMVANE_UI_IMAGES(LUMVANE_EMBEDDED)
#undef LUMVANE_EMBEDDED
};

TEST(ImageGenerator, ASecondRunWritesTheSameBytesAsTheBuildsRun)
{
    const juce::File out = juce::File::createTempFile("imagegen");
    ASSERT_TRUE(out.createDirectory());
    // A sanitized generator would only report the framework's singletons.
    const juce::String command = juce::String("ASAN_OPTIONS=detect_leaks=0 '") + LUMVANE_IMAGEGEN + "' --no-sheets --out '" +
                                 out.getFullPathName() + "' --font '" + LUMVANE_FONT_REGULAR + "' --bold-font '" +
                                 LUMVANE_FONT_BOLD + "'";
    ASSERT_EQ(std::system(command.toRawUTF8()), 0) << command;

    for (const auto& e : kEmbedded)
    {
        SCOPED_TRACE(e.name);
        juce::MemoryBlock written;
        ASSERT_TRUE(out.getChildFile("png").getChildFile(juce::String(e.name) + ".png").loadFileAsData(written));
        ASSERT_EQ(written.getSize(), static_cast<size_t>(e.size));
        EXPECT_EQ(0, std::memcmp(written.getData(), e.data, written.getSize()));
    }
    out.deleteRecursively();
}

} // namespace
