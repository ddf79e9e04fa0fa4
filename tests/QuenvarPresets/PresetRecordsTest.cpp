/*
 * Checks the records that presets are built from: their defaults, the names and values they
 * accept, how attributes are merged, how deep copies go and who deletes an item taken out of a
 * list. SetName, SetID and SetValue answer 0 when they accept and -1 when they refuse, and a
 * refusal keeps the old content. Lists hold pointers to heap items, so several tests follow one
 * pointer from its creation to its delete.
 */
#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CPreset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace {

// Deleting a derived object through a base without a virtual destructor is undefined behaviour, so
// losing one of these stops the build.
static_assert(std::has_virtual_destructor_v<CPreset>);
static_assert(std::has_virtual_destructor_v<CBank>);
static_assert(std::has_virtual_destructor_v<CSubBank>);

// A derived record deleted through its base runs its own destructor.
int gDerivedDestroyed = 0;
struct DerivedPreset : CPreset
{
    ~DerivedPreset() override { ++gDerivedDestroyed; }
};

TEST(PresetRecordsTest, ANewPresetHasItsDefaults)
{
    CPreset preset;
    EXPECT_STREQ("Preset?", preset.GetName());
    // The value -1 marks an index or a location that is not set, and reading an empty list gives a
    // null pointer.
    EXPECT_EQ(-1, preset.GetIndex());
    EXPECT_EQ(-1, preset.GetLocationBank());
    EXPECT_EQ(-1, preset.GetLocationSubBank());
    EXPECT_EQ(-1, preset.GetLocationPreset());
    EXPECT_EQ(0, preset.GetNbParams());
    EXPECT_EQ(nullptr, preset.GetParamAt(0));
    EXPECT_EQ(0, preset.GetNbAttributs());
    EXPECT_EQ(nullptr, preset.GetAttributAt(0));
    EXPECT_EQ(0, preset.GetNbPatchs());
    EXPECT_EQ(nullptr, preset.GetPatchAt(0));
    EXPECT_EQ(0, preset.SetFileName("x"));

    // The pointer's static type is CPreset, so the counter reaches 1 only if the destructor call
    // is virtual.
    std::unique_ptr<CPreset> derived = std::make_unique<DerivedPreset>();
    derived.reset();
    EXPECT_EQ(1, gDerivedDestroyed);
}

TEST(PresetRecordsTest, NamesAreSingleTokensOfAtMost254Bytes)
{
    // Length 254 passes and 255 fails. A space, a tab, an opening brace, the byte 0x7f and an
    // accented letter are refused, while '!', '=' and '_' are allowed.
    const struct
    {
        std::string name;
        bool accepted;
    } cases[] = {
        {std::string(254, 'n'), true}, {std::string(255, 'n'), false}, {"", false},       {"My Lead", false},
        {"Lead FACTORY", false},       {"x{y", false},                  {"tab\tx", false}, {"\x7f", false},
        {"caf\xc3\xa9", false},        {"!z", true},                    {"a=b", true},     {"Preset_3", true},
    };
    for (const auto& c : cases)
    {
        // New records in each round let a refusal show as the untouched placeholder, not as the
        // name from the round before.
        CPreset preset;
        CBank bank(nullptr);
        CSubBank subBank(nullptr);
        const int expected = c.accepted ? 0 : -1;
        EXPECT_EQ(expected, preset.SetName(c.name.c_str())) << c.name;
        EXPECT_EQ(expected, bank.SetName(c.name.c_str())) << c.name;
        EXPECT_EQ(expected, subBank.SetName(c.name.c_str())) << c.name;
        EXPECT_EQ(c.accepted ? c.name : "Preset?", preset.GetName());
        EXPECT_EQ(c.accepted ? c.name : "Bank?", bank.GetName());
        EXPECT_EQ(c.accepted ? c.name : "SubBank?", subBank.GetName());
    }
    CPreset preset;
    EXPECT_EQ(-1, preset.SetName(nullptr));
}

TEST(PresetRecordsTest, ParametersHoldAtMost254Characters)
{
    const std::string fits(254, 'v');
    const std::string tooLong(255, 'v');
    CParam param("id", fits.c_str());
    EXPECT_STREQ("id", param.GetID());
    EXPECT_EQ(fits, param.GetValue());
    // A value one character too long empties the whole record, even though the ID alone would have
    // been accepted. The setters below behave differently: they refuse and leave the old text.
    CParam refused("id", tooLong.c_str());
    EXPECT_STREQ("", refused.GetID());
    EXPECT_STREQ("", refused.GetValue());
    EXPECT_EQ(-1, param.SetValue(tooLong.c_str()));
    EXPECT_EQ(-1, param.SetID(nullptr));
    EXPECT_EQ(fits, param.GetValue());
    EXPECT_EQ(0, param.SetID("other"));
    // The ID has changed since construction, so both ways of copying must take the current text.
    CParam copy(param);
    CParam assigned;
    assigned = param;
    EXPECT_STREQ("other", copy.GetID());
    EXPECT_STREQ("other", assigned.GetID());
    EXPECT_EQ(fits, assigned.GetValue());
}

TEST(PresetRecordsTest, ConsiderAttributKeepsTheFirstValue)
{
    const std::string longName(300, 'k');
    const std::string longValue(1000, 'w');
    // The rows run in order against one preset, so the second preset_cat row meets the first: it
    // returns 0, yet the value stays Bass. A line splits at its first '=', which gives a=b=c the
    // name a and the value b=c; a line without '=' is refused.
    const struct
    {
        std::string line;
        int result;
        const char* name;
        std::string value;
    } cases[] = {
        {"preset_cat=Bass", 0, "preset_cat", "Bass"},
        {"preset_cat=Lead", 0, "preset_cat", "Bass"},
        {"a=b=c", 0, "a", "b=c"},
        {"abc", -1, nullptr, ""},
        {"x=", 0, "x", ""},
        {"=v", 0, "", "v"},
        {longName + "=" + longValue, 0, nullptr, longValue},
    };
    CPreset preset;
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.result, preset.ConsiderAttribut(c.line.c_str())) << c.line.substr(0, 20);
        if (c.result == 0)
        {
            // A null name in an accepted row stands for longName.
            const std::string name = c.name != nullptr ? c.name : longName;
            bool found = false;
            for (int i = 0; i < preset.GetNbAttributs(); ++i)
            {
                if (name == preset.GetAttributAt(i)->GetAttr())
                {
                    EXPECT_EQ(c.value, preset.GetAttributAt(i)->GetValue());
                    found = true;
                }
            }
            EXPECT_TRUE(found) << name.substr(0, 20);
        }
    }
    // Six rows are accepted but the two preset_cat rows share one attribute, which leaves five.
    EXPECT_EQ(5, preset.GetNbAttributs());
    EXPECT_EQ(1, preset.IsAttrExisting(longName.c_str()));
    // The lookup is case-sensitive.
    EXPECT_EQ(0, preset.IsAttrExisting("Preset_cat"));
    EXPECT_EQ(-1, preset.ConsiderAttribut(nullptr));
}

TEST(PresetRecordsTest, SetAttrValueChangesOrAppends)
{
    CPreset preset;
    preset.SetAttrValue("a", "1");
    preset.SetAttrValue("b", "2");
    // Unlike ConsiderAttribut, this replaces the value of an existing name: a goes from 1 to 3 and
    // keeps its place at index 0.
    preset.SetAttrValue("a", "3");
    ASSERT_EQ(2, preset.GetNbAttributs());
    EXPECT_STREQ("a", preset.GetAttributAt(0)->GetAttr());
    EXPECT_STREQ("3", preset.GetAttributAt(0)->GetValue());
    EXPECT_STREQ("2", preset.GetAttributAt(1)->GetValue());

    // Removal only takes the pointer out of the list, so the caller fetches it first and deletes
    // it afterwards. The index 5 further down lies past the end and is ignored.
    CAttribut* taken = preset.GetAttributAt(0);
    preset.RemoveAttributAt(0);
    EXPECT_EQ(1, preset.GetNbAttributs());
    delete taken;
    preset.RemoveAttributAt(5);
    EXPECT_EQ(1, preset.GetNbAttributs());
}

TEST(PresetRecordsTest, CopiesAreDeepAndHaveNoLocation)
{
    CPreset source;
    source.SetName("Lead");
    source.SetIndex(4);
    source.SetLocation(1, 2, 3);
    source.AddParam(new CParam("a", "1"));
    source.AddAttribut(new CAttribut("cat", "Bass"));
    CPreset copy(source);
    EXPECT_STREQ("Lead", copy.GetName());
    EXPECT_EQ(4, copy.GetIndex());
    EXPECT_EQ(-1, copy.GetLocationBank());
    EXPECT_EQ(-1, copy.GetLocationSubBank());
    EXPECT_EQ(-1, copy.GetLocationPreset());
    ASSERT_EQ(1, copy.GetNbParams());
    // Different addresses with equal text show that the copy has a parameter object of its own.
    EXPECT_NE(source.GetParamAt(0), copy.GetParamAt(0));
    EXPECT_STREQ("1", copy.GetParamAt(0)->GetValue());
    ASSERT_EQ(1, copy.GetNbAttributs());
    EXPECT_STREQ("Bass", copy.GetAttributAt(0)->GetValue());

    // A preset built with false has no parameter list, so AddParam does not take the pointer and
    // the test still has to delete it.
    CPreset withoutParams(false);
    auto* param = new CParam("a", "1");
    withoutParams.AddParam(param);
    EXPECT_EQ(0, withoutParams.GetNbParams());
    EXPECT_FALSE(withoutParams.HasParamList());
    delete param;
    // Copying a preset without a list gives one that has a list and can take parameters.
    CPreset copyOfBare(withoutParams);
    EXPECT_TRUE(copyOfBare.HasParamList());
    copyOfBare.AddParam(new CParam("b", "2"));
    EXPECT_EQ(1, copyOfBare.GetNbParams());

    CParam* removed = copy.GetParamAt(0);
    copy.RemoveParamAt(0);
    EXPECT_EQ(0, copy.GetNbParams());
    delete removed;
}

TEST(PresetRecordsTest, PatchesOwnTheirParameters)
{
    CPatch patch;
    EXPECT_EQ(nullptr, patch.GetName());
    EXPECT_EQ(-1, patch.SetName(nullptr));
    EXPECT_EQ(0, patch.SetName("Patch1"));
    patch.AddParam(new CParam("a", "1"));
    patch.AddParam(new CParam("b", "2"));
    CPatch copy(patch);
    EXPECT_STREQ("Patch1", copy.GetName());
    ASSERT_EQ(2, copy.GetNbParams());
    EXPECT_STREQ("b", copy.GetParamAt(1)->GetID());
    EXPECT_EQ(nullptr, copy.GetParamAt(2));
    CParam* taken = copy.GetParamAt(0);
    copy.RemoveParamAt(0);
    delete taken;
    EXPECT_EQ(1, copy.GetNbParams());
    // ClearParams, like RemoveParamAt, forgets the pointers without deleting them, so the last one
    // is kept here and deleted by hand.
    CParam* last = copy.GetParamAt(0);
    copy.ClearParams();
    delete last;
    EXPECT_EQ(0, copy.GetNbParams());

    CPreset preset;
    preset.AddPatch(&patch);
    // The preset does not list the patch, which stays a local of this test.
    EXPECT_EQ(0, preset.GetNbPatchs());
}

} // namespace
