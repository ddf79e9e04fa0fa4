/*
 * Turns an XML document into a compressed frame and back. To write, a compressor is laid over a
 * memory stream and filled with magic, text and NUL; to read, a decompressor is laid over the
 * given bytes, then the magic is checked, the text collected and parsed. Input that fails a check
 * gives null.
 */
#include "Lumvane/PlayerFileFrame.h"

#include "Lumvane/XmlSupport.h"

#include <cstring>

void CPlayerFileFrame::copyXmlToStream(const juce::XmlElement& xml, juce::OutputStream& out)
{
    out.writeInt(static_cast<int>(kMagic)); // little-endian
    const juce::String text = lumvane::xml::toSingleLineText(xml);
    // The length is in bytes, not characters: "é" counts as two.
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
}

juce::XmlElement* CPlayerFileFrame::getXmlFromStream(juce::InputStream& in)
{
    char magic[4];
    if (in.read(magic, 4) != 4)
        return nullptr;
    const auto value = juce::ByteOrder::littleEndianInt(magic);
    if (value != kMagic)
        return nullptr;

    // The text runs to the first NUL or to the end of the data; never hold more
    // than the parser accepts.
    juce::MemoryOutputStream text;
    char chunk[16384];
    for (;;)
    {
        const int got = in.read(chunk, static_cast<int>(sizeof chunk));
        if (got <= 0)
            break;
        // With "<a/>" and its NUL in the chunk, got is 5 and take is 4, and the loop ends there.
        const auto* end = static_cast<const char*>(std::memchr(chunk, 0, static_cast<std::size_t>(got)));
        const auto take = end != nullptr ? static_cast<std::size_t>(end - chunk) : static_cast<std::size_t>(got);
        // Tested before the write and on unpacked bytes, so a small frame that expands hugely
        // stops here.
        if (text.getDataSize() + take > lumvane::xml::kMaxXmlTextBytes)
            return nullptr;
        text.write(chunk, take);
        if (end != nullptr)
            break;
    }
    return lumvane::xml::parseXml(static_cast<const char*>(text.getData()), text.getDataSize()).release();
}

juce::MemoryBlock CPlayerFileFrame::writeFrame(const juce::XmlElement& xml)
{
    juce::MemoryOutputStream compressed;
    {
        // Window bits 0: the zlib wrapper with the default window.
        juce::GZIPCompressorOutputStream zip(compressed, kCompressionLevel, 0);
        copyXmlToStream(xml, zip);
        // Ends the zlib stream; the block below is taken only after the compressor is gone.
        zip.flush();
    }
    return compressed.getMemoryBlock();
}

std::unique_ptr<juce::XmlElement> CPlayerFileFrame::readFrame(const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return nullptr;
    // The bytes are read in place, not copied, so they must stay valid until the parse is done.
    juce::MemoryInputStream source(data, size, false);
    // The decompressor does not own source, which is declared first and so outlives it.
    juce::GZIPDecompressorInputStream unzip(&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    return std::unique_ptr<juce::XmlElement>(getXmlFromStream(unzip));
}

std::unique_ptr<juce::XmlElement> CPlayerFileFrame::readFrame(const juce::MemoryBlock& block)
{
    return readFrame(block.getData(), block.getSize());
}
