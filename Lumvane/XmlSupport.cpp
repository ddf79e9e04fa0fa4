#include "Lumvane/XmlSupport.h"

#include <charconv>
#include <cstring>
#include <string_view>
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

// Element names start with a letter, '_' or ':' (or any non-ASCII character).
bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A lexical pass over the markup, before the framework's parser (which is
// lenient: it accepts truncated text, and recurses per nesting level). True
// only for one root element whose tags all close in order, with nothing but
// white space, comments and processing instructions around it, no DTD or other
// markup declaration, no processing instruction inside it (the framework's
// parser loops forever on one followed by text), and at most kMaxXmlDepth levels.
bool hasSoundOutline(std::string_view text)
{
    std::vector<std::string_view> open;
    bool rootClosed = false;
    std::size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c != '<')
        {
            if (open.empty() && !isSpace(c))
                return false; // text outside the root element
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
            while (j < text.size() && !isSpace(text[j]) && text[j] != '>')
                ++j;
            const std::string_view name = text.substr(i + 2, j - (i + 2));
            while (j < text.size() && isSpace(text[j]))
                ++j;
            if (j == text.size() || text[j] != '>' || open.empty() || open.back() != name)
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
            while (j < text.size() && !isSpace(text[j]) && text[j] != '/' && text[j] != '>')
                ++j;
            const std::string_view name = text.substr(i + 1, j - (i + 1));
            if (name.empty() || !isNameStart(name.front()))
                return false;
            // The end of the tag, outside quoted attribute values.
            char quote = 0;
            for (; j < text.size(); ++j)
            {
                const char t = text[j];
                if (quote != 0)
                {
                    if (t == quote)
                        quote = 0;
                }
                else if (t == '"' || t == '\'')
                    quote = t;
                else if (t == '>')
                    break;
            }
            if (j == text.size())
                return false;
            if (text[j - 1] == '/')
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

} // namespace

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
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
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
    if (!juce::CharPointer_UTF8::isValidString(copy.get(), static_cast<int>(size)))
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
