// lumvane_imagegen: draws every interface image of the catalogue and writes
//   <out>/png/<name>.png        the images, byte for byte what the program embeds
//   <out>/BinaryBitmap.cpp      the BinaryBitmap pointers and byte lengths
//   <out>/contact-sheet.png     every image and frame, for people to look at
//   <out>/page-previews.png     the pages in the four LCD skins
// Usage: lumvane_imagegen --out DIR --font FILE --bold-font FILE [--no-sheets]
// The same program always writes the same bytes.
#include "Art.h"
#include "Catalogue.h"
#include "ContactSheet.h"
#include "Png.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace {

// Each byte is mixed in by xor and then a multiplication that wraps at 64 bits, so the order of
// the bytes matters. The result goes into a comment of the generated assembly, where it makes
// BinaryBitmap.cpp change when an image changes but keeps its path and length.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (auto b : bytes)
        h = (h ^ b) * 1099511628211ULL;
    return h;
}

// Backslashes are doubled before quotes are escaped; the other way round, the backslashes added
// for the quotes would be doubled too.
juce::String assemblerString(const juce::String& path)
{
    return "\"" + path.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

// Second layer of escaping, for assembly text that already holds a quoted path: one backslash in
// the path is two for the assembler and four in the C++ source. Line ends become \n so that the
// literal stays on one line.
juce::String cString(const juce::String& text)
{
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n") + "\"";
}

// Creates missing parent directories, so the output tree need not exist beforehand. If that fails,
// the write fails as well and the exception ends the run.
void writeOrFail(const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    if (!file.replaceWithData(data, size))
        throw std::runtime_error(("cannot write " + file.getFullPathName()).toStdString());
}

// Encodes as RGB, so a sheet must be opaque everywhere or encodePng throws.
void writePng(const juce::File& file, const juce::Image& image)
{
    const auto bytes = imagegen::encodePng(image, lumvane::ui::PngColour::rgb);
    writeOrFail(file, bytes.data(), bytes.size());
}

// Returns 0 when everything is written and 2 for bad arguments; exceptions pass through to main,
// which turns them into 1.
int run(const juce::StringArray& args)
{
    juce::File out, regular, boldFont;
    bool sheets = true;
    for (int i = 0; i < args.size(); ++i)
    {
        // An option that comes last without its value fails the bounds check and falls through to
        // the usage message.
        if (args[i] == "--out" && i + 1 < args.size())
            out = juce::File(args[++i]);
        else if (args[i] == "--font" && i + 1 < args.size())
            regular = juce::File(args[++i]);
        else if (args[i] == "--bold-font" && i + 1 < args.size())
            boldFont = juce::File(args[++i]);
        else if (args[i] == "--no-sheets")
            sheets = false;
        else
        {
            std::fprintf(stderr, "usage: lumvane_imagegen --out DIR --font FILE --bold-font FILE [--no-sheets]\n");
            return 2;
        }
    }
    if (out == juce::File() || !regular.existsAsFile() || !boldFont.existsAsFile())
    {
        std::fprintf(stderr, "lumvane_imagegen: --out, --font and --bold-font are required\n");
        return 2;
    }
    imagegen::loadFonts(regular, boldFont);

    juce::String source;
    source << "// Made by tools/imagegen: the embedded interface images.\n"
           << "#include \"Lumvane/ui/BinaryBitmap.h\"\n\n";
    // Kept apart from source because the asm blocks and extern declarations stand at file scope,
    // while these definitions go inside the namespace written after the loop.
    juce::String definitions;
    for (const auto& e : imagegen::catalogue())
    {
        const auto bytes = imagegen::encodePng(imagegen::image(e.name), e.colour);
        const auto file = out.getChildFile("png").getChildFile(juce::String(e.name) + ".png");
        // The assembly only names this file by its full path. It is read when BinaryBitmap.cpp is
        // assembled, so it must still be there then.
        writeOrFail(file, bytes.data(), bytes.size());

        const juce::String symbol = "lumvane_image_" + juce::String(e.name);
        juce::String hash = juce::String::toHexString(static_cast<juce::int64>(fnv1a(bytes)));
        juce::String assembly;
        // The zero byte comes after .size, so it follows the data in memory without counting
        // towards the symbol's size or the _pngSize constant. The closing .previous returns to the
        // section that was active before, so the code the compiler emits next does not land among
        // the images.
        assembly << "/* " << e.name << " fnv1a " << hash << " */\n"
                 << ".section .rodata.lumvane_images,\"a\"\n"
                 << ".balign 16\n"
                 << ".globl " << symbol << "\n"
                 << ".hidden " << symbol << "\n"
                 << ".type " << symbol << ", @object\n"
                 << symbol << ":\n"
                 << ".incbin " << assemblerString(file.getFullPathName()) << "\n"
                 << ".size " << symbol << ", " << static_cast<int>(bytes.size()) << "\n"
                 << ".byte 0\n"
                 << ".previous\n";
        source << "asm(" << cString(assembly) << ");\n";
        source << "extern \"C\" const char " << symbol << "[];\n";
        definitions << "const char* " << e.name << "_png = " << symbol << ";\n"
                    << "const int " << e.name << "_pngSize = " << static_cast<int>(bytes.size()) << ";\n";
    }
    source << "\nnamespace BinaryBitmap {\n\n" << definitions << "\n} // namespace BinaryBitmap\n";
    const auto utf8 = source.toStdString();
    writeOrFail(out.getChildFile("BinaryBitmap.cpp"), utf8.data(), utf8.size());

    // With --no-sheets, sheets from an earlier run stay on disk untouched.
    if (sheets)
    {
        writePng(out.getChildFile("contact-sheet.png"), imagegen::contactSheet());
        writePng(out.getChildFile("page-previews.png"), imagegen::pagePreviews());
    }
    // Runs while the JUCE initialiser in main is still alive.
    imagegen::releaseImages();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared outside the try block so that JUCE outlives everything run creates, also when an
    // exception unwinds it.
    juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    try
    {
        return run(args);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "lumvane_imagegen: %s\n", error.what());
        return 1;
    }
}
