// XML helpers shared by every writer and reader of the player's documents.
//
// Numbers: every floating-point attribute is written through formatXmlFloat,
// the printf form "%.9g" in the C locale whatever the process locale is
// (0.3f gives 0.300000012, 0.5 gives 0.5, 8 gives 8). Integers that must stay
// exact (ids, indexes) are written as decimal integers.
//
// Parsing: parseXml is the one entry for XML text that comes from files, host
// state or preset lists. Before the framework's parser sees a text it refuses
// texts beyond kMaxXmlTextBytes, invalid UTF-8 (overlong forms and surrogates
// included), documents with a DTD (entity definitions could expand without
// bound), elements nested deeper than kMaxXmlDepth (the parser recurses per
// level), and texts whose tags do not close in order around one root element
// (the parser itself accepts truncated text and would hand back part of a
// document).
//
// Reading numbers: every number read from a preset, list, state or preference
// document goes through the readers at the end of this file, never through the
// framework's getIntAttribute, getDoubleAttribute or getIntValue (whose
// reading overflows on text such as "1e9999999999").
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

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

// ---- Numbers ----------------------------------------------------------------
// The text form, in the C locale whatever the process locale is: optional white
// space, an optional sign, then decimal digits for an integer; decimal digits
// with an optional fraction and an optional exponent for a real ("5", "-0.25",
// ".5", "5.", "1e-3", "2E+4"). As with the framework's own reading, the number
// is the longest such start of the text and the rest is ignored: "5abc" and
// "  5" read 5, "0x10" reads 0, "1,5" reads 1 (a comma never separates
// decimals), "2.9" read as an integer is 2. Text that does not start with a
// number ("", "abc", "-", ".", "nan", "inf") is not a number. "-0" reads 0.
// Any number, however many digits or however large its exponent, is read
// without overflow: beyond the range it is out of range ("1e9999999999"), a
// real too small to hold reads 0 ("1e-9999999999").

enum class NumberStatus
{
    kMissing,    // the element has no such attribute
    kNotANumber, // the text does not start with a number
    kOutOfRange, // a number below lo or above hi
    kInRange,    // a number within [lo, hi]
};

template <typename T>
struct NumberRead
{
    NumberStatus status;
    T value; // the number when in range, the nearer bound when out of range, else 0
};

// The number at the start of `text`; lo <= hi, both finite.
NumberRead<std::int64_t> parseInteger(std::string_view text, std::int64_t lo, std::int64_t hi);
NumberRead<double> parseReal(std::string_view text, double lo, double hi);

// The attribute `name` of `element` read as above.
NumberRead<int> intAttribute(const juce::XmlElement& element, const juce::Identifier& name, int lo, int hi);
NumberRead<double> doubleAttribute(const juce::XmlElement& element, const juce::Identifier& name, double lo, double hi);
NumberRead<float> floatAttribute(const juce::XmlElement& element, const juce::Identifier& name, float lo, float hi);

// What a number outside [lo, hi] reads as in the readers below.
enum class OutOfRange
{
    kFallback, // the fallback, as if the attribute were missing
    kClamp,    // the nearer bound
};

// The attribute `name` of `element` as a number within [lo, hi]: a missing
// attribute reads `fallback`; text that does not start with a number reads 0
// (the framework's reading of such text, which stored files rely on), or, when
// 0 lies outside [lo, hi], as a number out of range; a number out of range
// reads as `outOfRange` says. For example readInt(e, "param", -1, 0, 16) reads
// -1 for a missing "param" and for "17" or "99999999999", 0 for "abc", and 1
// for "1e9999999999" (an integer ends at the "e"); readFloat(e, "val", -1.f,
// 0.f, 1.f, OutOfRange::kClamp) reads 1 for "1e9999999999".
int readInt(const juce::XmlElement& element, const juce::Identifier& name, int fallback, int lo, int hi,
            OutOfRange outOfRange = OutOfRange::kFallback);
double readDouble(const juce::XmlElement& element, const juce::Identifier& name, double fallback, double lo,
                  double hi, OutOfRange outOfRange = OutOfRange::kFallback);
float readFloat(const juce::XmlElement& element, const juce::Identifier& name, float fallback, float lo, float hi,
                OutOfRange outOfRange = OutOfRange::kFallback);

} // namespace lumvane::xml
