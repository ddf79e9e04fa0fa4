/*
 * Stores XML documents as compressed frames or as plain text. Both writers build the complete
 * output in memory before handing it to replaceFile, so a document is never written piecemeal; the
 * reader loads a whole file and leaves the decoding to CPlayerFileFrame.
 */
#include "Lumvane/PlayerFiles.h"

#include "Lumvane/PlayerFileFrame.h"
#include "Lumvane/XmlSupport.h"
#include "platform/files/Files.h"

#include <string>

namespace player_files {

bool replaceFile(const juce::File& file, const void* bytes, std::size_t size)
{
    std::string error;
    return platform::files::replaceFile(file.getFullPathName().toStdString(), bytes, size, error);
}

std::unique_ptr<juce::XmlElement> readFrameFile(const juce::File& file)
{
    std::string bytes, error;
    // The limit applies here to the compressed bytes; readFrame applies it again to the text they
    // unpack to.
    if (!platform::files::readRegularFile(file.getFullPathName().toStdString(), lumvane::xml::kMaxXmlTextBytes, bytes,
                                          error))
        return nullptr;
    return CPlayerFileFrame::readFrame(bytes.data(), bytes.size());
}

bool writeFrameFile(const juce::XmlElement& xml, const juce::File& file)
{
    const juce::MemoryBlock frame = CPlayerFileFrame::writeFrame(xml);
    return replaceFile(file, frame.getData(), frame.getSize());
}

bool writeXmlTextFile(const juce::XmlElement& xml, const juce::File& file)
{
    // The framework's default text form: declaration, CR LF, two-space indent.
    juce::MemoryOutputStream text;
    xml.writeTo(text);
    return replaceFile(file, text.getData(), text.getDataSize());
}

} // namespace player_files
