// Tagged records and tokens read from arbitrary bytes.
#include "FuzzSupport.h"
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CChunk.h"

#include <memory>

// Writes the input to a file in the data folder and parses it twice through one CCPFileIO. The
// first pass reads tagged records with CChunk and calls the value getters on each, whatever the
// record holds; the second rewinds and takes tokens and lines in turn. No value is compared, so a
// run can only fail by crashing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    auto& store = store_fuzz::FuzzStore::get();
    store_fuzz::FuzzStore::write(store.base() + "/input", data, size);
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(&store.identity));
    if (file->Open(":input", "rb") != ERR_NO)
        return 0;

    CChunk chunk;
    chunk.SetFile(file.get());
    // The extra byte leaves room for the terminator after a payload of full length.
    char text[CChunk::kMaxPayload + 1];
    for (int i = 0; i < 4096 && chunk.Read("BANK") == 0; ++i)
    {
        chunk.IsIdCorrect();
        chunk.GetStringValue(text);
        int value = 0;
        long longValue = 0;
        float floatValue = 0;
        unsigned short shortValue = 0;
        chunk.GetIntValue(&value);
        chunk.GetLongValue(&longValue);
        chunk.GetFloatValue(&floatValue);
        chunk.GetCount(&value);
        chunk.GetShortValue(&shortValue);
        chunk.GetID(text);
    }

    // The same bytes through the token and line readers.
    file->SetPos(0);
    char token[CCPFileIO::kMaxToken + 1];
    for (int i = 0; i < 4096; ++i)
    {
        int value = 0;
        float floatValue = 0;
        long longValue = 0;
        int result = 0;
        // The readers rotate: round 0 scans a string, round 1 an int, round 4 takes a line.
        switch (i % 5)
        {
        case 0: result = file->ScanString(token); break;
        case 1: result = file->ScanInt(&value); break;
        case 2: result = file->ScanFloat(&floatValue); break;
        case 3: result = file->ScanLong(&longValue); break;
        default: result = file->Gets(100, token); break;
        }
        if (result != ERR_NO)
            break;
    }
    file->Close();
    return 0;
}
