// Hardware SysEx bank import: five-voice program dumps and vector program dumps
// become one new user bank of the Pellix store.
#include "engine/Pellix.h"
#include "engine/PellixBank.h"

#include "engine/PellixCatalogue.h"
#include "engine/PellixCourbes.h"
#include "Lumvane/presets/Encoder.h"
#include "QuenvarPresets/PresetTree.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace PellixParam;

namespace
{

// Five-voice message: F0, the maker's byte, 01, then the body up to its end byte.
constexpr unsigned char kDebutSysex = 0xF0;
constexpr unsigned char kModeleHalcyn = 0x01;
constexpr unsigned char kModeleVantor = 0x0A;
// One program byte, then two bytes for each of the 24 program bytes: 1 + 2 * 24 = 49.
constexpr int kCorpsHalcyn = 49;
// Size of the body buffer. It exceeds the valid length, so a somewhat wrong message is still
// collected whole and turned down by the length check.
constexpr int kCorpsMaximum = 63;
constexpr unsigned char kVantorCent = 0x64;  // "d": a dump of 100 programs
// Each program byte is sent as two bytes holding four bits each.
constexpr int kOctetsLusVantor = 2 * kPellixOctetsVantor;

// The bytes of a dump file, one at a time. A byte looked at may be given back once:
// the byte that ends or breaks off one message may start the next.
class CLecteurSysex
{
public:
    explicit CLecteurSysex(CCPFileIO* file) : mFichier(file) {}

    // 1 with the next byte in Octet(), else the file's result (ERR_EOF at its end).
    int Suivant()
    {
        // The byte given back is still in mOctet, so clearing the flag is enough and the file is
        // not read.
        if (mRendu)
        {
            mRendu = false;
            return 1;
        }
        return mFichier->Read(&mOctet, 1, 1);
    }
    // Only one byte can wait: a second call before the next Suivant changes nothing. Call it only
    // after a Suivant that returned 1.
    void Rends() { mRendu = true; }
    unsigned char Octet() const { return mOctet; }

    // Reads up to and through the next header F0, the maker's byte, `model`: 1 when
    // one was found, else the result of the read that failed.
    int ChercheEntete(unsigned char model)
    {
        // Each mismatch gives its byte back, since that byte may itself be an F0. With F0 F0
        // followed by the maker's byte and the model, the second F0 fails the maker test, is read
        // again as a start, and the header is found. After a return of 1, the next byte read is
        // the first one after the model.
        for (;;)
        {
            int read = Suivant();
            if (read != 1)
                return read;
            if (mOctet != kDebutSysex)
                continue;
            if ((read = Suivant()) != 1)
                return read;
            if (mOctet != kPellixFabricantSysex)
            {
                Rends();
                continue;
            }
            if ((read = Suivant()) != 1)
                return read;
            if (mOctet != model)
            {
                Rends();
                continue;
            }
            return 1;
        }
    }

private:
    CCPFileIO* mFichier;
    unsigned char mOctet = 0;
    bool mRendu = false;
};

constexpr float kCoarse[48] = {
    0.0f,      0.0254381f, 0.0531301f, 0.0749296f, 0.0953159f, 0.109093f, 0.12566f,  0.148192f,
    0.170202f, 0.1872f,    0.208393f,  0.241436f,  0.247775f,  0.276435f, 0.306861f, 0.329475f,
    0.339673f, 0.355278f,  0.370856f,  0.397612f,  0.422932f,  0.434718f, 0.464495f, 0.481406f,
    0.500776f, 0.532047f,  0.547446f,  0.558122f,  0.58621f,   0.61323f,  0.622837f, 0.649113f,
    0.669628f, 0.690603f,  0.71046f,   0.740738f,  0.763115f,  0.782257f, 0.802695f, 0.834246f,
    0.834983f, 0.860367f,  0.892197f,  0.917603f,  0.930686f,  0.956455f, 0.961232f, 0.987838f,
};

struct SCoarseTuneMap
{
    // Each of the 48 positions covers two neighbouring values, so 10 and 11 both give kCoarse[5],
    // 0.109093. Values 96..126 hold 1 and 127 holds 0. The table is built at compile time.
    float values[128];
    constexpr SCoarseTuneMap() : values()
    {
        for (int k = 0; k < 48; ++k)
            values[2 * k] = values[2 * k + 1] = kCoarse[k];
        for (int i = 96; i < 127; ++i)
            values[i] = 1.0f;
        values[127] = 0.0f;
    }
};
constexpr SCoarseTuneMap kCoarseTuneTable;

// Destination bit numbers of the vector program's modulation fields.
constexpr int lfo1_dest_index[] = {0, 1, 2, 3, 6, 4, 5, 11, 10, 14};
// Position in these tables is the bit number in the dump field, and the entry is the bit number in
// the matrix mask. Their order is therefore part of the dump format. This one differs from the
// first LFO's table at positions 7 and 8.
constexpr int lfo2_dest_index[] = {0, 1, 2, 3, 6, 4, 5, 9, 8, 14};
constexpr int pressure_dest_index[] = {0, 1, 2, 3, 6, 4, 5, 9, 8, 11, 10, 12, 14};
constexpr int velo_dest_index[] = {7, 4, 5, 13, 14};
constexpr int keyb_dest_index[] = {6, 4, 5, 14};

// Moves each set bit of the field to the place its table gives. With velo_dest_index, a field of
// 17 has bits 0 and 4 set, which become bits 7 and 14: 128 + 16384 = 16512. The array length sets
// how many bits are examined; higher ones are ignored.
template <int N>
int Masque(int field, const int (&table)[N])
{
    int mask = 0;
    for (int bit = 0; bit < N; ++bit)
        if ((field >> bit) & 1)
            mask |= 1 << table[bit];
    return mask;
}

char CaractereVoix(int code)
{
    // Codes 0..25 give A..Z and 26..30 give 1..5, so 27 becomes "2". The remaining five-bit code,
    // 31, becomes the underscore.
    if (code <= 25)
        return static_cast<char>('A' + code);
    if (code <= 30)
        return static_cast<char>('1' + code - 26);
    return '_';
}

// Characters a bank name made from a file name keeps; every other becomes "_".
bool CaractereNomBanque(unsigned char c)
{
    // Plain range comparisons keep the answer independent of the locale. Spaces, slashes and bytes
    // above 127 are refused.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '&' || c == '(' ||
           c == ')' || c == '+' || c == '-' || c == '.' || c == '_';
}

}  // namespace

float PellixCoarseTune(int value)
{
    // Values outside the table are held at its ends before indexing.
    return kCoarseTuneTable.values[value < 0 ? 0 : (value > 127 ? 127 : value)];
}

// Entry i belongs to byte i of the program: the byte's top bit sets the switch named here and its
// low seven bits the control at the same position in the next table. -1 means the top bit is
// ignored. Both tables follow the byte order of the dump and must be changed together.
const int sHalcynChunkSwitchs[kPellixOctetsHalcyn] = {
    SQUARE_OSC1, SAW_OSC1,    SYNCHRO_OSC1, SAW_OSC2,     TRIANGLE_OSC2, SQUARE_OSC2, KEYB_OSC2, UNISSON,
    POLY_FREQ_A, POLY_PW_A,   POLY_FILTRE,  SAW_LFO,      TRIANGLE_LFO,  SQUARE_LFO,  KEYB_FILTER, RELEASE_ON,
    WHEEL_FREQ_A, WHEEL_FREQ_B, WHEEL_PW_A, WHEEL_PW_B,   WHEEL_FILTRE,  LOFREQ_OSC2, -1,        -1,
};

const int sHalcynChunkControls[kPellixOctetsHalcyn] = {
    ATTACK_ENV_FILTER, DECAY_ENV_FILTER, SUSTAIN_ENV_FILTER, RELEASE_ENV_FILTER,
    ATTACK_ENV_VCA,    DECAY_ENV_VCA,    SUSTAIN_ENV_VCA,    RELEASE_ENV_VCA,
    CUTOFF_FILTER,     AMOUNT_ENVELOPPE_FILTER, MIXER_OSCB,  WIDTH_OSC2,
    MIXER_OSCA,        WIDTH_OSC1,       MIXER_NOISE,        RESONANCE_FILTER,
    PORTAMENTO,        SPEED_LFO,        WHEEL_LFO_NOISE,    POLY_OSC_B,
    POLY_ENV_FILTER,   COARSE_TUNE_OSC1, COARSE_TUNE_OSC2,   FINE_TUNE_OSC2,
};

// --- Rotation ---

void Rotation::initRotation(double angle, double cx, double cy, double scale)
{
    // Builds a 2 x 3 matrix that turns and scales about the point (cx, cy). The offsets m2 and m5
    // are chosen so that this point maps onto itself, up to rounding.
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    m0 = static_cast<float>(scale * c);
    m1 = static_cast<float>(-scale * s);
    m2 = static_cast<float>(cx - scale * cx * c + scale * cy * s);
    m3 = static_cast<float>(scale * s);
    m4 = static_cast<float>(scale * c);
    m5 = static_cast<float>(cy - scale * cx * s - scale * cy * c);
}

void Rotation::rotate(float x, float y, float& X, float& Y) const
{
    X = x * m0 + y * m1 + m2;
    Y = x * m3 + y * m4 + m5;
}

// --- Presets ---

CPellixPreset::CPellixPreset() : CPreset()
{
    // The angle is about a quarter of pi and the scale about the square root of 2, so each factor
    // comes out near 1 in size. In effect X is about x - y + 63 and Y about x + y - 63.
    mRotation.initRotation(0.785379, 63, 63, 1.4142135);
    // Keeps the voice name terminated even when no vector import fills it.
    std::memset(mNomVoix, 0, sizeof mNomVoix);
}

CPellixPreset::~CPellixPreset() = default;

void CPellixPreset::AddParameter(int, const char* name, int value)
{
    char text[16];
    // to_chars writes no terminator, so one byte is held back for the zero added below. Sixteen
    // bytes are ample for a 32-bit integer with its sign. The first argument, the kind, is not
    // read.
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = 0;
    AddParam(new CParam(name, text));
}

void CPellixPreset::AddParameter(int parameter, int value, int divisor, Pellix*)
{
    // The division is done in floating point, so 50 over 99 gives about 0.505. The divisor must
    // not be 0; codes and masks use 1 to pass through unchanged.
    AddParameterValue(parameter, static_cast<float>(value) / static_cast<float>(divisor));
}

void CPellixPreset::AddParameterValue(int parameter, float x)
{
    // The catalogue decides the name and the stored form of the parameter. A number it does not
    // know is skipped without an error, and so is a kind that none of the branches below handles.
    const SPellixParam* row = CPellixCatalogue::Row(parameter);
    if (row == nullptr)
        return;
    long index = -1;
    const int kind = CPellixCatalogue::GetTypeParametre(row->mFileName, &index);
    char text[64];
    if (kind == PellixKind::kFloat)
    {
        CPellixCatalogue::TexteFloat(x, text, sizeof text);
        AddParam(new CParam(row->mFileName, text));
    }
    else if (kind == PellixKind::kInt)
    {
        AddParameter(kind, row->mFileName, CPellixCourbes::Tronque(x));
    }
    else if (kind == PellixKind::kEncodedFloat)
    {
        int codes[4];
        // An encoded float is stored as four integer entries under the same name, added in the
        // order the encoder returns them.
        Encoder::getInstance()->encodeFloat(x, codes[0], codes[1], codes[2], codes[3]);
        for (int code : codes)
            AddParameter(kind, row->mFileName, code);
    }
}

int CPellixPreset::extractBits(const unsigned char* data, int position, int count, int* value)
{
    // Bits are numbered from the top of the first byte. Reading 3 bits at position 6 takes the two
    // lowest bits of data[0] and then the highest of data[1], the first one read becoming the most
    // significant.
    int result = 0;
    for (int i = 0; i < count; ++i)
    {
        const int bit = position + i;
        int set = 0;
        // Bits outside the program buffer count as 0 and are not read, so `data` must hold
        // kPellixOctetsVantor bytes but the position may run past them.
        if (bit >= 0 && bit < kPellixOctetsVantor * 8)
            set = (data[bit / 8] >> (7 - bit % 8)) & 1;
        result = (result << 1) | set;
    }
    *value = result;
    return position + count;
}

void CPellixPreset::ImportHalcynChunk(const unsigned char* data, Pellix*)
{
    // These settings have no byte in the dump, so fixed values are written under their names
    // directly, without a catalogue lookup.
    AddParameter(PellixKind::kFloat, "SYNTH_MODE", 0);
    AddParameter(PellixKind::kFloat, "NBR_VOICES", 4);
    AddParameter(PellixKind::kFloat, "MODE_JEUX", 0);
    for (int i = 0; i < kPellixOctetsHalcyn; ++i)
    {
        const unsigned char byte = data[i];
        // One byte carries two settings. For the first byte, 0xC0 turns SQUARE_OSC1 on and sets
        // ATTACK_ENV_FILTER to 64 / 127, about 0.504.
        if (sHalcynChunkSwitchs[i] >= 0)
            AddParameterValue(sHalcynChunkSwitchs[i], (byte & 0x80) != 0 ? 1.0f : 0.0f);
        const int control = sHalcynChunkControls[i];
        const int v = byte & 0x7F;
        // Coarse tuning goes through its own table because its steps are unevenly spaced; the
        // other controls are simply divided by 127.
        if (control == COARSE_TUNE_OSC1 || control == COARSE_TUNE_OSC2)
            AddParameterValue(control, PellixCoarseTune(v));
        else
            AddParameterValue(control, static_cast<float>(v) / 127.0f);
    }
}

void CPellixPreset::ImportVantorChunk(const unsigned char* data, Pellix* engine)
{
    AddParameter(PellixKind::kFloat, "NBR_VOICES", 7);
    AddParameter(PellixKind::kFloat, "SYNTH_MODE", 1);
    AddParameter(PellixKind::kFloat, "MODE_JEUX", 0);
    AddParameter(PellixKind::kFloat, "MIXER_ENV_ON", 1);

    int v = 0;
    int position = 0;
    // `field` reads at the current position and advances it, while `at` jumps to a fixed bit
    // first. Both leave the result in the shared `v`.
    const auto field = [&](int count) {
        position = extractBits(data, position, count, &v);
        return v;
    };
    const auto at = [&](int bit, int count) {
        position = bit;
        return field(count);
    };
    // Reads a seven-bit field on a scale where 99 means 1.0. A larger raw value is stored above 1
    // and is held at 1 when a normalised parameter is applied.
    const auto sur99 = [&](int parameter, int bit) { AddParameter(parameter, at(bit, 7), 99, engine); };

    const int widths[] = {WIDTH_OSC_TABLE1, WIDTH_OSC_TABLE2, WIDTH_OSC_TABLE3, WIDTH_OSC_TABLE4};
    for (int i = 0; i < 4; ++i)
    {
        const int raw = at(7 * i, 7);
        // Raw values 32 and up lose 32, so 40 gives w = 8 and is stored as 17 / 190, about 0.089.
        // Since (2w + 1) / 190 equals (w + 0.5) / 95, the value sits in the middle of a step, away
        // from its edges.
        const int w = raw > 31 ? raw - 32 : raw;
        AddParameter(widths[i], 2 * w + 1, 190, engine);
    }
    const int coarse[] = {COARSE_TUNE_OSC_TABLE1, COARSE_TUNE_OSC_TABLE2, COARSE_TUNE_OSC_TABLE3,
                          COARSE_TUNE_OSC_TABLE4};
    // The five-bit value n becomes (2n + 49) / 96, the middle of step 24 + n out of 48. For n = 12
    // this is 73 / 96, about 0.76.
    for (int i = 0; i < 4; ++i)
        AddParameter(coarse[i], 2 * at(28 + 5 * i, 5) + 49, 96, engine);
    const int fine[] = {FINE_TUNE_OSC_TABLE1, FINE_TUNE_OSC_TABLE2, FINE_TUNE_OSC_TABLE3, FINE_TUNE_OSC_TABLE4};
    for (int i = 0; i < 4; ++i)
        sur99(fine[i], 48 + 7 * i);
    sur99(VN_FILTER_CUT, 76);
    sur99(VN_FILTER_REZ, 83);
    sur99(VN_FILTER_AMOUNT, 90);
    // A divisor of 1 stores the three-bit code as it is, 0..7.
    AddParameter(VN_LFO1_WAVE, at(97, 3), 1, engine);
    AddParameter(VN_LFO2_WAVE, at(100, 3), 1, engine);
    sur99(VN_LFO1_RATE, 103);
    sur99(VN_LFO2_RATE, 110);
    const int times2[] = {TEMPS_POINT1_ENV2, TEMPS_POINT2_ENV2, TEMPS_POINT3_ENV2, TEMPS_POINT4_ENV2,
                          TEMPS_POINT4A_ENV2};
    // Fields are packed without gaps: five seven-bit times from bit 117 end at bit 151, and the
    // levels start at 152. Changing one width would shift every later position.
    for (int i = 0; i < 5; ++i)
        sur99(times2[i], 117 + 7 * i);
    const int levels2[] = {NIVEAU_POINT0_ENV2, NIVEAU_POINT1_ENV2, NIVEAU_POINT2_ENV2, NIVEAU_POINT3_ENV2};
    for (int i = 0; i < 4; ++i)
        sur99(levels2[i], 152 + 7 * i);
    AddParameter(VN_ENV2_LOOP_MODE, at(180, 3), 1, engine);
    AddParameter(VN_ENV2_LOOP_REPEAT, at(183, 3), 1, engine);
    const int times1[] = {TEMPS_POINT1_ENV1, TEMPS_POINT2_ENV1, TEMPS_POINT3_ENV1, TEMPS_POINT4_ENV1,
                          TEMPS_POINT4A_ENV1};
    for (int i = 0; i < 5; ++i)
        sur99(times1[i], 186 + 7 * i);
    const int levels1[] = {NIVEAU_POINT0_ENV1, NIVEAU_POINT1_ENV1, NIVEAU_POINT2_ENV1, NIVEAU_POINT3_ENV1,
                           NIVEAU_POINT4_ENV1};
    for (int i = 0; i < 5; ++i)
        sur99(levels1[i], 221 + 7 * i);
    AddParameter(VN_ENV1_LOOP_MODE, at(256, 3), 1, engine);
    AddParameter(VN_ENV1_LOOP_REPEAT, at(259, 3), 1, engine);
    // Counts on the five mixer times having consecutive parameter numbers, as AppliqueParametre
    // does.
    for (int i = 0; i < 5; ++i)
        sur99(MIXER_ENV_T1 + i, 262 + 7 * i);

    // The joystick's two diagonal axes become the pad's X and Y.
    int axisA[5], axisB[5];
    // Flipping bit 6 turns a signed seven-bit number into one counted from 0: raw 64 (-64) becomes
    // 0, raw 0 becomes 64 and raw 63 becomes 127.
    for (int i = 0; i < 5; ++i)
        axisA[i] = at(297 + 7 * i, 7) ^ 0x40;
    for (int i = 0; i < 5; ++i)
        axisB[i] = at(332 + 7 * i, 7) ^ 0x40;
    for (int i = 0; i < 5; ++i)
    {
        float X = 0.0f, Y = 0.0f;
        mRotation.rotate(static_cast<float>(axisA[i]), static_cast<float>(axisB[i]), X, Y);
        int x = CPellixCourbes::Tronque(X);
        int y = CPellixCourbes::Tronque(Y);
        // The turned square reaches beyond the pad, so the results are limited to 0..127. Axes of
        // 127 and 0 give an X of about 190, which is held at 127, and a Y of about 64.
        x = x <= 0 ? 0 : (x >= 127 ? 127 : x);
        y = y <= 0 ? 0 : (y >= 127 ? 127 : y);
        AddParameter(MIXER_ENV_PX0 + 2 * i, x, 127, engine);
        AddParameter(MIXER_ENV_PY0 + 2 * i, y, 127, engine);
    }
    AddParameter(MIXER_ENV_LOOP_MODE, at(367, 3), 1, engine);
    AddParameter(MIXER_ENV_LOOP_REPEAT, at(370, 3), 1, engine);

    // The value 0 means no unison. Values 1..7 turn it on and spread the detune over 0..6 sixths,
    // so 4 gives 3 / 6 = 0.5. LEGATO_ON is written only in the unison branch.
    const int unison = at(401, 3);
    if (unison > 0)
    {
        AddParameter(UNISSON, 1, 1, engine);
        AddParameter(VOICE_DETUNE, unison - 1, 6, engine);
        AddParameter(LEGATO_ON, 1, 1, engine);
    }
    else
    {
        AddParameter(UNISSON, 0, 1, engine);
        AddParameter(VOICE_DETUNE, 0, 1, engine);
    }
    const int glide = at(404, 7);
    AddParameter(PORTAMENTO, glide, 99, engine);
    // 0.5 lies in the middle third that AppliqueParametre reads as portamento mode 1. With no
    // glide time the switch is not written.
    if (glide > 0)
        AddParameterValue(PORTAMENTO_ON, 0.5f);
    // Any nonzero value of the two bits turns the chorus on at a fixed half mix. Its rate and
    // depth are stored further down in either case.
    if (at(411, 2) > 0)
    {
        AddParameter(ON_CHORUS, 1, 1, engine);
        AddParameterValue(DRY_WET_CHORUS, 0.5f);
    }
    else
    {
        AddParameter(ON_CHORUS, 0, 1, engine);
    }
    sur99(RATE_CHORUS, 413);
    sur99(DEPTH_CHORUS, 420);
    sur99(VN_VCA_VOL, 427);
    // The pan is signed in the dump, so the same bit flip as for the joystick puts raw 0 at 64 /
    // 127, about the middle. Eight voices are written, with consecutive parameter numbers.
    for (int i = 0; i < 8; ++i)
        AddParameter(VN_VCA_PAN1 + i, at(434 + 7 * i, 7) ^ 0x40, 127, engine);

    for (int i = 0; i < 8; ++i)
        mNomVoix[i] = CaractereVoix(at(490 + 5 * i, 5));
    mNomVoix[8] = 0;
    // Cuts the trailing underscores, so "BASS____" becomes "BASS". Those inside the name stay, and
    // the first character is kept even if it is an underscore, so the name cannot end up empty.
    for (int i = 7; i > 0 && mNomVoix[i] == '_'; --i)
        mNomVoix[i] = 0;

    sur99(MATRIX_AMOUNT1, 552);
    sur99(MATRIX_AMOUNT2, 559);
    for (int i = 0; i < 4; ++i)
    {
        const int raw = at(566 + 8 * i, 8);
        const int s = (raw & 0x80) != 0 ? (raw & 0x7F) - 128 : (raw & 0x3F);
        AddParameter(MATRIX_AMOUNT3 + i, s + 99, 198, engine);
    }
    AddParameter(MATRIX_LINE_1, Masque(at(598, 10), lfo1_dest_index), 1, engine);
    AddParameter(MATRIX_LINE_2, Masque(at(608, 10), lfo2_dest_index), 1, engine);
    // The field is 15 bits wide but its first two carry no destination; the remaining 13 match the
    // table's entries. The resulting masks pass through a float on the way to the preset, which
    // holds integers of this size exactly.
    AddParameter(MATRIX_LINE_3, Masque(at(618, 15) & 0x1FFF, pressure_dest_index), 1, engine);
    AddParameter(MATRIX_LINE_4, Masque(at(633, 5), velo_dest_index), 1, engine);
    AddParameter(MATRIX_LINE_5, Masque(at(638, 4), keyb_dest_index), 1, engine);
    const int line6 = at(642, 2);
    // Bit 0 stands for four destinations at once (15 is bits 0..3) and bit 1 for mask bit 14, so a
    // field of 3 gives 16399.
    AddParameter(MATRIX_LINE_6, ((line6 & 1) != 0 ? 15 : 0) + ((line6 & 2) != 0 ? 16384 : 0), 1, engine);
    const int line8 = at(644, 3);
    AddParameter(MATRIX_LINE_8, ((line8 & 1) != 0 ? 512 : 0) + ((line8 & 2) != 0 ? 2048 : 0), 1, engine);
    // This line's amount is not in the dump. It is the kind AmountLigne passes on unchanged, so 1
    // means full depth.
    if (line8 != 0)
        AddParameter(MATRIX_AMOUNT8, 1, 1, engine);
}

// --- Banks ---

CPellixBank::CPellixBank(PluginSpecific* identity) : CBank(identity) {}

CPellixBank::~CPellixBank() = default;

CSubBank* CPellixBank::SousBanque(int bankNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, "Bank_%d", bankNumber);
    // Looking the sub-bank up by name first lets programs of the same bank arrive in any order, or
    // spread over several messages, without creating it twice.
    const int found = SearchSubBankName(name);
    if (found >= 0)
        return GetSubBankAt(found);
    CSubBank* subBank = new CSubBank(mPluginSpecific);
    subBank->SetName(name);
    AddSubBank(subBank, mPath, false);
    return subBank;
}

void CPellixBank::ImportHalcynChunk(int bankNumber, int presetNumber, const unsigned char* data, Pellix* engine)
{
    CSubBank* subBank = SousBanque(bankNumber);
    CPellixPreset* preset = new CPellixPreset();
    char name[32];
    std::snprintf(name, sizeof name, "Preset_%d", presetNumber);
    preset->SetName(name);
    preset->ImportHalcynChunk(data, engine);
    subBank->AddPreset(preset, mPath, subBank->GetIndex(), false);
}

void CPellixBank::ImportVantorChunk(int bankNumber, int presetNumber, const unsigned char* data, Pellix* engine)
{
    CSubBank* subBank = SousBanque(bankNumber);
    CPellixPreset* preset = new CPellixPreset();
    // The program is read before the preset is named, because the name ends with the voice name
    // taken from the dump. Bank 4, preset 7 gives a name starting with "47-".
    preset->ImportVantorChunk(data, engine);
    char name[48];
    std::snprintf(name, sizeof name, "%.1d%.1d-%s", bankNumber, presetNumber, preset->GetNomVoix());
    preset->SetName(name);
    subBank->AddPreset(preset, mPath, subBank->GetIndex(), false);
}

int CPellixBank::EndImportSysex()
{
    return CreateBankDirectory();
}

int CPellixBank::NombrePresets() const
{
    int count = 0;
    for (int j = 0; j < GetNbSubBank(); ++j)
        count += GetSubBankAt(j)->GetNbPresets();
    return count;
}

// --- The engine's import operations ---

CPellixBank* Pellix::CreeBanqueSysex(const char* fileName)
{
    // A null file name is treated as an empty one, and an empty one becomes "Sysex" below. The
    // name is cut to 32 bytes before its characters are checked.
    std::string name = fileName != nullptr ? fileName : "";
    if (name.size() > 32)
        name.resize(32);
    for (char& c : name)
        if (!CaractereNomBanque(static_cast<unsigned char>(c)))
            c = '_';
    if (name.empty())
        name = "Sysex";
    CPellixBank* bank = new CPellixBank(mIdentite);
    bank->SetName(NomBanqueUnique(name, "%s.%d").c_str());
    return bank;
}

int Pellix::TermineBanqueSysex(CPellixBank* bank)
{
    // Takes over the bank: it is deleted on failure and passed to the engine on success, so the
    // caller must give up its pointer first. The count is tested first, so no directory is created
    // for a bank without presets.
    if (bank->NombrePresets() == 0 || bank->EndImportSysex() != 0)
    {
        delete bank;
        return -1;
    }
    AjouteBanqueImportee(bank);
    return 0;
}

bool Pellix::importPreset5Sysex(CPellixBank* bank, unsigned char* body, int length)
{
    // The length is checked before the bank because the caller has no bank until a body of the
    // right length has arrived. A false result drops this message only.
    if (length != kCorpsHalcyn)
    {
        std::printf("Bad data size for import (%d should be 50) \n", length);
        return false;
    }
    if (bank == nullptr)
        return false;
    unsigned char data[kPellixOctetsHalcyn];
    // Each pair arrives low half first: bytes 0x0A and 0x03 become 0x3A. The cast discards what
    // the shift pushes above eight bits.
    for (int i = 0; i < kPellixOctetsHalcyn; ++i)
        data[i] = static_cast<unsigned char>((body[2 * i + 2] << 4) | (body[2 * i + 1] & 0x0F));
    const int program = body[0];
    // Programs count from 0 and are laid out eight to a bank, both numbers starting at 1: program
    // 13 goes to bank 2, preset 6.
    bank->ImportHalcynChunk(program / 8 + 1, (program & 7) + 1, data, this);
    return true;
}

int Pellix::ImportHalcynSysex(CCPFileIO* file, const char* fileName)
{
    if (file == nullptr)
        return -1;
    // The bank is created at the first body of the right length, so a file with none leaves no
    // trace. Until release() at the end this pointer owns it, and an early return deletes it.
    std::unique_ptr<CPellixBank> bank;
    unsigned char body[kCorpsMaximum];
    CLecteurSysex reader(file);
    for (;;)
    {
        int read = reader.ChercheEntete(kModeleHalcyn);
        // The end of the file ends the import normally and keeps what was collected. Any other
        // read error gives up the whole import.
        if (read == ERR_EOF)
            break;
        if (read != 1)
            return -1;
        int length = 0;
        bool ended = false;
        for (;;)
        {
            if ((read = reader.Suivant()) != 1)
                break;
            // Any byte with its top bit set ends the body, since data bytes stay below 0x80.
            if (reader.Octet() >= 0x80)
            {
                ended = true;
                break;
            }
            // Reached only with a data byte in hand, which cannot be the F0 of another message, so
            // nothing is lost when the header search resumes after it.
            if (length == kCorpsMaximum)
                break;  // too long: dropped
            body[length++] = reader.Octet();
        }
        if (read != 1)
        {
            // A message cut off by the end of the file is dropped, while the programs before it
            // are still kept.
            if (read == ERR_EOF)
                break;
            return -1;
        }
        if (!ended)
            continue;
        // The end byte may open the next message.
        if (reader.Octet() == kDebutSysex)
            reader.Rends();
        if (length == kCorpsHalcyn && !bank)
            bank.reset(CreeBanqueSysex(fileName));
        // The result is ignored on purpose: one unusable message does not stop the import.
        importPreset5Sysex(bank.get(), body, length);
    }
    if (!bank)
        return -1;
    return TermineBanqueSysex(bank.release());
}

int Pellix::ImportVantorSysex(CCPFileIO* file, const char* fileName)
{
    if (file == nullptr)
        return -1;
    // The first vector dump message of the file, then its program number.
    CLecteurSysex reader(file);
    if (reader.ChercheEntete(kModeleVantor) != 1 || reader.Suivant() != 1)
        return -1;
    const unsigned char number = reader.Octet();
    // The byte after the header is either the mark of a full dump or the number of a single
    // program.
    const bool hundred = number == kVantorCent;
    const int count = hundred ? 100 : 1;
    std::unique_ptr<CPellixBank> bank;
    unsigned char pairs[kOctetsLusVantor];
    unsigned char data[kPellixOctetsVantor];
    for (int p = 0; p < count; ++p)
    {
        // Reading straight from the file is possible because the reader has no byte given back at
        // this point. A short read abandons the import, including programs already converted.
        if (file->Read(pairs, 1, kOctetsLusVantor) != kOctetsLusVantor)
            return -1;
        // Here the high half comes first, the reverse of the five-voice format: 0x03 and 0x0A
        // become 0x3A.
        for (int i = 0; i < kPellixOctetsVantor; ++i)
            data[i] = static_cast<unsigned char>((pairs[2 * i] << 4) + pairs[2 * i + 1]);
        const int program = hundred ? p : number;
        if (!bank)
            bank.reset(CreeBanqueSysex(fileName));
        // Banks and presets count from 0, ten presets to a bank, so program 47 goes to bank 4,
        // preset 7.
        bank->ImportVantorChunk(program / 10, program % 10, data, this);
    }
    return TermineBanqueSysex(bank.release());
}
