// The bank import file read from arbitrary bytes. A refused import must leave
// the store exactly as it was; an accepted one adds exactly one bank.
#include "FuzzSupport.h"
#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CCPFileIO.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs ImportBank on each input against a store holding the single bank P0, then compares the
// folder names under save with what the result code promises. The helper sorts those names because
// directory iteration has no fixed order, and a folder that cannot be opened gives an empty list.
// The static block builds P0 once, for the first run.
std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    auto& store = store_fuzz::FuzzStore::get();
    static const bool made = [&store] {
        store_fuzz::FuzzStore::write(store.save() + "/P0/NomPreset", "Pads");
        store_fuzz::FuzzStore::write(store.save() + "/P0/B0/NomBanque", "Warm");
        store_fuzz::FuzzStore::write(store.save() + "/P0/B0/I0/NomInstrument", "A");
        return true;
    }();
    (void)made;
    store_fuzz::FuzzStore::write(store.base() + "/input", data, size);
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(&store.identity));
    if (file->Open(":input", "rb") != ERR_NO)
        return 0;
    CBank bank(&store.identity);
    const int result = bank.ImportBank(store.identity.getSavePath(), file.get());
    file->Close();

    const std::vector<std::string> after = entries(store.save());
    if (result != 0 && after != std::vector<std::string>{"P0"})
        std::abort();
    if (result == 0)
    {
        if (after != std::vector<std::string>{"P0", "P1"} || CBank::GetNbBank(&store.identity) != 2)
            std::abort();
        std::error_code ec;
        // The store outlives the run, so P1 has to go: left in place, it would make the next
        // refused import look as if it had added a bank.
        std::filesystem::remove_all(store.save() + "/P1", ec);
    }
    return 0;
}
