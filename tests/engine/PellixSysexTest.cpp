// Hardware dump import: synthetic five-voice and vector dumps become banks of
// presets with the expected names and values.
#include "EngineTestSupport.h"

#include "engine/PellixBank.h"
#include "Lumvane/presets/Encoder.h"
#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/PresetTree.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{

using engine_test::BanqueDisque;
using engine_test::Parametres;
using engine_test::PellixTest;

using Octets = std::vector<unsigned char>;

// One five-voice message of the given program with 24 data bytes.
Octets MessageHalcyn(int program, const Octets& data, int bodyLength = 49)
{
    Octets message = {0xF0, kPellixFabricantSysex, 0x01, static_cast<unsigned char>(program)};
    for (unsigned char byte : data)
    {
        // Each byte travels as two nibbles, the low one first: 0x85 is sent as 0x05, 0x08.
        // MessageVantor sends the high one first, so the two builders cannot share this step.
        message.push_back(byte & 0x0F);
        message.push_back(byte >> 4);
    }
    // The length counts from the program byte, after the three header bytes. The default 49 is
    // that byte plus 48 nibbles, so a message with 24 data bytes keeps its size here. A smaller
    // length cuts nibbles off (30 leaves 29 of them) and a larger one pads with zeros.
    message.resize(3 + static_cast<std::size_t>(bodyLength), 0);
    message.push_back(0xF7);
    return message;
}

// 82 data bytes written field by field, most significant bit first.
class BitsVantor
{
public:
    BitsVantor() : mData(kPellixOctetsVantor, 0) {}
    // Writes the low `count` bits of value, highest first, starting `position` bits into the
    // buffer. Higher bits of value are dropped. position + count must not exceed the 656 bits of
    // the buffer. Returning the object lets fields be chained.
    BitsVantor& Champ(int position, int count, int value)
    {
        for (int i = 0; i < count; ++i)
        {
            const int bit = position + i;
            const int set = (value >> (count - 1 - i)) & 1;
            // Bit 0 is the top bit of byte 0. Champ(401, 3, 4) starts in byte 50 with mask 0x40,
            // which takes the 1 of binary 100; bits 402 and 403 take the zeros. Zeros are cleared
            // explicitly, so a field may be written again with another value.
            if (set)
                mData[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
            else
                mData[bit / 8] &= static_cast<unsigned char>(~(0x80 >> (bit % 8)));
        }
        return *this;
    }
    // Letters are five-bit codes, so eight of them fill bits 490 to 529. Codes count from A = 0,
    // and 31 fills the unused places: {2, 17, 0, 18, 18, 31, 31, 31} is read back as CRASS.
    BitsVantor& Nom(const std::vector<int>& codes)
    {
        for (std::size_t i = 0; i < codes.size(); ++i)
            Champ(490 + 5 * static_cast<int>(i), 5, codes[i]);
        return *this;
    }
    const Octets& Donnees() const { return mData; }

private:
    Octets mData;
};

// Builds one message around one or more programs. `number` is the program's own number for a
// single program, or 0x64 for a dump of a hundred. The header carries no length: one program makes
// 4 + 164 + 1 = 169 bytes.
Octets MessageVantor(int number, const std::vector<BitsVantor>& programs)
{
    Octets message = {0xF0, kPellixFabricantSysex, 0x0A, static_cast<unsigned char>(number)};
    for (const BitsVantor& program : programs)
        for (unsigned char byte : program.Donnees())
        {
            // High nibble first: 0xC1 is sent as 0x0C, 0x01.
            message.push_back(byte >> 4);
            message.push_back(byte & 0x0F);
        }
    message.push_back(0xF7);
    return message;
}

// Sends a dump through a real file and the engine's import, then lets a test load a resulting
// preset by name and compare its parameters.
class PellixSysexTest : public PellixTest
{
protected:
    void SetUp() override
    {
        ControlMidiVide();
        mMoteur = Moteur();
    }

    // Returns the import's result, which the tests expect to be 0 on success and -1 when nothing
    // usable was found. `fileName` is what the bank gets its name from; it is independent of the
    // file on disk and may be null.
    int Importe(const Octets& bytes, const char* fileName, bool vector)
    {
        const std::string path = Racine() + "/dump.syx";
        std::filesystem::create_directories(Racine());
        {
            // The inner block closes the stream before the file is opened for reading. Without it,
            // bytes could still sit in the stream's buffer and the import would see a short file.
            // Truncation matters as well, since some tests import several dumps in turn.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(&mIdentite));
        // This colon path has to lead to the same file as `path`. The check is an EXPECT because a
        // fatal ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(file->Open(":Quenvar:Brimvale:Vantor:dump.syx", "rb"), ERR_NO);
        return vector ? mMoteur->ImportVantorSysex(file.get(), fileName)
                      : mMoteur->ImportHalcynSysex(file.get(), fileName);
    }

    // Loads preset `presetName` of sub-bank `subBank` of bank `bank`.
    void Charge(const char* bank, const char* subBank, const char* presetName)
    {
        PresetTree* tree = mMoteur->GetPresetTree();
        // Each level is searched by name and checked before its index is used, as a missing name
        // gives a negative index. A failed ASSERT leaves just this helper, and the calling test
        // goes on.
        const int n = tree->SearchBankName(bank);
        ASSERT_GE(n, 0) << bank;
        const int j = tree->GetBankAt(n)->SearchSubBankName(subBank);
        ASSERT_GE(j, 0) << subBank;
        const int k = tree->GetBankAt(n)->GetSubBankAt(j)->SearchPresetName(presetName);
        ASSERT_GE(k, 0) << presetName;
        mMoteur->SetIndicePreset(n, j, k, true);
        ASSERT_EQ(mMoteur->GetProgramme().mChemin,
                  std::string(bank) + "/" + subBank + "/" + presetName);
    }

    // The tolerance absorbs single-precision rounding: parameters are floats, while expected
    // quotients such as 5.0 / 127.0 are doubles.
    void Proche(int parameter, double expected)
    {
        EXPECT_NEAR(mMoteur->getParameter(parameter), expected, 1e-6) << parameter;
    }

    std::unique_ptr<Pellix> mMoteur;
};

TEST_F(PellixSysexTest, FiveVoiceProgramsBecomePresetsOfTheirBanks)
{
    Octets data(24, 0);
    // One byte holds two settings: the top bit is a switch and the low seven bits are a control.
    // 0x85 is 0x80 + 5, so the switch is on and the control becomes 5 / 127.
    data[0] = 0x85;  // SQUARE_OSC1 on, ATTACK_ENV_FILTER 5
    data[1] = 0x7F;  // SAW_OSC1 off, DECAY_ENV_FILTER 127
    data[7] = 0x80;  // UNISSON on, RELEASE_ENV_VCA 0
    data[21] = 127;  // COARSE_TUNE_OSC1
    data[22] = 100;  // COARSE_TUNE_OSC2
    data[23] = 64;   // FINE_TUNE_OSC2
    Octets other(24, 0);
    other[21] = 5;
    // The program number decides the place, not the order in the file. With eight presets to a
    // bank, 13 = 8 + 5 lands in Bank_2 as Preset_6, and 0, although second in the file, is Bank_1,
    // Preset_1.
    Octets file = MessageHalcyn(13, data);
    const Octets second = MessageHalcyn(0, other);
    file.insert(file.end(), second.begin(), second.end());
    ASSERT_EQ(Importe(file, "My Bank.syx", false), 0);

    Charge("My_Bank.syx", "Bank_2", "Preset_6");
    Proche(PellixParam::SQUARE_OSC1, 1.0);
    Proche(PellixParam::ATTACK_ENV_FILTER, 5.0 / 127.0);
    Proche(PellixParam::SAW_OSC1, 0.0);
    Proche(PellixParam::DECAY_ENV_FILTER, 1.0);
    Proche(PellixParam::UNISSON, 1.0);
    Proche(PellixParam::FINE_TUNE_OSC2, 64.0 / 127.0);
    // Coarse tunes don't follow value / 127: 127 gives 0, 100 gives 1, and the 5 of the second
    // message gives 0.0531301.
    EXPECT_EQ(mMoteur->getParameter(PellixParam::COARSE_TUNE_OSC1), 0.0f);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::COARSE_TUNE_OSC2), 1.0f);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::SYNTH_MODE), 0.0f);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::NBR_VOICES), 4.0f);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::MODE_JEUX), 0.0f);

    Charge("My_Bank.syx", "Bank_1", "Preset_1");
    EXPECT_EQ(mMoteur->getParameter(PellixParam::COARSE_TUNE_OSC1), 0.0531301f);
    EXPECT_TRUE(mMoteur->IsBankWritable(mMoteur->GetPresetTree()->SearchBankName("My_Bank.syx")));

    // The same file again: a second bank with the next free name.
    ASSERT_EQ(Importe(file, "My Bank.syx", false), 0);
    EXPECT_TRUE(mMoteur->bankNameExists("My_Bank.syx.1"));
}

// Converts a chunk without the engine, so the entries are checked as the text they are stored in.
// 5 / 127 = 0.03937008 appears as 3.937008e-02.
TEST_F(PellixSysexTest, FiveVoiceEntriesComeInTableOrder)
{
    CPellixPreset preset;
    unsigned char data[24] = {0x85};
    preset.ImportHalcynChunk(data, nullptr);
    // Fatal, because the loop below reads the first five entries by index.
    ASSERT_GE(preset.GetNbParams(), 5);
    const std::pair<const char*, const char*> first[] = {
        {"SYNTH_MODE", "0"}, {"NBR_VOICES", "4"}, {"MODE_JEUX", "0"},
        {"SQUARE_OSC1", "1.000000e+00"}, {"ATTACK_ENV_FILTER", "3.937008e-02"}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(preset.GetParamAt(i)->GetID(), first[i].first);
        EXPECT_STREQ(preset.GetParamAt(i)->GetValue(), first[i].second);
    }
    // 3 fixed entries, 22 switches, 24 controls of which 6 are encoded (4 entries each).
    EXPECT_EQ(preset.GetNbParams(), 3 + 22 + 18 + 6 * 4);
}

// Each refused file must leave the bank count unchanged and no P0 in the save folder, so a failed
// import leaves no empty bank behind.
TEST_F(PellixSysexTest, FiveVoiceFilesWithoutAValidMessageCreateNothing)
{
    const int banks = mMoteur->GetNbrFichiers();
    const Octets cases[] = {
        {},
        {0x00, 0x01, 0x7F, 0xF7},
        MessageHalcyn(1, Octets(24, 0), 30),           // short body
        MessageHalcyn(1, Octets(24, 0), 63),           // 63 bytes, then the end byte
        MessageHalcyn(1, Octets(24, 0), 70),           // too long: dropped
        {0xF0, 0x41, 0x01, 0x01, 0xF7},                // another maker
        {0xF0, kPellixFabricantSysex, 0x01, 0x01, 0x02},  // no end before the end of the file
    };
    for (const Octets& bytes : cases)
        EXPECT_EQ(Importe(bytes, "bad.syx", false), -1);
    EXPECT_EQ(mMoteur->GetNbrFichiers(), banks);
    EXPECT_FALSE(std::filesystem::exists(Sauvegarde() + "/P0"));
}

TEST_F(PellixSysexTest, AMessageWithoutItsEndByteDoesNotSwallowTheNext)
{
    // Program 2 is cut to a 20-byte body and loses its end byte, so the next start byte follows
    // directly. The import still reports success on the strength of program 9 = 8 + 1, which is
    // Bank_2, Preset_2.
    Octets broken = MessageHalcyn(2, Octets(24, 0), 20);
    broken.pop_back();  // no F7: the next F0 ends it
    const Octets good = MessageHalcyn(9, Octets(24, 0));
    broken.insert(broken.end(), good.begin(), good.end());
    ASSERT_EQ(Importe(broken, "x", false), 0);
    Charge("x", "Bank_2", "Preset_2");
}

TEST_F(PellixSysexTest, VectorDumpOfOneProgram)
{
    // Fields not written here stay zero. The values are picked so that a wrong offset, width or
    // bit order changes an expected result.
    BitsVantor program;
    program.Champ(0, 7, 40)     // WIDTH_OSC_TABLE1: w = 8
        .Champ(7, 7, 10)        // WIDTH_OSC_TABLE2: w = 10
        .Champ(28, 5, 7)        // COARSE_TUNE_OSC_TABLE1
        .Champ(76, 7, 99)       // VN_FILTER_CUT
        .Champ(97, 3, 3)        // VN_LFO1_WAVE
        .Champ(401, 3, 4)       // unison with detune 3/6
        .Champ(404, 7, 20)      // portamento
        .Champ(411, 2, 1)       // chorus on
        .Champ(434, 7, 0)       // VN_VCA_PAN1: bit 6 inverted
        .Champ(441, 7, 0x7F)    // VN_VCA_PAN2
        .Champ(566, 8, 0xC1)    // MATRIX_AMOUNT3: s = 0x41 - 128
        .Champ(574, 8, 0x05)    // MATRIX_AMOUNT4: s = 5
        .Champ(598, 10, 0x081)  // MATRIX_LINE_1: bits 0 and 7
        .Champ(618, 15, 0x7FFF) // MATRIX_LINE_3: bits 0..12 only
        .Champ(642, 2, 3)       // MATRIX_LINE_6
        .Champ(644, 3, 2)       // MATRIX_LINE_8, with MATRIX_AMOUNT8
        .Nom({2, 17, 0, 18, 18, 31, 31, 31});
    // Single programs are grouped by tens: 37 goes to Bank_3, and the preset name is the two-digit
    // number, a hyphen and the decoded letters.
    ASSERT_EQ(Importe(MessageVantor(37, {program}), "vector", true), 0);
    Charge("vector", "Bank_3", "37-CRASS");

    // The stored width is (2w + 1) / 190, so w = 8 gives 17 / 190. The engine's value is the
    // middle of one of 95 steps: 95 * 17 / 190 = 8.5 truncates to step 8, and the expected result
    // is 8.5 / 95.
    Proche(PellixParam::WIDTH_OSC_TABLE1, (static_cast<int>(95.0f * (17.0f / 190.0f)) + 0.5) / 95.0);
    Proche(PellixParam::COARSE_TUNE_OSC_TABLE1, 63.0 / 96.0);
    Proche(PellixParam::VN_FILTER_CUT, 1.0);
    Proche(PellixParam::VN_LFO1_WAVE, 3.0);
    Proche(PellixParam::UNISSON, 1.0);
    Proche(PellixParam::VOICE_DETUNE, 0.5);
    Proche(PellixParam::LEGATO_ON, 1.0);
    Proche(PellixParam::PORTAMENTO, 20.0 / 99.0);
    Proche(PellixParam::PORTAMENTO_ON, 0.5);
    Proche(PellixParam::ON_CHORUS, 1.0);
    Proche(PellixParam::DRY_WET_CHORUS, 0.5);
    // Inverting bit 6 turns 0 into 64 and 0x7F into 0x3F = 63.
    Proche(PellixParam::VN_VCA_PAN1, 64.0 / 127.0);
    Proche(PellixParam::VN_VCA_PAN2, 63.0 / 127.0);
    // Amounts run from -99 to 99 and are shifted and scaled to 0..1. Here s = 65 - 128 = -63,
    // which gives 36 / 198; the next one is (5 + 99) / 198.
    Proche(PellixParam::MATRIX_AMOUNT3, (65.0 - 128.0 + 99.0) / 198.0);
    Proche(PellixParam::MATRIX_AMOUNT4, 104.0 / 198.0);
    // Field bits are moved, not copied: bit 7 of the dump becomes bit 11 of the line while bit 0
    // stays in place.
    EXPECT_EQ(mMoteur->getIntParameter(PellixParam::MATRIX_LINE_1), (1 << 0) | (1 << 11));
    // Thirteen field bits give thirteen line bits: 0x5F7F has bits 0 to 6, 8 to 12 and 14 set. The
    // two upper bits of the field leave no trace.
    EXPECT_EQ(mMoteur->getIntParameter(PellixParam::MATRIX_LINE_3), 0x5F7F);
    EXPECT_EQ(mMoteur->getIntParameter(PellixParam::MATRIX_LINE_6), 15 + 16384);
    EXPECT_EQ(mMoteur->getIntParameter(PellixParam::MATRIX_LINE_8), 2048);
    Proche(PellixParam::MATRIX_AMOUNT8, 1.0);
    // Centred axes turn into the point (63, 65) of the pad.
    Proche(PellixParam::MIXER_ENV_PX0, 63.0 / 127.0);
    Proche(PellixParam::MIXER_ENV_PY0, 65.0 / 127.0);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::SYNTH_MODE), 1.0f);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::NBR_VOICES), 7.0f);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::MIXER_ENV_ON), 1.0f);
}

// Looks at the converted text before the engine rounds widths to its steps. A name made up of
// unused codes becomes "_", so a voice never ends up with an empty name here.
TEST_F(PellixSysexTest, VectorWidthsAndNames)
{
    CPellixPreset preset;
    BitsVantor program;
    program.Champ(0, 7, 40).Champ(7, 7, 10).Nom({31, 31, 31, 31, 31, 31, 31, 31});
    preset.ImportVantorChunk(program.Donnees().data(), nullptr);
    EXPECT_STREQ(preset.GetNomVoix(), "_");
    // A missing entry gives an empty string, which matches none of the expected values and so
    // fails the comparison.
    const auto value = [&](const char* name) {
        for (int i = 0; i < preset.GetNbParams(); ++i)
            if (std::strcmp(preset.GetParamAt(i)->GetID(), name) == 0)
                return std::string(preset.GetParamAt(i)->GetValue());
        return std::string();
    };
    char expected[32];
    // The division is done in float and then widened, because the exact double quotient could
    // differ in the printed digits.
    std::snprintf(expected, sizeof expected, "%e", static_cast<double>(17.0f / 190.0f));
    EXPECT_EQ(value("WIDTH_OSC_TABLE1"), expected);
    std::snprintf(expected, sizeof expected, "%e", static_cast<double>(21.0f / 190.0f));
    EXPECT_EQ(value("WIDTH_OSC_TABLE2"), expected);
    EXPECT_EQ(value("MATRIX_LINE_5"), "0");
    EXPECT_EQ(value("NBR_VOICES"), "7");
}

TEST_F(PellixSysexTest, VectorDumpOfAHundredPrograms)
{
    std::vector<BitsVantor> programs(100);
    // Every program gets its own cutoff and a first letter that repeats after 26, so a program
    // stored in the wrong place shows up. For 47 the letter is 47 - 26 = 21, V, and the cutoff is
    // 47 / 99.
    for (int i = 0; i < 100; ++i)
        programs[i].Nom({i % 26, 0, 31, 31, 31, 31, 31, 31}).Champ(76, 7, i % 100);
    ASSERT_EQ(Importe(MessageVantor(0x64, programs), "hundred", true), 0);
    PresetTree* tree = mMoteur->GetPresetTree();
    const int n = tree->SearchBankName("hundred");
    ASSERT_GE(n, 0);
    ASSERT_EQ(tree->GetNbSubBank(n), 10);
    for (int j = 0; j < 10; ++j)
    {
        EXPECT_STREQ(tree->GetSubBankName(n, j), ("Bank_" + std::to_string(j)).c_str());
        ASSERT_EQ(tree->GetNbPresets(n, j), 10);
        for (int k = 0; k < 10; ++k)
        {
            // Programs fill ten sub-banks of ten in dump order, so j and k are the two digits of
            // the program's position.
            const int i = 10 * j + k;
            const std::string name = std::to_string(j) + std::to_string(k) + "-" +
                                     std::string(1, static_cast<char>('A' + i % 26)) + "A";
            EXPECT_STREQ(tree->GetPresetName(n, j, k), name.c_str());
        }
    }
    Charge("hundred", "Bank_4", "47-VA");
    Proche(PellixParam::VN_FILTER_CUT, 47.0 / 99.0);
}

TEST_F(PellixSysexTest, VectorFilesWithoutACompleteMessageCreateNothing)
{
    const int banks = mMoteur->GetNbrFichiers();
    // 169 bytes lose their last ten, which takes away the end byte and nine nibbles of data.
    Octets truncated = MessageVantor(1, {BitsVantor()});
    truncated.resize(truncated.size() - 10);
    // Announces a hundred programs but carries 99. The message is otherwise well formed and
    // properly ended, so its length alone must get it refused.
    Octets hundredShort = MessageVantor(0x64, std::vector<BitsVantor>(99));
    const Octets cases[] = {
        {},
        {0x00, 0x7F, 0x0A},
        {0xF0, kPellixFabricantSysex, 0x01, 0x00},
        {0xF0, kPellixFabricantSysex, 0x0A},
        truncated,
        hundredShort,
    };
    for (const Octets& bytes : cases)
        EXPECT_EQ(Importe(bytes, "bad", true), -1);
    EXPECT_EQ(mMoteur->GetNbrFichiers(), banks);
}

TEST_F(PellixSysexTest, OnlyTheFirstVectorMessageIsImported)
{
    BitsVantor a, b;
    a.Nom({0, 0, 0, 0, 0, 0, 0, 0});
    b.Nom({1, 1, 1, 1, 1, 1, 1, 1});
    // The stray start byte is followed by 0x00 instead of the maker's byte. The search has to go
    // on past it to the real message.
    Octets file = {0x12, 0xF0, 0x00};
    const Octets first = MessageVantor(5, {a});
    const Octets second = MessageVantor(6, {b});
    file.insert(file.end(), first.begin(), first.end());
    file.insert(file.end(), second.begin(), second.end());
    ASSERT_EQ(Importe(file, "two", true), 0);
    const int n = mMoteur->GetPresetTree()->SearchBankName("two");
    ASSERT_GE(n, 0);
    EXPECT_EQ(mMoteur->GetPresetTree()->GetNbSubBank(n), 1);
    // Program 5 is preset 0 of its sub-bank: no empty places are made for the numbers before it.
    EXPECT_STREQ(mMoteur->GetPresetTree()->GetPresetName(n, 0, 0), "05-AAAAAAAA");
}

TEST_F(PellixSysexTest, BankNamesFromFileNames)
{
    Octets file = MessageHalcyn(0, Octets(24, 0));
    // Spaces, slashes and the non-ASCII byte become underscores, while the other punctuation shown
    // is kept. Names are cut to 32 characters, and an empty one falls back to Sysex.
    const std::pair<const char*, const char*> names[] = {
        {"My Bank.syx", "My_Bank.syx"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"a&b(c)+d-e.f_g h\xe9", "a&b(c)+d-e.f_g_h_"},
        {"0123456789012345678901234567890123456789", "01234567890123456789012345678901"},
        {"", "Sysex"},
    };
    for (const auto& name : names)
    {
        ASSERT_EQ(Importe(file, name.first, false), 0) << name.first;
        EXPECT_TRUE(mMoteur->bankNameExists(name.second)) << name.first;
    }
    // A null name takes the same fallback as an empty one. Sysex exists by now from the loop,
    // hence the suffix.
    ASSERT_EQ(Importe(file, nullptr, false), 0);
    EXPECT_TRUE(mMoteur->bankNameExists("Sysex.1"));
}

TEST(PellixRotation, RotatesAboutItsCentreWithScaling)
{
    Rotation rotation;
    // The angle is close to a quarter of pi and the scale close to the square root of 2. The
    // offset (64, 0) from the centre therefore becomes (64, 64), while the centre itself stays
    // put.
    rotation.initRotation(0.785379, 63, 63, 1.4142135);
    float X = 0.0f, Y = 0.0f;
    rotation.rotate(63.0f, 63.0f, X, Y);
    EXPECT_NEAR(X, 63.0f, 1e-3);
    EXPECT_NEAR(Y, 63.0f, 1e-3);
    rotation.rotate(127.0f, 63.0f, X, Y);
    // The angle is about 0.00002 short of a quarter turn's half, which moves this point by about
    // 0.0012. The tolerance of 0.001 used for the centre would be too tight.
    EXPECT_NEAR(X, 63.0f + 64.0f, 0.01f);
    EXPECT_NEAR(Y, 63.0f + 64.0f, 0.01f);
}

TEST(PellixBits, ExtractBitsReadsMostSignificantFirst)
{
    unsigned char data[kPellixOctetsVantor] = {0xA5, 0x0F};
    int value = 0;
    // The return value is the position after the field, ready for the next read. 0xA5 is 1010
    // 0101, so the first three bits are 101 = 5.
    EXPECT_EQ(CPellixPreset::extractBits(data, 0, 3, &value), 3);
    EXPECT_EQ(value, 5);
    // Crosses a byte border: the low half of 0xA5 and the high half of 0x0F give 0101 0000.
    EXPECT_EQ(CPellixPreset::extractBits(data, 4, 8, &value), 12);
    EXPECT_EQ(value, 0x50);
    // Starts two bits before the end and asks for six. The result must be 0, and since `value`
    // still holds 0x50, leaving it unwritten would fail too.
    CPellixPreset::extractBits(data, kPellixOctetsVantor * 8 - 2, 6, &value);
    EXPECT_EQ(value, 0);
}

}  // namespace
