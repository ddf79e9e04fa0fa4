/*
 * Exercises the compressed form of a player document: one line of XML behind a four-byte magic,
 * ended by a NUL and deflated as zlib. Many tests build the content by hand and pass it through
 * compress to read, which allows frames that writeFrame would not produce; others start from
 * writeFrame and inspect its bytes or read them back. The later tests work below the frame, on
 * parseXml, which turns text down before the framework's parser can misread it, and on
 * toSingleLineText, whose result is held against the framework's own writer.
 */
#include "common/CommaLocale.h"
#include "Lumvane/PlayerFileFrame.h"
#include "Lumvane/XmlSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// With the default arguments the wrapper is zlib's, the one the reader takes;
// OtherWrappersAndGarbageGiveNothing passes other window bits to get gzip and raw deflate around
// the same content.
Bytes compress(const std::string& content, int level = -1, int windowBits = 0)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zip(out, level, windowBits);
        zip.write(content.data(), content.size());
        // For this stream class flush ends the deflate stream, so nothing can be written after it
        // and the buffer then holds the complete data.
        zip.flush();
    }
    const auto* p = static_cast<const unsigned char*>(out.getData());
    return Bytes(p, p + out.getDataSize());
}

std::string decompress(const juce::MemoryBlock& block)
{
    // The stream refers to the block without copying it, so the block has to outlive the reading
    // below.
    juce::MemoryInputStream source(block, false);
    juce::GZIPDecompressorInputStream unzip(&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryOutputStream out;
    // A length of -1 reads until the decompressor has no more to give.
    out.writeFromInputStream(unzip, -1);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

std::string magic() { return std::string("\x13\x58\x62\x45", 4); }

std::unique_ptr<juce::XmlElement> read(const Bytes& bytes)
{
    return CPlayerFileFrame::readFrame(bytes.data(), bytes.size());
}

// The text attribute carries a line break, a non-ASCII letter, markup characters and double
// quotes, so writing it on one line and getting it back both depend on correct escaping.
std::unique_ptr<juce::XmlElement> sampleDocument()
{
    auto root = std::make_unique<juce::XmlElement>("TmPrefs");
    root->setAttribute("tune", "0.5");
    auto* child = root->createNewChildElement("ui_prefs");
    child->setAttribute("lcd", 2);
    child->setAttribute("text", juce::String::fromUTF8("line1\nline2 \xc3\xa9 <&> \"q\""));
    root->createNewChildElement("lastpreset")->setAttribute("presetid", "U5-16420000007");
    return root;
}

TEST(XmlNumbers, UseNineSignificantDigitsInTheCLocale)
{
    // Whatever the process locale says about the decimal separator.
    testing_support::TempFolders folders;
    // Formatting that followed the process locale would now give "0,5" for 0.5. Whether the locale
    // took effect is checked too, since without it the cases would prove nothing about the
    // separator.
    const testing_support::CommaLocale comma(folders, LC_NUMERIC);
    EXPECT_TRUE(comma.active()) << "no comma locale could be made";

    struct Case { double value; const char* text; };
    // Float literals are widened to double first, so 0.3f is 0.3000000119... and shows as
    // 0.300000012. 123456789 just fits nine digits, while 1234567890 needs ten and switches to an
    // exponent.
    const Case cases[] = {
        {0.3f, "0.300000012"}, {0.5, "0.5"}, {8, "8"}, {0, "0"}, {-0.0, "-0"}, {1, "1"},
        {0.1, "0.1"}, {-2.5, "-2.5"}, {123456789, "123456789"}, {1234567890, "1.23456789e+09"},
        {1e-7f, "1.00000001e-07"}, {0.999999f, "0.999998987"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumvane::xml::formatXmlFloat(c.value), juce::String(c.text)) << c.text;
}

TEST(PlayerFileFrame, BytesAreZlibDefaultMagicOneLineTextAndNul)
{
    const auto doc = sampleDocument();
    const juce::MemoryBlock frame = CPlayerFileFrame::writeFrame(*doc);
    ASSERT_GE(frame.getSize(), 2u);
    // 0x78 0x9C is the zlib header for a 32 KiB window at the default level; another level or
    // wrapper would change these bytes.
    EXPECT_EQ(static_cast<unsigned char>(frame[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(frame[1]), 0x9C);

    const std::string content = decompress(frame);
    // Four magic bytes and the NUL make five, so with more than that the length computed for text
    // below is at least 1 and cannot wrap around.
    ASSERT_GT(content.size(), 5u);
    EXPECT_EQ(content.substr(0, 4), magic());
    EXPECT_EQ(content.back(), '\0');
    const std::string text = content.substr(4, content.size() - 5);
    EXPECT_EQ(text.find('\0'), std::string::npos) << "one NUL, at the end";
    // The sample has a line break inside an attribute, so this also shows that it was written as a
    // character reference.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.rfind("<?xml", 0), std::string::npos) << "no declaration";
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("<TmPrefs tune=\"0.5\">", 0), 0u) << text;
}

TEST(PlayerFileFrame, RoundTripGivesAnEqualElement)
{
    const auto doc = sampleDocument();
    const auto back = CPlayerFileFrame::readFrame(CPlayerFileFrame::writeFrame(*doc));
    ASSERT_NE(back, nullptr);
    // The false argument makes the order of attributes count in the comparison.
    EXPECT_TRUE(back->isEquivalentTo(doc.get(), false));
    EXPECT_EQ(back->getChildByName("ui_prefs")->getStringAttribute("text"),
              doc->getChildByName("ui_prefs")->getStringAttribute("text"));
}

TEST(PlayerFileFrame, EveryBitOfTheMagicMatters)
{
    // The NUL is added as a counted string because one inside a literal would end the text there.
    // The check below shows that this body reads with the right magic, so each refusal in the loop
    // is due to the flipped bit.
    const std::string body = "<A b=\"1\"/>" + std::string(1, '\0');
    ASSERT_NE(read(compress(magic() + body)), nullptr);
    for (int bit = 0; bit < 32; ++bit)
    {
        std::string flipped = magic();
        // Bit 10, for example, is bit 2 of byte 1: 0x58 becomes 0x5C.
        flipped[static_cast<std::size_t>(bit / 8)] = static_cast<char>(flipped[static_cast<std::size_t>(bit / 8)] ^ (1 << (bit % 8)));
        EXPECT_EQ(read(compress(flipped + body)), nullptr) << "bit " << bit;
    }
}

// A prefix that lacks only the end of the checksum still holds all the compressed text, so a whole
// document is allowed as well as null. What must not come back is a part of the document.
TEST(PlayerFileFrame, EveryTruncationGivesNothingOrTheWholeDocument)
{
    const auto doc = sampleDocument();
    const juce::MemoryBlock frame = CPlayerFileFrame::writeFrame(*doc);
    for (std::size_t size = 0; size < frame.getSize(); ++size)
    {
        const auto back = CPlayerFileFrame::readFrame(frame.getData(), size);
        if (back != nullptr)
        {
            EXPECT_TRUE(back->isEquivalentTo(doc.get(), false)) << "prefix of " << size << " bytes";
        }
    }
}

struct ContentCase
{
    // Also becomes the suffix of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::string content; // before compression
    bool gives;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ContentCase; without it a failure would show the record as raw bytes.
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

class PlayerFileFrameContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(PlayerFileFrameContent, Reads)
{
    const ContentCase& c = GetParam();
    const auto back = read(compress(c.content));
    EXPECT_EQ(back != nullptr, c.gives);
}

// nested(2) gives "<a><a></a></a>": the argument is the number of levels open at the deepest
// point.
std::string nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

const std::string kNul(1, '\0');

// The NUL bounds what is checked: the invalid byte after it does no harm, whereas a cut UTF-8
// sequence after the root, with no NUL before it, spoils the document. The last case is
// well-formed, but its 16777216 letters and 14 other bytes pass 16 MiB; since it compresses to
// very little, the limit has to act on the decompressed size.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerFileFrameContent,
    ::testing::Values(
        ContentCase{"Valid", magic() + "<A/>" + kNul, true},
        ContentCase{"NoNulReadsToTheEnd", magic() + "<A x=\"1\"/>", true},
        ContentCase{"TrailingBytesAfterNulIgnored", magic() + "<A/>" + kNul + "garbage\xff<<", true},
        ContentCase{"Empty", "", false},
        ContentCase{"MagicOnly", magic(), false},
        ContentCase{"ShortMagic", magic().substr(0, 3), false},
        ContentCase{"MagicThenNul", magic() + kNul, false},
        ContentCase{"NotXml", magic() + "hello world" + kNul, false},
        ContentCase{"UnclosedElement", magic() + "<A><B></A>" + kNul, false},
        ContentCase{"InvalidUtf8", magic() + "<A b=\"\xc3\x28\xff\"/>" + kNul, false},
        ContentCase{"TruncatedUtf8AtEnd", magic() + "<A/>\xf0\x9f", false},
        ContentCase{"WithDeclaration", magic() + "<?xml version=\"1.0\" encoding=\"UTF-8\"?><A/>" + kNul, true},
        ContentCase{"Dtd", magic() + "<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><a>&e;</a>" + kNul, false},
        ContentCase{"TruncatedText", magic() + "<A x=\"1\"><B y=\"2", false},
        ContentCase{"MisnestedTags", magic() + "<A><B></A></B>" + kNul, false},
        ContentCase{"TwoRoots", magic() + "<A/><B/>" + kNul, false},
        ContentCase{"TextAroundTheRoot", magic() + "x<A/>" + kNul, false},
        ContentCase{"CommentsAndSpaceAroundTheRoot", magic() + " <!-- c --><A>t</A>\r\n" + kNul, true},
        ContentCase{"ModerateNesting", magic() + nested(200) + kNul, true},
        ContentCase{"DeepNesting", magic() + nested(200000) + kNul, false},
        ContentCase{"Beyond16MiB", magic() + "<a x=\"" + std::string(16u * 1024u * 1024u, 'b') + "\"/>" + kNul, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerFileFrame, OtherWrappersAndGarbageGiveNothing)
{
    const std::string content = magic() + "<A/>" + kNul;
    // Shows that the content itself is good, so the refusals below come from the wrapper alone.
    EXPECT_NE(read(compress(content)), nullptr);
    EXPECT_EQ(read(compress(content, -1, juce::GZIPCompressorOutputStream::windowBitsGZIP)), nullptr);
    EXPECT_EQ(read(compress(content, -1, juce::GZIPCompressorOutputStream::windowBitsRaw)), nullptr);
    const Bytes plain(content.begin(), content.end());
    EXPECT_EQ(read(plain), nullptr) << "uncompressed content";

    // The fixed seed gives the same byte sequences in every run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round)
    {
        Bytes garbage(static_cast<std::size_t>(random() % 300));
        for (auto& b : garbage)
            b = static_cast<unsigned char>(random());
        // Half of the rounds get a valid header to reach the inflating code behind the header
        // check. The size can be 0 to 299, hence the guard before two bytes are written.
        if (round % 2 == 0 && garbage.size() >= 2)
        {
            garbage[0] = 0x78; // a zlib header, then garbage
            garbage[1] = 0x9C;
        }
        EXPECT_EQ(read(garbage), nullptr);
    }
    EXPECT_EQ(CPlayerFileFrame::readFrame(nullptr, 10), nullptr);
}

TEST(PlayerFileFrame, StreamReaderStopsAtAWrongMagic)
{
    const std::string content = "\x13\x58\x62\x46<A/>";
    juce::MemoryInputStream in(content.data(), content.size(), false);
    // The caller owns the returned pointer; the expected null leaves nothing to delete.
    EXPECT_EQ(CPlayerFileFrame::getXmlFromStream(in), nullptr);
    EXPECT_EQ(in.getPosition(), 4) << "nothing read past the integer";
}

TEST(XmlParsing, RefusesWhatTheParserCouldNotSurvive)
{
    // Each part hides tag-like characters where they are not markup: in both kinds of quotes, in a
    // comment and in a CDATA section. A scan that counted them would lose track of the depth.
    const std::string ok = "<a><b c=\"/>\" d='</a>'/><!-- <x> --><![CDATA[<y>]]></a >";
    EXPECT_NE(lumvane::xml::parseXml(ok.data(), ok.size()), nullptr);
    const std::string deep = nested(lumvane::xml::kMaxXmlDepth + 1);
    EXPECT_EQ(lumvane::xml::parseXml(deep.data(), deep.size()), nullptr);
    const std::string limit = nested(lumvane::xml::kMaxXmlDepth);
    EXPECT_NE(lumvane::xml::parseXml(limit.data(), limit.size()), nullptr);
    // Self-closing tags and quoted '>' do not count as levels.
    std::string wideOk = "<a>";
    // The children are siblings, so the depth never passes two; a scan that missed the closing
    // slash would count 5001 open levels.
    for (int i = 0; i < 5000; ++i)
        wideOk += "<b x='>'/>";
    wideOk += "</a>";
    EXPECT_NE(lumvane::xml::parseXml(wideOk.data(), wideOk.size()), nullptr);
    // A processing instruction followed by text inside an element sends the
    // framework's parser into an endless loop: such text is refused first.
    const std::string instructionInside = "<a> <?pi x?> text</a>";
    EXPECT_EQ(lumvane::xml::parseXml(instructionInside.data(), instructionInside.size()), nullptr);
    // Before and after the root, the same kind of instruction is accepted.
    const std::string instructionAround = "<?pi x?><a>t</a><?pi y?>";
    EXPECT_NE(lumvane::xml::parseXml(instructionAround.data(), instructionAround.size()), nullptr);

    // Markup the framework would read differently from the outline pass.
    for (const std::string refused : {"<a b=c/>", "<a b=\"&#x\"/>", "<a b=\"&zz;\"/>", "<a>&#12345678901234;</a>",
                                      "<a <!-- c --> b=\"1\"/>", "<a b=\"1\"c=\"2\"/>", "< a/>", "<a/ >"})
        EXPECT_EQ(lumvane::xml::parseXml(refused.data(), refused.size()), nullptr) << refused;
    for (const std::string accepted : {"<a b = \"&lt;&AMP;&#60;&#x3C;\" c='\"'/>", "<a-b.c:d e.f-1=\"x\"/>", "<a>&gt;</a >"})
        EXPECT_NE(lumvane::xml::parseXml(accepted.data(), accepted.size()), nullptr) << accepted;
}

// Only shortest-form UTF-8 without surrogates: the framework's decoder reads an
// overlong form as the character it encodes ("\xC0\xBC" as '<'), which the
// outline pass, reading bytes, does not see as markup.
TEST(XmlParsing, RefusesMalformedUtf8)
{
    // Besides overlong forms, the list has a surrogate (ED A0 80), a value just past U+10FFFF (F4
    // 90 80 80), a five-byte form, a cut sequence and a lone continuation byte. The literal split
    // before "b/>" keeps the b from being read as another hex digit of the escape.
    for (const std::string& refused :
         {std::string("<a b=\"\xC0\xBC/a>\"/>"), std::string("<a>\xC0\xBC" "b/></a>"), std::string("<a b=\"\xE0\x80\xA2\"/>"),
          std::string("<a b=\"\xC1\xBF\"/>"), std::string("<a b=\"\xC0\x80\"/>"), std::string("<a b=\"\xED\xA0\x80\"/>"),
          std::string("<a b=\"\xF4\x90\x80\x80\"/>"), std::string("<a b=\"\xF8\x88\x80\x80\x80\"/>"),
          std::string("<a b=\"\xF0\x8F\xBF\xBF\"/>"), std::string("<a b=\"\xE2\x82\"/>"), std::string("<a b=\"\x80\"/>")})
        EXPECT_EQ(lumvane::xml::parseXml(refused.data(), refused.size()), nullptr) << testing::PrintToString(refused);
    // Includes both ends of the multi-byte range, U+0080 and U+10FFFF.
    const std::string accepted = "<a b=\"\xC2\x80 \xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBD \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF\"/>";
    const auto xml = lumvane::xml::parseXml(accepted.data(), accepted.size());
    ASSERT_NE(xml, nullptr);
    // Six characters precede the value and three follow it, hence 6 and size minus 9.
    EXPECT_EQ(xml->getStringAttribute("b").toStdString(), accepted.substr(6, accepted.size() - 9));
}

// Mixed content (an element after text): the framework's one-line writer would
// indent such an element and write its null line break.
TEST(XmlText, MixedContentIsWrittenOnOneLineAsTheFrameworkWritesTheRest)
{
    auto root = std::make_unique<juce::XmlElement>("Preset");
    root->addTextElement("lead text");
    auto* after = root->createNewChildElement("PresetAttributes");
    after->setAttribute("preset_name", "a name long enough to pass the framework's wrapping length of sixty");
    after->setAttribute("preset_cat", juce::String::fromUTF8("line1\nline2 \xc3\xa9 <&> \"q\" 'a'\t"));
    after->createNewChildElement("inner")->createNewChildElement("deeper")->setAttribute("x", 1);
    after->addTextElement("t\nu");
    root->addTextElement("tail & <more>");
    root->createNewChildElement("last");
    // A line break becomes "&#10;" in an attribute but stays as it is in text, and the long
    // attribute does not cause wrapping.
    const std::string expected =
        "<Preset>lead text<PresetAttributes preset_name=\"a name long enough to pass the framework's wrapping length of sixty\" "
        "preset_cat=\"line1&#10;line2 &#233; &lt;&amp;&gt; &quot;q&quot; 'a'&#9;\"><inner><deeper x=\"1\"/></inner>t\nu"
        "</PresetAttributes>tail &amp; &lt;more&gt;<last/></Preset>";
    EXPECT_EQ(lumvane::xml::toSingleLineText(*root).toStdString(), expected);
    const auto back = CPlayerFileFrame::readFrame(CPlayerFileFrame::writeFrame(*root));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEquivalentTo(root.get(), false));

    // Without mixed content the text is the framework's own.
    const auto plain = sampleDocument();
    EXPECT_EQ(lumvane::xml::toSingleLineText(*plain),
              plain->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    juce::XmlElement text("x");
    text.addTextElement("only text");
    EXPECT_EQ(lumvane::xml::toSingleLineText(text).toStdString(), "<x>only text</x>");

    // Every character is escaped as the framework escapes it, in attributes and in text.
    juce::String all;
    // Starts at 1 because a zero character would end the string.
    for (juce::juce_wchar c = 1; c < 0x180; ++c)
        all += juce::String::charToString(c);
    all += juce::String::charToString(0xFFFD) + juce::String::charToString(0x1F600);
    const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    juce::XmlElement alone("e");
    alone.setAttribute("a", all);
    alone.addTextElement(all);
    juce::XmlElement mixedRoot("m");
    mixedRoot.addTextElement("t");
    // The parent takes ownership of the copy, and alone stays usable for the comparisons.
    mixedRoot.addChildElement(new juce::XmlElement(alone));
    EXPECT_EQ(lumvane::xml::toSingleLineText(mixedRoot), "<m>t" + alone.toString(format) + "</m>");
    juce::XmlElement mixedInside(alone);
    mixedInside.createNewChildElement("z");
    // Dropping four characters removes "</e>", so that the new child can be put before the closing
    // tag.
    EXPECT_EQ(lumvane::xml::toSingleLineText(mixedInside), alone.toString(format).dropLastCharacters(4) + "<z/></e>");
}

} // namespace
