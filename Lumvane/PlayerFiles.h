// Reading and writing the player's files. Every write replaces the file through
// a temporary file beside it (platform/files): a failed write keeps the old
// file. Reads take regular files only, of at most lumvane::xml::kMaxXmlTextBytes.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace player_files {

// Replaces `file` by `size` bytes; false (the old file kept) on failure.
bool replaceFile(const juce::File& file, const void* bytes, std::size_t size);

// The document of a file holding one player file frame; null when the file is
// missing, not a regular file, too large or not a frame (CPlayerFileFrame).
std::unique_ptr<juce::XmlElement> readFrameFile(const juce::File& file);

// Writes `xml` as one player file frame.
bool writeFrameFile(const juce::XmlElement& xml, const juce::File& file);

// Writes `xml` as XML text: the declaration, an empty line, then the document
// indented, lines ended by CR LF.
bool writeXmlTextFile(const juce::XmlElement& xml, const juce::File& file);

} // namespace player_files
