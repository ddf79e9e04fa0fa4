// Reading and writing what the player keeps: host state chunks, player file
// frames in the player folder, and presets whose 17 macros drive 17 distinct
// engine parameters (so that every value travels on its own).
#pragma once

#include "PlayerFixture.h"

#include "Lumvane/FindFolder.h"
#include "Lumvane/PlayerFileFrame.h"

#include <string>
#include <vector>

namespace player_test {

// A preset whose macros 0..16 drive engine parameters 200..216.
inline SPresetDesc distinctPreset(int instrument, int index, const std::string& id, const std::string& name = {})
{
    SPresetDesc desc = presetDesc(instrument, index, id, name);
    for (int macro = 0; macro < 17; ++macro)
        desc.associations[macro] = 200 + macro;
    return desc;
}

// The decompressed bytes of a zlib stream; empty when it does not decompress.
inline std::string inflate(const void* data, std::size_t size)
{
    juce::MemoryInputStream source(data, size, false);
    juce::GZIPDecompressorInputStream unzip(&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryOutputStream out;
    out.writeFromInputStream(unzip, -1);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

// A host chunk: the four header bytes, then the frame of `xml`.
inline juce::MemoryBlock chunkOf(const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk("\xAF\xBB\xC8\x01", 4);
    const juce::MemoryBlock frame = CPlayerFileFrame::writeFrame(xml);
    chunk.append(frame.getData(), frame.getSize());
    return chunk;
}

inline void restoreState(Lumvane& player, const juce::MemoryBlock& chunk)
{
    player.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
}

// The state element of a player's chunk, null when the chunk holds none.
inline std::unique_ptr<juce::XmlElement> stateOf(Lumvane& player)
{
    juce::MemoryBlock chunk;
    player.getStateInformation(chunk);
    if (chunk.getSize() <= 4)
        return nullptr;
    return CPlayerFileFrame::readFrame(static_cast<const char*>(chunk.getData()) + 4, chunk.getSize() - 4);
}

// A player file frame in the player folder.
inline void writeFrameFile(const juce::File& file, const juce::XmlElement& xml)
{
    const juce::MemoryBlock frame = CPlayerFileFrame::writeFrame(xml);
    ASSERT_TRUE(file.replaceWithData(frame.getData(), frame.getSize()));
}

inline std::unique_ptr<juce::XmlElement> readFrameFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return nullptr;
    return CPlayerFileFrame::readFrame(bytes);
}

// The attribute names of an element, in order.
inline std::vector<std::string> attributeNames(const juce::XmlElement& xml)
{
    std::vector<std::string> names;
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        names.push_back(xml.getAttributeName(i).toStdString());
    return names;
}

// The tags of an element's children, in order.
inline std::vector<std::string> childTags(const juce::XmlElement& xml)
{
    std::vector<std::string> tags;
    for (const juce::XmlElement* child : xml.getChildIterator())
        tags.push_back(child->getTagName().toStdString());
    return tags;
}

} // namespace player_test
