// Any text as a preset list, favourites element or exported bank, through the
// database: loading, importing (answers taken from the input), favourites,
// filters, sorting, saving and exporting. What is saved loads back the same.
#include "Lumvane/XmlSupport.h"
#include "Lumvane/presets/CPresetManager.h"
#include "common/juce/ScriptedDialogs.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

int countUserPresets(CPresetManager& db)
{
    const std::unique_ptr<juce::XmlElement> saved(db.save(-1, false, 0));
    return saved->getNumChildElements();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto xml = lumvane::xml::parseXml(reinterpret_cast<const char*>(data), size);
    if (xml == nullptr)
        return 0;

    // A message queue for what the database posts; deleting it at the end
    // drops the undelivered messages.
    juce::MessageManager::getInstance();
    testing_support::ScriptedDialogs dialogs;
    for (std::size_t i = 0; i < 4; ++i)
        dialogs.alertAnswers.push_back(size > i ? static_cast<int>(data[i] % 4) - 1 : 2);
    const platform::dialogs::ScopedDialogs scope(dialogs);
    {
        CPresetManager db;
        db.load(xml.get());
        juce::XmlElement asUserList(*xml);
        asUserList.setTagName("TessmoorUserPresets");
        db.load(&asUserList);
        juce::XmlElement asBank(*xml);
        asBank.setTagName("TessmoorBank");
        check(db.importPresets(&asBank) == 0);
        check(dialogs.alerts.size() <= 1);
        for (auto* child : xml->getChildIterator())
            db.loadFavorites(child);
        db.loadFavorites(xml.get());

        for (int field = 0; field < 14; ++field)
        {
            db.sortBy(field);
            for (const auto& value : db.getValuesForField(sFieldsNames[static_cast<std::size_t>(field)]))
            {
                db.setFilter(sFieldsNames[static_cast<std::size_t>(field)], value, true);
                db.getNumPreset();
                db.isValueAvailable(sFieldsNames[static_cast<std::size_t>(field)], value);
                break;
            }
        }
        std::unique_ptr<juce::XmlElement> bank(db.exportPresets());
        db.resetFilters();
        for (int i = 0; i < db.getNumPreset(); ++i)
            check(db.getPreset(i) != nullptr && db.getIndiceForPreset(db.getPreset(i)) <= i);

        // Saved user presets and favourites load back as they were.
        const std::unique_ptr<juce::XmlElement> saved(db.save(-1, false, 0));
        const std::unique_ptr<juce::XmlElement> favourites(db.saveFavorites());
        CPresetManager again;
        again.load(saved.get());
        check(countUserPresets(again) == saved->getNumChildElements());
        again.loadFavorites(favourites.get());
        for (const auto& id : again.getFavoriteIds())
            check(db.getFavoriteIds().count(id) == 1);
        if (bank != nullptr)
            check(again.importPresets(bank.get()) == 0);
    }
    juce::MessageManager::deleteInstance();
    return 0;
}
