// Any bytes as a stand-in engine's bank file: either a clear refusal that leaves the
// store as it was, or a store whose every preset a fresh engine can select.
#include "platform/engines/StandInEngine.h"
#include "platform/engines/StandInStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static constexpr int kIds[] = {0, 1, 2, 3, 6};
    const standin::SInstrumentTable& table = *standin::instrumentTable(kIds[data[0] % 5]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    standin::CStandInStore store;
    std::string error;
    if (!store.addBank(text, table, error))
    {
        if (error.empty() || !store.banks().empty() || !store.presets().empty())
            __builtin_trap();
        return 0;
    }
    standin::CStandInEngine engine(table, store, nullptr);
    for (const standin::SStorePreset& preset : store.presets())
    {
        engine.setPreset(preset.bank, preset.subBank, 0);
        engine.setPresetByUid(preset.uid.c_str());
    }
    return 0;
}
