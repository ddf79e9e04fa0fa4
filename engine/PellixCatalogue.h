#pragma once
// Parameter catalogue of the Pellix engine: numbers, preset-file names, value
// kinds, program-record fields and display names, all derived from the table in
// PellixParametres.h.

#include "engine/PellixParametres.h"

#include <cstddef>

// Size of the parameter space: numbers 0..220.
constexpr int kPellixNbrParametres = 221;
// Parameters announced to a VST host (0..107) and to the player (0..155).
constexpr int kPellixNbrParametresHote = 108;
constexpr int kPellixNbrParametresJoueur = 156;
// Size of the program record in bytes.
constexpr int kPellixTailleProgramme = 1056;
// Parameter words of the record: bytes 36 up to (not including) 872.
constexpr int kPellixDebutChamps = 36;
constexpr int kPellixFinChamps = 872;
// A buffer handed to getParameterName holds at least this many bytes.
constexpr int kPellixTailleNomCourt = 18;

// Value kinds as GetTypeParametre reports them.
namespace PellixKind
{
enum : int
{
    kNone = 0,          // not a parameter name
    kFloat = -1,        // "%e" in files, float field
    kInt = -2,          // "%d" in files, integer field
    kEncodedFloat = -3, // four encoded integers in files, float field
};
}  // namespace PellixKind

// How ParamToValue shows a stored value (see PellixTextes.cpp).
enum class EPellixDisplay : unsigned char
{
    kNone,
    kWidth,
    kCoarseAnalog,
    kFinePercent,
    kWaveNumber,
    kSemitones48,
    kCutoff,
    kBipolarPercent,
    kResonance,
    kFilterAmount,
    kFilterKeyb,
    kLevel99,
    kAttack,
    kDecay,
    kRelease,
    kValue,
    kBipolar,
    kEnv4Time,
    kLfoRate,
    kVnLfo1Rate,
    kVnLfo2Rate,
    kLfoNoise,
    kPolyPercent,
    kChorusRate,
    kPercent,
    kGlide,
    kGeneralVolume,
    kSquare,
    kSaw,
    kSynchro,
    kTriangle,
    kLowFreq,
    kKeyb,
    kOnOff,
    kChorusType,
    kDelayTime,
    kBendRange,
    kValueMs,
    kMixerTime,
};

// One row of the catalogue.
struct SPellixParam
{
    int mNumber;             // 0..216, or -1 for a field no number reaches
    const char* mFileName;   // name in preset files and the MIDI-learn file
    int mKind;               // PellixKind
    int mOffset;             // byte offset of the field in the program record
    const char* mShortName;  // "" when the number answers "Param %d"
    const char* mLongName;   // "" when there is none
    EPellixDisplay mDisplay;
    float mDefault;          // value written by the default program
    bool mKept;              // true: the default program leaves the field alone
};

// The catalogue itself, in table order (211 rows: 209 numbered, 2 unnumbered).
#define PELLIX_DEF(value) value, false
#define PELLIX_KEPT 0.0f, true
#define PELLIX_X_ROW(number, name, kind, offset, shortName, longName, display, def) \
    {number, #name, PellixKind::kind, offset, shortName, longName, EPellixDisplay::display, def},
inline constexpr SPellixParam kPellixCatalogue[] = {PELLIX_PARAMETRES(PELLIX_X_ROW)};
#undef PELLIX_X_ROW
#undef PELLIX_DEF
#undef PELLIX_KEPT
inline constexpr int kPellixNbrLignes = static_cast<int>(sizeof kPellixCatalogue / sizeof kPellixCatalogue[0]);

// Parameter numbers by file name: PellixParam::SYNTH_MODE is 156. The two matrix
// lines that no number reaches (MATRIX_LINE_12, MATRIX_LINE_13) are -1 here.
namespace PellixParam
{
#define PELLIX_X_NUMBER(number, name, kind, offset, shortName, longName, display, def) name = number,
enum : int
{
    PELLIX_PARAMETRES(PELLIX_X_NUMBER)
};
#undef PELLIX_X_NUMBER
constexpr int kNoNumber = -1;
constexpr int kFirstPreference = 217;  // "ANIM_ON"
constexpr int kLastPreference = 220;   // "POPUP_WHEN_OVER"
}  // namespace PellixParam

// Record offsets by file name: PellixOffset::SYNTH_MODE is 1052.
namespace PellixOffset
{
#define PELLIX_X_OFFSET(number, name, kind, offset, shortName, longName, display, def) name = offset,
enum : int
{
    PELLIX_PARAMETRES(PELLIX_X_OFFSET)
};
#undef PELLIX_X_OFFSET
}  // namespace PellixOffset

// Lookups over the catalogue. None of them reports an error: unknown names and
// numbers give the answers documented per operation.
class CPellixCatalogue
{
public:
    // Every row, numbered or not, in table order.
    static const SPellixParam* Rows();
    static int RowCount();

    // The row of a parameter number, or null (205, 209..215, 217..220, outside 0..220).
    static const SPellixParam* Row(int number);
    // The row whose file name equals `name` exactly (case-sensitive, whole string),
    // the two unnumbered matrix lines included; null for any other name.
    static const SPellixParam* RowByName(const char* name);

    // Writes -1 to *index, then for a numbered file name its number, and returns
    // the kind (-1, -2, -3); any other name (MATRIX_LINE_12/13 included) gives 0.
    static int GetTypeParametre(const char* name, long* index);

    // The text a "Parametres" file holds for a float value: "%e" whatever the
    // process locale, terminated in `text` of `size` bytes (32 hold every float).
    static void TexteFloat(float value, char* text, std::size_t size);

    // Short name of a number into `text` (at least kPellixTailleNomCourt bytes);
    // "Param %d" for a number without one.
    static void getParameterName(int index, char* text);

    // Long name of a number; "" for a number without one.
    static const char* LongName(int index);

    // Preference key of the display preferences 217..220 ("ANIM_ON", "RESIZE_ON",
    // "POPUP_WHEN_CLIC", "POPUP_WHEN_OVER"); null for any other number.
    static const char* PreferenceKey(int index);
};
