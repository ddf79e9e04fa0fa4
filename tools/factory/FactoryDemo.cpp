// The generator's helpers for the README's main job (tools/demo):
//
//   lumvane_factory state LIST INSTRUMENT NAME BASE OUT
//       OUT: the host state BASE (a class-info file that auhost saved) holding a
//       player state that selects the factory preset NAME of INSTRUMENT, whose
//       unique id LIST (build/factory/factory-presets.xml) gives.
//   lumvane_factory wavinfo [--pictures] FILE...
//       peak and RMS of each WAV file (as the player renders them); with
//       --pictures also its spectrogram beside it (FILE with .png for .wav).
#include "tools/factory/FactoryDemo.h"

#include "Lumvane/PlayerFileFrame.h"
#include "platform/cf/PropertyList.h"
#include "tools/factory/FactoryAnalysis.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace factory {

namespace {

// The string id of the factory preset NAME of INSTRUMENT in the list file.
std::string findPreset(const std::string& listPath, const std::string& instrument, const std::string& name)
{
    const std::unique_ptr<juce::XmlElement> list = juce::parseXML(juce::File(listPath));
    if (list == nullptr)
        throw std::runtime_error("cannot read " + listPath);
    // Each field may sit in its own PresetAttributes child, the way factoryList writes them, so
    // the name and the instrument are gathered from all of these children before they are
    // compared.
    for (const juce::XmlElement* preset : list->getChildWithTagNameIterator("Preset"))
    {
        std::string presetName, presetInstrument;
        for (const juce::XmlElement* a : preset->getChildWithTagNameIterator("PresetAttributes"))
        {
            if (a->hasAttribute("preset_name"))
                presetName = a->getStringAttribute("preset_name").toStdString();
            if (a->hasAttribute("instrument_name"))
                presetInstrument = a->getStringAttribute("instrument_name").toStdString();
        }
        // Both must match exactly, including case. A match without a PresetId doesn't end the
        // search; if no later preset fits, the function ends in the throw below.
        if (presetName == name && presetInstrument == instrument)
        {
            const juce::XmlElement* id = preset->getChildByName("PresetId");
            if (id != nullptr)
                return id->getStringAttribute("ids").toStdString();
        }
    }
    throw std::runtime_error("no factory preset \"" + name + "\" of " + instrument + " in " + listPath);
}

// The string serves as a byte container: zero bytes inside the file are kept, so callers must go
// by size() and not by a terminator.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Walks the chunks and returns at the first data chunk that follows a format chunk. A mono file
// fills both sides with the same samples; of more than two channels, the first two are used.
SStereo readWav(const std::string& path)
{
    const std::string bytes = readBytes(path);
    SStereo s;
    // The first chunk follows the 12 bytes of RIFF tag, length and WAVE tag.
    std::size_t at = 12;
    int channels = 0;
    while (at + 8 <= bytes.size())
    {
        const std::string id = bytes.substr(at, 4);
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        // 24 is the 8-byte chunk header plus the 16 bytes of fields read below; the last of them,
        // the bit depth, ends exactly there.
        if (id == "fmt " && at + 24 <= bytes.size())
        {
            std::uint16_t format = 0, count = 0, bits = 0;
            std::uint32_t rate = 0;
            std::memcpy(&format, bytes.data() + at + 8, 2);
            std::memcpy(&count, bytes.data() + at + 10, 2);
            std::memcpy(&rate, bytes.data() + at + 12, 4);
            std::memcpy(&bits, bytes.data() + at + 22, 2);
            // Format 3 is IEEE float. A count of zero has to be refused because the frame size
            // below is a divisor.
            if (format != 3 || bits != 32 || count == 0)
                throw std::runtime_error(path + ": not a 32-bit float WAV file");
            channels = count;
            s.rate = rate;
        }
        else if (id == "data" && channels > 0)
        {
            // The smaller of the declared size and the bytes present counts, so a file cut short
            // yields its whole frames. In stereo a frame is 8 bytes: 1004 bytes left give 125
            // frames and the last 4 are dropped.
            const std::size_t frames = std::min<std::size_t>(size, bytes.size() - at - 8) / (4u * channels);
            for (std::size_t i = 0; i < frames; ++i)
            {
                float l = 0, r = 0;
                std::memcpy(&l, bytes.data() + at + 8 + 4 * channels * i, 4);
                // In stereo, frame 3 has its left sample at byte 24 of the data and its right one
                // at 28; in mono the added channel is 0, which reads the left sample again.
                std::memcpy(&r, bytes.data() + at + 8 + 4 * (channels * i + (channels > 1 ? 1 : 0)), 4);
                s.left.push_back(l);
                s.right.push_back(r);
            }
            return s;
        }
        // Chunks are padded to an even length and the size field leaves the pad byte out: a size
        // of 5 moves on by 14.
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error(path + ": no audio");
}

void printLevels(const std::string& label, const SStereo& s)
{
    double power = 0.0, peak = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        // Half the sum of squares averages the two channels, so a constant 1.0 on one side with
        // silence on the other gives an RMS of -3.0 dBFS, while the peak reads 0.0.
        power += 0.5 * (static_cast<double>(s.left[i]) * s.left[i] + static_cast<double>(s.right[i]) * s.right[i]);
        peak = std::max({peak, std::fabs(static_cast<double>(s.left[i])), std::fabs(static_cast<double>(s.right[i]))});
    }
    // A file without frames gets 0 here instead of a division by zero, and prints as -200 dBFS.
    const double rms = s.size() > 0 ? std::sqrt(power / static_cast<double>(s.size())) : 0.0;
    std::printf("%s  peak %.1f dBFS  RMS %.1f dBFS\n", label.c_str(), decibels(peak), decibels(rms));
}

} // namespace

int demoState(int argc, char** argv)
{
    if (argc != 7)
        throw std::runtime_error("usage: lumvane_factory state LIST INSTRUMENT NAME BASE OUT");
    // Looked up first, so an unknown preset throws long before OUT is opened and truncated.
    const std::string ids = findPreset(argv[2], argv[3], argv[4]);

    juce::XmlElement chunk("TessmoorChunk");
    chunk.setAttribute("preset_identifier", juce::String(ids));
    const juce::MemoryBlock frame = CPlayerFileFrame::writeFrame(chunk);
    std::vector<std::uint8_t> state = {0xAF, 0xBB, 0xC8, 0x01};
    state.insert(state.end(), static_cast<const std::uint8_t*>(frame.getData()),
                 static_cast<const std::uint8_t*>(frame.getData()) + frame.getSize());

    const std::string base = readBytes(argv[5]);
    CFDataRef baseData = CFDataCreate(reinterpret_cast<const std::uint8_t*>(base.data()), static_cast<CFIndex>(base.size()));
    const char* why = nullptr;
    CFPropertyListRef saved = CFPropertyListCreateWithData(baseData, &why);
    CFRelease(baseData);
    if (saved == nullptr || CFGetTypeID(saved) != CFDictionaryGetTypeID())
        throw std::runtime_error(std::string(argv[5]) + " is not a saved state: " + (why != nullptr ? why : "not a dictionary"));
    // The entries are carried over into a mutable dictionary, so whatever else the host saved in
    // BASE reaches OUT along with the new player state.
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable();
    for (CFIndex i = 0; i < CFDictionaryGetCount(saved); ++i)
        CFDictionarySetValue(dictionary, LvCFDictionaryGetKeyAtIndex(saved, i), LvCFDictionaryGetValueAtIndex(saved, i));
    CFRelease(saved);
    CFStringRef key = CFStringCreateWithCString("jucePluginState");
    CFDataRef chunkData = CFDataCreate(state.data(), static_cast<CFIndex>(state.size()));
    // Takes the place of a player state already in BASE, or adds one if there was none.
    CFDictionarySetValue(dictionary, key, chunkData);
    CFRelease(chunkData);
    CFRelease(key);
    CFDataRef out = CFPropertyListCreateData(dictionary);
    CFRelease(dictionary);
    std::ofstream file(argv[6], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(CFDataGetBytePtr(out)), CFDataGetLength(out));
    CFRelease(out);
    if (!file)
        throw std::runtime_error(std::string("cannot write ") + argv[6]);
    return 0;
}

int demoWavInfo(int argc, char** argv)
{
    // The option counts directly after the command; further along it would be read as a file name.
    const bool pictures = argc > 2 && std::strcmp(argv[2], "--pictures") == 0;
    for (int i = pictures ? 3 : 2; i < argc; ++i)
    {
        const std::string path = argv[i];
        // An unreadable file throws and ends the run, with the levels of the files before it
        // already printed.
        const SStereo s = readWav(path);
        printLevels(path, s);
        if (!pictures)
            continue;
        const std::size_t dot = path.rfind('.');
        const std::string picture = (dot == std::string::npos ? path : path.substr(0, dot)) + ".png";
        // The title is the file name without its folders: "out/a.wav" makes the picture
        // "out/a.png" titled "a.wav". Without a slash, npos + 1 wraps to 0 and the whole path is
        // the title.
        if (!writeSpectrogram(picture, s, path.substr(path.rfind('/') + 1)))
            throw std::runtime_error("cannot write " + picture);
    }
    return 0;
}

} // namespace factory
