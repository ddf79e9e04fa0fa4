// The project's own audio-unit host: loads a component shared library, opens
// its unit, negotiates the format, offers tempo, time signature and transport
// through host callbacks, renders on a render thread of its own (MIDI and
// automation delivered before each slice), pumps the component's message loop
// on the calling (main) thread, saves and restores the class-info state, and
// reports the notifications it receives as lines of text:
//   notify param-change <id> <value>
//   notify gesture-begin <id>          notify gesture-end <id>
//   notify view-mouse-down <id>        notify view-mouse-up <id>
#pragma once

#include "platform/au/AudioToolbox.h"
#include "tools/auhost/Script.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct HostSettings
{
    double sampleRate = 44100.0;
    UInt32 framesPerSlice = 512;
    UInt32 channels = 2;
    double tempo = 120.0;
    int numerator = 4;
    int denominator = 4;
    bool playing = true;
    bool hostCallbacks = true;
    UInt32 smpteType = 0;
    ComponentDescription description{kFourCC("aumu"), kFourCC("Brim"), kFourCC("Quen"), 0, 0};
};

struct ParameterDescription
{
    AudioUnitParameterID id = 0;
    std::string name;
    std::string cfName;
    Float32 minValue = 0, maxValue = 0, defaultValue = 0;
    UInt32 flags = 0;
};

// Tempo, bar and transport as the host callbacks answer them; owned by the
// render thread while rendering.
struct HostTransport
{
    double sampleRate = 44100.0;
    double tempo = 120.0;
    int numerator = 4;
    int denominator = 4;
    bool playing = true;
    bool changed = false;
    double beat = 0.0;
    double barStartBeat = 0.0;
    double sample = 0.0;

    void advance(UInt32 frames);
    void apply(const ScriptEvent& event);
};

class CAuHost
{
public:
    explicit CAuHost(const HostSettings& settings);
    ~CAuHost();
    CAuHost(const CAuHost&) = delete;
    CAuHost& operator=(const CAuHost&) = delete;

    // dlopen and find the entries; false with a message.
    bool load(const std::string& componentPath, std::string& error);
    // Opens the unit, sets the output format and frames per slice, installs
    // the host callbacks and listens to every global parameter.
    OSStatus open(std::string& error);
    OSStatus initialize();
    OSStatus uninitialize();
    OSStatus reset();
    // Closes the unit (and any view still open, first unless told otherwise).
    void close();

    AudioUnit unit() const { return mUnit; }
    ComponentEntryProc viewEntry() const { return mViewEntry; }
    void* symbol(const char* name) const;
    const HostSettings& settings() const { return mSettings; }

    // Runs the component's message loop (and delivers notifications) for at
    // least the given time; 0 handles only what is pending.
    void pump(int milliseconds);

    OSStatus parameters(std::vector<ParameterDescription>& out);
    OSStatus getParameter(AudioUnitParameterID id, Float32& value);
    OSStatus setParameter(AudioUnitParameterID id, Float32 value);
    OSStatus sendMidi(UInt8 status, UInt8 data1, UInt8 data2, UInt32 offset = 0);

    OSStatus saveState(const std::string& path, std::string& error);
    OSStatus restoreState(const std::string& path, std::string& error);

    struct RenderRequest
    {
        double seconds = 1.0;
        std::vector<ScriptEvent> events;
        UInt32 buffers = 2; // buffers in the list handed to the unit
        // Called on the render thread around each slice (MIDI delivery and
        // render): true before, false after.
        std::function<void(bool before)> sliceHook;
    };
    // Renders offline on a render thread while this thread pumps messages.
    OSStatus render(const RenderRequest& request, std::vector<float>& left, std::vector<float>& right);

    // Where notification lines go (standard output unless replaced).
    void setNotificationSink(std::function<void(const std::string&)> sink) { mSink = std::move(sink); }
    void notify(const std::string& line);

    // One slice for a live stream: events due in it, then the render.
    OSStatus renderSlice(HostTransport& transport, const std::vector<ScriptEvent>& events, std::size_t& nextEvent,
                         double startSample, UInt32 frames, AudioBufferList& list);

    HostTransport& transport() { return mTransport; }

private:
    static void listenerProc(void* userData, void* object, const AudioUnitEvent* event, UInt64 hostTime, Float32 value);

    HostSettings mSettings;
    void* mLibrary = nullptr;
    ComponentEntryProc mEntry = nullptr;
    ComponentEntryProc mViewEntry = nullptr;
    int (*mPump)(int) = nullptr;
    AudioUnit mUnit = nullptr;
    AUEventListenerRef mListener = nullptr;
    HostTransport mTransport;
    std::function<void(const std::string&)> mSink;
};

// Renders on a thread of its own at the pace of real time, from construction
// until stop(), while the constructing thread goes on with other things
// (pumping, opening views). The events are played at their times from the
// start; the slice hook runs around each slice as in CAuHost::render.
class CRealTimeRender
{
public:
    CRealTimeRender(CAuHost& host, std::vector<ScriptEvent> events, std::function<void(bool before)> sliceHook = {});
    ~CRealTimeRender();
    CRealTimeRender(const CRealTimeRender&) = delete;
    CRealTimeRender& operator=(const CRealTimeRender&) = delete;

    // Ends the render after the slice in progress; the results below are then final.
    void stop();

    const std::vector<float>& left() const { return mLeft; }
    const std::vector<float>& right() const { return mRight; }
    std::size_t slices() const { return mSlices; }
    // Slices that ended after their due time (the render thread fell behind).
    std::size_t lateSlices() const { return mLate; }
    // The longest time the unit took over one slice, in milliseconds.
    double longestSliceMs() const { return mLongestMs; }
    // The first failure of the unit's render, noErr when none.
    OSStatus status() const { return mStatus; }

private:
    void run();

    CAuHost& mHost;
    const std::vector<ScriptEvent> mEvents;
    const std::function<void(bool)> mSliceHook;
    std::atomic<bool> mStop{false};
    std::vector<float> mLeft, mRight;
    std::size_t mSlices = 0, mLate = 0;
    double mLongestMs = 0.0;
    OSStatus mStatus = noErr;
    std::thread mThread;
};

const char* fourCC(OSType code, char (&text)[5]);

// Writes a stereo 32-bit float WAV file (replacing it whole).
bool writeWav(const std::string& path, double rate, const std::vector<float>& left, const std::vector<float>& right,
              std::string& error);
