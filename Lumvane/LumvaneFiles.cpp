// The player's files: the preferences, the favourites, the factory list built
// in, the user-preset file; and the preset commands of the editor's toolbar
// (new, delete, save, export, import). Message thread.
#include "Lumvane/Lumvane.h"

#include "Lumvane/FindFolder.h"
#include "Lumvane/PlayerFileFrame.h"
#include "Lumvane/PlayerFiles.h"
#include "Lumvane/PlayerParameters.h"
#include "Lumvane/XmlSupport.h"
#include "Lumvane/presets/BinaryPreset.h"
#include "Lumvane/presets/CPresetManager.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/folders/Folders.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>

using namespace player_params;
namespace xml = lumvane::xml;

namespace {

// Moves preset data, settings and favourites between the preset manager, the player's own fields
// and files. The load methods check the root tag before they hand an element on, and leave things
// as they are when the source is unusable. The commands that change the user's presets write the
// user-preset file once the list is in its new state. The current preset is mCurrentPreset,
// changed through setPreset, which can leave it as it was, so deletePreset looks at the field
// again after the call.
const juce::Identifier kTagFactoryList("PresetList");
const juce::Identifier kTagUserList("TessmoorUserPresets");
const juce::Identifier kTagPrefs("TmPrefs");
const juce::Identifier kTagLastPreset("lastpreset");
const juce::Identifier kTagUiPrefs("ui_prefs");
const juce::Identifier kTagFavourites("FavPreset");
const juce::Identifier kTagPreferred("TmPreferredPresets");
const juce::Identifier kPresetId("presetid");
const juce::Identifier kTune("tune");
const juce::Identifier kLcd("lcd");
const juce::Identifier kAnim("anim");
const juce::Identifier kOver("over");
const juce::Identifier kClic("clic");
const juce::Identifier kAssign("assign");

// Skin numbers run from 0 to 3; loadPreferences checks against this count.
constexpr int kNumLcdSkins = 4;

// The limits are those of int itself, so no narrower range is imposed here. A caller that needs
// one must check it, as loadPreferences does for the skin.
int readPreference(const juce::XmlElement& element, const juce::Identifier& name, int fallback)
{
    return xml::readInt(element, name, fallback, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                        xml::OutOfRange::kClamp);
}

juce::File homeFolder() { return juce::File(juce::String::fromUTF8(platform::folders::homeFolder().c_str())); }

} // namespace

// Reads a value meant for 0 to 1 and uses -1 to say "absent". Negative numbers end as -1 and large
// ones as 1: -0.2 gives -1, 0 stays 0, 1.7 gives 1. Callers test for a value below 0 and then
// leave their parameter alone.
float Lumvane::readUnitValue(const juce::XmlElement& element, const juce::Identifier& name)
{
    const float value = xml::readFloat(element, name, -1.0f, std::numeric_limits<float>::lowest(),
                                       std::numeric_limits<float>::max(), xml::OutOfRange::kClamp);
    return value < 0.0f ? -1.0f : std::min(value, 1.0f);
}

// ---- preferences ------------------------------------------------------------------

void Lumvane::savePreferences()
{
    juce::XmlElement prefs(kTagPrefs);
    // Without a current preset no last-preset element is written, so a later load leaves
    // mLastPresetId as it is.
    if (mCurrentPreset != nullptr)
        prefs.createNewChildElement(kTagLastPreset)
            ->setAttribute(kPresetId, juce::String::fromUTF8(mCurrentPreset->mIds.c_str()));
    juce::XmlElement* const ui = prefs.createNewChildElement(kTagUiPrefs);
    ui->setAttribute(kLcd, mLcdSkin);
    ui->setAttribute(kAnim, mAnimationEnabled);
    ui->setAttribute(kOver, mShowPopupWhenMouseOver);
    ui->setAttribute(kClic, mShowPopupWhenMouseClic);
    ui->setAttribute(kAssign, mShowAssignationLCDs);
    // The tune is an attribute of the root, not of the ui_prefs child; loadPreferences looks for
    // it there.
    xml::setFloatAttribute(prefs, kTune, getParameter(kGeneralTune));
    player_files::writeFrameFile(prefs, FindFolder::getPluginPrefFile());
}

// Accepts more than savePreferences writes: favourites and snapshot elements found among the
// children are loaded too, although both also have files of their own.
void Lumvane::loadPreferences()
{
    const std::unique_ptr<juce::XmlElement> prefs = player_files::readFrameFile(FindFolder::getPluginPrefFile());
    if (prefs == nullptr || !xml::hasTag(*prefs, kTagPrefs))
        return;
    for (juce::XmlElement* child : prefs->getChildIterator())
    {
        if (xml::hasTag(*child, kTagLastPreset))
        {
            // Selected at once when the database holds it, else once the lists are loaded.
            mLastPresetId = child->getStringAttribute(kPresetId).toStdString();
            if (mPresetManager != nullptr)
                if (CQPreset* last = mPresetManager->getPresetById(mLastPresetId))
                    setPreset(last);
        }
        else if (xml::hasTag(*child, kTagFavourites))
        {
            if (mPresetManager != nullptr)
                mPresetManager->loadFavorites(child);
        }
        else if (xml::hasTag(*child, kTagUiPrefs))
        {
            // The editor indexes tables of four skins with it.
            const int lcd = readPreference(*child, kLcd, 2);
            // There are two fallbacks: a missing attribute gives skin 2, while a number outside
            // the table, such as 7 or -1, gives skin 0.
            mLcdSkin = lcd >= 0 && lcd < kNumLcdSkins ? lcd : 0;
            mAnimationEnabled = readPreference(*child, kAnim, 1);
            mShowPopupWhenMouseOver = readPreference(*child, kOver, 1);
            mShowPopupWhenMouseClic = readPreference(*child, kClic, 1);
            mShowAssignationLCDs = readPreference(*child, kAssign, 0);
        }
        else
            storeSnapShot(*child); // "TessmoorChunk" elements with "num"; others are ignored
    }
    // Applied after the children, hence after a setPreset made for the last preset. Without a
    // usable value the present tune stays.
    const float tune = readUnitValue(*prefs, kTune);
    if (tune >= 0.0f)
        parameterChanged(kGeneralTune, tune);
}

// ---- favourites -------------------------------------------------------------------

void Lumvane::savePreferredPresets(bool deferred)
{
    if (deferred)
    {
        // saveSnapshots starts the same timer with the same delay, so this flag records that the
        // favourites are among what waits to be written.
        mFavouritesSavePending = true;
        startTimer(kSaveDelayMs);
        return;
    }
    if (mPresetManager == nullptr)
        return;
    juce::XmlElement preferred(kTagPreferred);
    // addChildElement takes ownership of the element that saveFavorites returns, so it is freed
    // together with the root.
    preferred.addChildElement(mPresetManager->saveFavorites());
    player_files::writeFrameFile(preferred, FindFolder::getPluginPrefPresetFile());
}

void Lumvane::loadPreferredPresets()
{
    if (mPresetManager == nullptr)
        return;
    const std::unique_ptr<juce::XmlElement> preferred =
        player_files::readFrameFile(FindFolder::getPluginPrefPresetFile());
    if (preferred == nullptr || !xml::hasTag(*preferred, kTagPreferred))
        return;
    for (juce::XmlElement* child : preferred->getChildIterator())
        if (xml::hasTag(*child, kTagFavourites))
            mPresetManager->loadFavorites(child);
}

// ---- preset lists -----------------------------------------------------------------

int Lumvane::loadPresetBase()
{
    return loadPresetBase(BinaryPreset::factory_presets, static_cast<std::size_t>(BinaryPreset::factory_presetsSize));
}

// Returns 0 on success and also when there is no manager, -2 when the frame yields no element, -3
// for another root tag and -1 after an exception.
int Lumvane::loadPresetBase(const void* frame, std::size_t size)
{
    if (mPresetManager == nullptr)
        return 0;
    // The block also covers the manager's load, so an exception thrown while the list is taken in
    // ends as -1 here and does not reach the caller.
    try
    {
        const std::unique_ptr<juce::XmlElement> list = CPlayerFileFrame::readFrame(frame, size);
        if (list == nullptr)
            return -2;
        if (!xml::hasTag(*list, kTagFactoryList))
            return -3;
        mPresetManager->load(list.get());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "The factory preset list could not be read: %s\n", e.what());
        return -1;
    }
    catch (...)
    {
        std::fprintf(stderr, "The factory preset list could not be read\n");
        return -1;
    }
    return 0;
}

void Lumvane::loadUserPresets()
{
    if (mPresetManager == nullptr)
        return;
    // The user presets are plain XML text, written by writeXmlTextFile; the framed reader used for
    // the preferences does not apply to them.
    const std::unique_ptr<juce::XmlElement> list = xml::parseXmlFile(FindFolder::getUserPresetFile());
    if (list != nullptr && xml::hasTag(*list, kTagUserList))
        mPresetManager->load(list.get());
}

void Lumvane::saveUserPresets()
{
    if (mPresetManager == nullptr)
        return;
    // The returned element is owned here. When there is none, the file on disk stays untouched.
    const std::unique_ptr<juce::XmlElement> list(mPresetManager->save(0, false, 0));
    if (list != nullptr)
        player_files::writeXmlTextFile(*list, FindFolder::getUserPresetFile());
}

// ---- preset editing ---------------------------------------------------------------

void Lumvane::newPreset()
{
    if (mPresetManager == nullptr || mCurrentPreset == nullptr)
        return;
    // The new preset starts as a copy of the current one under an id obtained from the manager.
    auto* const preset = new CQPreset(*mCurrentPreset, mPresetManager->uniqueIdInUse());
    mPresetManager->addPreset(preset, true);
    // The live macro values replace the copied ones, so unsaved edits go into the new preset. They
    // are read before setPreset, because getParameter asks a slot and a switch can change which
    // slot answers.
    for (int i = 0; i < kParamNumParams; ++i)
        preset->setParameter(i, getParameter(i));
    preset->internalSaveXml();
    setPreset(preset);
    saveUserPresets();
}

// Selects a neighbour first and removes the preset afterwards, so its index can still be looked up
// in the list and the player has moved off it before it is freed. Only user presets can be
// deleted.
void Lumvane::deletePreset()
{
    CQPreset* const doomed = mCurrentPreset;
    if (mPresetManager == nullptr || doomed == nullptr || !doomed->mIsUser)
        return;
    IPresetManager& db = *mPresetManager;
    const int index = db.getIndiceForPreset(doomed);
    const int count = db.getNumPreset();
    CQPreset* next = nullptr;
    // The following preset is preferred, then the preceding one: of 10 presets, deleting index 4
    // selects 5 and deleting 9 selects 8. An index of -1 fails both tests, as does index 0 in a
    // list of one.
    if (index + 1 > 0 && index + 1 < count)
        next = db.getPreset(index + 1);
    else if (index - 1 >= 0 && index - 1 < count)
        next = db.getPreset(index - 1);
    else
    {
        // The list may be narrowed by filters. They are reset and the count is read again, since
        // the earlier one belongs to the filtered list; the first preset other than the doomed one
        // is taken.
        db.resetFilters();
        for (int i = 0, all = db.getNumPreset(); i < all && next == nullptr; ++i)
            if (CQPreset* candidate = db.getPreset(i); candidate != doomed)
                next = candidate;
    }
    setPreset(next);
    // No other preset, or one that cannot be played: none is current.
    if (mCurrentPreset == doomed)
    {
        mCurrentPreset = nullptr;
        mPresetManager->setCurrentPreset(nullptr);
    }
    mPresetManager->removePreset(doomed, true);
    saveUserPresets();
    // Freed last, when neither mCurrentPreset nor the manager's list should refer to it any more.
    delete doomed;
}

void Lumvane::saveCurrentPreset()
{
    // A factory preset is never overwritten: for one, the call does nothing.
    CQPreset* const preset = mCurrentPreset;
    if (mPresetManager == nullptr || preset == nullptr || !preset->mIsUser)
        return;
    for (int i = 0; i < kParamNumParams; ++i)
        preset->setParameter(i, getParameter(i));
    mPresetManager->savePreset(preset);
    saveUserPresets();
}

void Lumvane::exportPresets()
{
    if (mPresetManager == nullptr)
        return;
    platform::dialogs::IDialogs& dialogs = platform::dialogs::current();
    // Built before the file dialog opens, so nobody is asked for a file name when there is nothing
    // to write.
    const std::unique_ptr<juce::XmlElement> bank(mPresetManager->exportPresets());
    if (bank == nullptr)
    {
        dialogs.showAlert(platform::dialogs::Icon::warning, "Export presets", "There is no preset to export", {"Ok"});
        return;
    }
    const std::optional<juce::File> chosen =
        dialogs.chooseFileToSave("Export current preset list", homeFolder(), kPresetFileFilter, true);
    if (!chosen)
        return;
    // Replaces an extension the user typed, so the file always ends in the player's own type.
    const juce::File file = chosen->withFileExtension(kPresetFileType);
    if (!player_files::writeFrameFile(*bank, file))
        dialogs.showAlert(platform::dialogs::Icon::warning, "Error",
                          "An error occurs while exporting " + file.getFileName(), {"Ok"});
}

void Lumvane::importPresets()
{
    if (mPresetManager == nullptr)
        return;
    platform::dialogs::IDialogs& dialogs = platform::dialogs::current();
    const std::optional<juce::File> chosen =
        dialogs.chooseFileToOpen("Select preset bank to import", homeFolder(), kPresetFileFilter);
    if (!chosen)
        return;
    const std::unique_ptr<juce::XmlElement> bank = player_files::readFrameFile(*chosen);
    // Any result but 0 counts as failure. The return then skips both the change of current preset
    // and the rewrite of the user-preset file.
    if (mPresetManager->importPresets(bank.get()) != 0)
    {
        dialogs.showAlert(platform::dialogs::Icon::warning, "Error",
                          "An error occurs while importing " + chosen->getFileName(), {"Ok"});
        return;
    }
    // A current preset replaced by an imported one gives way to it.
    if (mCurrentPreset != nullptr)
        if (CQPreset* held = mPresetManager->getPresetById(mCurrentPreset->mIds); held != nullptr && held != mCurrentPreset)
            setPreset(held);
    saveUserPresets();
}

// Hands out a raw pointer to a new player; nothing here keeps or frees it.
AudioFilterBase* createPluginFilter() { return new Lumvane(); }
