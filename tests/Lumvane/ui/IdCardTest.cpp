// The id card: its texts, the picture of the preset's instrument and where it
// sits, tinted in the skin, and what it follows of the database's messages.
#include "BrowserFixture.h"

#include "Lumvane/ui/CPresetIdCard.h"
#include "Lumvane/ui/Images.h"
#include "common/juce/PresetXml.h"

namespace {

namespace L = lumvane::ui::layout;
namespace voc = lumvane::vocabulary;
using testing_support::deliverPendingMessages;
using ui_test::near;
using ui_test::pixel;

class IdCard : public ui_test::BrowserTest
{
protected:
    std::unique_ptr<CPresetIdCard> makeCard()
    {
        auto card = std::make_unique<CPresetIdCard>(&player, editor.look);
        card->setBounds(L::kIdCard.rect());
        return card;
    }

    // A factory preset of `instrument` (any id the location holds) with these attributes.
    CQPreset* addPreset(int instrument, const juce::String& name, const juce::String& author)
    {
        // `mNext` gives each preset of a test its own number in the location. GoogleTest builds a
        // new fixture for every test, so the count starts at 0 each time.
        auto xml = testing_support::presetXml(instrument, 9, 9, mNext++, "Pad");
        auto* attributes = xml.createNewChildElement("PresetAttributes");
        attributes->setAttribute("preset_name", name);
        // An empty author leaves the attribute out altogether, so the card is tested with a preset
        // that has none, not with one whose author is an empty string.
        if (author.isNotEmpty())
            xml.createNewChildElement("PresetAttributes")->setAttribute("preset_sdesigner", author);
        auto* preset = new CQPreset(xml, false);
        db.addPreset(preset, false);
        return preset;
    }

private:
    int mNext = 0;
};

TEST_F(IdCard, ShowsTheCurrentPresetsTexts)
{
    auto card = makeCard();
    EXPECT_EQ(card->nameLine().getText(), "") << "nothing before a preset";
    EXPECT_EQ(card->getInstrumentShown(), 0);

    // The player is set up before the preset becomes current, because the card reads the polyphony
    // only when it refreshes.
    player.voices = 8;
    player.unison = true;
    makeCurrent(addPreset(2, "Glass Harp", "Mira Olsen"));
    EXPECT_EQ(card->nameLine().getText(), "PRESET : GLASS HARP");
    EXPECT_EQ(card->polyphonyLine().getText(), "POLYPHONY : 8 UNISON");
    EXPECT_EQ(card->authorLine().getText(), "AUTHOR : MIRA OLSEN");
    EXPECT_EQ(card->getInstrumentShown(), 2);

    player.unison = false;
    makeCurrent(addPreset(6, "Wire", ""));
    EXPECT_EQ(card->authorLine().getText(), "AUTHOR : ") << "no author";
    EXPECT_EQ(card->polyphonyLine().getText(), "POLYPHONY : 8");

    // A change of polyphony alone does not refresh the card.
    player.voices = 4;
    // The player now has 4 voices, so any refresh caused by the null preset would show. The line
    // staying at 8 proves that the card skipped it.
    db.setCurrentPreset(nullptr);
    deliverPendingMessages();
    EXPECT_EQ(card->polyphonyLine().getText(), "POLYPHONY : 8") << "null keeps the card";
}

TEST_F(IdCard, PicturesSitAtTheTopCentredAndOutOfRangeIdsAreClamped)
{
    auto card = makeCard();
    // The pictures run from 0 to 6. Ids 7 and 200 are both above that range and end at 6, the last
    // picture.
    for (const auto& [instrument, shown] : {std::pair{0, 0}, {5, 5}, {7, 6}, {200, 6}})
    {
        makeCurrent(addPreset(instrument, "P", "A"));
        EXPECT_EQ(card->getInstrumentShown(), shown) << instrument;
    }
    // Centring uses whole pixels: (130 - 125) / 2 = 2. The text lines begin 10 pixels below the
    // 174-pixel picture and follow each other every 12 pixels.
    EXPECT_EQ(card->getPicturePosition(), juce::Point<int>(2, 0)) << "125 x 174 on a 130-wide card";
    EXPECT_EQ(card->nameLine().getBounds(), juce::Rectangle<int>(0, 184, 130, 12));
    EXPECT_EQ(card->polyphonyLine().getBounds(), juce::Rectangle<int>(0, 196, 130, 12));
    EXPECT_EQ(card->authorLine().getBounds(), juce::Rectangle<int>(0, 208, 130, 12));
    EXPECT_EQ(card->nameLine().getJustificationType(), juce::Justification::centred);
}

TEST_F(IdCard, ThePictureIsTintedInTheSkin)
{
    auto card = makeCard();
    makeCurrent(addPreset(3, "Organ", "A"));
    const juce::Image picture = LUMVANE_IMAGE(synth_dastrel);
    // A pixel the picture covers fully.
    juce::Point<int> solid;
    // The origin doubles as "not found yet", so an opaque pixel at (0, 0) would not count. The
    // `break` leaves only the row, and the outer condition then ends the search.
    for (int y = 0; y < picture.getHeight() && solid.isOrigin(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixelAt(x, y).getAlpha() == 255)
            {
                solid = {x, y};
                break;
            }
    ASSERT_FALSE(solid.isOrigin());
    for (int skin = 0; skin < CQLookAndFeel::kNumSkins; ++skin)
    {
        editor.look.setCurrentLcdLF(skin);
        const auto image = ui_test::snapshot(*card);
        // The 2 added to x is the picture's offset on the card, and y needs none. Only a fully
        // opaque pixel shows the fore colour unmixed, which is why the search insists on alpha
        // 255.
        EXPECT_TRUE(near(pixel(image, solid.x + 2, solid.y), editor.look.getLcdForeColour(-1))) << skin;
    }
}

TEST_F(IdCard, ARenameOfTheCurrentPresetShowsAtOnce)
{
    auto card = makeCard();
    CQPreset* current = addPreset(1, "Old", "A");
    CQPreset* other = addPreset(1, "Other", "A");
    makeCurrent(current);
    // The preset is not made current again, so the new name can reach the card only through the
    // attribute message.
    db.setAttribute(current, voc::kPresetName, "New");
    deliverPendingMessages();
    EXPECT_EQ(card->nameLine().getText(), "PRESET : NEW");
    // Both changes are delivered together, and neither may alter the name line: the first is to a
    // preset that is not on the card, the second to a field the card does not show.
    db.setAttribute(other, voc::kPresetName, "Elsewhere");
    db.setAttribute(current, voc::kPresetType, "Lead");
    deliverPendingMessages();
    EXPECT_EQ(card->nameLine().getText(), "PRESET : NEW") << "another preset's name, or another field";
}

} // namespace
