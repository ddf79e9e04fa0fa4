// The player's MIDI front end. On the render thread it turns each block's host
// MIDI into the instruments' MIDI: channel filter, on-screen keyboard notes, MIDI
// clock tempo, the wheels as player parameters 15 and 16, controller learning and
// the controller-to-parameter map (buttons, browse encoder, parameter values).
// What the user interface must hear of travels through a lock-free ring of 500
// events that a 50 ms timer drains on the message thread; on-screen notes come
// the other way through a ring of 50. The render-thread side allocates nothing,
// locks nothing and posts nothing.
//
// Event items (one int, lowest byte first: type, a, b, 0):
//   0 activity            1 learned (a param, b cc)   2 parameter (a param, b -127..127)
//   3 note (a note or -1 for all notes off, b 1 on / 0 off)   4 configuration changed
#pragma once

#include "Lumvane/CQLockFreeQueue.h"
#include "Lumvane/instruments/InstrumentMidi.h"
#include "Lumvane/midi/IMidiManager.h"
#include "Lumvane/midi/OrvTessmoorMapper.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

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

    // The mapping file: root "TessmoorMidi" with "channel", "CC" children with
    // "cc_number" and "param_number". Parameters the file does not mention get
    // their default controller; a missing or unreadable file gives the defaults.
    // The loaded map counts as saved, so nothing is announced.
    void loadFromFile(juce::File file);
    // Writes the file when `force` or when the map or channel changed since the
    // last load or save.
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
    void startLearning(int param) override { mLearnParameter.store(param, std::memory_order_relaxed); }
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

    // One event item, and back.
    static int packEvent(int type, int a, int b);
    static void unpackEvent(int item, int& type, int& a, int& b);

private:
    class CEventMessage;

    static bool isButton(int param);
    int parameterOf(int cc) const;
    // The map change of setCC2Param without its announcement.
    void assign(int cc, int param);
    bool removeMapping(int param);
    void queue(int type, int a, int b) { mEvents.Enqueue(packEvent(type, a, b)); }
    void copyToOutput(const juce::uint8* data, int size, int position);
    void clockTick();
    // Controllers met while filtering the host's MIDI (render thread).
    void handleControlEvent(const juce::uint8* data, int size, int position, bool copied);
    // Press or release of a button-like parameter from a controller value; -1 none.
    int buttonValue(int cc, int value);
    // Buttons and the browse encoder go to the message thread through the event
    // ring; false for any other parameter.
    bool queueButtonOrBrowse(int param, int cc, int value);
    void dispatchEvent(int type, int a, int b);
    void post(int type, int a, int b);
    void reportParameter(int param, float value);

    juce::MidiBuffer mOutput;
    CQLockFreeQueue mNotes{kNoteRingSize, -1};
    CQLockFreeQueue mEvents{kEventRingSize, -1};
    std::atomic<IQuenvarInstrument*> mTarget{nullptr};
    std::atomic<int> mChannel{0};
    // The controller map: the parameter of each CC -1..127 (index cc + 1), -1 none.
    // CC -1 marks a parameter explicitly set to "none".
    std::atomic<int> mParameterOf[129];
    std::set<IMidiManagerListener*> mListeners;
    std::atomic<int> mLearnParameter{-1};
    // MIDI clock, render thread only but the estimate.
    int mClockCount = 0;
    std::atomic<double> mEstimatedTempo{0.0};
    std::uint32_t mQuarterTimes[3] = {0, 0, 0};
    std::atomic<bool> mChanged{false};
    int mLastValues[128]; // render thread
    OrvTessmoorMapper mMapper;
};
