// XML helpers shared by every writer and reader of the player's documents.
//
// Numbers: every floating-point attribute is written through formatXmlFloat,
// the printf form "%.9g" in the C locale whatever the process locale is
// (0.3f gives 0.300000012, 0.5 gives 0.5, 8 gives 8). Integers that must stay
// exact (ids, indexes) are written as decimal integers.
//
// Parsing: parseXml is the one entry for XML text that comes from files, host
// state or preset lists. Before the framework's parser sees a text it refuses
// texts beyond kMaxXmlTextBytes, invalid UTF-8, documents with a DTD (entity
// definitions could expand without bound), elements nested deeper than
// kMaxXmlDepth (the parser recurses per level), and texts whose tags do not
// close in order around one root element (the parser itself accepts truncated
// text and would hand back part of a document).
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace lumvane::xml {

constexpr std::size_t kMaxXmlTextBytes = 16u * 1024u * 1024u;
constexpr int kMaxXmlDepth = 256;

// Whether the element's tag is exactly `tag` (the framework's hasTagName
// ignores case).
bool hasTag(const juce::XmlElement& element, const juce::Identifier& tag);

// "%.9g" in the C locale.
juce::String formatXmlFloat(double value);

// Sets `name` to formatXmlFloat(value).
void setFloatAttribute(juce::XmlElement& element, const juce::Identifier& name, double value);

// The whole document on one line, without declaration (the player file frame's form).
juce::String toSingleLineText(const juce::XmlElement& element);

// Parses UTF-8 text. Null when the text is refused (see above) or is not
// well-formed XML. `utf8` need not be NUL-terminated.
std::unique_ptr<juce::XmlElement> parseXml(const char* utf8, std::size_t size);

// Reads and parses a UTF-8 XML file of at most kMaxXmlTextBytes bytes.
std::unique_ptr<juce::XmlElement> parseXmlFile(const juce::File& file);

} // namespace lumvane::xml
