// The engine's own MIDI learn: learning, following controllers with smoothing, bank
// select, and the controller map file with the display preferences.
#include "EngineTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace
{

using engine_test::BanqueDisque;
using engine_test::Ecrit;
using engine_test::Lit;
using engine_test::Parametres;
using engine_test::PellixTest;

// Tests that need particular map file contents write or remove the file before calling Moteur,
// because the engine reads it while it is being constructed.
class PellixLearnTest : public PellixTest
{
protected:
    void SetUp() override { ControlMidiVide(); }

    // Walks the whole fixed-size list of a controller and skips the -1 entries instead of stopping
    // at the first, so a gap would not hide later bindings. The table's order is kept and callers
    // compare exact vectors, so order and duplicates count.
    std::vector<int> Lies(const Pellix& engine, int controller) const
    {
        std::vector<int> bound;
        const int* list = engine.GetParametresControleur(controller);
        for (int i = 0; i < kPellixParametresParControleur; ++i)
            if (list[i] != -1)
                bound.push_back(list[i]);
        return bound;
    }
};

TEST_F(PellixLearnTest, WaitingParametersBindToTheNextControllerAndTakeItsFirstValueAtOnce)
{
    auto engine = Moteur();
    // Both parameters wait at once, and the single message that follows binds the two of them and
    // ends the learning.
    engine->WaitControlMidi(17);
    engine->WaitControlMidi(19);
    EXPECT_TRUE(engine->EnApprentissage());
    Envoie(*engine, 0xB0, 74, 127);
    EXPECT_FALSE(engine->EnApprentissage());
    EXPECT_EQ(engine->GetControlMidi(17), 74);
    EXPECT_EQ(engine->GetControlMidi(19), 74);
    EXPECT_EQ(Lies(*engine, 74), (std::vector<int>{17, 19}));
    // No audio is rendered here, so the smoothing step is run by hand. One step gives exactly 127
    // / 127 = 1.0: the first value of a newly used slot is taken without a glide.
    engine->MiseAJourControler();
    EXPECT_EQ(engine->getParameter(17), 1.0f);
    EXPECT_EQ(engine->getParameter(19), 1.0f);
    EXPECT_TRUE(engine->PreferencesModifiees());
}

TEST_F(PellixLearnTest, SmoothingGlidesFastThenSlowToTheExactTarget)
{
    auto engine = Moteur();
    engine->SetControlMidi(17, 74);
    // Two values before one step: the second becomes the target of the first's slot.
    Envoie(*engine, 0xB0, 74, 127);
    Envoie(*engine, 0xB0, 74, 0);
    // The model repeats the engine's arithmetic in single precision: about 0.0224 of the remaining
    // distance per fast step and 0.0028 per slow step at 44100 Hz.
    const float fast = static_cast<float>(1.0 - std::exp(-1000.0 / 44100.0));
    const float slow = static_cast<float>(1.0 - std::exp(-125.0 / 44100.0));
    float expected = 1.0f;
    int steps = 0;
    while (expected != 0.0f)
    {
        // The target is 0, so the value itself is the remaining distance. The first step takes 1.0
        // to about 0.9776; after some 71 fast steps the value drops below 0.2 and the slow
        // coefficient takes over for roughly a thousand more.
        const float k = std::fabs(expected) > 0.2f ? fast : slow;
        expected -= k * expected;
        // An exponential glide only approaches its target, so the last hundredth is jumped.
        // Without this the loop would not end at an exact 0.
        if (std::fabs(expected) < 0.01f)
            expected = 0.0f;
        engine->MiseAJourControler();
        // The comparison is exact, so the engine must do the same float operations in the same
        // order as the model. A failed step stops the test, since later ones would differ as well.
        ASSERT_EQ(engine->getParameter(17), expected) << "step " << steps;
        ++steps;
        ASSERT_LT(steps, 10000);
    }
    // The slot is free again: further steps leave the value alone.
    engine->setParameter(17, 0.5f);
    engine->MiseAJourControler();
    EXPECT_EQ(engine->getParameter(17), 0.5f);
    // Both coefficients took part.
    EXPECT_GT(steps, 100);
}

TEST_F(PellixLearnTest, RenderingRunsTheSmoothingStep)
{
    auto engine = Moteur();
    engine->SetControlMidi(17, 74);
    // The smoothing step is not called by hand in this test, so the value can only arrive through
    // rendering. As the first value of its slot it needs no glide and is exactly 64 / 127.
    Envoie(*engine, 0xB0, 74, 64);
    Rendu(*engine, 32);
    EXPECT_EQ(engine->getParameter(17), 64.0f / 127.0f);
}

TEST_F(PellixLearnTest, SustainNeverBindsAndTheModulationWheelCanBeLearned)
{
    auto engine = Moteur();
    engine->WaitControlMidi(17);
    // Controller 64 is the sustain pedal in the MIDI standard. It is passed over without using up
    // the request, so parameter 17 goes on waiting for the next controller.
    Envoie(*engine, 0xB0, 64, 127);
    EXPECT_TRUE(engine->EnApprentissage());
    EXPECT_EQ(engine->GetControlMidi(17), -1);
    EXPECT_TRUE(Lies(*engine, 64).empty());

    // The wheel does two things with one message: it sets its own parameter at once, before any
    // smoothing step, and it also binds the waiting parameter, which gets its value at the step
    // below.
    Envoie(*engine, 0xB0, 1, 64);
    EXPECT_EQ(engine->getParameter(PellixParam::MODULATION_WHEEL_CONTROL), 64.0f / 127.0f);
    EXPECT_EQ(engine->GetControlMidi(17), 1);
    engine->MiseAJourControler();
    EXPECT_EQ(engine->getParameter(17), 64.0f / 127.0f);
}

TEST_F(PellixLearnTest, BindingMovesAParameterBetweenControllers)
{
    auto engine = Moteur();
    engine->SetControlMidi(17, 74);
    // A parameter has at most one controller, so binding it again must also take it out of the old
    // controller's list. Both directions, controller to parameters and parameter to controller,
    // are checked because they have to agree.
    engine->SetControlMidi(17, 30);
    EXPECT_TRUE(Lies(*engine, 74).empty());
    EXPECT_EQ(Lies(*engine, 30), std::vector<int>{17});
    EXPECT_EQ(engine->GetControlMidi(17), 30);
    engine->SetControlMidi(17, -1);
    EXPECT_TRUE(Lies(*engine, 30).empty());
    EXPECT_EQ(engine->GetControlMidi(17), -1);

    // Numbers the tables do not hold change nothing.
    engine->SetControlMidi(206, 10);
    engine->SetControlMidi(17, 128);
    engine->SetControlMidi(-4, 10);
    EXPECT_TRUE(Lies(*engine, 10).empty());
    EXPECT_EQ(engine->GetControlMidi(17), -1);
    EXPECT_EQ(engine->GetControlMidi(206), -1);

    // A controller drives at most 16 parameters.
    for (int parameter = 0; parameter < 20; ++parameter)
        engine->SetControlMidi(parameter, 5);
    EXPECT_EQ(Lies(*engine, 5).size(), 16u);
    // Releasing a controller has to clear both lookups: its own list and the controller recorded
    // for the parameters that were in it.
    engine->LibereControlMidi(5);
    EXPECT_TRUE(Lies(*engine, 5).empty());
    EXPECT_EQ(engine->GetControlMidi(3), -1);

    engine->SetControlMidi(40, 7);
    engine->ReinitControlMidi();
    EXPECT_EQ(engine->GetControlMidi(40), -1);
    EXPECT_TRUE(Lies(*engine, 7).empty());
}

TEST_F(PellixLearnTest, AtMostFifteenParametersWait)
{
    auto engine = Moteur();
    // Seventeen requests, 0 to 16, are made for fifteen usable places. Fifteen also stays under
    // the limit of 16 parameters per controller, so that limit plays no part in the result.
    for (int parameter = 0; parameter < 17; ++parameter)
        engine->WaitControlMidi(parameter);
    Envoie(*engine, 0xB0, 20, 10);
    for (int parameter = 0; parameter < 15; ++parameter)
        EXPECT_EQ(engine->GetControlMidi(parameter), 20) << parameter;
    // The 16th and 17th took the unused last entry in turn.
    EXPECT_EQ(engine->GetControlMidi(15), -1);
    EXPECT_EQ(engine->GetControlMidi(16), -1);

    engine->WaitControlMidi(30);
    // Stopping drops the waiting request, so controller 21 finds nothing to bind.
    engine->StopWaitControlMidi();
    Envoie(*engine, 0xB0, 21, 10);
    EXPECT_EQ(engine->GetControlMidi(30), -1);
}

TEST_F(PellixLearnTest, TestParametreMidiCoversTheLearnableNumbers)
{
    auto engine = Moteur();
    // The range runs one past both ends of the parameter numbers. The two learnable blocks hold
    // 156 and 15 numbers, which together give the 171 binding lines of a written map file.
    for (int parameter = -1; parameter <= 221; ++parameter)
    {
        const bool learnable = (parameter >= 0 && parameter <= 155) || (parameter >= 170 && parameter <= 184);
        EXPECT_EQ(engine->TestParametreMidi(parameter), learnable ? 1 : 0) << parameter;
    }
}

TEST_F(PellixLearnTest, BoundParametersAreSentToTheHost)
{
    auto engine = Moteur();
    engine->SetControlMidi(17, 74);
    // 0.5 * 127 is 63.5 and is sent as 63, so the fraction is dropped. The 7.0 sent further down
    // is held to the MIDI maximum of 127.
    engine->EnregistrementMidi(17, 0.5f);
    engine->EnregistrementMidi(18, 0.5f);  // no controller: nothing sent
    engine->EnregistrementMidi(17, 7.0f);
    ASSERT_EQ(mHote.mEnvoyes.size(), 2u);
    const VstMidiEvent& event = mHote.mEnvoyes[0];
    EXPECT_EQ(event.type, kVstMidiType);
    EXPECT_EQ(event.byteSize, 24);
    EXPECT_EQ(event.deltaFrames, 0);
    // Where plain char is signed, the status byte 0xB0 reads back as a negative number, so it is
    // compared as unsigned.
    EXPECT_EQ(static_cast<unsigned char>(event.midiData[0]), 0xB0);
    EXPECT_EQ(event.midiData[1], 74);
    EXPECT_EQ(event.midiData[2], 63);
    EXPECT_EQ(mHote.mEnvoyes[1].midiData[2], 127);
}

TEST_F(PellixLearnTest, BankSelectChoosesBankAndSubBankAndLoads)
{
    std::vector<BanqueDisque> banks;
    // The folders are not in alphabetical order: index 2 is Gamma, where sorted names would give
    // Delta. The digit in a preset name tells its sub-bank, 1 for Keys and 2 for Pads.
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
        banks.push_back({name, false,
                         {{"Keys", {{std::string(name) + "1", Parametres(name, "Keys", "p", "CUTOFF_FILTER 12 CUTOFF_FILTER 34 CUTOFF_FILTER 56 CUTOFF_FILTER 78\n")}}},
                          {"Pads", {{std::string(name) + "2", Parametres(name, "Pads", "p", "WIDTH_OSC1 2.500000e-01\n")}}}}});
    Magasin(banks);
    auto engine = Moteur();
    ASSERT_EQ(engine->GetNbrFichierCourant(), 5);
    // Controller 0 picks the bank and the menu parameter stores index / count. With four folders
    // and the All bank, index 2 becomes 2 / 5 = 0.4, and the last index, 4, becomes 0.8.
    Envoie(*engine, 0xB0, 0, 2);
    EXPECT_EQ(engine->getParameter(PellixParam::FICHIER_MENU), 0.4f);
    EXPECT_EQ(engine->GetIndiceFichier(), 2);
    char name[kPellixTailleNomMagasin];
    engine->GetNomFichier(name, engine->GetIndiceFichier());
    EXPECT_STREQ(name, "Gamma");  // the third folder
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Gamma/Keys/Gamma1"));

    // Controller 32 picks the sub-bank within the current bank. The width of 0.25 comes from the
    // Pads preset file, which shows that the preset was loaded and not merely selected.
    Envoie(*engine, 0xB0, 32, 1);
    EXPECT_EQ(engine->GetIndiceBanque(), 1);
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Gamma/Pads/Gamma2"));
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.25f);
    // A value beyond the count selects the last one.
    Envoie(*engine, 0xB0, 32, 9);
    EXPECT_EQ(engine->GetIndiceBanque(), 1);
    Envoie(*engine, 0xB0, 0, 9);
    EXPECT_EQ(engine->getParameter(PellixParam::FICHIER_MENU), 0.8f);
    EXPECT_EQ(engine->GetIndiceFichier(), 4);  // the All bank
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("All/Pads/Alpha2"));  // the stored sub-bank selector still says Pads
}

TEST_F(PellixLearnTest, ProgramChangeSelectsThePresetOfTheSubBank)
{
    Magasin({{"Alpha", false,
              {{"Keys",
                {{"One", Parametres("Alpha", "Keys", "One", "WIDTH_OSC1 1.000000e-01\n")},
                 {"Three", Parametres("Alpha", "Keys", "Three", "WIDTH_OSC1 3.000000e-01\n")},
                 {"Two", Parametres("Alpha", "Keys", "Two", "WIDTH_OSC1 2.000000e-01\n")}}}}}});
    auto engine = Moteur();
    // Program 5 is beyond the three presets and is held to the last index, so the menu stores 2 /
    // 3. The widths do not follow the list order: index 2 is \"Two\" with 0.2 and index 1 is
    // \"Three\" with 0.3.
    Envoie(*engine, 0xC0, 5, 0);
    EXPECT_EQ(engine->getParameter(PellixParam::INSTRUMENT_MENU), 2.0f / 3.0f);
    EXPECT_EQ(engine->GetIndiceInstrument(), 2);
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.2f);
    Envoie(*engine, 0xC0, 1, 0);
    EXPECT_EQ(engine->GetIndiceInstrument(), 1);
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.3f);
}

// --- The controller map file ---

TEST_F(PellixLearnTest, MapFileBindingsAndPreferences)
{
    Ecrit(ControlMidi(), "CUTOFF_FILTER 74\nRESONANCE_FILTER -1\nANIM_ON 0\n");
    {
        // The inner block ends the engine's life before the file is read back, because the rewrite
        // happens on destruction.
        auto engine = Moteur();
        EXPECT_EQ(engine->GetControlMidi(17), 74);
        EXPECT_EQ(engine->GetControlMidi(19), -1);
        EXPECT_EQ(engine->getParameter(217), 0.0f);
        // The fallback 5 differs from the stored 0, so an answer of 0 must come from the file.
        EXPECT_EQ(engine->GetPreference("ANIM_ON", 5), 0);
        EXPECT_TRUE(engine->PreferencesModifiees());
    }
    // Rewritten on destruction: every learnable parameter, then the preferences.
    const std::string written = Lit(ControlMidi());
    std::istringstream lines(written);
    std::string name;
    long value = 0;
    std::vector<std::pair<std::string, long>> entries;
    while (lines >> name >> value)
        entries.emplace_back(name, value);
    ASSERT_EQ(entries.size(), 156u + 15u + 1u);
    EXPECT_EQ(entries[0], std::make_pair(std::string("WIDTH_OSC1"), -1L));
    // Up to 155 an entry's position equals its parameter number. From there the gap in the
    // learnable numbers shifts it by 14, so entry 156 is parameter 170 and entry 170 is parameter
    // 184.
    EXPECT_EQ(entries[17], std::make_pair(std::string("CUTOFF_FILTER"), 74L));
    EXPECT_EQ(entries[155].first, "MATRIX_AMOUNT11");
    EXPECT_EQ(entries[156].first, "MIXER_ENV_PX0");
    EXPECT_EQ(entries[170].first, "MIXER_ENV_T4A");
    EXPECT_EQ(entries[171], std::make_pair(std::string("ANIM_ON"), 0L));
    EXPECT_EQ(written.back(), '\n');
}

TEST_F(PellixLearnTest, MapFileRoundTrip)
{
    {
        auto engine = Moteur();
        engine->SetControlMidi(17, 74);
        // 180 lies in the second learnable block, so the trip through the file covers both blocks.
        // Parameters 218 and 220 come back as the preferences RESIZE_ON and POPUP_WHEN_OVER.
        engine->SetControlMidi(180, 2);
        engine->SetControlMidi(19, 74);
        engine->setParameter(218, 1.0f);
        engine->setParameter(220, 0.0f);
    }
    auto engine = Moteur();
    EXPECT_EQ(engine->GetControlMidi(17), 74);
    EXPECT_EQ(engine->GetControlMidi(19), 74);
    EXPECT_EQ(engine->GetControlMidi(180), 2);
    EXPECT_EQ(engine->GetControlMidi(0), -1);
    EXPECT_EQ(engine->GetPreference("RESIZE_ON", -1), 1);
    EXPECT_EQ(engine->GetPreference("POPUP_WHEN_OVER", -1), 0);
    // A preference that was never set is not written, so the fallback is returned.
    EXPECT_EQ(engine->GetPreference("ANIM_ON", -1), -1);
}

TEST_F(PellixLearnTest, UnchangedBindingsAreNotRewritten)
{
    Ecrit(ControlMidi(), "CUTOFF_FILTER 74\n");
    {
        auto engine = Moteur();
        EXPECT_FALSE(engine->PreferencesModifiees());
    }
    // A rewrite would have listed the unbound parameters too, so the single remaining line proves
    // that the destructor left the file alone.
    EXPECT_EQ(Lit(ControlMidi()), "CUTOFF_FILTER 74\n");
}

TEST_F(PellixLearnTest, HostileMapFileLines)
{
    const struct
    {
        const char* text;
        std::vector<std::pair<int, int>> bindings;  // parameter, controller
    } cases[] = {
        // Numbers the tables cannot hold and controllers above 127 bind nothing.
        {"FICHIER_MENU 3\nFOOT_WHEEL_CONTROL 4\nCUTOFF_FILTER 200\nWIDTH_OSC1 -5\nRESONANCE_FILTER 128\n", {}},
        // A parameter that appears twice keeps the last controller only.
        {"CUTOFF_FILTER 74\nCUTOFF_FILTER 75\n", {{17, 75}}},
        // A missing value ends the reading; what came before stays.
        {"CUTOFF_FILTER 74\nRESONANCE_FILTER\n", {{17, 74}}},
        // A value without digits reads as 0, as the C library reads it.
        {"CUTOFF_FILTER 74\nRESONANCE_FILTER x\nWIDTH_OSC1 3\n", {{17, 74}, {19, 0}, {0, 3}}},
        // Unknown keys and values that are not numbers.
        {"xyz 5\nCUTOFF_FILTER 74\n\x01\x02\xff junk 9\nWIDTH_OSC1 3\n", {{17, 74}, {0, 3}}},
        {"CUTOFF_FILTER 99999999999999999999999\nWIDTH_OSC1 1\n", {{0, 1}}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        // The engine of the previous case is destroyed at the end of its turn, before this write,
        // so whatever it saved is replaced.
        Ecrit(ControlMidi(), c.text);
        auto engine = Moteur();
        int bound = 0;
        for (int parameter = 0; parameter < kPellixNbrParametresMidi; ++parameter)
            bound += engine->GetControlMidi(parameter) >= 0 ? 1 : 0;
        // The total together with the listed pairs fixes the exact set of bindings; an extra one
        // would raise the count.
        EXPECT_EQ(bound, static_cast<int>(c.bindings.size())) << c.text;
        for (const auto& binding : c.bindings)
        {
            EXPECT_EQ(engine->GetControlMidi(binding.first), binding.second) << c.text;
            EXPECT_EQ(Lies(*engine, binding.second), std::vector<int>{binding.first}) << c.text;
        }
        // A key that names no parameter and no preference is not kept, even when its line carries
        // a valid number.
        EXPECT_EQ(engine->GetPreference("xyz", -7), -7);
    }
    // A long token and a file that is one huge number are read without harm.
    Ecrit(ControlMidi(), std::string(5000, 'A') + " 3\n" + std::string(5000, '9'));
    auto engine = Moteur();
    EXPECT_EQ(engine->GetControlMidi(0), -1);
}

TEST_F(PellixLearnTest, MissingMapFileIsWrittenAndConstructionGoesOn)
{
    std::remove(ControlMidi().c_str());
    Magasin({{"Alpha", false, {{"Keys", {{"One", Parametres("Alpha", "Keys", "One", "WIDTH_OSC1 1.000000e-01\n")}}}}}});
    auto engine = Moteur();
    EXPECT_EQ(engine->GetNbrFichierCourant(), 2);
    EXPECT_EQ(engine->GetNbrBanqueCourante(), 1);
    EXPECT_EQ(engine->GetNbrInstrumentCourant(), 1);
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.1f);
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Alpha/Keys/One"));
    EXPECT_FALSE(engine->EnApprentissage());
    // The engine is still alive here, so the file was written during construction and not by the
    // destructor. It holds 156 + 15 = 171 lines, with no preference among them.
    const std::string written = Lit(ControlMidi());
    EXPECT_EQ(written.substr(0, 14), "WIDTH_OSC1 -1\n");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 171);
}

TEST_F(PellixLearnTest, AFreshStoreGetsItsSaveFolderAndMapFile)
{
    std::remove(ControlMidi().c_str());
    auto engine = Moteur();
    // No preset store is set up for this test, so the count is one and the current program is the
    // default one.
    EXPECT_EQ(engine->GetNbrFichierCourant(), 1);
    EXPECT_STREQ(engine->GetProgramme().mNom, "default");
    EXPECT_TRUE(testing_support::TempFolders::exists(ControlMidi()));
}

}  // namespace
