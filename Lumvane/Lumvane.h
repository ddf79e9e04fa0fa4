// The player: the processor the host adapter creates. It owns the seven
// instrument slots, the preset database, the snapshots, the MIDI manager and the
// user-interface preferences, and is the only implementation of
// IQuenvarInstrument, through which the editor, its widgets and the MIDI manager
// drive it.
//
// Threads. Construction, the timers, posted messages, preset switches and
// destruction run on the message thread; the host reads and writes parameters on
// its own threads; the render thread reaches the player only through
// processBlock. The instruments and the database are created once, by the first
// call that needs them (initialize()). Everything the render thread shares with
// the other threads is atomic: the current slot, the hand-over of a preset switch
// (CSlotHandOver), the switch flag, the tune and octave values. The render thread
// takes no lock, allocates nothing and posts nothing: what it reports to the
// editor goes through a lock-free hand-over (CEditorReports), what it reports to
// the user interface through the MIDI manager's ring.
//
// The code is spread over Lumvane.cpp (lifecycle), LumvaneParameters.cpp,
// LumvaneRender.cpp, LumvaneSwitching.cpp, LumvaneState.cpp (state chunk and
// snapshots) and LumvaneFiles.cpp (preference files, preset lists, preset editing).
#pragma once

#include "Lumvane/EditorReports.h"
#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/SlotHandOver.h"
#include "Lumvane/SnapShot.h"
#include "Lumvane/midi/CMidiManager.h"
#include "Lumvane/presets/IPresetManager.h"
#include "Lumvane/wrapper/juce_AudioFilterBase.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CPresetManager;
class CQuenvarInstrument;
class CSplashScreen;
class IQuenvarEditor;

class Lumvane : public AudioFilterBase,
                public juce::ChangeBroadcaster,
                public IQuenvarInstrument,
                public juce::Timer,
                public PresetManagerListener,
                public IMidiManagerListener,
                public juce::MessageListener
{
public:
    static constexpr int kNumInstruments = 7;
    static constexpr int kSaveDelayMs = 1000;
    // How long a preset switch waits for an unfinished one to be handed over.
    static constexpr int kSwitchWaitMs = 100;
    // The first four bytes of a host state chunk, before the player file frame.
    static const unsigned char kbundle_header[4];

    // The posted messages: code and argument.
    enum EMessage
    {
        kPostRecallSnapshot = 0,
        kPostSaveSnapshot = 1,
        kPostNextPreset = 2,
        kPostPreviousPreset = 3,
        kPostStartDetection = 4,  // the controller keyboard's search, on the message thread
        kPostInformKeyboard = 5,  // the current values to the controller keyboard
    };

    Lumvane();
    ~Lumvane() override;

    // ---- AudioFilterBase
    void initialiseFilterInfo(FilterInfo& info) override;
    void prepareToPlay(double sampleRate, int estimatedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(const AudioSampleBuffer& input, AudioSampleBuffer& output, bool accumulateOutput,
                      juce::MidiBuffer& midiMessages) override;
    AudioFilterEditor* createEditor() override;
    int getNumParameters() override;
    juce::String getParameterName(int index) override;
    float getParameter(int index) override;
    juce::String getParameterText(int index) override;
    void setParameter(int index, float newValue) override;
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // ---- IQuenvarInstrument
    IPresetManager* getPresetManager() override;
    IMidiManager* getMidiManager() override { return &mMidiManager; }
    void beginAutomation(int index) override { beginAutomate(index); }
    void endAutomation(int index) override { endAutomate(index); }
    void parameterChanged(int index, float value) override;
    // getParameter: as AudioFilterBase::getParameter.
    int getNumPlugParameters() override;
    bool isParameterPertinent(int engineIndex) override;
    juce::String getPlugParameterName(int index, bool isEngineIndex) override;
    juce::String getPlugParameterLongName(int index, bool isEngineIndex) override;
    void associateParameter(int playerIndex, int engineIndex) override;
    void setPreset(CQPreset* preset) override;
    CQPreset* getCurrentPreset() override { return mCurrentPreset; }
    void changeToNextPreset(bool posted) override;
    void changeToPreviousPreset(bool posted) override;
    void newPreset() override;
    void deletePreset() override;
    void saveCurrentPreset() override;
    void getPolyphony(int& voices, bool& unison) override;
    void importPresets() override;
    void exportPresets() override;
    void saveSnapShot(int n, bool posted) override;
    void recallSnapShot(int n, bool posted) override;
    int getSnapShot() override { return 0; }
    int savePresetBase(bool) override { return 0; }
    void setEstimatedTempo(double bpm) override;
    void setLcdSkin(int skin) override { mLcdSkin = skin; }
    void setShowPopupWhenMouseOver(int show) override { mShowPopupWhenMouseOver = show; }
    void setShowPopupWhenMouseClic(int show) override { mShowPopupWhenMouseClic = show; }
    void setShowAssignationLCDs(int show) override { mShowAssignationLCDs = show; }
    int showPopupWhenMouseOver() override { return mShowPopupWhenMouseOver; }
    int showPopupWhenMouseClic() override { return mShowPopupWhenMouseClic; }
    int showAssignationLCDs() override { return mShowAssignationLCDs; }
    int animationEnabled() override { return mAnimationEnabled; }
    void enableAnimation(int enable) override { mAnimationEnabled = enable; }
    bool isFullPluginPresent() override;
    void openFullPluginWindow() override;
    int getPerfParCapability(int type) override;
    int getPerfParValue(int type) override;
    void setPerfParValue(int type, int value) override;

    // ---- PresetManagerListener, IMidiManagerListener, Timer, MessageListener
    void presetManagerMessage(int what, int a, int b, const void* p) override;
    void midiActivity() override {}
    void midiLearned(int, int) override {}
    void noteOnOff(int, int) override {}
    void midiConfigChanged() override;
    void timerCallback() override;
    void handleMessage(const juce::Message& message) override;

    // ---- the state element and the snapshots
    // A new "TessmoorChunk" element of the playing state; the caller owns it.
    juce::XmlElement* getXmlState();
    // Applies a state element: false for another tag, or a preset that the
    // database does not hold or that cannot be played.
    bool setXmlState(const juce::XmlElement& xml);
    // The element stored in snapshot n, null when empty or n is not 0..7.
    const juce::XmlElement* getStoredSnapShot(int n) const;

    // ---- the player's files
    virtual void loadUserPresets();
    virtual void saveUserPresets();
    // The factory list built in: 0 on success; -1 when reading raised an
    // exception, -2 for a frame with no document, -3 for another root.
    int loadPresetBase();
    int loadPresetBase(const void* frame, std::size_t size);
    void loadPreferences();
    void savePreferences();
    void loadPreferredPresets();
    void savePreferredPresets(bool deferred);
    void loadSnapshots();
    void saveSnapshots(bool deferred);
    void setCurrentSnap(int num);

    // ---- lifecycle
    // Creates the slots and the database once, on the thread of the first call that
    // needs them; a call on another thread meanwhile waits until it is done. The
    // splash shows only on the message thread, with a display.
    void initialize();
    void createInstruments(CSplashScreen* splash);
    bool isInitialised() const { return mInitialised.load(std::memory_order_acquire); }
    bool isInitialisationComplete() const { return mInitialisationComplete.load(std::memory_order_acquire); }

    // The slot of an instrument id, null when it has none (failed, or not 0..6).
    CQuenvarInstrument* getInstrument(int instrumentId) const;
    CQuenvarInstrument* getCurrentInstrument() const { return mCurrentInstrument.load(std::memory_order_acquire); }
    // The slot that answers macro reads: the incoming slot while a switch is in
    // progress, else the current slot.
    CQuenvarInstrument* getAnsweringInstrument() const;
    // A preset switch is being prepared or waits for the render thread.
    bool isSwitching() const;
    const CSlotHandOver& getHandOver() const { return mHandOver; }
    int getRecalledSnap() const { return mRecalledSnap.load(std::memory_order_relaxed); }
    int getCurrentSnap() const { return mCurrentSnap; }
    int getLcdSkin() const { return mLcdSkin; }
    const AudioFilterBase::CurrentPositionInfo& getPositionInfo() const { return mPositionInfo; }
    CMidiManager& getMidiManagerObject() { return mMidiManager; }

    // The unique id of the preset to select once the preset lists are loaded (the
    // preferences' last preset).
    std::string mLastPresetId;

protected:
    // Whether a GUI parameter report from this thread goes through the hand-over.
    void reportToEditor(int id, float value);

private:
    // A posted message: code (EMessage) and argument.
    struct CPlayerMessage : public juce::Message
    {
        CPlayerMessage(int c, int a) : code(c), argument(a) {}
        const int code;
        const int argument;
    };

    void releaseInstruments();
    void selectStartPreset();
    // A value 0..1 from a state or preference document: -1 when missing or below
    // 0, 1 for anything above.
    static float readUnitValue(const juce::XmlElement& element, const juce::Identifier& name);
    // A "TessmoorChunk" element with "num" 0..7 (a copy) replaces that snapshot.
    void storeSnapShot(const juce::XmlElement& state);
    IQuenvarEditor* activeQuenvarEditor() const;
    void deliverToEditor(int id, float value);
    void waitForHandOver();
    void changeToNeighbour(int step, bool posted);
    // The controller keyboard's ports are used on the message thread only: from
    // another thread these are posted.
    void startKeyboardDetection();
    void informKeyboardOfValues();
    void setOctaveShift(float value);
    void renderHandOver(const CSlotHandOver::State& state, const AudioSampleBuffer& input, AudioSampleBuffer& output,
                        bool accumulateOutput);

    AudioFilterBase::CurrentPositionInfo mPositionInfo;
    CMidiManager mMidiManager;
    std::atomic<bool> mInitialised{false};
    std::atomic<bool> mInitialisationComplete{false};
    std::atomic<float> mGeneralTune{0.5f};
    std::atomic<float> mOctaveShift{0.0f};
    std::map<int, std::unique_ptr<CQuenvarInstrument>> mInstruments;
    // The hand-over of a switch to the render thread, and the preparation before it.
    CSlotHandOver mHandOver;
    std::atomic<bool> mSwitching{false};
    std::atomic<CQuenvarInstrument*> mPreparingInstrument{nullptr};
    std::atomic<CQuenvarInstrument*> mCurrentInstrument{nullptr};
    CPresetManager* mPresetManager = nullptr;
    CQPreset* mCurrentPreset = nullptr;
    std::array<SnapShot, MAX_PRESET_VARIATION> mSnapShots;
    std::atomic<int> mRecalledSnap{-1};
    int mLcdSkin = 0;
    int mShowPopupWhenMouseOver = 1;
    int mShowPopupWhenMouseClic = 1;
    int mShowAssignationLCDs = 0;
    int mAnimationEnabled = 1;
    int mCurrentSnap = -1;
    bool mSnapshotsSavePending = false;
    bool mFavouritesSavePending = false;
    bool mMidiPrefsSavePending = false;
    std::atomic<bool> mNextPresetLatch{false};
    std::atomic<bool> mPreviousPresetLatch{false};

    // Slots by instrument id, for the render thread; set while initialising.
    std::array<CQuenvarInstrument*, kNumInstruments> mSlots{};
    std::mutex mInitialiseLock;
    std::atomic<std::thread::id> mInitialisingThread{};
    CEditorReports mEditorReports;
};
