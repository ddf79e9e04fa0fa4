#include "Lumvane/XmlSupport.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lumvane::xml {
namespace {

bool startsWith(std::string_view text, std::size_t pos, std::string_view prefix)
{
    return text.compare(pos, prefix.size(), prefix) == 0;
}

// Position just after `terminator` found at or after `from`, or npos.
std::size_t skipPast(std::string_view text, std::size_t from, std::string_view terminator)
{
    const auto found = text.find(terminator, from);
    return found == std::string_view::npos ? found : found + terminator.size();
}

// Element names start with an ASCII letter, '_' or ':'.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

// The characters the framework's parser takes into a name (ASCII only here).
bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool startsWithIgnoringCase(std::string_view text, std::size_t pos, std::string_view prefix)
{
    if (text.size() - pos < prefix.size())
        return false;
    for (std::size_t k = 0; k < prefix.size(); ++k)
    {
        char c = text[pos + k];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[k])
            return false;
    }
    return true;
}

// Position just after a well-formed entity starting with '&' at `pos`, or npos.
// Only the forms the framework's parser reads without running past them.
std::size_t skipEntity(std::string_view text, std::size_t pos)
{
    for (std::string_view named : {"&amp;", "&quot;", "&apos;", "&lt;", "&gt;"})
        if (startsWithIgnoringCase(text, pos, named))
            return pos + named.size();
    std::size_t j = pos + 1;
    if (j >= text.size() || text[j] != '#')
        return std::string_view::npos;
    ++j;
    const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
    if (hex)
        ++j;
    const std::size_t first = j;
    while (j < text.size() && (hex ? isHexDigit(text[j]) : isDigit(text[j])))
        ++j;
    const std::size_t digits = j - first;
    if (digits == 0 || digits > (hex ? 8u : 12u) || j >= text.size() || text[j] != ';')
        return std::string_view::npos;
    return j + 1;
}

// Whether `text` is well-formed UTF-8: every character in its shortest form,
// no surrogates, nothing above U+10FFFF. (The framework's own check lets
// overlong forms through, and its decoder then reads "\xC0\xBC" as '<'.)
bool isStrictUtf8(std::string_view text)
{
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint32_t code = 0, smallest = 0;
        if ((lead & 0xE0) == 0xC0)
            extra = 1, code = lead & 0x1Fu, smallest = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, code = lead & 0x0Fu, smallest = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, code = lead & 0x07u, smallest = 0x10000;
        else
            return false;
        if (n - i - 1 < extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// A lexical pass over the markup, before the framework's parser, which is
// lenient and fragile: it accepts truncated text, recurses per nesting level,
// skips comments and processing instructions even inside tags, runs past a
// quote after a broken entity, and loops forever on a processing instruction
// followed by text inside an element. True only for text made of the plain
// subset on which both readings agree: one root element whose tags all close
// in order; tags of the form <name attr="value" ...> or <name .../> with
// quoted values; entities in their standard forms; comments, CDATA and text
// inside elements; only white space, comments and processing instructions
// around the root; no DTD or other declaration; at most kMaxXmlDepth levels.
bool hasSoundOutline(std::string_view text)
{
    std::vector<std::string_view> open;
    bool rootClosed = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n)
    {
        const char c = text[i];
        if (c != '<')
        {
            if (open.empty())
            {
                if (!isSpace(c))
                    return false; // text outside the root element
                ++i;
            }
            else if (c == '&')
            {
                i = skipEntity(text, i);
                if (i == std::string_view::npos)
                    return false;
            }
            else
                ++i;
            continue;
        }
        std::size_t next = std::string_view::npos;
        if (startsWith(text, i, "<!--"))
            next = skipPast(text, i + 4, "-->");
        else if (startsWith(text, i, "<![CDATA["))
        {
            if (open.empty())
                return false;
            next = skipPast(text, i + 9, "]]>");
        }
        else if (startsWith(text, i, "<!"))
            return false; // DOCTYPE, ENTITY and other declarations
        else if (startsWith(text, i, "<?"))
        {
            if (!open.empty())
                return false;
            next = skipPast(text, i + 2, "?>");
        }
        else if (startsWith(text, i, "</"))
        {
            std::size_t j = i + 2;
            while (j < n && isNameChar(text[j]))
                ++j;
            const std::string_view name = text.substr(i + 2, j - (i + 2));
            while (j < n && isSpace(text[j]))
                ++j;
            if (j == n || text[j] != '>' || open.empty() || open.back() != name)
                return false;
            open.pop_back();
            rootClosed = open.empty();
            next = j + 1;
        }
        else
        {
            if (rootClosed)
                return false; // a second root element
            std::size_t j = i + 1;
            if (j == n || !isNameStart(text[j]))
                return false;
            while (j < n && isNameChar(text[j]))
                ++j;
            const std::string_view name = text.substr(i + 1, j - (i + 1));
            bool selfClosing = false;
            for (;;)
            {
                const std::size_t beforeSpace = j;
                while (j < n && isSpace(text[j]))
                    ++j;
                if (j == n)
                    return false;
                if (text[j] == '>')
                    break;
                if (text[j] == '/')
                {
                    if (j + 1 == n || text[j + 1] != '>')
                        return false;
                    selfClosing = true;
                    ++j;
                    break;
                }
                // An attribute: space, name, '=', a quoted value.
                if (j == beforeSpace || !isNameChar(text[j]))
                    return false;
                while (j < n && isNameChar(text[j]))
                    ++j;
                while (j < n && isSpace(text[j]))
                    ++j;
                if (j == n || text[j] != '=')
                    return false;
                ++j;
                while (j < n && isSpace(text[j]))
                    ++j;
                if (j == n || (text[j] != '"' && text[j] != '\''))
                    return false;
                const char quote = text[j++];
                while (j < n && text[j] != quote)
                {
                    if (text[j] == '&')
                    {
                        j = skipEntity(text, j);
                        if (j == std::string_view::npos)
                            return false;
                    }
                    else
                        ++j;
                }
                if (j == n)
                    return false;
                ++j;
            }
            if (selfClosing)
                rootClosed = open.empty();
            else
            {
                open.push_back(name);
                if (open.size() > static_cast<std::size_t>(kMaxXmlDepth))
                    return false;
            }
            next = j + 1;
        }
        if (next == std::string_view::npos)
            return false; // unterminated markup
        i = next;
    }
    return rootClosed && open.empty();
}

// ---- numbers ----

bool isNumberSpace(char c)
{
    return isSpace(c) || c == '\v' || c == '\f';
}

// Position of the first character after leading white space and a sign.
std::size_t skipSpaceAndSign(std::string_view text, bool& negative)
{
    std::size_t i = 0;
    while (i < text.size() && isNumberSpace(text[i]))
        ++i;
    negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    return i;
}

template <typename T>
NumberRead<T> ranged(T value, T lo, T hi)
{
    if (value < lo)
        return {NumberStatus::kOutOfRange, lo};
    if (value > hi)
        return {NumberStatus::kOutOfRange, hi};
    return {NumberStatus::kInRange, value};
}

const juce::String* attributeText(const juce::XmlElement& element, const juce::Identifier& name)
{
    if (!element.hasAttribute(name.toString()))
        return nullptr;
    return &element.getStringAttribute(name.toString());
}

std::string_view view(const juce::String& text)
{
    return std::string_view(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

template <typename T>
T readWithRules(NumberRead<T> read, T fallback, T lo, T hi, OutOfRange outOfRange)
{
    if (read.status == NumberStatus::kMissing)
        return fallback;
    if (read.status == NumberStatus::kNotANumber)
        read = ranged(T(0), lo, hi);
    if (read.status == NumberStatus::kOutOfRange)
        return outOfRange == OutOfRange::kClamp ? read.value : fallback;
    return read.value;
}

// ---- one-line text ----
//
// The framework's one-line writer goes wrong on mixed content: an element
// that follows a text node is written as if indented, so its children write
// a null line break (strlen of a null pointer) and long attribute lists wrap.
// Elements with mixed content somewhere below them are written here, in the
// framework's own form; every other subtree by the framework's writer.

const juce::XmlElement::TextFormat& oneLineFormat()
{
    static const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    return format;
}

// The characters the framework writes as they are.
bool writtenAsItIs(std::uint32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c < 128 && std::strchr(" .,;:-()_+=?!$#@[]/|*%~{}'\\", static_cast<int>(c)) != nullptr && c != 0;
}

void writeEscaped(juce::OutputStream& out, const juce::String& text, bool inAttribute)
{
    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        const auto c = static_cast<std::uint32_t>(t.getAndAdvance());
        if (writtenAsItIs(c))
            out.writeByte(static_cast<char>(c));
        else if (c == '&')
            out << "&amp;";
        else if (c == '"')
            out << "&quot;";
        else if (c == '>')
            out << "&gt;";
        else if (c == '<')
            out << "&lt;";
        else if ((c == '\n' || c == '\r') && !inAttribute)
            out.writeByte(static_cast<char>(c));
        else
            out << "&#" << static_cast<int>(c) << ";";
    }
}

// Adds to `mixed` every element below which (or in which) an element follows
// a text node; answers whether `element` is one.
bool markMixedContent(const juce::XmlElement& element, std::unordered_set<const juce::XmlElement*>& mixed)
{
    bool isMixed = false, afterText = false;
    for (const auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
        {
            afterText = true;
            continue;
        }
        isMixed = markMixedContent(*child, mixed) || afterText || isMixed;
    }
    if (isMixed)
        mixed.insert(&element);
    return isMixed;
}

void writeOneLine(const juce::XmlElement& element, const std::unordered_set<const juce::XmlElement*>& mixed,
                  juce::OutputStream& out)
{
    if (element.isTextElement())
    {
        writeEscaped(out, element.getText(), false);
        return;
    }
    if (mixed.count(&element) == 0)
    {
        element.writeTo(out, oneLineFormat());
        return;
    }
    out << "<" << element.getTagName();
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        out << " " << element.getAttributeName(i) << "=\"";
        writeEscaped(out, element.getAttributeValue(i), true);
        out << "\"";
    }
    out << ">"; // an element with mixed content has children
    for (const auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        writeOneLine(*child, mixed, out);
    out << "</" << element.getTagName() << ">";
}

} // namespace

NumberRead<std::int64_t> parseInteger(std::string_view text, std::int64_t lo, std::int64_t hi)
{
    bool negative = false;
    std::size_t i = skipSpaceAndSign(text, negative);
    const std::size_t first = i;
    // The magnitude, saturated just past the largest one a 64-bit integer holds.
    constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    std::uint64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        magnitude = magnitude > kLimit / 10 ? kLimit + 1
                                            : std::min(kLimit + 1, magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0'));
    if (i == first)
        return {NumberStatus::kNotANumber, 0};
    if (negative ? magnitude > kLimit : magnitude >= kLimit)
        return {NumberStatus::kOutOfRange, negative ? lo : hi};
    const std::int64_t value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return ranged(value, lo, hi);
}

NumberRead<double> parseReal(std::string_view text, double lo, double hi)
{
    bool negative = false;
    std::size_t i = skipSpaceAndSign(text, negative);
    const std::size_t mantissa = i;
    // The decimal position of the first significant digit (1 for "5", 0 for
    // ".5", -2 for ".005"), to tell an overflow from an underflow.
    std::int64_t magnitude = 0;
    bool significant = false, point = false;
    std::size_t digits = 0;
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '.' && !point)
        {
            point = true;
            continue;
        }
        if (!isDigit(c))
            break;
        ++digits;
        if (!significant && c != '0')
            significant = true;
        if (significant && !point)
            magnitude = std::min<std::int64_t>(magnitude + 1, std::numeric_limits<std::int32_t>::max());
        else if (!significant && point)
            magnitude = std::max<std::int64_t>(magnitude - 1, std::numeric_limits<std::int32_t>::min());
    }
    if (digits == 0)
        return {NumberStatus::kNotANumber, 0.0};
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            exponentNegative = text[j++] == '-';
        std::int64_t exponent = 0;
        const std::size_t exponentDigits = j;
        for (; j < text.size() && isDigit(text[j]); ++j)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[j] - '0'), std::numeric_limits<std::int32_t>::max());
        if (j > exponentDigits)
        {
            end = j;
            magnitude += exponentNegative ? -exponent : exponent;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data() + mantissa, text.data() + end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = significant && magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (result.ec != std::errc() || result.ptr != text.data() + end)
        return {NumberStatus::kNotANumber, 0.0};
    if (value == 0.0)
        return ranged(0.0, lo, hi); // never -0
    return ranged(negative ? -value : value, lo, hi);
}

NumberRead<int> intAttribute(const juce::XmlElement& element, const juce::Identifier& name, int lo, int hi)
{
    const juce::String* text = attributeText(element, name);
    if (text == nullptr)
        return {NumberStatus::kMissing, 0};
    const auto read = parseInteger(view(*text), lo, hi);
    return {read.status, static_cast<int>(read.value)};
}

NumberRead<double> doubleAttribute(const juce::XmlElement& element, const juce::Identifier& name, double lo, double hi)
{
    const juce::String* text = attributeText(element, name);
    if (text == nullptr)
        return {NumberStatus::kMissing, 0.0};
    return parseReal(view(*text), lo, hi);
}

NumberRead<float> floatAttribute(const juce::XmlElement& element, const juce::Identifier& name, float lo, float hi)
{
    const auto read = doubleAttribute(element, name, lo, hi);
    return {read.status, static_cast<float>(read.value)}; // within [lo, hi] or 0
}

int readInt(const juce::XmlElement& element, const juce::Identifier& name, int fallback, int lo, int hi,
            OutOfRange outOfRange)
{
    return readWithRules(intAttribute(element, name, lo, hi), fallback, lo, hi, outOfRange);
}

double readDouble(const juce::XmlElement& element, const juce::Identifier& name, double fallback, double lo,
                  double hi, OutOfRange outOfRange)
{
    return readWithRules(doubleAttribute(element, name, lo, hi), fallback, lo, hi, outOfRange);
}

float readFloat(const juce::XmlElement& element, const juce::Identifier& name, float fallback, float lo, float hi,
                OutOfRange outOfRange)
{
    return readWithRules(floatAttribute(element, name, lo, hi), fallback, lo, hi, outOfRange);
}

bool hasTag(const juce::XmlElement& element, const juce::Identifier& tag)
{
    return element.getTagName() == tag.toString();
}

juce::String formatXmlFloat(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
    if (result.ec != std::errc())
        return "0";
    return juce::String(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void setFloatAttribute(juce::XmlElement& element, const juce::Identifier& name, double value)
{
    element.setAttribute(name, formatXmlFloat(value));
}

juce::String toSingleLineText(const juce::XmlElement& element)
{
    std::unordered_set<const juce::XmlElement*> mixed;
    markMixedContent(element, mixed);
    juce::MemoryOutputStream out;
    writeOneLine(element, mixed, out);
    return out.toUTF8();
}

std::unique_ptr<juce::XmlElement> parseXml(const char* utf8, std::size_t size)
{
    if (utf8 == nullptr || size == 0 || size > kMaxXmlTextBytes)
        return nullptr;
    // A private NUL-terminated copy: the decoder may look one byte past a
    // truncated multi-byte sequence.
    juce::HeapBlock<char> copy(size + 1);
    std::memcpy(copy.get(), utf8, size);
    copy[size] = 0;
    const std::string_view text(copy.get(), size);
    if (text.find('\0') != std::string_view::npos)
        return nullptr;
    if (!isStrictUtf8(text))
        return nullptr;
    // A byte order mark is not part of the document.
    const std::size_t skip = startsWith(text, 0, "\xEF\xBB\xBF") ? 3 : 0;
    if (!hasSoundOutline(text.substr(skip)))
        return nullptr;
    juce::XmlDocument document(juce::String(juce::CharPointer_UTF8(copy.get() + skip),
                                            juce::CharPointer_UTF8(copy.get() + size)));
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseXmlFile(const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() <= 0
        || static_cast<std::uint64_t>(file.getSize()) > kMaxXmlTextBytes)
        return nullptr;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return nullptr;
    return parseXml(static_cast<const char*>(bytes.getData()), bytes.getSize());
}

} // namespace lumvane::xml
