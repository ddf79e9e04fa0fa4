/*
 * Checks the record format of CChunk from both sides: a four-character tag, a two-byte length with
 * the high byte first, then the payload. Writing tests go through written(), which returns the raw
 * bytes of the file, and reading tests go through reading(), which stores given bytes and binds a
 * chunk to them. A chunk needs an open file from SetFile before Write or Read can succeed; after a
 * Read, the getters interpret the payload of that record as text or as a number.
 */
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CChunk.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

using namespace store_test;

class ChunkTest : public StoreTest
{
protected:
    // Must name the same file that the store's file layer opens as ":chunks", because tests write
    // through one and read through the other.
    std::string path() const { return base() + "/chunks"; }

    // Writes the records that `fill` makes into a file and returns its bytes.
    template <typename Fill>
    std::string written(Fill fill)
    {
        std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(&identity));
        EXPECT_EQ(ERR_NO, file->Open(":chunks", "wb"));
        CChunk chunk;
        EXPECT_EQ(0, chunk.SetFile(file.get()));
        fill(chunk);
        // Closing first makes sure that buffered bytes have reached the file before it is read
        // back.
        file->Close();
        return readFile(path());
    }

    // A chunk bound to a file holding bytes.
    struct Reader
    {
        // Declared before the chunk and therefore destroyed after it, so the chunk's file outlives
        // the chunk.
        std::unique_ptr<CCPFileIO> file;
        CChunk chunk;
    };
    std::unique_ptr<Reader> reading(const std::string& bytes)
    {
        writeFile(path(), bytes);
        auto reader = std::make_unique<Reader>();
        reader->file.reset(CCPFileIO::GetFileIO(&identity));
        EXPECT_EQ(ERR_NO, reader->file->Open(":chunks", "rb"));
        EXPECT_EQ(0, reader->chunk.SetFile(reader->file.get()));
        return reader;
    }
};

TEST_F(ChunkTest, RecordsAreTagLengthAndPayload)
{
    const std::string payload300(300, 'p');
    const std::string bytes = written([&](CChunk& chunk) {
        EXPECT_EQ(0, chunk.SetID("NBSB"));
        EXPECT_EQ(0, chunk.SetDatas("03", 2));
        EXPECT_EQ(0, chunk.Write());
        EXPECT_EQ(0, chunk.SetID("BANK extra"));
        EXPECT_EQ(0, chunk.SetDatas(payload300.data(), 300));
        EXPECT_EQ(0, chunk.Write());
        EXPECT_EQ(0, chunk.SetID("AB"));
        // An empty payload can be written, although Read answers such a record with -2.
        EXPECT_EQ(0, chunk.SetDatas("", 0));
        EXPECT_EQ(0, chunk.Write());
    });
    // The length 2 is stored as 00 02, and 300 as 01 2c, which is 256 + 44. A longer tag is cut to
    // four characters and a shorter one is padded with spaces.
    EXPECT_EQ(std::string("\x4e\x42\x53\x42\x00\x02\x30\x33", 8), bytes.substr(0, 8));
    EXPECT_EQ(std::string("BANK\x01\x2c", 6) + payload300, bytes.substr(8, 306));
    EXPECT_EQ(std::string("AB  \x00\x00", 6), bytes.substr(314));
    // Each record takes six bytes plus its payload: 8 + 306 + 6 = 320.
    EXPECT_EQ(320u, bytes.size());
}

TEST_F(ChunkTest, ArgumentsAndFilesAreChecked)
{
    CChunk chunk;
    char out[8];
    EXPECT_EQ(-1, chunk.SetID(nullptr));
    EXPECT_EQ(-1, chunk.SetDatas(nullptr, 1));
    EXPECT_EQ(-1, chunk.SetFile(nullptr));
    EXPECT_EQ(-1, chunk.Write());
    EXPECT_EQ(-1, chunk.Read("BANK"));
    EXPECT_EQ(-1, chunk.GetStringValue(nullptr));
    EXPECT_EQ(-1, chunk.GetIntValue(nullptr));
    EXPECT_EQ(-1, chunk.GetID(nullptr));
    EXPECT_EQ(-1, chunk.CleanDatas(nullptr));
    EXPECT_EQ(0, chunk.CleanDatas("x"));
    EXPECT_EQ(0, chunk.ToString(out));

    std::unique_ptr<CCPFileIO> closed(CCPFileIO::GetFileIO(&identity));
    // A file that was never opened is refused with its own code. Write and Read still fail
    // afterwards, with -3 and -2 instead of the -1 they gave before.
    EXPECT_EQ(-8, chunk.SetFile(closed.get()));
    EXPECT_EQ(0, chunk.SetID("BANK"));
    EXPECT_EQ(-3, chunk.Write());
    EXPECT_EQ(-2, chunk.Read("BANK"));

    const std::string big(513, 'x');
    EXPECT_EQ(0, chunk.SetDatas("ab", 2));
    // 513 is one byte over the limit. The refusal must leave the earlier payload in place, so the
    // size is still 2 and the text still "ab".
    EXPECT_EQ(-6, chunk.SetDatas(big.data(), 513));
    EXPECT_EQ(2, chunk.GetSize());
    chunk.GetStringValue(out);
    EXPECT_STREQ("ab", out);
    chunk.GetID(out);
    EXPECT_STREQ("BANK", out);
}

struct ReadCase
{
    const char* name;
    std::string bytes;
    const char* expectedTag;
    int result;
    int tagMatched;
    std::string payload;
};

class ChunkReadTest : public ChunkTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ChunkReadTest, ReadsOneRecord)
{
    const ReadCase& c = GetParam();
    auto reader = reading(c.bytes);
    EXPECT_EQ(c.result, reader->chunk.Read(c.expectedTag));
    // The tag and the payload are compared only after a successful read, so tagMatched and payload
    // have no effect in the failing rows.
    if (c.result == 0)
    {
        EXPECT_EQ(c.tagMatched, reader->chunk.IsIdCorrect());
        char out[CChunk::kMaxPayload + 1];
        reader->chunk.GetStringValue(out);
        // Building the string from GetSize checks the stored length as well, not just the text up
        // to the first zero byte.
        EXPECT_EQ(c.payload, std::string(out, reader->chunk.GetSize()));
    }
}

// A different tag is no error: Read returns 0, and only IsIdCorrect tells the mismatch. The length
// 02 01 means 513, one too many, and gives -6; longestLength gives -6 without a single payload
// byte, so the length is judged before the payload is read. Input that ends inside a record gives
// -2. The literal before "abc" is split because the hex escape would otherwise swallow those
// letters.
INSTANTIATE_TEST_SUITE_P(
    Records, ChunkReadTest,
    ::testing::Values(ReadCase{"matching", record("BANK", "Pads"), "BANK", 0, 1, "Pads"},
                      ReadCase{"otherTag", record("SBNK", "Pads"), "BANK", 0, 0, "Pads"},
                      ReadCase{"paddedTag", record("AB  ", "x"), "AB", 0, 1, "x"},
                      ReadCase{"emptyPayload", record("BANK", ""), "BANK", -2, 0, ""},
                      ReadCase{"largest", record("PARV", std::string(512, 'm')), "PARV", 0, 1, std::string(512, 'm')},
                      ReadCase{"tooLong", std::string("PARV\x02\x01", 6) + std::string(513, 'm'), "PARV", -6, 1, ""},
                      ReadCase{"longestLength", std::string("PARV\xff\xff", 6), "PARV", -6, 1, ""},
                      ReadCase{"endInTag", "BAN", "BANK", -2, 0, ""},
                      ReadCase{"endInLength", std::string("BANK\x00", 5), "BANK", -2, 0, ""},
                      ReadCase{"endInPayload", std::string("BANK\x00\x05" "abc", 9), "BANK", -2, 0, ""},
                      ReadCase{"empty", "", "BANK", -2, 0, ""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(ChunkTest, TheLargestPayloadFitsWithItsTerminator)
{
    auto reader = reading(record("PARV", std::string(512, 'q')));
    ASSERT_EQ(0, reader->chunk.Read("PARV"));
    // Exactly 512 characters plus the terminator, so a write of one byte more would leave the
    // buffer.
    auto out = std::make_unique<char[]>(513);
    reader->chunk.GetStringValue(out.get());
    EXPECT_EQ(std::string(512, 'q'), out.get());
    // Text without a number leaves the caller's variable unchanged while the call still returns 0,
    // so callers should set a default first.
    int value = 7;
    EXPECT_EQ(0, reader->chunk.GetIntValue(&value));
    EXPECT_EQ(7, value);
}

TEST_F(ChunkTest, NumbersParseAsDecimalText)
{
    // GetIntValue takes leading blanks, a sign and trailing text, and caps a huge number at
    // INT_MAX. GetCount wants digits throughout the payload: "12abc" yields 12 from the first and
    // a refusal from the second, and even a trailing zero byte is refused.
    const struct
    {
        std::string payload;
        int asInt;
        bool isCount;
        int count;
    } cases[] = {
        {"12", 12, true, 12},   {"03", 3, true, 3},     {"128", 128, true, 128},     {"xx", -99, false, -99},
        {" 7", 7, false, -99},  {"-4", -4, false, -99}, {"12abc", 12, false, -99},   {"99999999999", INT_MAX, false, -99},
        {"999999999", 999999999, true, 999999999},      {std::string("1\0", 2), 1, false, -99},
    };
    for (const auto& c : cases)
    {
        auto reader = reading(record("NBPR", c.payload));
        ASSERT_EQ(0, reader->chunk.Read("NBPR"));
        int value = -99;
        EXPECT_EQ(0, reader->chunk.GetIntValue(&value));
        EXPECT_EQ(c.asInt, value) << c.payload;
        // The value -99 shows whether a refused count left the variable untouched.
        int count = -99;
        EXPECT_EQ(c.isCount, reader->chunk.GetCount(&count)) << c.payload;
        EXPECT_EQ(c.count, count) << c.payload;
    }
    auto reader = reading(record("X", "2.5") + record("X", "-3") + record("X", "\x01\x02"));
    float f = 0;
    long l = 0;
    unsigned short s = 0;
    ASSERT_EQ(0, reader->chunk.Read("X"));
    reader->chunk.GetFloatValue(&f);
    EXPECT_EQ(2.5f, f);
    ASSERT_EQ(0, reader->chunk.Read("X"));
    reader->chunk.GetLongValue(&l);
    EXPECT_EQ(-3, l);
    ASSERT_EQ(0, reader->chunk.Read("X"));
    reader->chunk.GetShortValue(&s);
    // Unlike the other number getters, this one combines two raw bytes, high byte first: 01 02
    // gives 258.
    EXPECT_EQ(0x0102, s);
}

TEST_F(ChunkTest, RecordsFollowEachOther)
{
    auto reader = reading(record("PELL", "0000") + record("NBBK", "02") + record("BANK", "Pads"));
    char out[CChunk::kMaxPayload + 1];
    for (const char* expected : {"0000", "02", "Pads"})
    {
        // A null tag reads the next record whatever its tag is, and each call continues where the
        // previous one ended.
        ASSERT_EQ(0, reader->chunk.Read(nullptr));
        reader->chunk.GetStringValue(out);
        EXPECT_STREQ(expected, out);
    }
    EXPECT_EQ(-2, reader->chunk.Read("BANK"));
}

} // namespace
