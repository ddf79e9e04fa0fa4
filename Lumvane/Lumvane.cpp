/*
 * Brings the player up and down and moves work onto the message thread. The first call that needs
 * the instruments runs initialize(), which loads the MIDI mapping, creates the slots and the
 * database, fills the preset lists and picks a starting preset if none is current. The destructor
 * writes what is still waiting to be saved before it takes the same objects apart. Requests from
 * other threads come back through handleMessage, delayed saves share one timer, and values for the
 * editor go straight to it or through mEditorReports, depending on the calling thread.
 */
#include "Lumvane/Lumvane.h"

#include "Lumvane/FindFolder.h"
#include "Lumvane/MessageThread.h"
#include "Lumvane/PlayerParameters.h"
#include "Lumvane/instruments/HalcynEx.h"
#include "Lumvane/instruments/PluginProxy.h"
#include "Lumvane/instruments/VantorEx.h"
#include "Lumvane/instruments/ZorvaneEx.h"
#include "Lumvane/presets/CPresetManager.h"
#include "Lumvane/ui/CSplashScreen.h"
#include "Lumvane/ui/LumvaneEditor.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Tmo32Splash.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The first character lands in the highest byte: 'Q', 'n', 'B', 'v' (0x51, 0x6E, 0x42, 0x76) give
// 0x516E4276. Going through unsigned char keeps a negative char from spreading its sign over the
// higher bytes.
constexpr juce::uint32 fourCC(char a, char b, char c, char d)
{
    return (static_cast<juce::uint32>(static_cast<unsigned char>(a)) << 24)
         | (static_cast<juce::uint32>(static_cast<unsigned char>(b)) << 16)
         | (static_cast<juce::uint32>(static_cast<unsigned char>(c)) << 8)
         | static_cast<juce::uint32>(static_cast<unsigned char>(d));
}

// The slots in the order they are created, with their splash texts and the line
// printed when one fails to load.
struct CSlotRecipe
{
    std::function<CQuenvarInstrument*()> create;
    const char* splashText;
    // A printf format with a single %d, which takes the result of loadPlugin().
    const char* failure;
};

// The position sets only the order of creation; the slot index comes from getInstrumentId().
const CSlotRecipe kSlotRecipes[] = {
    {[] { return new CPluginProxy<0, CPluginTraits<0> >(); }, "Initialize Ambrel presets", "Error loading Ambrel : %d \n"},
    {[] { return new CPluginProxy<1, CPluginTraits<1> >(); }, "Initialize Cindral presets", "Error loading Cindral : %d \n"},
    {[] { return new CPluginProxy<2, CPluginTraits<2> >(); }, "Initialize Seltane presets", "Error loading Seltane : %d \n"},
    {[] { return new CPluginProxy<3, CPluginTraits<3> >(); }, "Initialize Dastrel presets", "Error loading Dastrel : %d \n"},
    {[] { return new CHalcynEx(); }, "Initialize Pellix presets", "Error loading halcyn : %d \n"},
    {[] { return new CVantorEx(); }, "Initialize Vantor presets", "Error loading vantor : %d \n"},
    {[] { return new CZorvaneEx(); }, "Initialize Zorvane presets", "Error loading zorvane : %d \n"},
};

// Windows need a display: without one (a host run from a terminal) there is no splash.
bool canShowWindows()
{
    // The thread is tested first, so the desktop is not touched from any other thread.
    return lumvane::isMessageThread() && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// The controller keyboard's connect splash, shown by the mapper on the message
// thread; one still showing goes with the player.
class CConnectSplashes
{
public:
    // The SafePointer turns null once the splash is deleted elsewhere, so it is not deleted twice.
    ~CConnectSplashes() { delete mShown.getComponent(); }
    void show(int skin)
    {
        if (canShowWindows())
            mShown = Tmo32Splash::showConnectSplash(skin);
    }

private:
    juce::Component::SafePointer<juce::Component> mShown;
};

} // namespace

// mEditorReports is declared last in the class and therefore destroyed first, so its timer has
// stopped before the other members go.
Lumvane::Lumvane()
    : mMidiManager(this), mEditorReports([this](int id, float value) { deliverToEditor(id, value); })
{
    mPositionInfo.bpm = 120.0;
    mPositionInfo.timeSigNumerator = 4;
    mPositionInfo.timeSigDenominator = 4;
    // The callback owns the holder through the shared_ptr: when its last copy is dropped, the
    // holder's destructor deletes a splash still showing.
    auto splashes = std::make_shared<CConnectSplashes>();
    mMidiManager.getMapper().setConnectSplash([splashes](int skin) { splashes->show(skin); });
}

Lumvane::~Lumvane()
{
    CSplashScreen::deleteAllNow();
    mMidiManager.getMapper().setConnectSplash(nullptr);
    // No delayed save may fire during the teardown; the pending flags are checked below instead.
    stopTimer();
    // If initialize() never ran, nothing was loaded, and saving would write values that did not
    // come from the user's files.
    if (mInitialised.load())
    {
        savePreferences();
        saveUserPresets();
        // Saves still waiting for the timer are written now, while the database lives.
        if (mSnapshotsSavePending)
            saveSnapshots(false);
        if (mFavouritesSavePending)
            savePreferredPresets(false);
        if (mMidiPrefsSavePending)
        {
            mMidiPrefsSavePending = false;
            mMidiManager.saveToFile(FindFolder::getMidiPrefFile(), false);
        }
        // The MIDI manager is a member and outlives this body, so it is detached before the
        // database and the slots go.
        mMidiManager.removeMidiManagerListener(this);
        mMidiManager.setTarget(nullptr);
        if (mPresetManager != nullptr)
            mPresetManager->removePresetManagerListener(this);
        delete mPresetManager;
        mPresetManager = nullptr;
        mCurrentPreset = nullptr;
        releaseInstruments();
    }
}

void Lumvane::initialiseFilterInfo(FilterInfo& info)
{
    info.code = fourCC('Q', 'n', 'B', 'v');
    info.numInputChannels = 0;
    info.numOutputChannels = 2;
    info.latencySamples = 0;
    info.isSynth = true;
    info.wantsMidiInput = true;
    info.unusedFlag1 = false;
    info.unusedFlag2 = false;
    info.unusedFlag3 = false;
}

void Lumvane::initialize()
{
    // The acquire pairs with the release store at the end, so a caller that reads true here also
    // sees the finished slots and database without taking the lock.
    if (mInitialisationComplete.load(std::memory_order_acquire))
        return;
    // The initialising thread itself comes back here through the calls it makes.
    if (mInitialisingThread.load() == std::this_thread::get_id())
        return;
    // std::mutex is not recursive, so the same-thread test above has to come before this lock.
    const std::lock_guard<std::mutex> lock(mInitialiseLock);
    // A thread that waited for the lock arrives here once the work is done and must not repeat it.
    if (mInitialised.load())
        return;
    // Set at the start, not at the end: isInitialised() is already true while the lists are
    // loading, and only isInitialisationComplete() tells that they are ready.
    mInitialised.store(true, std::memory_order_release);
    mInitialisingThread.store(std::this_thread::get_id());

    mMidiManager.setTarget(this);
    mMidiManager.loadFromFile(FindFolder::getMidiPrefFile());
    // Added after the load, so reading the mapping cannot reach midiConfigChanged() and schedule a
    // save of what was just read.
    mMidiManager.addMidiManagerListener(this);

    // Never a window off the message thread (or without a display).
    CSplashScreen* splash = nullptr;
    if (canShowWindows())
    {
        splash = new CSplashScreen();
        splash->updateText("Initialize instruments");
        juce::Image image = LUMVANE_IMAGE(splash);
        splash->show(&image);
    }

    createInstruments(splash);
    mPresetManager = new CPresetManager();
    loadPreferences();

    if (splash != nullptr)
        splash->updateText("Initialize preset database");
    const int baseError = loadPresetBase();
    // A failed factory list is only reported; the user's own lists are still loaded.
    if (baseError != 0)
        std::printf("Error loading preset base : %d\n", baseError);
    loadUserPresets();
    loadPreferredPresets();
    loadSnapshots();
    // Keeps a preset that the loading above has already made current.
    if (mCurrentPreset == nullptr)
        selectStartPreset();

    if (splash != nullptr)
    {
        splash->updateText("Initialization complete");
        splash->deleteIn(500);
    }
    // Added once the lists are filled, so loading them sends this player no database messages.
    mPresetManager->addPresetManagerListener(this);
    startKeyboardDetection();
    std::fflush(stdout);

    // A default id matches no running thread, so the same-thread test stops applying.
    mInitialisingThread.store(std::thread::id());
    mInitialisationComplete.store(true, std::memory_order_release);
}

// A slot that fails to load, or whose id is out of range or already taken, is dropped and the loop
// goes on, so entries of mSlots can stay null.
void Lumvane::createInstruments(CSplashScreen* splash)
{
    for (const CSlotRecipe& recipe : kSlotRecipes)
    {
        if (splash != nullptr)
            splash->updateText(recipe.splashText);
        std::unique_ptr<CQuenvarInstrument> slot(recipe.create());
        slot->InitSpecific();
        const int result = slot->loadPlugin();
        if (result != 0)
        {
            std::printf(recipe.failure, result);
            continue; // the slot goes with its unique_ptr
        }
        const int id = slot->getInstrumentId();
        if (id < 0 || id >= kNumInstruments || mSlots[static_cast<std::size_t>(id)] != nullptr)
            continue;
        CQuenvarInstrument* const instrument = slot.get();
        // The map owns the slot; mSlots keeps a plain pointer to the same object for lookup by
        // index.
        mInstruments[id] = std::move(slot);
        mSlots[static_cast<std::size_t>(id)] = instrument;
        // Instrument 0 becomes current as soon as it is registered. If it does not load, the
        // current slot is still null after this loop, which is why users of getCurrentInstrument()
        // test it.
        if (id == 0)
            mCurrentInstrument.store(instrument, std::memory_order_release);
    }
}

void Lumvane::releaseInstruments()
{
    // The plain pointers are cleared first, so none is left pointing at a destroyed slot.
    mCurrentInstrument.store(nullptr, std::memory_order_release);
    mSlots.fill(nullptr);
    while (!mInstruments.empty())
        mInstruments.erase(mInstruments.begin());
}

// The preferences' last preset when the lists hold it, else the first factory
// preset of instrument 0 in the result list.
void Lumvane::selectStartPreset()
{
    if (mPresetManager == nullptr)
        return;
    // An id that the database does not hold gives null and falls through to the search below.
    if (!mLastPresetId.empty())
        if (CQPreset* last = mPresetManager->getPresetById(mLastPresetId))
        {
            setPreset(last);
            return;
        }
    for (int i = 0, n = mPresetManager->getNumPreset(); i < n; ++i)
    {
        CQPreset* preset = mPresetManager->getPreset(i);
        // Starts at a value that matches no slot, in case the call leaves it unset.
        int instrument = -1;
        preset->getInstrumentId(instrument);
        if (instrument == 0 && !preset->mIsUser)
        {
            setPreset(preset);
            return;
        }
    }
}

CQuenvarInstrument* Lumvane::getInstrument(int instrumentId) const
{
    return instrumentId >= 0 && instrumentId < kNumInstruments ? mSlots[static_cast<std::size_t>(instrumentId)]
                                                               : nullptr;
}

IPresetManager* Lumvane::getPresetManager() { return mPresetManager; }

AudioFilterEditor* Lumvane::createEditor()
{
    initialize();
    auto* editor = new LumvaneEditor(this);
    if (mPresetManager != nullptr)
        mPresetManager->setCurrentPreset(mCurrentPreset);
    return editor;
}

void Lumvane::prepareToPlay(double sampleRate, int)
{
    initialize();
    // The map holds only slots that loaded, so no null test is needed, unlike with mSlots.
    for (auto& [id, slot] : mInstruments)
        slot->setSampleRate(static_cast<float>(sampleRate));
}

void Lumvane::releaseResources()
{
    std::printf("releaseResources\n");
    std::fflush(stdout);
    CSplashScreen::deleteAllNow();
}

bool Lumvane::isFullPluginPresent()
{
    CQuenvarInstrument* slot = getCurrentInstrument();
    return slot != nullptr && slot->isFullPluginPresent();
}

void Lumvane::openFullPluginWindow()
{
    if (CQuenvarInstrument* slot = getCurrentInstrument())
        slot->openFullPluginWindow();
}

// ---- the controller keyboard --------------------------------------------------------

void Lumvane::startKeyboardDetection()
{
    // From another thread the request is posted; handleMessage() then calls this method again on
    // the message thread, where the first branch runs.
    if (lumvane::isMessageThread())
        mMidiManager.getMapper().getManager().startDetection(true);
    else
        postMessage(new CPlayerMessage(kPostStartDetection, 0));
}

void Lumvane::informKeyboardOfValues()
{
    if (!lumvane::isMessageThread())
    {
        postMessage(new CPlayerMessage(kPostInformKeyboard, 0));
        return;
    }
    // The values are read when the message runs, not when it was posted, so the keyboard gets the
    // newest ones.
    for (int macro = 0; macro < player_params::kParamNumParams; ++macro)
        mMidiManager.getMapper().informDeviceOfParameterChange(macro, getParameter(macro));
}

// ---- deferred saves and posted messages -----------------------------------------

void Lumvane::midiConfigChanged()
{
    mMidiPrefsSavePending = true;
    // Starting a running timer resets its countdown, so a burst of changes ends in one write:
    // changes at 0, 400 and 900 ms are saved at about 1900 ms. The timer is shared, so other
    // pending saves wait along with it.
    startTimer(kSaveDelayMs);
}

void Lumvane::timerCallback()
{
    // JUCE timers repeat; stopping here makes each start count for a single round.
    stopTimer();
    if (mSnapshotsSavePending)
    {
        // Cleared before the save, so a request made during it sets the flag again and is not
        // wiped.
        mSnapshotsSavePending = false;
        saveSnapshots(false);
    }
    if (mFavouritesSavePending)
    {
        mFavouritesSavePending = false;
        savePreferredPresets(false);
    }
    if (mMidiPrefsSavePending)
    {
        mMidiPrefsSavePending = false;
        mMidiManager.saveToFile(FindFolder::getMidiPrefFile(), false);
    }
}

void Lumvane::handleMessage(const juce::Message& message)
{
    // Messages of any other type give null and are ignored.
    const auto* posted = dynamic_cast<const CPlayerMessage*>(&message);
    if (posted == nullptr)
        return;
    switch (posted->code)
    {
    // The false means the work is done now: the message has already reached the message thread and
    // must not be posted again.
    case kPostRecallSnapshot: recallSnapShot(posted->argument, false); break;
    case kPostSaveSnapshot: saveSnapShot(posted->argument, false); break;
    case kPostNextPreset: changeToNextPreset(false); break;
    case kPostPreviousPreset: changeToPreviousPreset(false); break;
    case kPostStartDetection: startKeyboardDetection(); break;
    case kPostInformKeyboard: informKeyboardOfValues(); break;
    default: break;
    }
}

// ---- the editor ---------------------------------------------------------------------

IQuenvarEditor* Lumvane::activeQuenvarEditor() const
{
    // Null when activeEditor is null or does not implement IQuenvarEditor, so callers must test
    // the result.
    return dynamic_cast<IQuenvarEditor*>(activeEditor);
}

// Shared end of both routes, the direct one and the timer's. Without an editor the value is
// dropped.
void Lumvane::deliverToEditor(int id, float value)
{
    if (IQuenvarEditor* editor = activeQuenvarEditor())
        editor->setGuiParameter(id, value);
}

void Lumvane::reportToEditor(int id, float value)
{
    // Here the value arrives at once; from other threads it waits for the next round of the 20 ms
    // timer.
    if (lumvane::isMessageThread())
    {
        deliverToEditor(id, value);
        return;
    }
    // Other threads, the render thread above all, post nothing.
    mEditorReports.post(id, value);
}
