/*
 * Drives the colon-path file layer against real files in a test folder and compares its return
 * codes with what is then on disk. Tests arrange files through POSIX paths, act on the same files
 * through colon paths such as ":w:f", and read the result back through POSIX again. The fixture
 * supplies the identity and the base folder that both kinds of path start from. Contents written
 * after a "w" open have to be checked after Close, because the old file stays visible until then.
 * Parameter tables cover the open modes and the token splitting, and later tests compare whole
 * folder snapshots to show that refused paths changed nothing.
 */
#include "common/CommaLocale.h"
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CPosixFileIO.h"
#include "QuenvarPresets/PluginSpecific.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace store_test;

// Shared fixture whose helpers pair the two notations: ":w:f" handed to the file object and "w/f"
// handed to posix() name the same file.
class FileIOTest : public StoreTest
{
protected:
    // GetFileIO returns a raw pointer that the caller has to delete, so it is wrapped at once. It
    // is given the address of the fixture's identity.
    std::unique_ptr<CCPFileIO> io() { return std::unique_ptr<CCPFileIO>(CCPFileIO::GetFileIO(&identity)); }

    // A file below the base folder, as a colon path and as a POSIX path.
    static std::string colon(const std::string& relative) { return ":" + relative; }
    std::string posix(const std::string& relative) const { return base() + "/" + relative; }

    // Tests write "w/f" or "d/e/g/h" without making the folders first, so writeFile has to create
    // missing parents.
    void put(const std::string& relative, const std::string& bytes) const { writeFile(posix(relative), bytes); }

    // Opens a file holding bytes for reading.
    std::unique_ptr<CCPFileIO> reader(const std::string& bytes)
    {
        // The name is the same on each call, so a second reader in one test rewrites the file
        // behind the first. Finish with the earlier one before asking for another.
        put("f", bytes);
        auto file = io();
        // ASSERT_EQ would not compile here, since it returns without a value and this function
        // returns a pointer.
        EXPECT_EQ(ERR_NO, file->Open(":f", "r"));
        return file;
    }

    // Collects tokens until ScanString reports something other than ERR_NO, and hands that final
    // code back in last.
    std::vector<std::string> tokens(const std::string& bytes, int& last)
    {
        auto file = reader(bytes);
        std::vector<std::string> found;
        // One byte beyond kMaxToken leaves room for the terminating zero of a token cut at full
        // length.
        char token[CCPFileIO::kMaxToken + 1];
        for (;;)
        {
            last = file->ScanString(token);
            // The token is stored before the code is looked at, so one delivered together with
            // ERR_EOF still counts. An empty token means that nothing but separators was left.
            if (token[0] != '\0')
                found.emplace_back(token);
            if (last != ERR_NO)
                return found;
        }
    }
};

// ---------------------------------------------------------------------------
// Identity

TEST(PluginSpecificTest, DerivesEveryPathFromTheRoot)
{
    // The root holds a colon itself, which shows that it is pasted in as it stands: ":" + "A:B" +
    // ":save" gives ":A:B:save".
    PluginSpecific identity("A:B", "PELLIX");
    EXPECT_EQ(":A:B:save", identity.getSavePath());
    EXPECT_EQ(":A:B:save:controlMidi", identity.getSavePathMidiControl());
    EXPECT_EQ(":A:B:ambt.dat", identity.getTreeFileName());
    EXPECT_EQ(":A:B:session.dat", identity.getSessionFileName());
    EXPECT_EQ(":A:B:running", identity.getRunningFile());
    EXPECT_EQ(":A:B:modified", identity.getMSF());
    EXPECT_EQ(":A:B:defaut", identity.mDefaultPath);
    EXPECT_EQ(":", identity.getSeparator());
    EXPECT_EQ("PELLIX", identity.getFirstChunkName());
    EXPECT_EQ(0, identity.mMacFileCreator);
    EXPECT_EQ(0, identity.mMacFileTypeBank);
    EXPECT_EQ(0, identity.mFolderBaseIdentifier);
    EXPECT_EQ("", identity.mExportExtension);

    // The first call is there to be overwritten: a second setExportData replaces both the
    // extension and the filter instead of adding to them.
    identity.setExportData(".one", "first");
    identity.setExportData(".pellixbank", "Pellix Preset File (*.pellixbank)|*.pellixbank||");
    EXPECT_EQ(".pellixbank", identity.mExportExtension);
    EXPECT_EQ("Pellix Preset File (*.pellixbank)|*.pellixbank||", identity.mFileTypeFilter);
    identity.setWindowsRegistry("key", "message");
    EXPECT_EQ("key", identity.mWindowsRegistry);
    EXPECT_EQ(MakeFourCharCode('a', 's', 'u', 'p'), kFolderTypeApplicationSupport);
    // The first character lands in the highest byte: 'a' is 0x61, 's' 0x73, 'u' 0x75 and 'p' 0x70.
    EXPECT_EQ(0x61737570, kFolderTypeApplicationSupport);
}

TEST(PluginSpecificDeathTest, AnEmptyFieldIsCaughtByItsGetter)
{
    PluginSpecific identity("A", "PELLIX");
    identity.mSavePath.clear();
    // The getter ends the process when its field is empty, so the call runs in a child process,
    // and the message it prints must contain the field's name.
    EXPECT_DEATH(identity.getSavePath(), "mSavePath");
}

// ---------------------------------------------------------------------------
// Open modes

struct OpenCase
{
    // One row of the mode table: how the file is opened, whether it holds "old" beforehand, and
    // what Open, Write and Close must leave behind.
    const char* mode;
    bool existing;
    // Code that Open must return. On anything but ERR_NO the object has to stay closed, and
    // writable is not looked at.
    int expected;
    bool writable;      // Write succeeds
    const char* after;  // file contents after Close, nullptr: no file
};

class OpenModeTest : public FileIOTest, public ::testing::WithParamInterface<OpenCase>
{
};

// Runs one table row: arrange the file, open it, try a write, close, then look at the disk. The
// disk check comes last because written bytes show up under the file's name after Close.
TEST_P(OpenModeTest, CreatesTruncatesAndRestrictsAsTheModeSays)
{
    const OpenCase& c = GetParam();
    if (c.existing)
        put("f", "old");
    auto file = io();
    ASSERT_EQ(c.expected, file->Open(":f", c.mode));
    if (c.expected == ERR_NO)
    {
        EXPECT_EQ(CCPFileIO::kStatusOpen, file->GetStatus());
        // A successful Write returns ERR_NO rather than a byte count, unlike Read, which returns
        // the number of bytes.
        EXPECT_EQ(c.writable ? ERR_NO : ERR_WRITE, file->Write("new", 1, 3));
        file->Close();
    }
    else
    {
        EXPECT_EQ(CCPFileIO::kStatusClosed, file->GetStatus());
    }
    if (c.after == nullptr)
        EXPECT_FALSE(exists(posix("f")));
    else
        EXPECT_EQ(c.after, readFile(posix("f")));
}

// The modes "w", "w+" and "wb" create or replace the file. The rows for "wb+" and "a" act like
// reading: a write is refused and "old" survives, and "wb+" on a missing file fails with ERR_OPEN.
INSTANTIATE_TEST_SUITE_P(Modes, OpenModeTest,
                         ::testing::Values(OpenCase{"r", false, ERR_OPEN, false, nullptr},
                                           OpenCase{"rb", false, ERR_OPEN, false, nullptr},
                                           OpenCase{"w", false, ERR_NO, true, "new"},
                                           OpenCase{"w", true, ERR_NO, true, "new"},
                                           OpenCase{"w+", true, ERR_NO, true, "new"},
                                           OpenCase{"wb", true, ERR_NO, true, "new"},
                                           OpenCase{"r", true, ERR_NO, false, "old"},
                                           OpenCase{"rt", true, ERR_NO, false, "old"},
                                           OpenCase{"wb+", true, ERR_NO, false, "old"},
                                           OpenCase{"wb+", false, ERR_OPEN, false, nullptr},
                                           OpenCase{"a", true, ERR_NO, false, "old"}),
                         [](const ::testing::TestParamInfo<OpenCase>& info) {
                             // Test names may hold only letters, digits and underscores, so '+'
                             // becomes 'p'. The row index keeps names apart if a mode is listed
                             // twice: row 8 becomes "wbp_existing8".
                             std::string name = info.param.mode;
                             for (char& c : name)
                                 c = c == '+' ? 'p' : c;
                             return name + (info.param.existing ? "_existing" : "_missing") + std::to_string(info.index);
                         });

TEST_F(FileIOTest, AWriteModeOpenEmptiesTheFileAtClose)
{
    put("w/f", "old contents");
    auto file = io();
    ASSERT_EQ(ERR_NO, file->Open(":w:f", "w"));
    // Opening for writing has not touched the file yet. The replacement happens in Close, so a
    // reader sees the old contents until then.
    EXPECT_EQ("old contents", readFile(posix("w/f")));
    ASSERT_EQ(ERR_NO, file->Close());
    EXPECT_EQ("", readFile(posix("w/f")));
    // Nothing may remain beside the finished file, so any helper file used for the replacement has
    // to be gone after Close.
    EXPECT_EQ(std::vector<std::string>{"f"}, entries(posix("w")));
}

TEST_F(FileIOTest, AFailedWriteKeepsTheOldFile)
{
    put("w/f", "old contents");
    auto file = io();
    ASSERT_EQ(ERR_NO, file->Open(":w:f", "w"));
    {
        // The limit lives in this inner block and is gone when Close runs. ERR_CLOSE therefore
        // comes from the earlier failed write being remembered, not from a new failure at the
        // limit.
        FileSizeLimit limit(4);
        EXPECT_EQ(ERR_WRITE, file->Write("0123456789", 1, 10));
    }
    EXPECT_EQ(ERR_CLOSE, file->Close());
    EXPECT_EQ("old contents", readFile(posix("w/f")));
    // A failed save must also tidy up after itself: the old file is the sole entry, with no
    // partial copy next to it.
    EXPECT_EQ(std::vector<std::string>{"f"}, entries(posix("w")));
}

TEST_F(FileIOTest, ModesAreLeftToTheFileCreationMask)
{
    // Permissions are requested wide and narrowed by the mask: 0666 without 022 gives 0644 for
    // files, and 0777 without 022 gives 0755 for folders. The previous mask is kept because it
    // belongs to the whole process.
    const mode_t previous = ::umask(022);
    auto file = io();
    ASSERT_EQ(ERR_NO, file->Open(":f", "w"));
    file->Close();
    ASSERT_EQ(ERR_NO, file->Mkdir("", "d"));
    struct stat st {};
    ASSERT_EQ(0, ::stat(posix("f").c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 0777u);
    ASSERT_EQ(0, ::stat(posix("d").c_str(), &st));
    EXPECT_EQ(0755u, st.st_mode & 0777u);

    ::umask(077);
    // A new name is used so that the mode comes from creation under mask 077, giving 0600, and not
    // from the file made before.
    auto other = io();
    ASSERT_EQ(ERR_NO, other->Open(":g", "w"));
    other->Close();
    ASSERT_EQ(0, ::stat(posix("g").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    // Puts the caller's mask back and, through the returned value, checks that the file calls left
    // 077 in place.
    EXPECT_EQ(077u, ::umask(previous));
}

TEST_F(FileIOTest, ReadModesRefuseFoldersFifosAndLinks)
{
    fs::create_directories(posix("folder"));
    // A plain open of a FIFO for reading waits for a writer, so this case would hang if the file
    // type were not handled.
    ASSERT_EQ(0, ::mkfifo(posix("fifo").c_str(), 0644));
    put("target", "x");
    fs::create_symlink(posix("target"), posix("link"));
    auto file = io();
    for (const char* path : {":folder", ":fifo", ":link"})
    {
        EXPECT_EQ(ERR_OPEN, file->Open(path, "r")) << path;
        EXPECT_EQ(ERR_OPEN, file->Open(path, "w")) << path;
    }
    // The write attempt through the link must neither empty its target nor replace the link with a
    // regular file.
    EXPECT_EQ("x", readFile(posix("target")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(posix("link"))));
}

// ---------------------------------------------------------------------------
// Error codes

TEST_F(FileIOTest, OperationsWithoutAnOpenFile)
{
    auto file = io();
    char buffer[CCPFileIO::kMaxToken + 1];
    int i = 0;
    long l = 0;
    float f = 0;
    EXPECT_EQ(ERR_NOT_OPEN, file->Close());
    EXPECT_EQ(ERR_NOT_OPEN, file->Read(buffer, 1, 1));
    EXPECT_EQ(ERR_NOT_OPEN, file->Write(buffer, 1, 1));
    EXPECT_EQ(ERR_NOT_OPEN, file->IsEof());
    EXPECT_EQ(ERR_NOT_OPEN, file->Gets(10, buffer));
    EXPECT_EQ(ERR_NOT_OPEN, file->ScanString(buffer));
    EXPECT_EQ(ERR_NOT_OPEN, file->ScanInt(&i));
    EXPECT_EQ(ERR_NOT_OPEN, file->ScanLong(&l));
    EXPECT_EQ(ERR_NOT_OPEN, file->ScanFloat(&f));
    // The position calls answer ERR_OPEN where the other operations answer ERR_NOT_OPEN, so
    // callers cannot test for a single code.
    EXPECT_EQ(ERR_OPEN, file->GetPos(&l));
    EXPECT_EQ(ERR_OPEN, file->SetPos(0));
    EXPECT_EQ(CCPFileIO::kStatusClosed, file->GetStatus());

    put("f", "abc");
    ASSERT_EQ(ERR_NO, file->Open(":f", "r"));
    // Null buffers share the code of a closed file, even though the file is open here.
    EXPECT_EQ(ERR_NOT_OPEN, file->Read(nullptr, 1, 1));
    EXPECT_EQ(ERR_NOT_OPEN, file->Write(nullptr, 1, 1));
    EXPECT_EQ(ERR_NOT_OPEN, file->ScanInt(nullptr));
    EXPECT_EQ(ERR_NOT_OPEN, file->Gets(10, nullptr));
    EXPECT_EQ(ERR_NO, file->Close());
    // Closing again after a successful Close is harmless and returns ERR_NO, whereas Close on an
    // object that has never opened a file returns ERR_NOT_OPEN.
    EXPECT_EQ(ERR_NO, file->Close());
    EXPECT_EQ(ERR_NOT_OPEN, file->Read(buffer, 1, 1));
    EXPECT_EQ(ERR_OPEN, file->SetPos(0));
}

TEST_F(FileIOTest, ReadPositionsAndEndOfFile)
{
    auto file = reader("0123456789");
    char buffer[16] = {};
    // The result counts bytes, not items: 3 items of 2 bytes give 6.
    EXPECT_EQ(6, file->Read(buffer, 2, 3));
    EXPECT_EQ("012345", std::string(buffer, 6));
    long position = 0;
    EXPECT_EQ(ERR_NO, file->GetPos(&position));
    EXPECT_EQ(6, position);
    EXPECT_EQ(ERR_NO, file->IsEof());
    // Four bytes are left and ten are wanted. A short read reports ERR_EOF instead of the number
    // of bytes it got.
    EXPECT_EQ(ERR_EOF, file->Read(buffer, 1, 10));
    EXPECT_EQ(ERR_EOF, file->IsEof());
    // Moving back also ends the end-of-file state, so the next read delivers the byte at offset 2.
    EXPECT_EQ(ERR_NO, file->SetPos(2));
    EXPECT_EQ(1, file->Read(buffer, 1, 1));
    EXPECT_EQ('2', buffer[0]);
    EXPECT_EQ(ERR_SETPOS, file->SetPos(-1));
    EXPECT_EQ(0, file->Read(buffer, 1, 0));
}

TEST_F(FileIOTest, GetsStopsAtTheLineEnd)
{
    auto file = reader("eighteen bytes oka\nnext\rlast");
    // Gets takes the number of characters without the terminator, so a limit of 100 needs 101
    // bytes.
    char line[101];
    EXPECT_EQ(ERR_NO, file->Gets(100, line));
    EXPECT_STREQ("eighteen bytes oka", line);
    long position = 0;
    file->GetPos(&position);
    // The text has 18 characters, and the line end is consumed with it, so the next read starts at
    // 19.
    EXPECT_EQ(19, position);
    EXPECT_EQ(ERR_NO, file->Gets(100, line));
    EXPECT_STREQ("next", line);
    // The last line has no line end, so its text arrives together with ERR_EOF. A caller that
    // drops the buffer on ERR_EOF would lose it.
    EXPECT_EQ(ERR_EOF, file->Gets(100, line));
    EXPECT_STREQ("last", line);

    auto cut = reader("abcdef\n");
    // A line longer than the limit is cut, not discarded: "abcd" comes first and the next call
    // goes on with "ef".
    EXPECT_EQ(ERR_NO, cut->Gets(4, line));
    EXPECT_STREQ("abcd", line);
    EXPECT_EQ(ERR_NO, cut->Gets(4, line));
    EXPECT_STREQ("ef", line);
}

// ---------------------------------------------------------------------------
// Tokens and numbers

TEST_F(FileIOTest, TokenBytesAreThirtyThreeToOneHundredTwentyTwo)
{
    // The range runs from '!' to 'z', so '{', '|', '}' and '~' separate tokens just as spaces,
    // control characters and bytes from 128 up do.
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(byte >= 33 && byte <= 122, CCPFileIO::IsTokenByte(static_cast<unsigned char>(byte))) << byte;

    // Every byte from 0 to 255 in one file: the token bytes come back as one
    // token, split where the separators are.
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    int last = 0;
    std::string expected;
    for (int byte = 33; byte <= 122; ++byte)
        expected.push_back(static_cast<char>(byte));
    EXPECT_EQ(std::vector<std::string>{expected}, tokens(all, last));
    EXPECT_EQ(ERR_EOF, last);
}

// Input bytes, the tokens they must split into, and the code that ends the scan.
struct TokenCase
{
    std::string bytes;
    std::vector<std::string> tokens;
    int last;
};

class TokenTest : public FileIOTest, public ::testing::WithParamInterface<TokenCase>
{
};

TEST_P(TokenTest, SplitsAtEverySeparator)
{
    int last = 0;
    EXPECT_EQ(GetParam().tokens, tokens(GetParam().bytes, last));
    EXPECT_EQ(GetParam().last, last);
}

// The literals are broken after \x7f and \x80 because the following 'e' or 'f' would be read as
// another hex digit. The row with a zero byte passes its length, since the string would otherwise
// end at "p".
INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenTest,
    ::testing::Values(TokenCase{"a=b", {"a=b"}, ERR_EOF}, TokenCase{"x{y", {"x", "y"}, ERR_EOF},
                      TokenCase{"one two\n", {"one", "two"}, ERR_EOF},
                      TokenCase{"  \t\r\n", {}, ERR_EOF}, TokenCase{"", {}, ERR_EOF},
                      TokenCase{"a|b}c~d\x7f" "e\x80" "f\xff" "g", {"a", "b", "c", "d", "e", "f", "g"}, ERR_EOF},
                      TokenCase{std::string("p\0q", 3), {"p", "q"}, ERR_EOF}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(FileIOTest, LongTokensAreCutAndTheirRestConsumed)
{
    int last = 0;
    // The 600 characters exceed kMaxToken. The surplus has to be swallowed within the same scan,
    // or it would turn up as a further token before "b".
    const auto found = tokens(std::string(600, 'a') + " b\n", last);
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(std::string(CCPFileIO::kMaxToken, 'a'), found[0]);
    EXPECT_EQ("b", found[1]);
}

TEST_F(FileIOTest, ANumberAtTheEndOfTheFileIsNotTaken)
{
    int value = -1;
    auto file = reader("12 34");
    EXPECT_EQ(ERR_NO, file->ScanInt(&value));
    EXPECT_EQ(12, value);
    value = -1;
    // "34" touches the end of the file with no separator behind it. ScanInt then reports ERR_EOF
    // and leaves the variable alone, whereas ScanString still hands out such a token.
    EXPECT_EQ(ERR_EOF, file->ScanInt(&value));
    EXPECT_EQ(-1, value);

    auto ended = reader("12 34\n");
    EXPECT_EQ(ERR_NO, ended->ScanInt(&value));
    EXPECT_EQ(ERR_NO, ended->ScanInt(&value));
    EXPECT_EQ(34, value);
    EXPECT_EQ(ERR_EOF, ended->ScanInt(&value));
}

TEST_F(FileIOTest, NumbersFollowTheCLibraryWithRangeChecks)
{
    // Parsing takes the longest numeric start and ignores the rest: "12abc" gives 12 and "abc"
    // gives 0, still with ERR_NO. Integers out of range stop at the limit of their type, so
    // "99999999999" is INT_MAX as an int but exact as a long.
    const struct
    {
        const char* text;
        int asInt;
        long asLong;
        float asFloat;
    } cases[] = {
        {"12", 12, 12, 12.0f},
        {"12abc", 12, 12, 12.0f},
        {"abc", 0, 0, 0.0f},
        {"-7", -7, -7, -7.0f},
        {"+5", 5, 5, 5.0f},
        {"0.5", 0, 0, 0.5f},
        {"99999999999", INT_MAX, 99999999999L, 99999999999.0f},
        {"-99999999999", INT_MIN, -99999999999L, -99999999999.0f},
        {"999999999999999999999999", INT_MAX, LONG_MAX, 1e24f},
    };
    for (const auto& c : cases)
    {
        // Each of the scans uses up one copy of the text. The closing newline is needed because a
        // number at the very end of the file is not taken.
        auto file = reader(std::string(c.text) + " " + c.text + " " + c.text + "\n");
        // No row expects 1, so a scan that returns ERR_NO without storing a value is noticed.
        int i = 1;
        long l = 1;
        float f = 1;
        ASSERT_EQ(ERR_NO, file->ScanInt(&i));
        ASSERT_EQ(ERR_NO, file->ScanLong(&l));
        ASSERT_EQ(ERR_NO, file->ScanFloat(&f));
        EXPECT_EQ(c.asInt, i) << c.text;
        EXPECT_EQ(c.asLong, l) << c.text;
        EXPECT_FLOAT_EQ(c.asFloat, f) << c.text;
    }
    // These exponents are beyond even a double: too large gives an infinity with the sign kept,
    // too small gives zero, and both still return ERR_NO.
    auto huge = reader("1e400 -1e400 1e-400\n");
    float f = 0;
    ASSERT_EQ(ERR_NO, huge->ScanFloat(&f));
    EXPECT_TRUE(std::isinf(f) && f > 0);
    ASSERT_EQ(ERR_NO, huge->ScanFloat(&f));
    EXPECT_TRUE(std::isinf(f) && f < 0);
    ASSERT_EQ(ERR_NO, huge->ScanFloat(&f));
    EXPECT_EQ(0.0f, f);
}

TEST_F(FileIOTest, FloatsIgnoreTheProcessLocale)
{
    testing_support::CommaLocale comma(folders, LC_NUMERIC);
    if (!comma.active())
        GTEST_SKIP() << "no comma locale could be made";
    // Confirms that the comma locale is really in force. Without this, the checks below could pass
    // under the ordinary locale and prove nothing.
    ASSERT_EQ(1.5, std::atof("1,5"));

    // The comma is byte 44 and so part of the token: "2,5" is scanned as one piece, and parsing
    // stops at the comma with 2.0.
    auto file = reader("1.5 2,5\n");
    float f = 0;
    ASSERT_EQ(ERR_NO, file->ScanFloat(&f));
    const float first = f;
    ASSERT_EQ(ERR_NO, file->ScanFloat(&f));
    EXPECT_EQ(1.5f, first);
    EXPECT_EQ(2.0f, f);
}

// ---------------------------------------------------------------------------
// Folders

TEST_F(FileIOTest, DeleteMkdirRmdirAndRename)
{
    auto file = io();
    EXPECT_EQ(ERR_NOT_FOUND, file->Delete(":missing"));
    put("f", "x");
    EXPECT_EQ(ERR_NO, file->Delete(":f"));
    EXPECT_FALSE(exists(posix("f")));

    // The base folder is written as an empty string for Mkdir; a lone colon is refused.
    EXPECT_EQ(ERR_MKDIR, file->Mkdir(":", "d"));
    EXPECT_EQ(ERR_NO, file->Mkdir("", "d"));
    EXPECT_EQ(ERR_MKDIR, file->Mkdir("", "d"));
    // Missing parents are not created on the way.
    EXPECT_EQ(ERR_MKDIR, file->Mkdir(":nothere", "d"));
    EXPECT_EQ(ERR_NO, file->Mkdir(":d", "e"));
    EXPECT_EQ(1, file->GetNbDir(":d"));
    EXPECT_EQ(1, file->FolderExists(":d", "e"));
    EXPECT_EQ(0, file->FolderExists(":d", "E"));

    put("d/e/f", "x");
    // Delete takes an empty folder but refuses one with contents. Rmdir below removes the whole
    // tree.
    EXPECT_EQ(ERR_DELETE, file->Delete(":d:e"));
    EXPECT_EQ(ERR_NO, file->Delete(":d:e:f"));
    EXPECT_EQ(ERR_NO, file->Delete(":d:e"));

    put("d/e/f", "x");
    put("d/e/g/h", "y");
    EXPECT_EQ(ERR_NO, file->Rmdir(":d:e"));
    EXPECT_FALSE(exists(posix("d/e")));
    EXPECT_EQ(ERR_NOT_FOUND, file->Rmdir(":d:e"));

    put("d/a/x", "1");
    put("d/b", "2");
    EXPECT_EQ(ERR_NO, file->Rename(":d", "a", "c"));
    EXPECT_EQ("1", readFile(posix("d/c/x")));
    // An existing target is not overwritten, and a missing source has its own code, ERR_NOT_FOUND.
    EXPECT_EQ(ERR_RENAME, file->Rename(":d", "c", "b"));
    EXPECT_EQ(ERR_NOT_FOUND, file->Rename(":d", "a", "z"));
    // The new name must be a single plain piece. Separators of either notation and dot names would
    // move the entry elsewhere.
    for (const char* bad : {"", ".", "..", "x/y", "x:y", "../z"})
        EXPECT_EQ(ERR_RENAME, file->Rename(":d", "c", bad)) << bad;
    EXPECT_EQ("1", readFile(posix("d/c/x")));
    EXPECT_EQ(ERR_NO, file->Copy(":d:b", ":d:q"));
    EXPECT_EQ(ERR_NO, file->CopyDir(":d:c", ":d:q"));
    EXPECT_FALSE(exists(posix("d/q")));
}

TEST_F(FileIOTest, ListingsSortFilesAndFolders)
{
    // Entries are made in reverse order so that a sorted listing differs from the order of
    // creation.
    put("l/b", "");
    put("l/a", "");
    fs::create_directories(posix("l/z"));
    fs::create_directories(posix("l/y"));
    fs::create_directories(posix("l/x"));
    // The link leads to a folder but is listed among the files, because links are not followed.
    fs::create_symlink(posix("l/z"), posix("l/link"));
    // Names that no colon path addresses are left out.
    put("l/c:d", "");
    fs::create_directories(posix("l/w:v"));
    auto file = io();
    EXPECT_EQ(3, file->GetNbFiles(":l"));
    EXPECT_EQ(3, file->GetNbDir(":l"));

    char storage[6][256];
    char* slots[6];
    for (int i = 0; i < 6; ++i)
        slots[i] = storage[i];
    const auto names = [&](int count) {
        std::vector<std::string> result;
        for (int i = 0; i < count; ++i)
            result.emplace_back(slots[i]);
        return result;
    };
    EXPECT_EQ(3, file->GetFileList(":l", 6, slots));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "link"}), names(3));
    // With room for two of the three folders, the first two in sorted order are returned, so
    // sorting comes before cutting.
    EXPECT_EQ(2, file->GetDirList(":l", 2, slots));
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), names(2));
    EXPECT_EQ(6, file->GetAllList(":l", 6, slots));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "link", "x", "y", "z"}), names(6));
    EXPECT_EQ(ERR_NOT_FOUND, file->GetNbFiles(":none"));
    EXPECT_EQ(ERR_NOT_FOUND, file->GetDirList(":none", 6, slots));
    // Errors are negative, which keeps them apart from counts. Neither a link to a folder nor a
    // regular file can be listed.
    EXPECT_GT(0, file->GetNbDir(":l:link"));
    EXPECT_GT(0, file->GetNbDir(":l:a"));
}

TEST_F(FileIOTest, AMissingBaseFolderIsReported)
{
    ::setenv("XDG_DATA_HOME", (folders.root() + "/nothing").c_str(), 1);
    auto file = io();
    char slot[256];
    char* slots[1] = {slot};
    // Open and Mkdir report the missing base through their own general codes, while the calls
    // below return ERR_NO_BASE.
    EXPECT_EQ(ERR_OPEN, file->Open(":f", "w"));
    EXPECT_EQ(ERR_NO_BASE, file->Delete(":f"));
    EXPECT_EQ(ERR_NO_BASE, file->Rmdir(":f"));
    EXPECT_EQ(ERR_NO_BASE, file->Rename(":", "a", "b"));
    EXPECT_EQ(ERR_NO_BASE, file->GetNbFiles(":f"));
    EXPECT_EQ(ERR_NO_BASE, file->GetFileList(":f", 1, slots));
    EXPECT_EQ(ERR_MKDIR, file->Mkdir("", "d"));
    EXPECT_FALSE(exists(folders.root() + "/nothing"));
}

// ---------------------------------------------------------------------------
// Hostile paths

TEST_F(FileIOTest, HostilePathsNeverReachOutsideTheBase)
{
    const std::string outside = folders.root() + "/outside";
    writeFile(outside + "/x", "keep");
    writeFile(outside + "/d/y", "keep");
    fs::create_directories(posix("in/d"));
    put("in/x", "inside");
    fs::create_symlink(outside, posix("link"));
    fs::create_symlink(outside + "/x", posix("in/filelink"));
    // Taken after the arrangement and before the first call. It covers the outside folder as well
    // as the base, so a change in either place shows.
    const Snapshot before = snapshot(folders.root());

    // Covers dot pieces, empty pieces, slashes, a missing leading or a trailing colon, links as
    // parents, and names or paths that are too long. The last one has pieces of 100 and 999
    // characters.
    const std::vector<std::string> paths = {
        ":..:outside:x", ":..:outside", "::x", ":in::x", ":in:..:..:outside:x", ":.:in:x", ":in/x", ":in:d/..:x",
        "in:x", ":", ":in:", ":link:x", ":link:d", ":" + std::string(256, 'a'),
        ":in:" + std::string(300, 'b') + ":x", ":" + std::string(1100, 'c').replace(100, 1, ":"),
    };
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        auto file = io();
        char slot[256];
        char* slots[1] = {slot};
        EXPECT_NE(ERR_NO, file->Open(path.c_str(), "r"));
        EXPECT_NE(ERR_NO, file->Open(path.c_str(), "w"));
        // The results of these calls are not checked. If an open had wrongly succeeded, this write
        // would show in the final snapshot.
        file->Write("x", 1, 1);
        file->Close();
        EXPECT_NE(ERR_NO, file->Delete(path.c_str()));
        EXPECT_NE(ERR_NO, file->Rmdir(path.c_str()));
        EXPECT_NE(ERR_NO, file->Mkdir(path.c_str(), "new"));
        EXPECT_NE(ERR_NO, file->Rename(path.c_str(), "x", "moved"));
        EXPECT_GT(0, file->GetNbFiles(path.c_str()));
        EXPECT_GT(0, file->GetAllList(path.c_str(), 1, slots));
        // OpenAbsolute expects a volume name in front, so "vol" is added to get past that piece
        // and test the rest.
        EXPECT_NE(ERR_NO, file->OpenAbsolute(("vol" + path).c_str(), "w"));
    }
    // Colon-path pieces given to Mkdir and Rename are checked the same way.
    auto file = io();
    for (const char* name : {"..", ".", "", "a/b", "a:..:..:outside"})
    {
        EXPECT_NE(ERR_NO, file->Mkdir(":in", name)) << name;
        EXPECT_NE(ERR_NO, file->Rename(":in", name, "moved")) << name;
    }
    EXPECT_EQ(ERR_PATH, file->Delete(":..:outside:x"));
    EXPECT_EQ(ERR_OPEN, file->Open(":link:x", "r"));
    EXPECT_EQ(before, snapshot(folders.root()));
}

TEST_F(FileIOTest, RemovalNeverFollowsLinks)
{
    const std::string outside = folders.root() + "/outside";
    writeFile(outside + "/x", "keep");
    put("tree/file", "1");
    fs::create_symlink(outside, posix("tree/dirlink"));
    fs::create_symlink(outside + "/x", posix("tree/filelink"));
    fs::create_directories(posix("tree/sub"));
    fs::create_symlink(outside, posix("tree/sub/deeper"));
    fs::create_symlink(outside, posix("rootlink"));
    auto file = io();
    // Rmdir refuses a link to a folder, while Delete removes the link itself and leaves its target
    // alone.
    EXPECT_NE(ERR_NO, file->Rmdir(":rootlink"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(posix("rootlink"))));
    EXPECT_EQ(ERR_NO, file->Delete(":rootlink"));
    // The tree holds links at two depths. The recursion has to remove them as entries, for
    // stepping into one would delete the files outside.
    EXPECT_EQ(ERR_NO, file->Rmdir(":tree"));
    EXPECT_FALSE(exists(posix("tree")));
    EXPECT_EQ("keep", readFile(outside + "/x"));
    EXPECT_EQ(std::vector<std::string>{"x"}, entries(outside));
}

// ---------------------------------------------------------------------------
// Helpers, dialogs and the other openers

TEST_F(FileIOTest, BinaryHelpersAreBigEndian)
{
    auto file = io();
    ASSERT_EQ(ERR_NO, file->Open(":b", "w"));
    EXPECT_EQ(ERR_NO, file->WriteShort(static_cast<short>(0x1234)));
    EXPECT_EQ(ERR_NO, file->WriteInt(-2));
    EXPECT_EQ(ERR_NO, file->WriteString("abc"));
    EXPECT_EQ(ERR_NO, file->WriteInt(300));
    file->Close();
    // A string is stored as a four-byte length and its characters, without a terminator. The sizes
    // are 2 + 4 + 4 + 3 + 4 = 17 bytes, and 300 appears as 00 00 01 2c.
    EXPECT_EQ(std::string("\x12\x34\xff\xff\xff\xfe\0\0\0\x03" "abc\0\0\x01\x2c", 17), readFile(posix("b")));

    ASSERT_EQ(ERR_NO, file->Open(":b", "r"));
    short s = 0;
    int i = 0;
    std::string text;
    EXPECT_EQ(0, file->ReadShort(s));
    EXPECT_EQ(0x1234, s);
    EXPECT_EQ(0, file->ReadInt(i));
    EXPECT_EQ(-2, i);
    EXPECT_EQ(0, file->ReadString(text));
    EXPECT_EQ("abc", text);
    // The stored 300 is now read as a length and refused. Its four bytes are used up all the same,
    // so the following ReadInt meets the end of the file.
    EXPECT_EQ(ERR_STRING_LENGTH, file->ReadString(text));
    EXPECT_EQ(ERR_EOF, file->ReadInt(i));
    file->Close();
    EXPECT_EQ(1, file->FileExists(":b"));
    EXPECT_EQ(0, file->FileExists(":c"));
}

TEST_F(FileIOTest, DialogsAnswerAsCancelled)
{
    auto file = io();
    char name[256] = "unchanged";
    EXPECT_EQ(ERR_FAILED, file->OpenWithFileDialog(nullptr, nullptr, nullptr, name));
    EXPECT_EQ(ERR_FAILED, file->NewWithFileDialog("bank", ".pellixbank", nullptr));
    EXPECT_STREQ("unchanged", name);
    EXPECT_EQ(CCPFileIO::kStatusClosed, file->GetStatus());
}

TEST_F(FileIOTest, OpenAbsoluteStaysBelowTheBaseAndKeepsContents)
{
    put("abs/f", "keep");
    std::string path = "Volume";
    // Iterating an absolute path yields "/" first, which is skipped. A path like /tmp/abs/f
    // becomes "Volume:tmp:abs:f".
    for (const auto& part : fs::path(posix("abs/f")))
    {
        if (part != "/")
            path += ":" + part.string();
    }
    auto file = io();
    ASSERT_EQ(ERR_NO, file->OpenAbsolute(path.c_str(), "w"));
    EXPECT_EQ(ERR_NO, file->Write("K", 1, 1));
    file->Close();
    // Unlike Open, this "w" keeps the existing bytes and writes over them from the start, so one
    // "K" turns "keep" into "Keep".
    EXPECT_EQ("Keep", readFile(posix("abs/f")));
    EXPECT_EQ(ERR_NO, file->OpenAbsolute((path + "new").c_str(), "w"));
    file->Close();
    EXPECT_TRUE(exists(posix("abs/fnew")));
    EXPECT_EQ(ERR_OPEN, file->OpenAbsolute("Volume:etc:passwd", "r"));
    // A leading colon marks a path relative to the base, which OpenAbsolute does not accept.
    EXPECT_EQ(ERR_OPEN, file->OpenAbsolute(":abs:f", "r"));
}

TEST_F(FileIOTest, TheExportFileGoesToTheDesktop)
{
    const char* oldHome = std::getenv("HOME");
    // Copied before HOME is changed, since setenv may invalidate the text getenv returned.
    // Afterwards oldHome serves just to tell whether HOME was set.
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", folders.root().c_str(), 1);
    CPosixFileIO file(&identity);
    EXPECT_EQ(ERR_NO_BASE, file.OpenExportFile());
    fs::create_directories(folders.root() + "/Desktop");
    // Number 0 is taken, so the export has to move on to 1 and leave the earlier file as it was.
    writeFile(folders.root() + "/Desktop/CindralExportBank0", "old");
    EXPECT_EQ(ERR_NO, file.OpenExportFile());
    EXPECT_EQ(ERR_NO, file.Write("new", 1, 3));
    file.Close();
    EXPECT_EQ("old", readFile(folders.root() + "/Desktop/CindralExportBank0"));
    EXPECT_EQ("new", readFile(folders.root() + "/Desktop/CindralExportBank1"));

    char out[256];
    EXPECT_EQ(ERR_PARAM, file.changePath2Pref(nullptr, "x"));
    EXPECT_EQ(ERR_PARAM, file.changePath2Pref(out, nullptr));
    EXPECT_EQ(ERR_NO, file.changePath2Pref(out, "prefs"));
    EXPECT_EQ(folders.config() + "/prefs", out);
    // A name of 300 characters cannot fit the 256-byte buffer, so the call must fail.
    EXPECT_NE(ERR_NO, file.changePath2Pref(out, std::string(300, 'n').c_str()));
    if (oldHome != nullptr)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

} // namespace
