// One tagged record of the store's record files, read or written through an
// open file object:
//
//   offset 0  4 bytes  tag, ASCII, no terminator
//   offset 4  2 bytes  payload length N, big-endian, 0..512
//   offset 6  N bytes  payload, no terminator
//
// Tags shorter than four characters are padded with blanks.
#pragma once

class CCPFileIO;

class CChunk
{
public:
    static constexpr int kMaxPayload = 512;

    CChunk();
    ~CChunk();
    CChunk(const CChunk&) = delete;
    CChunk& operator=(const CChunk&) = delete;

    // The first four characters of tag (blank-padded); -1 for null.
    int SetID(const char* tag);
    // -1 for null data, -6 when length is over 512 (the payload is kept).
    int SetDatas(const char* data, unsigned short length);
    // -1 for null; -8 when the file is not open (it is kept all the same).
    int SetFile(CCPFileIO* file);
    // Tag, length and payload; -1 without a file, -3 when a write fails.
    int Write();
    // A whole record: SetID, SetDatas and Write; -6 for a length outside 0..512.
    int WriteRecord(const char* tag, const char* data, int length);
    // The record of a C string (without its terminator).
    int WriteTextRecord(const char* tag, const char* text);
    // The record of a count as decimal text of at least two digits.
    int WriteCountRecord(const char* tag, int count);
    // -1 without a file; -2 when a read delivers nothing (end of file, read
    // error, or an empty payload); -6 for a length over 512. Sets the
    // tag-matched flag by comparing the tag with expectedTag.
    int Read(const char* expectedTag);
    int IsIdCorrect() const { return mTagMatched; }

    // Payload and terminator into out, which holds GetSize() + 1 bytes.
    int GetStringValue(char* out) const;
    // Decimal text in the C locale; the target is left unchanged when the
    // payload holds no number. Out-of-range values saturate.
    int GetIntValue(int* value);
    int GetLongValue(long* value);
    int GetFloatValue(float* value);
    // The payload as a non-negative decimal count of at most 9 digits and
    // nothing else; false otherwise (value unchanged).
    bool GetCount(int* value) const;
    // The first two payload bytes, big-endian.
    int GetShortValue(unsigned short* value) const;
    unsigned short GetSize() const { return mSize; }
    const char* GetData() const { return mPayload; }
    int GetID(char* out) const;
    int ToString(char*) { return 0; }
    void Flush();
    int CleanDatas(const char* source);

private:
    char mTag[4];
    unsigned short mSize = 0;
    unsigned char* mTransfer;
    CCPFileIO* mFile = nullptr;
    unsigned char mTagMatched = 0;
    char* mPayload;
};
