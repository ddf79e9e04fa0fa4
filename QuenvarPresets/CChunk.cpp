/*
 * Moves tagged records through an open CCPFileIO, one record at a time, using mTransfer for the
 * six header bytes and mPayload for the data. SetFile comes first. To write, SetID and SetDatas
 * fill the record and Write sends it, or one of the record helpers chains these steps. To read,
 * Read fills the size, the payload and the tag-matched flag, and the value getters then parse
 * mPayload. The destructor frees the two buffers and leaves the file object to its owner.
 */
#include "QuenvarPresets/CChunk.h"

#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/NumberText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Once the tag ends, the second loop goes on from the same index, so "AB" becomes 'A', 'B', blank,
// blank. No terminator is written, since out holds exactly four bytes.
void padTag(const char* tag, char out[4])
{
    int i = 0;
    for (; i < 4 && tag[i] != '\0'; ++i)
        out[i] = tag[i];
    for (; i < 4; ++i)
        out[i] = ' ';
}

// sscanf-style decimal: leading blanks, optional sign, at least one digit.
bool parseDecimal(const char* text, long long minimum, long long maximum, long long& out)
{
    const char* c = text;
    while (*c == ' ' || (*c >= '\t' && *c <= '\r'))
        ++c;
    bool negative = false;
    if (*c == '+' || *c == '-')
        negative = *c++ == '-';
    if (*c < '0' || *c > '9')
        return false;
    out = number_text::SaturatedDigits(c, negative, minimum, maximum);
    return true;
}

// GetIntValue / GetLongValue: the payload, terminated, as a decimal saturated to T.
template <typename T>
int getDecimal(char* payload, unsigned short size, T* value)
{
    if (value == nullptr)
        return -1;
    // Read stores a length before rejecting it, so mSize can be 600 after a -6. The clamp then
    // puts the terminator at index 512, the spare byte the constructor allocates.
    payload[size > CChunk::kMaxPayload ? CChunk::kMaxPayload : size] = '\0';
    long long parsed = 0;
    if (parseDecimal(payload, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), parsed))
        *value = static_cast<T>(parsed);
    return 0;
}

} // namespace

CChunk::CChunk() : mTag{0, 0, 0, 0}, mTransfer(new unsigned char[kMaxPayload]()), mPayload(new char[kMaxPayload + 1]())
{
}

CChunk::~CChunk()
{
    delete[] mTransfer;
    delete[] mPayload;
}

int CChunk::SetID(const char* tag)
{
    if (tag == nullptr)
        return -1;
    padTag(tag, mTag);
    return 0;
}

int CChunk::SetDatas(const char* data, unsigned short length)
{
    if (data == nullptr)
        return -1;
    if (length > kMaxPayload)
        return -6;
    // memmove rather than memcpy, because data may point into mPayload itself, which GetData hands
    // out.
    std::memmove(mPayload, data, length);
    mSize = length;
    return 0;
}

int CChunk::SetFile(CCPFileIO* file)
{
    if (file == nullptr)
        return -1;
    mFile = file;
    return file->GetStatus() == CCPFileIO::kStatusOpen ? 0 : -8;
}

int CChunk::Write()
{
    if (mFile == nullptr)
        return -1;
    std::memcpy(mTransfer, mTag, 4);
    // High byte first: a payload of 300 bytes gives 1 and 44.
    mTransfer[4] = static_cast<unsigned char>(mSize >> 8);
    mTransfer[5] = static_cast<unsigned char>(mSize & 0xFF);
    if (mFile->Write(mTransfer, 1, 4) != 0)
        return -3;
    if (mFile->Write(mTransfer + 4, 1, 2) != 0)
        return -3;
    if (mFile->Write(mPayload, 1, mSize) != 0)
        return -3;
    return 0;
}

int CChunk::WriteRecord(const char* tag, const char* data, int length)
{
    // The check must come before the cast to unsigned short, which would turn 65536 into 0 and
    // pass SetDatas as an empty payload.
    if (length < 0 || length > kMaxPayload)
        return -6;
    SetID(tag);
    if (const int result = SetDatas(data, static_cast<unsigned short>(length)); result != 0)
        return result;
    return Write();
}

int CChunk::WriteTextRecord(const char* tag, const char* text)
{
    return WriteRecord(tag, text, static_cast<int>(std::strlen(text)));
}

int CChunk::WriteCountRecord(const char* tag, int count)
{
    char text[16];
    // The precision pads with zeros: 7 becomes "07", while 123 stays "123".
    const int length = std::snprintf(text, sizeof text, "%.2d", count);
    return WriteRecord(tag, text, length);
}

int CChunk::Read(const char* expectedTag)
{
    if (mFile == nullptr)
        return -1;
    if (mFile->Read(mTransfer, 1, 4) <= 0)
        return -2;
    char expected[4] = {' ', ' ', ' ', ' '};
    if (expectedTag != nullptr)
        padTag(expectedTag, expected);
    mTagMatched = std::memcmp(mTransfer, expected, 4) == 0 ? 1 : 0;
    if (mFile->Read(mTransfer + 4, 1, 2) <= 0)
        return -2;
    const unsigned length = (static_cast<unsigned>(mTransfer[4]) << 8) | mTransfer[5];
    mSize = static_cast<unsigned short>(length);
    if (length > kMaxPayload)
        return -6;
    if (mFile->Read(mPayload, 1, static_cast<int>(length)) <= 0)
        return -2;
    return 0;
}

int CChunk::GetStringValue(char* out) const
{
    if (out == nullptr)
        return -1;
    const unsigned size = mSize > kMaxPayload ? kMaxPayload : mSize;
    std::memcpy(out, mPayload, size);
    out[size] = '\0';
    return 0;
}

int CChunk::GetIntValue(int* value)
{
    return getDecimal(mPayload, mSize, value);
}

int CChunk::GetLongValue(long* value)
{
    return getDecimal(mPayload, mSize, value);
}

int CChunk::GetFloatValue(float* value)
{
    if (value == nullptr)
        return -1;
    mPayload[mSize > kMaxPayload ? kMaxPayload : mSize] = '\0';
    char* end = nullptr;
    const double parsed = number_text::ParseDouble(mPayload, &end);
    // ParseDouble leaves end at the start when it finds no number, and the caller's value is then
    // kept.
    if (end != mPayload)
        *value = number_text::SaturatedFloat(parsed);
    return 0;
}

bool CChunk::GetCount(int* value) const
{
    // Nine digits give at most 999999999, which fits an int, so the sum below cannot overflow.
    if (value == nullptr || mSize == 0 || mSize > 9)
        return false;
    int parsed = 0;
    for (unsigned i = 0; i < mSize; ++i)
    {
        const char c = mPayload[i];
        if (c < '0' || c > '9')
            return false;
        parsed = parsed * 10 + (c - '0');
    }
    *value = parsed;
    return true;
}

int CChunk::GetShortValue(unsigned short* value) const
{
    // The bytes 1 and 44 give 300. Going through unsigned char keeps a byte of 0x80 or more from
    // being sign-extended.
    if (value == nullptr)
        return -1;
    *value = static_cast<unsigned short>((static_cast<unsigned>(static_cast<unsigned char>(mPayload[0])) << 8)
                                         | static_cast<unsigned char>(mPayload[1]));
    return 0;
}

int CChunk::GetID(char* out) const
{
    if (out == nullptr)
        return -1;
    std::memcpy(out, mTag, 4);
    out[4] = '\0';
    return 0;
}

void CChunk::Flush()
{
    if (mFile != nullptr)
        mFile->Flush();
}

int CChunk::CleanDatas(const char* source)
{
    return source == nullptr ? -1 : 0;
}
