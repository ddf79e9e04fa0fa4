#pragma once
// The Pellix program record: the engine's one program, 1,056 bytes, which is also
// the chunk handed to hosts and peers. Multi-byte values are in the byte order of
// the machine that made the record; an incoming record from the other byte order
// is recognised and swapped.

#include "engine/PellixCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Four-character code, first character in the most significant byte.
constexpr std::int32_t PellixFourCC(char a, char b, char c, char d)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

// The tag of the vendor call that exchanges the record, and the value the
// call answers for option -1 so that a peer recognises the engine.
constexpr std::int32_t kPellixTagVendeur = PellixFourCC('Q', 'n', 'v', 'X');
constexpr std::int32_t kPellixIdentification = PellixFourCC('Q', 'p', 'e', 'l');

// Sizes of the text fields and of the engine's bank, sub-bank and preset names.
constexpr int kPellixTailleEntete = 32;
constexpr int kPellixTailleChemin = 128;
constexpr int kPellixTailleNomProgramme = 48;
constexpr int kPellixTailleNom = 128;

struct CPellixProgram
{
    float mUnite;                                    // 0: 1.0 in the default program
    char mEntete[kPellixTailleEntete];               // 4: "Pellix V1.0"
    std::uint32_t mChamps[(kPellixFinChamps - kPellixDebutChamps) / 4];  // 36: 209 parameter words
    char mChemin[kPellixTailleChemin];               // 872: "bank/sub-bank/preset"
    char mNom[kPellixTailleNomProgramme];            // 1000: program name
    float mCanalMidi;                                // 1048: MIDI_CHANNEL
    float mModeSynthese;                             // 1052: SYNTH_MODE

    // --- Fields by byte offset (the offsets of the catalogue). ---
    float GetFloat(int offset) const;
    void SetFloat(int offset, float value);
    std::int32_t GetInt(int offset) const;
    void SetInt(int offset, std::int32_t value);

    // --- Default program. ---
    // Header, name "default" and the default value of every parameter field; leaves
    // SYNTH_MODE, MIDI_CHANNEL, the three preset selectors and the path alone.
    void PellixDefaut();

    // --- Catalogue operations on this record. ---
    // Stores `value` unchanged in the float field named `name`; no effect for any
    // other name (the matrix lines included).
    void AffecteParametre(const char* name, float value);
    // Stores `value` in the field of MATRIX_LINE_1..MATRIX_LINE_13; no effect otherwise.
    void AffecteIntParametre(const char* name, int value);
    // Writes "None" to `text`, then for 0..204 and 216 the file name to `name` and
    // the field to `value` (floats) or `intValue` (matrix lines); for 206..208 the
    // field to `value` and an empty name; nothing else for other numbers.
    void GetNomParametre(char* name, float* value, int* intValue, long index, char* text) const;

    // The stored value of a parameter as the engine reports it: the field for the
    // float rows, the mask as a float for 194..204, 0 for numbers without a field.
    // The display preferences 217..220 live outside the record: 0 here.
    float GetParameter(int index) const;
    // The stored mask of matrix lines 194..204; 0 for any other number.
    int GetIntParameter(int index) const;

    // --- Chunk. ---
    // Points *data at the record and returns its size.
    int getChunk(void** data);
    // Copies a whole record from `data`. A null pointer or a size below 1,056 bytes
    // is refused (false) and the record is left as it was.
    bool CopieChunk(const void* data, int size);
    // Byte-order vote of one value: 0 undecided, 1 swap, 2 keep.
    static int shouldSwapChunk(float value);
    // Decides the byte order of the record from its probe words and swaps it when
    // it came from the other order. Returns true when it swapped.
    bool CorrigeOrdreOctets();
    // Reverses the byte order of every numeric word (texts stay as they are).
    void swapChunk();
    static void swapFloat(float* value);
    static void swapInt(unsigned int* value);

    // Truncates the MIDI channel field to 0..16 (0 for negative, above 16 or not a
    // number), writes it back and returns it.
    int NormaliseCanalMidi();

    // --- Path and name. ---
    // Splits the path at its first two slashes into three names of at most 127
    // characters (each buffer kPellixTailleNom bytes). A path with one slash gives
    // an empty preset name, one without any gives only the bank name.
    void LectureNomProgramme(char* bank, char* subBank, char* preset) const;
    // Writes "bank/sub-bank/preset" to the path field; a longer path is cut at 127
    // characters and false is returned.
    bool ChangementNomProgramme(const char* bank, const char* subBank, const char* preset);
    // The program name, cut at 47 characters.
    void setProgramName(const char* name);
    // Copies the program name (at most 47 characters and the terminator) to `name`.
    void getProgramName(char* name) const;

    // Copies `source` into `target` of `size` bytes, cut to fit, always terminated.
    // Returns false when it had to cut.
    static bool CopieTexte(char* target, const char* source, std::size_t size);
};

static_assert(std::is_standard_layout<CPellixProgram>::value, "the record is exchanged as raw bytes");
static_assert(std::is_trivially_copyable<CPellixProgram>::value, "the record is exchanged as raw bytes");
static_assert(sizeof(CPellixProgram) == kPellixTailleProgramme, "the record is 1,056 bytes");
static_assert(offsetof(CPellixProgram, mUnite) == 0, "record layout");
static_assert(offsetof(CPellixProgram, mEntete) == 4, "record layout");
static_assert(offsetof(CPellixProgram, mChamps) == kPellixDebutChamps, "record layout");
static_assert(offsetof(CPellixProgram, mChemin) == kPellixFinChamps, "record layout");
static_assert(offsetof(CPellixProgram, mNom) == 1000, "record layout");
static_assert(offsetof(CPellixProgram, mCanalMidi) == PellixOffset::MIDI_CHANNEL, "record layout");
static_assert(offsetof(CPellixProgram, mModeSynthese) == PellixOffset::SYNTH_MODE, "record layout");
static_assert(sizeof(float) == 4 && sizeof(std::uint32_t) == 4, "four-byte words");
