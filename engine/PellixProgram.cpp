/*
 * Reads, writes and exchanges the program record in place, addressing its fields by byte offsets
 * taken from the parameter catalogue. Access by name or number first finds a catalogue row, whose
 * kind then selects the float or the integer accessor. CopieChunk takes in a record with its bytes
 * as received, so CorrigeOrdreOctets has to run before any numeric field is used, and before
 * NormaliseCanalMidi, which would overwrite a channel still in the other byte order. The path and
 * name functions bound their reads, because a received text field may lack its terminator.
 */
#include "engine/PellixProgram.h"

#include "Lumvane/Assertions.h"

#include <cstring>

namespace
{

// Probe words of the byte-order decision, in the order they are consulted:
// VOLUME_GENERAL, TUNE_GENERAL, the amplifier ADSR, the filter ADSR. These
// parameters always lie in [0, 1].
constexpr int kSondes[] = {
    PellixOffset::VOLUME_GENERAL,     PellixOffset::TUNE_GENERAL,       PellixOffset::ATTACK_ENV_VCA,
    PellixOffset::DECAY_ENV_VCA,      PellixOffset::SUSTAIN_ENV_VCA,    PellixOffset::RELEASE_ENV_VCA,
    PellixOffset::ATTACK_ENV_FILTER,  PellixOffset::DECAY_ENV_FILTER,   PellixOffset::SUSTAIN_ENV_FILTER,
    PellixOffset::RELEASE_ENV_FILTER,
};

bool DansZeroUn(float value)
{
    return value >= 0.0f && value <= 1.0f;  // false for a NaN
}

std::uint32_t Inverse(std::uint32_t word)
{
    return (word >> 24) | ((word >> 8) & 0x0000FF00u) | ((word << 8) & 0x00FF0000u) | (word << 24);
}

// The highest valid offset is 1056 - 4 = 1052, the last whole word of the record.
bool OffsetValide(int offset)
{
    return offset >= 0 && offset <= kPellixTailleProgramme - 4 && offset % 4 == 0;
}

// Copies [begin, end) into a buffer of kPellixTailleNom bytes (the piece always fits:
// it comes from a path of at most 127 characters).
void CopiePartie(char* target, const char* begin, const char* end)
{
    const std::size_t length = static_cast<std::size_t>(end - begin);
    std::memcpy(target, begin, length);
    target[length] = 0;
}

}  // namespace

float CPellixProgram::GetFloat(int offset) const
{
    QUENVAR_ASSERT(OffsetValide(offset));
    float value;
    // Copying the bytes avoids reading the record through a pointer of another type, which the
    // aliasing rules forbid.
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(this) + offset, sizeof value);
    return value;
}

void CPellixProgram::SetFloat(int offset, float value)
{
    QUENVAR_ASSERT(OffsetValide(offset));
    std::memcpy(reinterpret_cast<unsigned char*>(this) + offset, &value, sizeof value);
}

std::int32_t CPellixProgram::GetInt(int offset) const
{
    QUENVAR_ASSERT(OffsetValide(offset));
    std::int32_t value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(this) + offset, sizeof value);
    return value;
}

void CPellixProgram::SetInt(int offset, std::int32_t value)
{
    QUENVAR_ASSERT(OffsetValide(offset));
    std::memcpy(reinterpret_cast<unsigned char*>(this) + offset, &value, sizeof value);
}

void CPellixProgram::PellixDefaut()
{
    mUnite = 1.0f;
    std::memset(mEntete, 0, sizeof mEntete);
    CopieTexte(mEntete, "Pellix V1.0", sizeof mEntete);
    setProgramName("default");
    for (const SPellixParam& row : kPellixCatalogue)
    {
        // Kept rows hold settings that must survive a return to the default program.
        if (row.mKept)
            continue;
        if (row.mKind == PellixKind::kInt)
            SetInt(row.mOffset, static_cast<std::int32_t>(row.mDefault));
        else
            SetFloat(row.mOffset, row.mDefault);
    }
}

void CPellixProgram::AffecteParametre(const char* name, float value)
{
    const SPellixParam* row = CPellixCatalogue::RowByName(name);
    // The kind test keeps float bits out of a mask field, where they would read back as an
    // unrelated integer.
    if (row != nullptr && row->mKind != PellixKind::kInt)
        SetFloat(row->mOffset, value);
}

void CPellixProgram::AffecteIntParametre(const char* name, int value)
{
    const SPellixParam* row = CPellixCatalogue::RowByName(name);
    if (row != nullptr && row->mKind == PellixKind::kInt)
        SetInt(row->mOffset, value);
}

void CPellixProgram::GetNomParametre(char* name, float* value, int* intValue, long index, char* text) const
{
    // `text` needs room for 5 bytes. It is written even when the index is refused, while `name`,
    // `value` and `intValue` then stay untouched, so the caller must initialise them.
    std::memcpy(text, "None", 5);
    if (index < 0 || index >= kPellixNbrParametres)
        return;
    const SPellixParam* row = CPellixCatalogue::Row(static_cast<int>(index));
    if (row == nullptr)
        return;
    if (index <= PellixParam::MATRIX_LINE_11 || index == PellixParam::FOOT_WHEEL_CONTROL)
    {
        std::strcpy(name, row->mFileName);
        if (row->mKind == PellixKind::kInt)
            *intValue = GetInt(row->mOffset);
        else
            *value = GetFloat(row->mOffset);
    }
    else  // the preset selectors 206..208
    {
        *value = GetFloat(row->mOffset);
        name[0] = 0;
    }
}

float CPellixProgram::GetParameter(int index) const
{
    const SPellixParam* row = CPellixCatalogue::Row(index);
    if (row == nullptr)
        return 0.0f;
    if (row->mKind == PellixKind::kInt)
        return static_cast<float>(GetInt(row->mOffset));
    return GetFloat(row->mOffset);
}

int CPellixProgram::GetIntParameter(int index) const
{
    if (index < PellixParam::MATRIX_LINE_1 || index > PellixParam::MATRIX_LINE_11)
        return 0;
    // The row is used without a null test, so the catalogue must keep a row for each number the
    // range test lets through.
    return GetInt(CPellixCatalogue::Row(index)->mOffset);
}

// The caller gets the live record, not a copy: later changes show through the pointer, which is
// valid only as long as this object.
int CPellixProgram::getChunk(void** data)
{
    *data = this;
    return kPellixTailleProgramme;
}

bool CPellixProgram::CopieChunk(const void* data, int size)
{
    if (data == nullptr || size < kPellixTailleProgramme)
        return false;
    // A peer may hand back the address it was given, so source and record can overlap.
    std::memmove(static_cast<void*>(this), data, kPellixTailleProgramme);
    return true;
}

// A vote counts only when exactly one reading lies in [0, 1]. The word 0x3E99999A reads as 0.3 and
// reversed as a tiny negative number, so it votes 2; received as 0x9A99993E it votes 1. 0.0 and
// 1.0 decide nothing: 1.0 is 0x3F800000, and its reverse 0x0000803F is a tiny positive number,
// also in range.
int CPellixProgram::shouldSwapChunk(float value)
{
    float reversed = value;
    swapFloat(&reversed);
    const bool asRead = DansZeroUn(value);
    const bool asSwapped = DansZeroUn(reversed);
    if (asRead == asSwapped)
        return 0;
    return asSwapped ? 1 : 2;
}

bool CPellixProgram::CorrigeOrdreOctets()
{
    // The first decisive probe settles the whole record, and with none the record is kept as it
    // is. A second call after a swap changes nothing: earlier ties remain ties and the deciding
    // word now votes 2.
    for (int offset : kSondes)
    {
        const int vote = shouldSwapChunk(GetFloat(offset));
        if (vote == 1)
        {
            swapChunk();
            return true;
        }
        if (vote == 2)
            return false;
    }
    return false;
}

void CPellixProgram::swapChunk()
{
    swapFloat(&mUnite);
    // Floats and matrix masks are both four-byte words, so one loop reverses them without
    // consulting the catalogue.
    for (std::uint32_t& word : mChamps)
        word = Inverse(word);
    swapFloat(&mCanalMidi);
    swapFloat(&mModeSynthese);
}

void CPellixProgram::swapFloat(float* value)
{
    std::uint32_t word;
    std::memcpy(&word, value, sizeof word);
    word = Inverse(word);
    std::memcpy(value, &word, sizeof word);
}

void CPellixProgram::swapInt(unsigned int* value)
{
    static_assert(sizeof(unsigned int) == 4, "four-byte integers");
    *value = Inverse(*value);
}

int CPellixProgram::NormaliseCanalMidi()
{
    const float channel = mCanalMidi;
    // The range is tested before the cast because converting a NaN or an out-of-range float to int
    // is undefined. 16.9 gives 16.
    const int c = (channel >= 0.0f && channel < 17.0f) ? static_cast<int>(channel) : 0;
    mCanalMidi = static_cast<float>(c);
    return c;
}

void CPellixProgram::LectureNomProgramme(char* bank, char* subBank, char* preset) const
{
    // A record from outside need not terminate its path: read at most 127 characters.
    char path[kPellixTailleChemin];
    CopiePartie(path, mChemin, mChemin + strnlen(mChemin, kPellixTailleChemin - 1));
    const char* end = path + std::strlen(path);

    const char* first = std::strchr(path, '/');
    if (first == nullptr)
    {
        CopiePartie(bank, path, end);
        subBank[0] = 0;
        preset[0] = 0;
        return;
    }
    CopiePartie(bank, path, first);
    const char* second = std::strchr(first + 1, '/');
    if (second == nullptr)
    {
        CopiePartie(subBank, first + 1, end);
        preset[0] = 0;
        return;
    }
    CopiePartie(subBank, first + 1, second);
    // Further slashes stay in the preset name: "A/B/C/D" gives "A", "B" and "C/D".
    CopiePartie(preset, second + 1, end);
}

bool CPellixProgram::ChangementNomProgramme(const char* bank, const char* subBank, const char* preset)
{
    // Clearing first supplies the terminator and removes the old tail, but it also means the
    // arguments must not point into mChemin.
    std::memset(mChemin, 0, sizeof mChemin);
    const char* parts[] = {bank, "/", subBank, "/", preset};
    std::size_t length = 0;
    const std::size_t capacity = sizeof mChemin - 1;
    for (const char* part : parts)
    {
        // A null part is skipped but its slashes are still written, so a null sub-bank gives
        // "bank//preset", which LectureNomProgramme splits back into an empty sub-bank.
        if (part == nullptr)
            continue;
        for (; *part != 0; ++part)
        {
            // Tested only when another character is waiting, so a path of exactly 127 characters
            // still returns true.
            if (length == capacity)
                return false;
            mChemin[length++] = *part;
        }
    }
    return true;
}

void CPellixProgram::setProgramName(const char* name)
{
    // Zeroes the whole field so that no remains of a longer old name travel with the chunk; `name`
    // must therefore not point into mNom.
    std::memset(mNom, 0, sizeof mNom);
    CopieTexte(mNom, name, sizeof mNom);
}

void CPellixProgram::getProgramName(char* name) const
{
    CopiePartie(name, mNom, mNom + strnlen(mNom, sizeof mNom - 1));
}

bool CPellixProgram::CopieTexte(char* target, const char* source, std::size_t size)
{
    if (size == 0)
        return false;
    if (source == nullptr)
        source = "";
    // The search stops at `size`, so a result equal to `size` means no terminator fits. With size
    // 48, 47 characters are copied whole and 48 are cut to 47.
    const std::size_t length = strnlen(source, size);
    if (length < size)
    {
        std::memcpy(target, source, length + 1);
        return true;
    }
    std::memcpy(target, source, size - 1);
    target[size - 1] = 0;
    return false;
}
