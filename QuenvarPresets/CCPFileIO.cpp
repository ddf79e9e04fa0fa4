/*
 * Supplies the parts of file access that do not depend on the platform: the fixed store names, the
 * token rule, integers and strings in a set byte order, and existence probes. The encoders and
 * decoders are built on Read and Write of the object they are called on, with strings layered on
 * the four-byte integer. The probes instead open a separate object from GetFileIO, so a file
 * already open on this one is left alone.
 */
#include "QuenvarPresets/CCPFileIO.h"

#include "QuenvarPresets/CPosixFileIO.h"

#include <cstring>
#include <memory>
#include <vector>

// These names make up the folder layout on disk, so changing one makes banks already stored under
// the old name unreachable.
const char* const CCPFileIO::FICHIER_STRING = "P";
const char* const CCPFileIO::BANQUE_STRING = "B";
const char* const CCPFileIO::INSTRUMENT_STRING = "I";
const char* const CCPFileIO::PRESET_NAME = "NomPreset";
const char* const CCPFileIO::BANQUE_NAME = "NomBanque";
const char* const CCPFileIO::INSTRUMENT_NAME = "NomInstrument";
const char* const CCPFileIO::PARAMETERS_NAME = "Parametres";
const char* const CCPFileIO::SINGLE_NAME = "Patch";
const char* const CCPFileIO::MIDICONTROL = "controlMidi";
const char* const CCPFileIO::DEFAULT_NAME = "Default";

// Accepts 1 to kMaxName bytes. The length is tested inside the loop, so an overlong text is
// refused at the first byte past the limit without scanning the rest.
bool CCPFileIO::IsToken(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return false;
    int length = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (!IsTokenByte(static_cast<unsigned char>(*c)) || ++length > kMaxName)
            return false;
    }
    return true;
}

// The caller owns the returned object and must delete it.
CCPFileIO* CCPFileIO::GetFileIO(PluginSpecific* identity)
{
    return new CPosixFileIO(identity);
}

// High byte first, whatever the machine's own order: 258 is written as 01 02, and -2 as FF FE.
int CCPFileIO::WriteShort(short value)
{
    const auto v = static_cast<unsigned short>(value);
    const unsigned char bytes[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v & 0xFF)};
    return Write(bytes, 1, 2);
}

int CCPFileIO::ReadShort(short& value)
{
    unsigned char bytes[2] = {};
    const int result = Read(bytes, 1, 2);
    if (result < 0)
        return result;
    value = static_cast<short>((static_cast<unsigned>(bytes[0]) << 8) | bytes[1]);
    return 0;
}

int CCPFileIO::WriteInt(int value)
{
    const auto v = static_cast<unsigned int>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>((v >> 16) & 0xFF),
                                    static_cast<unsigned char>((v >> 8) & 0xFF), static_cast<unsigned char>(v & 0xFF)};
    return Write(bytes, 1, 4);
}

// Rebuilds the value from the order WriteInt uses, so 00 00 01 02 gives 258. The bytes are widened
// to unsigned before shifting, since a top byte of 128 or more would not fit a signed int. On a
// negative result value is unchanged.
int CCPFileIO::ReadInt(int& value)
{
    unsigned char bytes[4] = {};
    const int result = Read(bytes, 1, 4);
    if (result < 0)
        return result;
    value = static_cast<int>((static_cast<unsigned>(bytes[0]) << 24) | (static_cast<unsigned>(bytes[1]) << 16)
                             | (static_cast<unsigned>(bytes[2]) << 8) | bytes[3]);
    return 0;
}

// An empty text is stored as its four-byte length alone.
int CCPFileIO::WriteString(const std::string& text)
{
    if (const int result = WriteInt(static_cast<int>(text.size())); result != 0)
        return result;
    if (text.empty())
        return 0;
    return Write(text.data(), 1, static_cast<int>(text.size()));
}

int CCPFileIO::ReadString(std::string& text)
{
    int length = 0;
    if (const int result = ReadInt(length); result < 0)
        return result;
    // The limit leaves room for the terminator in the 256-byte buffer: length 255 puts it at index
    // 255. The check must precede the read, as the length comes from the file.
    if (length < 0 || length > 255)
        return ERR_STRING_LENGTH;
    char bytes[256];
    if (length > 0)
    {
        if (const int result = Read(bytes, 1, length); result < 0)
            return result;
    }
    bytes[length] = '\0';
    text.assign(bytes, static_cast<std::size_t>(length));
    return 0;
}

// Tests by opening for reading, so a file that exists but can't be opened counts as absent.
int CCPFileIO::FileExists(const char* path)
{
    std::unique_ptr<CCPFileIO> file(GetFileIO(mPluginSpecific));
    const int result = file->Open(path, "r");
    file->Close();
    return result == ERR_NO ? 1 : 0;
}

int CCPFileIO::FolderExists(const char* folder, const char* name)
{
    if (name == nullptr)
        return 0;
    std::unique_ptr<CCPFileIO> file(GetFileIO(mPluginSpecific));
    const int count = file->GetNbDir(folder);
    if (count <= 0)
        return 0;
    // One block holds a 256-byte slot per counted folder, and slots points into it; storage must
    // therefore outlive the listing and not be resized.
    std::vector<char> storage(static_cast<std::size_t>(count) * 256, '\0');
    std::vector<char*> slots(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        slots[static_cast<std::size_t>(i)] = storage.data() + static_cast<std::size_t>(i) * 256;
    const int listed = file->GetDirList(folder, count, slots.data());
    for (int i = 0; i < listed; ++i)
    {
        // The match is exact and case-sensitive, so "p1" does not find "P1".
        if (std::strcmp(slots[static_cast<std::size_t>(i)], name) == 0)
            return 1;
    }
    return 0;
}
