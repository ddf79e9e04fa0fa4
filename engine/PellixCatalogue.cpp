/*
 * Answers questions about parameters from one constant table. At compile time the table is
 * inverted into an index from number to row, and the build stops if rows repeat, overlap or leave
 * a gap in the record. Row goes through that index, RowByName walks the rows in table order, and
 * the queries for kind, short name and long name rest on these two. Nothing is changed at run
 * time, so no call has to come first.
 */
#include "engine/PellixCatalogue.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace
{

// Row index of every parameter number, -1 where the number names nothing.
constexpr std::array<short, kPellixNbrParametres> MakeIndexParNumero()
{
    std::array<short, kPellixNbrParametres> index{};
    for (int n = 0; n < kPellixNbrParametres; ++n)
        index[n] = -1;
    for (int row = 0; row < kPellixNbrLignes; ++row)
    {
        const int number = kPellixCatalogue[row].mNumber;
        // Rows numbered -1 are left out, since writing them would index in front of the array.
        if (number >= 0)
            index[number] = static_cast<short>(row);
    }
    return index;
}

constexpr std::array<short, kPellixNbrParametres> kIndexParNumero = MakeIndexParNumero();

constexpr bool MemeTexte(const char* a, const char* b)
{
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Compile-time checks of the table: numbers unique and in range, file names unique,
// every field inside the record and aligned, fields covering 36..871 and the two
// words behind the name without overlap.
constexpr bool TableCoherente()
{
    int numbered = 0;
    for (int i = 0; i < kPellixNbrLignes; ++i)
    {
        const SPellixParam& a = kPellixCatalogue[i];
        if (a.mNumber < -1 || a.mNumber > 216)
            return false;
        if (a.mNumber >= 0)
            ++numbered;
        if (a.mOffset % 4 != 0 || a.mOffset < kPellixDebutChamps || a.mOffset > kPellixTailleProgramme - 4)
            return false;
        if (a.mOffset >= kPellixFinChamps && a.mOffset != 1048 && a.mOffset != 1052)
            return false;
        // Integer kind and offsets 560..608 must coincide, which makes 13 integer words; a row
        // that meets only one of the two conditions fails.
        if ((a.mKind == PellixKind::kInt) != (a.mOffset >= 560 && a.mOffset <= 608))
            return false;
        for (int j = i + 1; j < kPellixNbrLignes; ++j)
        {
            const SPellixParam& b = kPellixCatalogue[j];
            // The number test ignores -1, because the two unnumbered rows share it.
            if ((a.mNumber >= 0 && a.mNumber == b.mNumber) || a.mOffset == b.mOffset ||
                MemeTexte(a.mFileName, b.mFileName))
                return false;
        }
    }
    int words = 0;
    for (int i = 0; i < kPellixNbrLignes; ++i)
        if (kPellixCatalogue[i].mOffset < kPellixFinChamps)
            ++words;
    // Offsets are already known to be aligned, distinct and in range, so a count of (872 - 36) / 4
    // = 209 words leaves no gap. The two rows beyond them can then only sit at 1048 and 1052.
    return numbered == 209 && words == (kPellixFinChamps - kPellixDebutChamps) / 4 &&
           kPellixNbrLignes == words + 2;
}
static_assert(TableCoherente(), "the parameter table must cover the record fields exactly once");

constexpr const char* kClesPreferences[] = {"ANIM_ON", "RESIZE_ON", "POPUP_WHEN_CLIC", "POPUP_WHEN_OVER"};

}  // namespace

const SPellixParam* CPellixCatalogue::Rows()
{
    return kPellixCatalogue;
}

int CPellixCatalogue::RowCount()
{
    return kPellixNbrLignes;
}

const SPellixParam* CPellixCatalogue::Row(int number)
{
    if (number < 0 || number >= kPellixNbrParametres)
        return nullptr;
    const int row = kIndexParNumero[number];
    return row < 0 ? nullptr : &kPellixCatalogue[row];
}

const SPellixParam* CPellixCatalogue::RowByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const SPellixParam& row : kPellixCatalogue)
        if (std::strcmp(row.mFileName, name) == 0)
            return &row;
    return nullptr;
}

int CPellixCatalogue::GetTypeParametre(const char* name, long* index)
{
    *index = -1;
    const SPellixParam* row = RowByName(name);
    // MATRIX_LINE_12 and MATRIX_LINE_13 do have a row, but without a number they count as unknown
    // here and *index stays -1.
    if (row == nullptr || row->mNumber < 0)
        return PellixKind::kNone;
    *index = row->mNumber;
    return row->mKind;
}

void CPellixCatalogue::getParameterName(int index, char* text)
{
    const SPellixParam* row = Row(index);
    if (row != nullptr && row->mShortName[0] != 0)
        std::snprintf(text, kPellixTailleNomCourt, "%s", row->mShortName);
    else
        std::snprintf(text, kPellixTailleNomCourt, "Param %d", index);
}

const char* CPellixCatalogue::LongName(int index)
{
    const SPellixParam* row = Row(index);
    return row == nullptr ? "" : row->mLongName;
}

void CPellixCatalogue::TexteFloat(float value, char* text, std::size_t size)
{
    // With a size of 0, size - 1 below would wrap round to a huge length.
    if (size == 0)
        return;
    // to_chars writes no terminator, so one byte is held back for it. 0.5f becomes "5.000000e-01";
    // a buffer that is too small yields an empty text instead of a cut number.
    const auto result =
        std::to_chars(text, text + size - 1, static_cast<double>(value), std::chars_format::scientific, 6);
    *(result.ec == std::errc() ? result.ptr : text) = 0;
}

const char* CPellixCatalogue::PreferenceKey(int index)
{
    if (index < PellixParam::kFirstPreference || index > PellixParam::kLastPreference)
        return nullptr;
    return kClesPreferences[index - PellixParam::kFirstPreference];
}
