// The player file frame: the container of the preferences, favourites, snapshot
// and exported preset-list files and of the host state.
//
// Content, compressed as a whole into one zlib stream (RFC 1950) at zlib's
// default level, so that the compressed bytes start 78 9C:
//
//   offset 0   4 bytes  magic 0x45625813, little-endian (13 58 62 45)
//   offset 4   n bytes  the XML document as UTF-8, on one line, no declaration
//   offset 4+n 1 byte   NUL
//
// copyXmlToStream and getXmlFromStream work on streams that the caller has
// already wrapped in the compressing or decompressing stream. writeFrame and
// readFrame do the whole round trip through memory.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class CPlayerFileFrame
{
public:
    static constexpr std::uint32_t kMagic = 0x45625813u;
    // zlib's default level. (The framework's level 0 means "store".)
    static constexpr int kCompressionLevel = -1;

    // Writes the magic, the document text and one NUL to `out`, a compressing
    // stream that the caller flushes afterwards.
    static void copyXmlToStream(const juce::XmlElement& xml, juce::OutputStream& out);

    // Reads a frame from `in`, a decompressing stream. Null when the first four
    // bytes are not the magic, when the text is refused (lumvane::xml::parseXml:
    // beyond 16 MiB, invalid UTF-8, DTD, too deep) or is not well-formed XML.
    // The caller owns the result.
    static juce::XmlElement* getXmlFromStream(juce::InputStream& in);

    // The compressed frame of `xml`.
    static juce::MemoryBlock writeFrame(const juce::XmlElement& xml);

    // The document of a compressed frame, or null (see getXmlFromStream; data
    // that does not decompress gives no document either).
    static std::unique_ptr<juce::XmlElement> readFrame(const void* data, std::size_t size);
    static std::unique_ptr<juce::XmlElement> readFrame(const juce::MemoryBlock& block);
};
