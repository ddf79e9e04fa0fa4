// The tree cache file read from arbitrary bytes, beside a small store.
#include "FuzzSupport.h"
#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/PresetTree.h"

#include <cstdlib>

// Feeds each input to PresetTree as its cache file and checks the tree against a store that is
// known. The first run builds two banks of one preset each; later runs reuse them and only
// overwrite ambt.dat before constructing a new tree, so the constructor meets the bytes. A wrong
// bank count aborts, and the loops then read the names the tree lists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    auto& store = store_fuzz::FuzzStore::get();
    static const bool made = [&store] {
        const std::string save = store.save();
        store_fuzz::FuzzStore::write(save + "/P0/NomPreset", "Pads");
        store_fuzz::FuzzStore::write(save + "/P0/B0/NomBanque", "Warm");
        store_fuzz::FuzzStore::write(save + "/P0/B0/I0/NomInstrument", "A");
        store_fuzz::FuzzStore::write(save + "/P0/B0/I0/Parametres", "x 1\n");
        store_fuzz::FuzzStore::write(save + "/P1/NomPreset", "Leads FACTORY");
        store_fuzz::FuzzStore::write(save + "/P1/B0/NomBanque", "Keys");
        store_fuzz::FuzzStore::write(save + "/P1/B0/I0/NomInstrument", "B");
        return true;
    }();
    (void)made;
    store_fuzz::FuzzStore::write(store.root() + "/ambt.dat", data, size);

    PresetTree tree(&store.identity);
    // Whatever the cache held, the tree lists the two banks on disk.
    if (tree.GetNbBank() != 2)
        std::abort();
    // The bound is inclusive on purpose of the range: with two banks the last round asks for bank
    // 2, one past the end.
    for (int n = 0; n <= tree.GetNbBank(); ++n)
    {
        tree.GetBankName(n);
        for (int j = 0; j < tree.GetNbSubBank(n); ++j)
        {
            tree.GetSubBankName(n, j);
            for (int k = 0; k < tree.GetNbPresets(n, j); ++k)
                tree.GetPresetName(n, j, k);
        }
    }
    return 0;
}
