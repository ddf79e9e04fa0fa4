/*
 * Checks how CQPreset turns a preset element into members and back, and how edits to those members
 * behave. The table of ReadCase entries drives one parameterized test: it parses the text,
 * compares the members, rebuilds the element with internalSaveXml and reads the result again. The
 * PresetModel tests build a preset from a short XML string, change it, and look at the members,
 * the mModified flag and the element. Since a preset starts modified after reading, several of
 * them call internalSaveXml first to clear the flag. Tests that create user ids freeze the clock,
 * because the time goes into the id.
 */
#include "Lumvane/presets/CQPreset.h"
#include "Lumvane/presets/Encoder.h"
#include "Lumvane/presets/PresetFields.h"
#include "Lumvane/XmlSupport.h"
#include "Lumvane/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace voc = lumvane::vocabulary;
using preset_test::FrozenClock;
using preset_test::parse;

// Puts the element on a single line so that a whole expected document can be compared as one
// string, including element and attribute order.
std::string written(const juce::XmlElement& xml)
{
    return lumvane::xml::toSingleLineText(xml).toStdString();
}

// Flattens the attributes to name=value in the container's own order. The expected lists are
// therefore sorted by name, while values under one name stay in document order, as with
// preset_cat=Dark before preset_cat=Soft.
std::vector<std::string> attributeList(const CQPreset& p)
{
    std::vector<std::string> out;
    for (const auto& [name, value] : p.mAttributes)
        out.push_back(name.toStdString() + "=" + value.toStdString());
    return out;
}

// Field names are compared over the whole table; the other tables are sampled at one index each,
// which would reveal a shifted entry before that index.
TEST(PresetFields, WideTablesMatchThePlainOnes)
{
    for (int i = 0; i < voc::kNumFields; ++i)
        EXPECT_EQ(sFieldsNames[static_cast<std::size_t>(i)], juce::String(voc::kFieldNames[i]));
    EXPECT_EQ(sFieldsTitle[15], juce::String("M"));
    EXPECT_EQ(sInstrumentNames[5], juce::String("PELLIX"));
    EXPECT_EQ(sTypes[1], juce::String("Bass"));
    EXPECT_EQ(sCategories[2], juce::String("Dark"));
    EXPECT_EQ(kValueYes, juce::String("yes"));
    EXPECT_EQ(kPresetFileType, juce::String("bvpresets"));
    EXPECT_TRUE(sMultipleValueAllowed[voc::kPresetCat]);
}

struct ReadCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // characters GoogleTest accepts there.
    const char* name;
    std::string xml;
    bool isUser;
    std::string ids;
    // Expected to be -1 when the number is absent or does not fit an int.
    int id1, id2;
    std::string idj;
    std::vector<std::string> attributes;
    std::map<int, int> assoc;
    std::map<int, float> values; // the others stay -1
    // 0 when nothing went wrong. An error does not stop the reading: the cases with
    // kErrorBadParameter still expect their associations to be present.
    int loadError;
    std::string rewritten; // internalSaveXml's element, on one line
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in ReadCase's namespace.
// Failures then show the case name instead of a dump of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class PresetXmlRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PresetXmlRead, ReadsAndRebuilds)
{
    const ReadCase& c = GetParam();
    const auto xml = parse(c.xml);
    ASSERT_NE(xml, nullptr);
    CQPreset preset(*xml, c.isUser);

    EXPECT_EQ(preset.mIds, c.ids);
    EXPECT_EQ(preset.mId1, c.id1);
    EXPECT_EQ(preset.mId2, c.id2);
    EXPECT_EQ(preset.mIdj, c.idj);
    EXPECT_EQ(preset.mIsUser, c.isUser);
    EXPECT_EQ(attributeList(preset), c.attributes);
    EXPECT_EQ(preset.mParamAssoc, c.assoc);
    // Walks every index, not just the expected ones, so a value stored in the wrong slot fails
    // too.
    for (int i = 0; i < CQPreset::kNumValues; ++i)
    {
        const auto found = c.values.find(i);
        EXPECT_EQ(preset.getParameter(i), found != c.values.end() ? found->second : -1.f) << "value " << i;
    }
    EXPECT_EQ(preset.mLoadError, c.loadError);
    EXPECT_TRUE(preset.mModified) << "a preset read from XML starts modified";
    // Passing false makes attribute order count. This has to run before internalSaveXml, which
    // replaces the element with one built from the members.
    EXPECT_TRUE(preset.mXml.isEquivalentTo(xml.get(), false)) << "mXml is the element as read";

    preset.internalSaveXml();
    EXPECT_FALSE(preset.mModified);
    EXPECT_EQ(written(preset.mXml), c.rewritten);

    // The rebuilt element reads back to the same members.
    CQPreset again(preset.mXml, c.isUser);
    EXPECT_EQ(again.mIds, preset.mIds);
    EXPECT_EQ(again.mId1, preset.mId1);
    EXPECT_EQ(again.mId2, preset.mId2);
    // The favourite attribute is not written to the element, so it must be taken out before
    // comparing. preset_user is not written either, but it comes back because the constructor
    // derives it from the isUser argument.
    std::vector<std::string> withoutFavourite;
    for (const auto& a : attributeList(preset))
        if (a.rfind("favourite=", 0) != 0)
            withoutFavourite.push_back(a);
    EXPECT_EQ(attributeList(again), withoutFavourite) << "favourites live in their own file";
    EXPECT_EQ(again.mParamAssoc, preset.mParamAssoc);
    // Factory presets do not write their values, so a reread one would have -1 where the first had
    // numbers. Only user presets can be compared here.
    if (c.isUser)
    {
        for (int i = 0; i < CQPreset::kNumValues; ++i)
            EXPECT_EQ(again.getParameter(i), preset.getParameter(i)) << "value " << i;
    }
}

// The first case shows the limits: paramsnap 16 is kept, 17 and -1 are dropped, and so are foo,
// Other and the loose text. 0.3 comes back as 0.300000012 because it is held as a float. Output
// order is id, attributes, associations by param1, then values by index. Integer reading stops at
// the first character that does not fit, so 12xyz gives 12, abc gives 0 and 1e9999999999999 gives
// 1, whereas 99999999999 overflows and gives -1. The index 4294967297 must store nothing rather
// than wrap round to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetXmlRead,
    ::testing::Values(
        ReadCase{"UserPresetWithEverything",
                 "<Preset foo=\"1\"><PresetId id1=\"5\" id2=\"7\" idj=\"j-9\" ids=\"U512347\"/>"
                 "<PresetAttributes preset_name=\"Bass\" preset_cat=\"Dark\"/><PresetAttributes preset_cat=\"Soft\"/>"
                 "<PresetAttributes favourite=\"yes\"/><Parameter param1=\"3\" param2=\"42\"/>"
                 "<Parameter param1=\"0\" param2=\"-1\"/><paramsnap param=\"2\" val=\"0.3\"/>"
                 "<paramsnap param=\"16\" val=\"1\"/><paramsnap param=\"17\" val=\"0.5\"/>"
                 "<paramsnap param=\"-1\" val=\"0.5\"/><Other x=\"1\"/>text</Preset>",
                 true, "U512347", 5, 7, "j-9",
                 {"favourite=yes", "preset_cat=Dark", "preset_cat=Soft", "preset_name=Bass", "preset_user=yes"},
                 {{0, -1}, {3, 42}}, {{2, 0.3f}, {16, 1.f}}, 0,
                 "<Preset><PresetId id1=\"5\" id2=\"7\" idj=\"j-9\" ids=\"U512347\"/>"
                 "<PresetAttributes preset_cat=\"Dark\"/><PresetAttributes preset_cat=\"Soft\"/>"
                 "<PresetAttributes preset_name=\"Bass\"/><Parameter param1=\"0\" param2=\"-1\"/>"
                 "<Parameter param1=\"3\" param2=\"42\"/><paramsnap param=\"2\" val=\"0.300000012\"/>"
                 "<paramsnap param=\"16\" val=\"1\"/></Preset>"},
        ReadCase{"EmptyIdsBecomesFWithId2First",
                 "<Preset><PresetId ids=\"\" id1=\"5\" id2=\"7\"/></Preset>", false, "F75", 5, 7, "",
                 {"preset_user=no"}, {}, {}, 0,
                 "<Preset><PresetId id1=\"5\" id2=\"7\" idj=\"\" ids=\"F75\"/></Preset>"},
        ReadCase{"NoPresetIdGivesFMinusOneMinusOne", "<Preset/>", false, "F-1-1", -1, -1, "",
                 {"preset_user=no"}, {}, {}, 0,
                 "<Preset><PresetId id1=\"-1\" id2=\"-1\" idj=\"\" ids=\"F-1-1\"/></Preset>"},
        ReadCase{"FactoryValuesAreReadButNeverWritten",
                 "<Preset><PresetId id1=\"1\" id2=\"2\" ids=\"F21\"/><paramsnap param=\"4\" val=\"0.25\"/>"
                 "<paramsnap val=\"0.75\"/></Preset>",
                 false, "F21", 1, 2, "", {"preset_user=no"}, {}, {{0, 0.75f}, {4, 0.25f}}, 0,
                 "<Preset><PresetId id1=\"1\" id2=\"2\" idj=\"\" ids=\"F21\"/></Preset>"},
        ReadCase{"LaterEmptyIdjKeepsTheEarlierOne",
                 "<Preset><PresetId idj=\"first\" ids=\"a\"/><PresetId idj=\"\" ids=\"b\"/></Preset>",
                 false, "b", -1, -1, "first", {"preset_user=no"}, {}, {}, 0,
                 "<Preset><PresetId id1=\"-1\" id2=\"-1\" idj=\"first\" ids=\"b\"/></Preset>"},
        ReadCase{"ParameterWithoutParam1IsALoadError",
                 "<Preset><PresetId ids=\"x\"/><Parameter param2=\"9\"/><Parameter param1=\"2\" param2=\"3\"/></Preset>",
                 true, "x", -1, -1, "", {"preset_user=yes"}, {{-1, 9}, {2, 3}}, {}, CQPreset::kErrorBadParameter,
                 "<Preset><PresetId id1=\"-1\" id2=\"-1\" idj=\"\" ids=\"x\"/>"
                 "<Parameter param1=\"-1\" param2=\"9\"/><Parameter param1=\"2\" param2=\"3\"/></Preset>"},
        ReadCase{"UnparsableNumbersReadAsZero",
                 "<Preset><PresetId id1=\"abc\" id2=\"12xyz\" ids=\"q\"/><paramsnap param=\"1\" val=\"oops\"/></Preset>",
                 true, "q", 0, 12, "", {"preset_user=yes"}, {}, {{1, 0.f}}, 0,
                 "<Preset><PresetId id1=\"0\" id2=\"12\" idj=\"\" ids=\"q\"/><paramsnap param=\"1\" val=\"0\"/></Preset>"},
        // Numbers beyond every range are dropped as if missing; the rest of the preset stays.
        ReadCase{"HugeNumbersReadAsMissing",
                 "<Preset><PresetId id1=\"3\" id2=\"99999999999\" ids=\"h\"/>"
                 "<PresetAttributes preset_name=\"Kept\"/><Parameter param1=\"2\" param2=\"-2147483649\"/>"
                 "<paramsnap param=\"1\" val=\"1e9999999999\"/><paramsnap param=\"4294967297\" val=\"0.5\"/>"
                 "<paramsnap param=\"3\" val=\"-1e400\"/><paramsnap param=\"5\" val=\"nan\"/>"
                 "<paramsnap param=\"6\" val=\"1e-9999999999\"/><paramsnap param=\"7\" val=\" 0.75xyz\"/></Preset>",
                 true, "h", 3, -1, "", {"preset_name=Kept", "preset_user=yes"}, {{2, -1}},
                 {{5, 0.f}, {6, 0.f}, {7, 0.75f}}, 0,
                 "<Preset><PresetId id1=\"3\" id2=\"-1\" idj=\"\" ids=\"h\"/><PresetAttributes preset_name=\"Kept\"/>"
                 "<Parameter param1=\"2\" param2=\"-1\"/><paramsnap param=\"5\" val=\"0\"/>"
                 "<paramsnap param=\"6\" val=\"0\"/><paramsnap param=\"7\" val=\"0.75\"/></Preset>"},
        ReadCase{"HugeParam1IsALoadError",
                 "<Preset><PresetId ids=\"p\"/><Parameter param1=\"1e9999999999999\" param2=\"1\"/>"
                 "<Parameter param1=\"88888888888\" param2=\"4\"/></Preset>",
                 true, "p", -1, -1, "", {"preset_user=yes"}, {{-1, 4}, {1, 1}}, {}, CQPreset::kErrorBadParameter,
                 "<Preset><PresetId id1=\"-1\" id2=\"-1\" idj=\"\" ids=\"p\"/>"
                 "<Parameter param1=\"-1\" param2=\"4\"/><Parameter param1=\"1\" param2=\"1\"/></Preset>"},
        ReadCase{"TextNeedingEscapesSurvives",
                 "<Preset><PresetId ids=\"F&amp;1\"/><PresetAttributes preset_name=\"A &lt;&amp;&gt; &quot;b&quot; \xc3\xa9\"/></Preset>",
                 true, "F&1", -1, -1, "", {"preset_name=A <&> \"b\" \xc3\xa9", "preset_user=yes"}, {}, {}, 0,
                 "<Preset><PresetId id1=\"-1\" id2=\"-1\" idj=\"\" ids=\"F&amp;1\"/>"
                 "<PresetAttributes preset_name=\"A &lt;&amp;&gt; &quot;b&quot; &#233;\"/></Preset>"}),
    [](const auto& info) { return std::string(info.param.name); });

class PresetModel : public ::testing::Test
{
protected:
    // The text must be well formed, as the parsed element is dereferenced at once. That element is
    // destroyed on return, so the tests depend on the preset keeping its own data.
    std::unique_ptr<CQPreset> read(const std::string& text, bool isUser)
    {
        const auto xml = parse(text);
        return std::make_unique<CQPreset>(*xml, isUser);
    }
};

// Follows one multi-valued name from Dark, Soft, Dark through removal of one value, of an unknown
// value and of all values.
TEST_F(PresetModel, AttributesKeepSeveralValuesAndRemoveOneOrAll)
{
    auto p = read("<Preset><PresetAttributes preset_cat=\"Dark\"/><PresetAttributes preset_cat=\"Soft\"/>"
                  "<PresetAttributes preset_cat=\"Dark\"/></Preset>", true);
    p->internalSaveXml();
    // With several values under a name, getAttribute gives the first; a name that is absent gives
    // an empty string.
    EXPECT_EQ(p->getAttribute("preset_cat"), juce::String("Dark"));
    EXPECT_EQ(p->getAttributes("preset_cat"), (std::list<juce::String>{"Dark", "Soft", "Dark"}));
    EXPECT_TRUE(p->isAttribute("preset_cat", "Soft"));
    EXPECT_FALSE(p->isAttribute("preset_cat", "soft")) << "case matters";
    EXPECT_EQ(p->getAttribute("preset_sdesigner"), juce::String());

    p->removeAttribute("preset_cat", "Dark");
    EXPECT_EQ(p->getAttributes("preset_cat"), (std::list<juce::String>{"Soft", "Dark"})) << "only the first equal value";
    EXPECT_TRUE(p->mModified);

    // Clears the flag again, so that the next expectation can only be met by removeAttribute
    // itself.
    p->internalSaveXml();
    p->removeAttribute("preset_cat", "Nothing");
    EXPECT_TRUE(p->mModified) << "marked even when nothing was removed";
    EXPECT_EQ(p->getAttributes("preset_cat").size(), 2u);

    // An empty value is the request to remove everything under the name, not a search for an empty
    // entry.
    p->removeAttribute("preset_cat", "");
    EXPECT_TRUE(p->getAttributes("preset_cat").empty());

    p->setAttribute("preset_cat", "Acid");
    p->setAttribute("preset_cat", "Acid");
    EXPECT_EQ(p->getAttributes("preset_cat").size(), 2u) << "setAttribute adds";
}

TEST_F(PresetModel, StoredValuesOnlyForUserPresets)
{
    auto factory = read("<Preset><PresetId ids=\"F1\"/></Preset>", false);
    // Without this the flag would still be set from reading, and the check that a refused
    // setParameter leaves it alone would prove nothing.
    factory->internalSaveXml();
    factory->setParameter(3, 0.5f);
    EXPECT_EQ(factory->getParameter(3), -1.f);
    EXPECT_FALSE(factory->mModified);

    auto user = read("<Preset><PresetId ids=\"U1\"/></Preset>", true);
    user->internalSaveXml();
    // 17 is one past the last valid index and -1 one before the first, so both edges are covered.
    user->setParameter(17, 0.5f);
    user->setParameter(-1, 0.5f);
    EXPECT_FALSE(user->mModified) << "indexes outside 0..16 are ignored";
    EXPECT_EQ(user->getParameter(17), -1.f);
    EXPECT_EQ(user->getParameter(-1), -1.f);
    // 0 must count as stored because -1 is what marks an unset value; testing for a nonzero value
    // when saving would lose it.
    user->setParameter(16, 0.f);
    EXPECT_TRUE(user->mModified);
    user->internalSaveXml();
    EXPECT_NE(written(user->mXml).find("<paramsnap param=\"16\" val=\"0\"/>"), std::string::npos)
        << "a stored 0 is a value";
}

TEST_F(PresetModel, AssociationsSetAndReplace)
{
    auto p = read("<Preset><Parameter param1=\"1\" param2=\"10\"/></Preset>", false);
    // A recognisable starting number shows that a failed lookup leaves the output argument
    // untouched.
    int engine = 99;
    EXPECT_FALSE(p->getParamAssoc(2, engine));
    EXPECT_EQ(engine, 99);
    ASSERT_TRUE(p->getParamAssoc(1, engine));
    EXPECT_EQ(engine, 10);
    p->internalSaveXml();
    // Replaces 10 with -1. The lookup must still succeed afterwards, since -1 is a legitimate
    // stored target here and not a sign of absence.
    p->setParamAssoc(1, -1);
    EXPECT_TRUE(p->mModified);
    ASSERT_TRUE(p->getParamAssoc(1, engine));
    EXPECT_EQ(engine, -1);
}

TEST_F(PresetModel, InstrumentAndLocationComeFromTheIdNumbers)
{
    int id1 = 0, id2 = 0;
    // The ids come from the encoder instead of being written out, so the test checks the round
    // trip 5, 1, 2, 3 without fixing the encoding.
    Encoder::getInstance()->encodePresetId(5, 1, 2, 3, id1, id2);
    auto p = read("<Preset><PresetId id1=\"" + std::to_string(id1) + "\" id2=\"" + std::to_string(id2) + "\"/></Preset>", false);
    // Started at -1, which matches none of the expected numbers, so a getter that wrote nothing
    // would be noticed.
    int instrument = -1, bank = -1, subBank = -1, preset = -1;
    p->getInstrumentId(instrument);
    p->getPresetIndexes(bank, subBank, preset);
    EXPECT_EQ(instrument, 5);
    EXPECT_EQ(bank, 1);
    EXPECT_EQ(subBank, 2);
    EXPECT_EQ(preset, 3);
    // The element has no ids attribute, so the id is composed as F, then id2, then id1. Note that
    // id2 comes first.
    EXPECT_EQ(p->mIds, "F" + std::to_string(id2) + std::to_string(id1));
}

TEST_F(PresetModel, NewPresetIsANamedUserCopyWithAUserId)
{
    auto source = read("<Preset><PresetId id1=\"12\" id2=\"34\" idj=\"eng-7\" ids=\"F3412\"/>"
                       "<PresetAttributes preset_name=\"Bass\" preset_type=\"Bass\"/>"
                       "<Parameter param1=\"3\" param2=\"42\"/><paramsnap param=\"1\" val=\"0.5\"/></Preset>", false);
    const FrozenClock clock(1700000000000);
    // Constructing from another preset is not a plain copy: it yields a user preset with a new id
    // and " copy" added to the name, even from a factory source.
    const CQPreset copy(*source);

    EXPECT_TRUE(copy.mIsUser);
    EXPECT_EQ(copy.getAttribute("preset_name"), juce::String("Bass copy"));
    EXPECT_EQ(copy.getAttributes("preset_user"), (std::list<juce::String>{"yes"}));
    EXPECT_EQ(copy.getAttribute("preset_type"), juce::String("Bass"));
    // Only the two ends are checked: U and id1 12 in front, id2 34 behind. The number between them
    // depends on the clock and on ids made earlier in the run. Factory ids use the opposite order,
    // as in F3412.
    EXPECT_EQ(copy.mIds.rfind("U12", 0), 0u) << copy.mIds;
    EXPECT_EQ(copy.mIds.substr(copy.mIds.size() - 2), "34");
    EXPECT_EQ(copy.mId1, 12);
    EXPECT_EQ(copy.mIdj, "eng-7");
    EXPECT_EQ(copy.mParamAssoc, (std::map<int, int>{{3, 42}}));
    EXPECT_EQ(copy.getParameter(1), 0.5f);
    // The new preset has already saved itself, so its element matches the members. The value 0.5
    // appears in it because the copy is a user preset, although its source would not write it.
    EXPECT_FALSE(copy.mModified);
    EXPECT_EQ(written(copy.mXml),
              "<Preset><PresetId id1=\"12\" id2=\"34\" idj=\"eng-7\" ids=\"" + copy.mIds + "\"/>"
              "<PresetAttributes preset_name=\"Bass copy\"/><PresetAttributes preset_type=\"Bass\"/>"
              "<Parameter param1=\"3\" param2=\"42\"/><paramsnap param=\"1\" val=\"0.5\"/></Preset>");

    // The suffix is added even when there is no name, which leaves a name with a leading space.
    auto unnamed = read("<Preset/>", false);
    EXPECT_EQ(CQPreset(*unnamed).getAttribute("preset_name"), juce::String(" copy"));
}

// With time standing still, uniqueness cannot come from the clock alone. Both ways of getting an
// id are covered, copying and changeUniqueId, and they must not repeat each other's results.
TEST_F(PresetModel, UserIdsMadeInTheSameMillisecondDiffer)
{
    auto source = read("<Preset><PresetId id1=\"1\" id2=\"2\"/></Preset>", false);
    const FrozenClock clock(1800000000000);
    const CQPreset a(*source);
    const CQPreset b(*source);
    EXPECT_NE(a.mIds, b.mIds);
    auto c = read("<Preset><PresetId id1=\"1\" id2=\"2\"/></Preset>", true);
    c->changeUniqueId();
    EXPECT_NE(c->mIds, a.mIds);
    EXPECT_NE(c->mIds, b.mIds);
}

TEST_F(PresetModel, UserIdsSkipIdsTheDatabaseHolds)
{
    auto source = read("<Preset><PresetId id1=\"1\" id2=\"2\"/></Preset>", false);
    // Far beyond every id made so far in this run, so the clock decides.
    const std::int64_t t = 4100000000000;
    const FrozenClock clock(t);
    // The ids for t and t + 1 are occupied, in the form U, id1, number, id2. The search must step
    // by one each time and settle on t + 2.
    const std::set<std::string> taken = {"U1" + std::to_string(t) + "2", "U1" + std::to_string(t + 1) + "2"};
    std::vector<std::string> asked;
    // The callback answers true when an id is already in use. Three questions are expected: two
    // that are refused and the one that is accepted.
    const CQPreset copy(*source, [&](const std::string& id) { asked.push_back(id); return taken.count(id) > 0; });
    EXPECT_EQ(copy.mIds, "U1" + std::to_string(t + 2) + "2");
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(PresetModel, ChangedUniqueIdAndNameReachTheElement)
{
    auto p = read("<Preset><PresetId id1=\"3\" id2=\"4\" ids=\"U3164\"/><PresetAttributes preset_name=\"Lead\"/></Preset>", true);
    // Does more than its name says: it also appends " dup" to the preset name and updates mXml,
    // with no separate internalSaveXml needed.
    p->changeUniqueId();
    EXPECT_NE(p->mIds, "U3164");
    EXPECT_EQ(p->mIds.rfind("U3", 0), 0u);
    EXPECT_EQ(p->getAttribute("preset_name"), juce::String("Lead dup"));
    const auto* presetId = p->mXml.getChildByName("PresetId");
    ASSERT_NE(presetId, nullptr);
    EXPECT_EQ(presetId->getStringAttribute("ids").toStdString(), p->mIds);
    // getChildByName returns the first match. That is the name here, because preset_user is not
    // written as an element.
    const auto* name = p->mXml.getChildByName("PresetAttributes");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getStringAttribute("preset_name"), juce::String("Lead dup"));

    CQPreset reread(p->mXml, true);
    EXPECT_EQ(reread.mIds, p->mIds);
}

// createXml builds a separate element from the current members, so unsaved edits show up in it
// while mXml and the modified flag stay as they were.
TEST_F(PresetModel, CreateXmlReflectsCurrentMembersWithoutTouchingTheSavedElement)
{
    auto p = read("<Preset><PresetId ids=\"U9\"/><PresetAttributes preset_name=\"Old\"/></Preset>", true);
    p->internalSaveXml();
    const std::string saved = written(p->mXml);
    // The old value goes first so that New is the only name the preset holds.
    p->removeAttribute("preset_name", "");
    p->setAttribute("preset_name", "New");
    const auto now = p->createXml();
    EXPECT_NE(written(*now).find("preset_name=\"New\""), std::string::npos);
    EXPECT_EQ(written(p->mXml), saved);
    EXPECT_TRUE(p->mModified);
}

TEST_F(PresetModel, AttributeNamesThatCannotBeWrittenAreLeftOut)
{
    auto p = read("<Preset><PresetId ids=\"U9\"/></Preset>", true);
    // A space, an equals sign or a quote cannot be part of an XML attribute name, and neither can
    // a name be empty. setAttribute is still called with them; the check is on what saving writes.
    p->setAttribute("bad name=\"x", "v");
    p->setAttribute("", "v");
    p->setAttribute("preset_name", "ok");
    p->internalSaveXml();
    const std::string text = written(p->mXml);
    // Parsing the text again proves it is well formed, which the search for "bad" alone would not
    // show.
    EXPECT_NE(lumvane::xml::parseXml(text.data(), text.size()), nullptr) << text;
    EXPECT_EQ(text.find("bad"), std::string::npos);
}

} // namespace
