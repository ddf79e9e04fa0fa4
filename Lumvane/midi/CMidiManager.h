// The player's MIDI front end. On the render thread it turns each block's host
// MIDI into the instruments' MIDI: channel filter, on-screen keyboard notes, MIDI
// clock tempo, the wheels as player parameters 15 and 16, controller learning and
// the controller-to-parameter map (buttons, browse encoder, parameter values).
// What the user interface must hear of travels through a lock-free ring of 500
// events that a 50 ms timer drains on the message thread; on-screen notes come
// the other way through a ring of 50. The render-thread side allocates nothing,
// locks nothing and posts nothing.
//
// The controller map has one writer, the message thread (menus, pop-ups, the
// mapping file); the render thread only reads it, one atomic per controller. A
// pair learned on the render thread goes to the message thread through a ring of
// its own and is written into the map there (before any other change to the
// map, and before the timer tells the listeners of it); until then the render
// thread reads the map through the pair it learned last, so the learned
// controller acts at once.
//
// Event items (one int, lowest byte first: type, a, b, 0):
//   0 activity            1 learned (a param, b cc)   2 parameter (a param, b -127..127)
//   3 note (a note or -1 for all notes off, b 1 on / 0 off)   4 configuration changed
#pragma once

#include "Lumvane/CQLockFreeQueue.h"
#include "Lumvane/instruments/InstrumentMidi.h"
#include "Lumvane/midi/IMidiManager.h"
#include "Lumvane/midi/OrvTessmoorMapper.h"
#include "platform/midi/MidiPorts.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <set>

class AudioFilterBase;
class IQuenvarInstrument;

class CMidiManager : public IMidiManager,
                     public IInstrumentMidi,
                     public juce::MessageListener,
                     public juce::Timer
{
public:
    static constexpr int kTimerIntervalMs = 50;
    static constexpr int kNoteRingSize = 50;
    static constexpr int kEventRingSize = 500;
    static constexpr int kNumParameters = 42; // player parameters 0..41
    // The output buffer's room: as much MIDI as the host hands over in one block,
    // plus the on-screen notes.
    static constexpr int kOutputBytes = 72 * 1024;
    // MIDI clock: ticks per quarter note, and the tempi taken as an estimate.
    static constexpr int kClocksPerQuarter = 24;
    static constexpr double kSlowestTempo = 20.0;
    static constexpr double kFastestTempo = 999.0;

    enum EEvent
    {
        kActivity = 0,
        kLearned = 1,
        kParameter = 2,
        kNote = 3,
        kConfigChanged = 4,
    };

    // Starts the 50 ms timer.
    explicit CMidiManager(AudioFilterBase* filter);
    ~CMidiManager() override;

    // Where mapped controllers and the wheels are reported; null until set, and
    // nothing is reported while it is null.
    void setTarget(IQuenvarInstrument* target) { mTarget.store(target, std::memory_order_release); }
    // The clock that times MIDI clock's quarter notes (the framework's by
    // default); set before MIDI flows.
    void setClock(platform::midi::IMillisecondClock& clock) { mClock = &clock; }

    // The mapping file: root "TessmoorMidi" with "channel", "CC" children with
    // "cc_number" and "param_number". Parameters the file does not mention get
    // their default controller; a missing or unreadable file gives the defaults.
    // Numbers out of range are ignored field by field. The loaded map counts as
    // saved, so nothing is announced.
    void loadFromFile(juce::File file);
    // Writes the file (beside it, then renamed over it) when `force` or when the
    // map or channel changed since the last load or save. A parameter set to
    // "none" is one "CC" entry with cc_number -1. A failed write keeps the
    // change to be saved.
    void saveToFile(juce::File file, bool force);
    void preloadDefaultValues() {}

    // Render thread, once per block before the instruments run.
    void processMidi(juce::MidiBuffer& hostMidi);
    // Render thread: the block's MIDI becomes a single all-notes-off (channel 1,
    // sample 0): the block in which an instrument fades out.
    void replaceWithAllNotesOff();

    // IInstrumentMidi (render thread)
    const juce::MidiBuffer& getInstrumentMidi() override { return mOutput; }
    void processControlEvent(juce::MidiMessage& message) override;

    // IMidiManager (message thread)
    void addMidiManagerListener(IMidiManagerListener* listener) override;
    void removeMidiManagerListener(IMidiManagerListener* listener) override;
    void setMidiChannel(int channel) override;
    int getMidiChannel() override { return mChannel.load(std::memory_order_relaxed); }
    int showMidiChannelMenu() override;
    void setCC2Param(int cc, int param) override;
    void removeCC2Param(int param) override;
    int getCC2Param(int param) override;
    void startLearning(int param) override;
    void stopLearning() override { mLearnParameter.store(-1, std::memory_order_relaxed); }
    void showCCSelect(int param, juce::LookAndFeel& lookAndFeel) override;
    void guiNoteOnOff(int note, bool on, float velocity) override;
    double getEstimatedTempo() override { return mEstimatedTempo.load(std::memory_order_relaxed); }

    void timerCallback() override;
    void handleMessage(const juce::Message& message) override;
    // Asks the controller keyboard manager to look for the keyboard.
    void startDetection() { mMapper.getManager().startDetection(true); }

    OrvTessmoorMapper& getMapper() { return mMapper; }
    // Whether the map or the channel changed since the last load or save.
    bool isChanged() const { return mChanged.load(std::memory_order_relaxed); }
    // The parameter learning is armed for, -1 none.
    int getLearnParameter() const { return mLearnParameter.load(std::memory_order_relaxed); }

    // One event item, and back.
    static int packEvent(int type, int a, int b);
    static void unpackEvent(int item, int& type, int& a, int& b);

private:
    class CEventMessage;

    static bool isButton(int param);
    // Render thread: the parameter a controller drives, -1 none.
    int parameterOf(int cc) const;
    // Message thread: the pairs learned on the render thread go into the map.
    void applyLearnedPairs();
    // The map change of setCC2Param without its announcement (message thread).
    void assign(int cc, int param);
    bool removeMapping(int param);
    void learn(int cc, int param);
    void queue(int type, int a, int b) { mEvents.Enqueue(packEvent(type, a, b)); }
    void copyToOutput(const juce::uint8* data, int size, int position);
    void clearOutput();
    void clockTick();
    // Controllers met while filtering the host's MIDI (render thread).
    void handleControlEvent(const juce::uint8* data, int size, int position, bool copied);
    // Press (127) or release (0) of a button-like parameter from a controller
    // value; -1 neither.
    int buttonValue(int cc, int value);
    // Buttons and the browse encoder go to the message thread through the event
    // ring; false for any other parameter.
    bool queueButtonOrBrowse(int param, int cc, int value);
    void dispatchEvent(int type, int a, int b);
    void post(int type, int a, int b);
    void reportParameter(int param, float value);

    juce::MidiBuffer mOutput;
    int mLastOutputPosition = 0; // of the last event appended (render thread)
    CQLockFreeQueue mNotes{kNoteRingSize, -1};
    CQLockFreeQueue mEvents{kEventRingSize, -1};
    std::atomic<IQuenvarInstrument*> mTarget{nullptr};
    std::atomic<int> mChannel{0};
    // The controller map: the parameter of each CC 0..127, -1 none; and the
    // parameters explicitly set to "none" (message thread only).
    std::array<std::atomic<int>, 128> mParameterOf;
    std::array<bool, kNumParameters> mSetToNone{};
    // Learned on the render thread, not yet in the map: every pair in order,
    // and the last one (cc | param << 8, -1 none) for the render thread's reads.
    CQLockFreeQueue mLearnedPairs{16, -1};
    std::atomic<int> mLastLearnedPair{-1};
    std::set<IMidiManagerListener*> mListeners;
    std::atomic<int> mLearnParameter{-1};
    // MIDI clock (render thread), but the estimate.
    platform::midi::IMillisecondClock* mClock;
    int mClockCount = 0;
    std::atomic<double> mEstimatedTempo{0.0};
    std::uint32_t mQuarterTimes[3] = {0, 0, 0}; // oldest first
    int mQuarterCount = 0;                      // how many of them are set
    std::atomic<bool> mChanged{false};
    // Button controllers (render thread): -1 never seen, 0 released, 1 pressed.
    std::array<std::int8_t, 128> mButtonState;
    OrvTessmoorMapper mMapper;
};
