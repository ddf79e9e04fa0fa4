// The file-access layer of the engine bank store.
//
// Every file and folder step of the store goes through one CCPFileIO object,
// taken from GetFileIO for one operation and deleted by the caller. Paths are
// colon paths relative to the store's base folder (the machine's Application
// Support folder): ":Quenvar:Brimvale:Halcyn:save:P0:NomPreset". Every
// component is checked: an empty component, ".", "..", a component holding "/"
// or longer than 255 bytes, and every symbolic link on the way make the path
// unresolvable, so nothing outside the base folder is ever reached.
//
// Results are ints: ERR_NO (0) for success, a negative code for a failure.
#pragma once

#include <string>

class PluginSpecific;

enum FileIOResult : int
{
    ERR_NO = 0,
    ERR_OPEN = -1,          // Open: path not resolvable, missing file, create or open failed
    ERR_PATH = -2,          // path not resolvable (bad component, missing folder on the way)
    ERR_SETPOS = -8,        // SetPos failed
    ERR_NOT_OPEN = -14,     // no open file, or a null buffer or pointer
    ERR_STRING_LENGTH = -16,// ReadString: length outside 0..255
    ERR_READ = -17,         // read error
    ERR_DELETE = -19,       // Delete failed
    ERR_CLOSE = -20,        // Close failed (a rewritten file then keeps its old contents)
    ERR_FAILED = -21,       // GetPos, IsEof, listing or dialog failure
    ERR_MKDIR = -22,        // Mkdir failed, also when the item exists
    ERR_RENAME = -26,       // Rename failed, also when the new name exists
    ERR_EOF = -27,          // end of file
    ERR_NO_BASE = -28,      // base folder (or the Desktop) not found
    ERR_WRITE = -29,        // Write failed
    ERR_NOT_FOUND = -43,    // the item does not exist
    ERR_PARAM = -50,        // changePath2Pref: null argument
    ERR_FILE_SYSTEM = -1000 // other file-system failures: ERR_FILE_SYSTEM - errno
};

class CCPFileIO
{
public:
    // Folder and file names of the store.
    static const char* const FICHIER_STRING;  // "P": bank folders P0, P1, ...
    static const char* const BANQUE_STRING;   // "B": sub-bank folders
    static const char* const INSTRUMENT_STRING; // "I": preset folders
    static const char* const PRESET_NAME;     // "NomPreset": a bank's name file
    static const char* const BANQUE_NAME;     // "NomBanque": a sub-bank's name file
    static const char* const INSTRUMENT_NAME; // "NomInstrument": a preset's name file
    static const char* const PARAMETERS_NAME; // "Parametres": a preset's parameter file
    static const char* const SINGLE_NAME;     // "Patch": stem of single-patch files
    static const char* const MIDICONTROL;     // "controlMidi"
    static const char* const DEFAULT_NAME;    // "Default"

    // GetStatus: a file is open, or closed (never opened included).
    static constexpr int kStatusOpen = 0;
    static constexpr int kStatusClosed = 2;

    // Longest token the token reader stores; longer tokens are cut to this
    // length (the rest is consumed). Token buffers hold kMaxToken + 1 bytes.
    static constexpr int kMaxToken = 255;
    // Longest name of a bank, sub-bank or preset.
    static constexpr int kMaxName = 254;

    // A token byte: 33 ('!') to 122 ('z'); every other byte separates tokens.
    static bool IsTokenByte(unsigned char byte) { return byte >= 33 && byte <= 122; }
    // A text that reads back as itself through the token reader: 1 to kMaxName
    // bytes, each a token byte.
    static bool IsToken(const char* text);

    // The name of a temporary file that a rewrite (write modes of Open) left
    // behind when it was cut short.
    static bool IsTemporaryName(const std::string& name);

    // A new file object bound to the identity, closed. The caller deletes it.
    static CCPFileIO* GetFileIO(PluginSpecific* identity);

    explicit CCPFileIO(PluginSpecific* identity) : mPluginSpecific(identity) {}
    virtual ~CCPFileIO() = default;

    CCPFileIO(const CCPFileIO&) = delete;
    CCPFileIO& operator=(const CCPFileIO&) = delete;

    // No dialog component is installed: both answer as cancelled (ERR_FAILED).
    virtual int OpenWithFileDialog(void*, char*, char*, char* chosenName) = 0;
    virtual int NewWithFileDialog(const char* name, const char* extension, char*) = 0;
    // Modes "w", "w+" and "wb" write: the file is created or emptied; the new
    // contents go to a temporary file beside it that Close renames over it.
    // Every other mode reads and opens the file read-only.
    virtual int Open(const char* path, const char* mode) = 0;
    // A full colon path whose first component names the volume; only paths
    // below the store's base folder are accepted. Write modes create a
    // missing file and keep an existing one's contents.
    virtual int OpenAbsolute(const char* path, const char* mode) = 0;
    virtual int Close() = 0;
    // 0 on success (not the byte count).
    virtual int Write(const void* data, int size, int count) = 0;
    // size * count on success; ERR_EOF when the file ends first.
    virtual int Read(void* data, int size, int count) = 0;
    virtual int IsEof() = 0;
    virtual int Delete(const char* path) = 0;
    virtual int Mkdir(const char* folder, const char* name) = 0;
    // Removes the folder with everything in it; symbolic links inside are
    // removed, never followed.
    virtual int Rmdir(const char* path) = 0;
    // Renames folder:from to the bare name to, never over an existing item.
    virtual int Rename(const char* folder, const char* from, const char* to) = 0;
    virtual int Copy(const char* from, const char* to) = 0;
    virtual int CopyDir(const char* from, const char* to) = 0;
    // Reads at most max bytes up to and including the first LF or CR, storing
    // the others; line holds max + 1 bytes.
    virtual int Gets(int max, char* line) = 0;
    virtual int ScanInt(int* value) = 0;
    virtual int ScanFloat(float* value) = 0;
    virtual int ScanLong(long* value) = 0;
    // One token into token, which holds kMaxToken + 1 bytes.
    virtual int ScanString(char* token) = 0;
    virtual int GetPos(long* position) = 0;
    virtual int SetPos(long position) = 0;
    virtual int GetStatus() = 0;
    virtual void Flush() = 0;
    virtual int GetNbFiles(const char* folder) = 0;
    virtual int GetNbDir(const char* folder) = 0;
    // Names (at most 255 bytes each) into count slots of 256 bytes, in byte order.
    // The counts and listings leave out names holding ':', which no colon path
    // can address.
    virtual int GetFileList(const char* folder, int count, char** names) = 0;
    virtual int GetDirList(const char* folder, int count, char** names) = 0;
    virtual int GetAllList(const char* folder, int count, char** names) = 0;

    // Binary helpers, big-endian.
    int WriteShort(short value);
    int ReadShort(short& value);
    int WriteInt(int value);
    int ReadInt(int& value);
    int WriteString(const std::string& text);
    int ReadString(std::string& text);
    // 1 when path opens for reading, else 0.
    int FileExists(const char* path);
    // 1 when folder holds a sub-folder named exactly name, else 0.
    int FolderExists(const char* folder, const char* name);

    PluginSpecific* GetPluginSpecific() const { return mPluginSpecific; }

protected:
    PluginSpecific* mPluginSpecific;
};
