// Feeds arbitrary bytes to the engine's hardware dump importers. The first byte
// chooses the format (even: five-voice, odd: vector); the rest is the file. The
// engine lives on a temporary store; every bank an input creates is deleted again.
#include "engine/Pellix.h"
#include "engine/PellixIdentite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

// A read-only file of bytes in memory.
class CFichierMemoire final : public CCPFileIO
{
public:
    // The bytes are borrowed, not copied, so the caller's buffer must outlive this object; reading
    // starts at offset 0.
    CFichierMemoire(PluginSpecific* identity, const std::uint8_t* data, std::size_t size)
        : CCPFileIO(identity), mData(data), mSize(size)
    {
    }
    int OpenWithFileDialog(void*, char*, char*, char*) override { return ERR_FAILED; }
    int NewWithFileDialog(const char*, const char*, char*) override { return ERR_FAILED; }
    int Open(const char*, const char*) override { return ERR_OPEN; }
    int OpenAbsolute(const char*, const char*) override { return ERR_OPEN; }
    int Close() override { return ERR_NO; }
    int Write(const void*, int, int) override { return ERR_WRITE; }
    int Read(void* data, int size, int count) override
    {
        if (size <= 0 || count <= 0)
            return 0;
        // Both factors are widened before they are multiplied, because the product of two large
        // ints could overflow int.
        const std::size_t wanted = static_cast<std::size_t>(size) * static_cast<std::size_t>(count);
        // mPosition never passes mSize, so this subtraction cannot wrap, whereas mPosition +
        // wanted could.
        if (mSize - mPosition < wanted)
        {
            // A short read copies nothing yet uses up the rest: with 10 bytes left and 16 asked
            // for, the caller gets ERR_EOF and IsEof turns to 1.
            mPosition = mSize;
            return ERR_EOF;
        }
        std::memcpy(data, mData + mPosition, wanted);
        mPosition += wanted;
        // The result counts bytes, not items: size 2 and count 8 give 16.
        return static_cast<int>(wanted);
    }
    int IsEof() override { return mPosition >= mSize ? 1 : 0; }
    int Delete(const char*) override { return ERR_DELETE; }
    int Mkdir(const char*, const char*) override { return ERR_MKDIR; }
    int Rmdir(const char*) override { return ERR_FAILED; }
    int Rename(const char*, const char*, const char*) override { return ERR_RENAME; }
    int Copy(const char*, const char*) override { return ERR_NO; }
    int CopyDir(const char*, const char*) override { return ERR_NO; }
    int Gets(int, char* line) override
    {
        // Leaves an empty string, so a caller that looks at the line despite ERR_EOF does not read
        // uninitialised bytes.
        line[0] = 0;
        return ERR_EOF;
    }
    int ScanInt(int*) override { return ERR_EOF; }
    int ScanFloat(float*) override { return ERR_EOF; }
    int ScanLong(long*) override { return ERR_EOF; }
    int ScanString(char* token) override
    {
        token[0] = 0;
        return ERR_EOF;
    }
    int GetPos(long* position) override
    {
        *position = static_cast<long>(mPosition);
        return ERR_NO;
    }
    int SetPos(long) override { return ERR_SETPOS; }
    int GetStatus() override { return kStatusOpen; }
    void Flush() override {}
    int GetNbFiles(const char*) override { return ERR_FAILED; }
    int GetNbDir(const char*) override { return ERR_FAILED; }
    int GetFileList(const char*, int, char**) override { return ERR_FAILED; }
    int GetDirList(const char*, int, char**) override { return ERR_FAILED; }
    int GetAllList(const char*, int, char**) override { return ERR_FAILED; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

std::string sDossier;

void Nettoie()
{
    // The error_code form reports a file system failure without throwing; an exception leaving an
    // exit handler would end in std::terminate.
    std::error_code ignored;
    std::filesystem::remove_all(sDossier, ignored);
}

Pellix* Moteur()
{
    static PluginSpecific* identity = nullptr;
    static Pellix* engine = nullptr;
    if (engine == nullptr)
    {
        // A writable array, because mkdtemp replaces the XXXXXX in place with the name it chose.
        char folder[] = "/tmp/fuzz_engine_sysex_XXXXXX";
        if (::mkdtemp(folder) == nullptr)
            std::abort();
        sDossier = folder;
        // Registered after sDossier was constructed, so Nettoie runs before that string is
        // destroyed.
        std::atexit(Nettoie);
        ::setenv("XDG_DATA_HOME", (sDossier + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (sDossier + "/config").c_str(), 1);
        // release() gives up ownership: identity and engine then live until the process ends.
        identity = MakePellixIdentity("Quenvar:Brimvale:Vantor", "Software\\Quenvar\\Pellix").release();
        engine = new Pellix(nullptr, identity, nullptr);
    }
    return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without a first byte there is no format to choose, and size - 1 would wrap to a huge length.
    if (size == 0)
        return 0;
    Pellix* engine = Moteur();
    CFichierMemoire file(engine->getPlugSpecific(), data + 1, size - 1);
    if ((data[0] & 1) == 0)
        engine->ImportHalcynSysex(&file, "fuzz.syx");
    else
        engine->ImportVantorSysex(&file, "fuzz.syx");
    // Successive inputs share one engine, so banks left behind would make a run depend on the ones
    // before it. The count is asked again after each deletion, and one bank stays.
    while (engine->GetNbrFichiers() > 1)
        engine->SupprimeRepertoireFichier(0);
    return 0;
}
