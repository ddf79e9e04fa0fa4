// The wrapper base and the audio-unit adapter in this process, reached through
// the component entries as a host reaches them.
#include "WrapperTestProcessor.h"
#include "common/AllocCounter.h"
#include "Lumvane/wrapper/ComponentEntries.h"
#include "platform/au/AudioToolbox.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>

namespace {

// JUCE writes a failed assertion to stderr with this text in builds that log assertions. The tests
// capture stderr around one step and search it, so whether an assertion fired becomes a value they
// can check.
bool assertionPrinted(const std::string& err) { return err.find("JUCE Assertion failure in ") != std::string::npos; }

// ---- the wrapper base without a host ------------------------------------------

class RecordingCallbacks : public AudioFilterBase::FilterNativeCallbacks
{
public:
    // Writes the tempo even when the answer is false, so the return value alone says whether the
    // information counts.
    bool getCurrentPositionInfo(AudioFilterBase::CurrentPositionInfo& info) override
    {
        info.bpm = 99.0;
        return answer;
    }
    // std::to_string prints a float with six decimals, so index 2 and value 0.5 become "change 2
    // 0.500000". All four callbacks append to one list, which therefore keeps the order of
    // different kinds of call as well.
    void informHostOfParameterChange(int index, float value) override { calls.push_back("change " + std::to_string(index) + " " + std::to_string(value)); }
    void informHostOfStartAutomate(int index) override { calls.push_back("start " + std::to_string(index)); }
    void informHostOfEndAutomate(int index) override { calls.push_back("end " + std::to_string(index)); }
    void informHostOfUpdateDisplay() override { calls.push_back("display"); }

    bool answer = true;
    std::vector<std::string> calls;
};

class WrapperBase : public ::testing::Test
{
protected:
    // The configuration is one object for the whole process. Without this reset, a setting made by
    // one test would still be there for the next.
    void SetUp() override { nextRecordingConfig() = RecordingConfig(); }
    // Starts JUCE before SetUp and stops it after the test body, because it is a member of the
    // fixture. The Adapter fixture has no such member: there the units themselves have to bring
    // the framework up.
    juce::ScopedJuceInitialiser_GUI framework;
};

TEST_F(WrapperBase, FilterInfoStartsWithItsDefaults)
{
    const AudioFilterBase::FilterInfo info;
    EXPECT_EQ(info.code, 0u);
    EXPECT_EQ(info.numInputChannels, 2);
    EXPECT_EQ(info.numOutputChannels, 2);
    EXPECT_EQ(info.latencySamples, 0);
    EXPECT_FALSE(info.isSynth);
    EXPECT_FALSE(info.wantsMidiInput);
    EXPECT_FALSE(info.unusedFlag1);
    EXPECT_FALSE(info.unusedFlag2);
    EXPECT_TRUE(info.unusedFlag3);
}

TEST_F(WrapperBase, WithoutCallbacksValuesStillChangeAndNothingIsAnnounced)
{
    CRecordingFilter filter(nextRecordingConfig());
    // With no callbacks stored, the base applies the value itself through setParameter, which the
    // filter records.
    filter.setParameterNotifyingHost(2, 0.5f);
    EXPECT_EQ(filter.sets, (std::vector<std::pair<int, float>>{{2, 0.5f}}));
    AudioFilterBase::CurrentPositionInfo info;
    // A tempo that no callback supplies. Finding it unchanged below shows that a refused query
    // leaves the caller's structure alone.
    info.bpm = 77.0;
    EXPECT_FALSE(filter.getCurrentPositionInfo(info));
    EXPECT_EQ(info.bpm, 77.0);
    filter.beginAutomate(1);
    filter.endAutomate(1);
    filter.hostUpdateDisplay();
}

TEST_F(WrapperBase, WithCallbacksEverythingGoesToTheHost)
{
    CRecordingFilter filter(nextRecordingConfig());
    RecordingCallbacks callbacks;
    // The base keeps this pointer without owning it, and the calls below go through it, so the
    // callbacks object has to stay alive while they are made.
    filter.initialiseInternal(&callbacks);
    EXPECT_EQ(filter.callbacksAtInitialise, &callbacks); // stored before the info is asked for
    EXPECT_EQ(filter.initialiseFilterInfoCalls, 1);

    filter.setParameterNotifyingHost(2, 0.5f);
    filter.beginAutomate(1);
    filter.endAutomate(1);
    filter.hostUpdateDisplay();
    EXPECT_TRUE(filter.sets.empty()); // the host applies the value itself
    EXPECT_EQ(callbacks.calls, (std::vector<std::string>{"change 2 0.500000", "start 1", "end 1", "display"}));

    AudioFilterBase::CurrentPositionInfo info;
    EXPECT_TRUE(filter.getCurrentPositionInfo(info));
    EXPECT_EQ(info.bpm, 99.0);
    // The base passes the host's answer on as it is, so a host that declines looks to the caller
    // like having no host at all.
    callbacks.answer = false;
    EXPECT_FALSE(filter.getCurrentPositionInfo(info));
}

TEST_F(WrapperBase, AnInstrumentThatIgnoresMidiIsReported)
{
    RecordingCallbacks callbacks;
    // Both values run through the same steps: an instrument that wants MIDI must stay silent, and
    // one that does not must print an assertion. Checking the silent case too shows that the
    // message depends on the flag.
    for (bool wantsMidi : {true, false})
    {
        RecordingConfig config;
        config.info.isSynth = true;
        config.info.wantsMidiInput = wantsMidi;
        CRecordingFilter filter(config);
        testing::internal::CaptureStderr();
        filter.initialiseInternal(&callbacks);
        EXPECT_EQ(assertionPrinted(testing::internal::GetCapturedStderr()), !wantsMidi);
    }
}

TEST_F(WrapperBase, EditorComesAndGoesThroughTheBase)
{
    CRecordingFilter filter(nextRecordingConfig());
    // The base calls createEditor and remembers the result as activeEditor. The caller gets the
    // pointer and has to delete it, after telling the base through editorBeingDeleted.
    AudioFilterEditor* editor = filter.createEditorInternal();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(filter.activeEditor, editor);
    EXPECT_EQ(editor->getOwnerFilter(), &filter);

    // Somebody else's editor changes nothing, and says so.
    CRecordingEditor stranger(&filter, 10, 10);
    // Each capture covers a single step. GetCapturedStderr ends the capture, so the next step to
    // be judged has to start a new one.
    testing::internal::CaptureStderr();
    filter.editorBeingDeleted(&stranger);
    EXPECT_TRUE(assertionPrinted(testing::internal::GetCapturedStderr()));
    EXPECT_EQ(filter.activeEditor, editor);

    // The required order is to tell the filter first and delete second. Once activeEditor is null,
    // the destructor finds nothing to complain about, which the empty capture below confirms.
    filter.editorBeingDeleted(editor);
    EXPECT_EQ(filter.activeEditor, nullptr);
    testing::internal::CaptureStderr();
    delete editor;
    EXPECT_FALSE(assertionPrinted(testing::internal::GetCapturedStderr()));
}

TEST_F(WrapperBase, EditorMistakesAreReported)
{
    {
        RecordingConfig config;
        // A processor may have no editor. The null result is passed through and no active editor
        // is recorded.
        config.hasEditor = false;
        CRecordingFilter filter(config);
        EXPECT_EQ(filter.createEditorInternal(), nullptr);
        EXPECT_EQ(filter.activeEditor, nullptr);
    }
    {
        RecordingConfig config;
        // An editor without a size is reported, but it is still returned and registered, so it
        // needs the usual two steps to go away.
        config.editorWidth = 0;
        CRecordingFilter filter(config);
        testing::internal::CaptureStderr();
        AudioFilterEditor* editor = filter.createEditorInternal();
        EXPECT_TRUE(assertionPrinted(testing::internal::GetCapturedStderr()));
        filter.editorBeingDeleted(editor);
        delete editor;
    }
    {
        // Held by pointer so that the filter can be destroyed inside a capture of its own.
        // Skipping editorBeingDeleted is reported twice, once by the editor's destructor and once
        // by the filter's.
        auto filter = std::make_unique<CRecordingFilter>(nextRecordingConfig());
        AudioFilterEditor* editor = filter->createEditorInternal();
        testing::internal::CaptureStderr();
        delete editor; // editorBeingDeleted was not called
        EXPECT_TRUE(assertionPrinted(testing::internal::GetCapturedStderr()));
        testing::internal::CaptureStderr();
        filter.reset(); // and the processor still has it as its editor
        EXPECT_TRUE(assertionPrinted(testing::internal::GetCapturedStderr()));
    }
}

TEST_F(WrapperBase, SuspendingWaitsForARenderInProgress)
{
    CRecordingFilter filter(nextRecordingConfig());
    // Flags shared by three threads: locked says that the render thread holds the lock, release
    // lets it go, and suspended is set once suspendProcessing has returned.
    std::atomic<bool> locked{false}, release{false}, suspended{false};
    std::thread render([&]() {
        // Stands in for a render in progress: the lock is held until release is set, and
        // suspendProcessing has to wait for it.
        const juce::ScopedLock sl(filter.callbackLock);
        locked = true;
        while (!release.load())
            std::this_thread::yield();
    });
    // The second thread may start only once the lock is really held. Otherwise it could take the
    // lock first and return at once, and the check below would fail for no good reason.
    while (!locked.load())
        std::this_thread::yield();
    std::thread message([&]() {
        filter.suspendProcessing(true);
        suspended = true;
    });
    // Gives the second thread time to return too early if it does not wait. A slow machine can
    // only hide such an error: a thread that has not run yet also leaves suspended false.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // EXPECT rather than ASSERT matters here: an early return would destroy two joinable threads,
    // which ends the process.
    EXPECT_FALSE(suspended.load());
    // Has to come before the joins. The render thread spins until it sees this, and the other
    // thread waits for the lock that it holds.
    release = true;
    render.join();
    message.join();
    EXPECT_TRUE(filter.suspended);
}

// ---- the adapter through its entry ------------------------------------------------

class Adapter : public ::testing::Test
{
protected:
    void SetUp() override { nextRecordingConfig() = RecordingConfig(); }
    // Closes what a test left open. A unit that stayed open would keep the framework running, and
    // the lifetime test starts by asserting that it is down.
    void TearDown() override
    {
        for (AudioUnit u : units)
            CloseComponent(u);
    }

    // Opens a unit through the component entry and remembers it for TearDown. A failed open
    // returns null and is not remembered; status, when given, receives the code in either case.
    AudioUnit openUnit(OSStatus* status = nullptr)
    {
        const ComponentDescription d{kFourCC("aumu"), kFourCC("Brim"), kFourCC("Quen"), 0, 0};
        AudioUnit u = nullptr;
        const OSStatus result = OpenComponentInstance(&JuceDemoAUEntry, &d, &u);
        if (status != nullptr)
            *status = result;
        if (u != nullptr)
            units.push_back(u);
        return u;
    }

    void closeUnit(AudioUnit u)
    {
        // The unit leaves the list before it is closed, so TearDown does not close it a second
        // time.
        units.erase(std::remove(units.begin(), units.end(), u), units.end());
        CloseComponent(u);
    }

    // Renders one block into two separate mono buffers. The flags go in and come back through the
    // same variable, so the caller can compare them afterwards.
    OSStatus render(AudioUnit u, UInt32 frames, AudioUnitRenderActionFlags& flags)
    {
        // The 0.5 lets a test tell a cleared buffer from an untouched one. Both assigns come
        // before data() is taken, because assign may move the storage.
        left.assign(frames, 0.5f);
        right.assign(frames, 0.5f);
        AudioBufferList list{};
        list.mNumberBuffers = 2;
        // Sizes are in bytes and a sample is a four-byte float, so 64 frames give 256 bytes for
        // each channel.
        list.mBuffers[0] = AudioBuffer{1, frames * 4, left.data()};
        list.mBuffers[1] = AudioBuffer{1, frames * 4, right.data()};
        AudioTimeStamp stamp{};
        return AudioUnitRender(u, &flags, &stamp, 0, frames, &list);
    }

    std::vector<AudioUnit> units;
    std::vector<float> left, right;
};

TEST_F(Adapter, TheFrameworkLivesAsLongAsTheFirstToTheLastUnit)
{
    // Nothing in this fixture starts JUCE, so the message manager seen after opening comes from
    // the units. Two units are used to show that closing the first does not take the framework
    // away from the second.
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    AudioUnit first = openUnit();
    AudioUnit second = openUnit();
    ASSERT_NE(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    closeUnit(first);
    EXPECT_NE(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ(LumvaneRunLoopPump(0), 0);
    closeUnit(second);
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    // Without a framework the pump answers -1 instead of running; with one it answered 0 above.
    EXPECT_EQ(LumvaneRunLoopPump(0), -1);
}

TEST_F(Adapter, FailuresWhileOpeningAreAnsweredAsCodes)
{
    // Each exception is thrown from createPluginFilter while the entry is opening the unit. long
    // and short need their own cases because a C++ catch clause does not convert between integer
    // types. An integer comes back as its own value, bad_alloc as memFullErr and the runtime_error
    // as -1.
    const std::vector<std::pair<std::function<void()>, OSStatus>> cases = {
        {[] { throw std::bad_alloc(); }, memFullErr},
        {[] { throw -1234L; }, -1234},
        {[] { throw static_cast<short>(-77); }, -77},
        {[] { throw std::runtime_error("no"); }, -1},
    };
    for (const auto& [thrower, expected] : cases)
    {
        nextRecordingConfig().onCreate = thrower;
        OSStatus status = noErr;
        EXPECT_EQ(openUnit(&status), nullptr);
        EXPECT_EQ(status, expected);
        // A failed open also has to take back the framework start it caused, or JUCE would stay up
        // with no unit left to stop it.
        EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    }
}

TEST_F(Adapter, LatencyAndChannelsComeFromTheFilterInfo)
{
    // The adapter reports latency in seconds while the filter gives samples. No stream format is
    // set here, so the default rate applies: 441 / 44100 = 0.01.
    nextRecordingConfig().info.latencySamples = 441;
    nextRecordingConfig().info.numInputChannels = 1;
    AudioUnit u = openUnit();
    Float64 latency = 0;
    UInt32 size = sizeof latency;
    ASSERT_EQ(AudioUnitGetProperty(u, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &latency, &size), noErr);
    EXPECT_DOUBLE_EQ(latency, 0.01);
    AUChannelInfo channels[2]{};
    // Room for two entries is offered, and the size comes back as that of one: the filter's single
    // pair of 1 input and 2 outputs.
    size = sizeof channels;
    ASSERT_EQ(AudioUnitGetProperty(u, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, channels, &size), noErr);
    EXPECT_EQ(size, sizeof(AUChannelInfo));
    EXPECT_EQ(channels[0].inChannels, 1);
    EXPECT_EQ(channels[0].outChannels, 2);
}

TEST_F(Adapter, PreparationFollowsInitialiseCleanupAndReset)
{
    AudioUnit u = openUnit();
    const AudioStreamBasicDescription format = AUCanonicalFormat(48000, 2);
    const UInt32 frames = 256;
    // Rate and block size are set before AudioUnitInitialize, because that call passes them to
    // prepareToPlay. The values 48000 and 256 are then expected there unchanged.
    ASSERT_EQ(AudioUnitSetProperty(u, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format, sizeof format), noErr);
    ASSERT_EQ(AudioUnitSetProperty(u, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &frames, sizeof frames), noErr);
    CRecordingFilter* filter = lastRecordingFilter();
    ASSERT_EQ(AudioUnitInitialize(u), noErr);
    EXPECT_EQ(filter->prepares, (std::vector<std::pair<double, int>>{{48000.0, 256}}));
    ASSERT_EQ(AudioUnitReset(u, kAudioUnitScope_Global, 0), noErr);
    EXPECT_EQ(filter->prepares.size(), 1u); // already prepared
    ASSERT_EQ(AudioUnitUninitialize(u), noErr);
    EXPECT_EQ(filter->releases, 1);
    // After uninitialising, the resources are released, so this reset prepares again. The reset
    // above found the filter still prepared and left it alone.
    ASSERT_EQ(AudioUnitReset(u, kAudioUnitScope_Global, 0), noErr);
    EXPECT_EQ(filter->prepares.size(), 2u);
}

TEST_F(Adapter, MidiReachesTheNextRenderWithItsChannelAndFrame)
{
    AudioUnit u = openUnit();
    ASSERT_EQ(AudioUnitInitialize(u), noErr);
    CRecordingFilter* filter = lastRecordingFilter();
    // The status byte 0x93 is a note-on with channel index 3; 60 and 100 become 0x3C and 0x64, and
    // 7 is the frame. The controller event sent next has frame 3, so the render must order events
    // by frame and not by arrival.
    ASSERT_EQ(MusicDeviceMIDIEvent(u, 0x93, 60, 100, 7), noErr);
    ASSERT_EQ(MusicDeviceMIDIEvent(u, 0xB0, 1, 64, 3), noErr);
    const UInt8 sysex[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    ASSERT_EQ(MusicDeviceSysEx(u, sysex, sizeof sysex), noErr);
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(render(u, 64, flags), noErr);
    // System exclusive carries no frame: it comes at the start of the block.
    EXPECT_EQ(filter->lastMidi, (std::vector<std::pair<int, std::string>>{
                                    {0, "\xF0\x7E\x7F\x06\x01\xF7"}, {3, "\xB0\x01\x40"}, {7, "\x93\x3C\x64"}}));
    ASSERT_EQ(render(u, 64, flags), noErr);
    EXPECT_TRUE(filter->lastMidi.empty()); // each block's MIDI is used once
}

TEST_F(Adapter, OnlyWholeSysExWithinTheBufferIsKept)
{
    AudioUnit u = openUnit();
    ASSERT_EQ(AudioUnitInitialize(u), noErr);
    // None of the next four messages may reach the processor: one has no closing 0xF7, one does
    // not open with 0xF0, one has no data and one is too long. All are still answered with noErr,
    // so the host never learns of the loss.
    const UInt8 unfinished[] = {0xF0, 0x7E, 0x7F, 0x06};
    const UInt8 notSysEx[] = {0x90, 0x3C, 0x64, 0xF7};
    EXPECT_EQ(MusicDeviceSysEx(u, unfinished, sizeof unfinished), noErr);
    EXPECT_EQ(MusicDeviceSysEx(u, notSysEx, sizeof notSysEx), noErr);
    EXPECT_EQ(MusicDeviceSysEx(u, nullptr, 6), noErr);
    // 70000 bytes are more than the whole 65536-byte buffer, so this one fails on length although
    // its first and last bytes are right.
    std::vector<UInt8> huge(70000, 0x01);
    huge.front() = 0xF0;
    huge.back() = 0xF7;
    EXPECT_EQ(MusicDeviceSysEx(u, huge.data(), static_cast<UInt32>(huge.size())), noErr);
    std::vector<UInt8> large(20000, 0x02);
    large.front() = 0xF0;
    large.back() = 0xF7;
    // Three messages take 60000 bytes of data and leave about 5500, too little for a fourth. That
    // one is dropped whole, and the three already stored stay as they were.
    for (int i = 0; i < 4; ++i)
        MusicDeviceSysEx(u, large.data(), static_cast<UInt32>(large.size()));
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(render(u, 32, flags), noErr);
    const auto& midi = lastRecordingFilter()->lastMidi;
    ASSERT_EQ(midi.size(), 3u) << "three of 20000 bytes fit the 64 KB buffer";
    for (const auto& event : midi)
        EXPECT_EQ(event.second, std::string(large.begin(), large.end()));
}

TEST_F(Adapter, AProcessorThatWantsNoMidiGetsNone)
{
    // isSynth has to be off as well, since an instrument that ignores MIDI makes the wrapper base
    // assert.
    nextRecordingConfig().info.isSynth = false;
    nextRecordingConfig().info.wantsMidiInput = false;
    AudioUnit u = openUnit();
    ASSERT_EQ(AudioUnitInitialize(u), noErr);
    ASSERT_EQ(MusicDeviceMIDIEvent(u, 0x90, 60, 100, 0), noErr);
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(render(u, 32, flags), noErr);
    EXPECT_TRUE(lastRecordingFilter()->lastMidi.empty());
}

TEST_F(Adapter, AMidiFloodIsCappedWithoutGrowingTheBuffer)
{
    AudioUnit u = openUnit();
    ASSERT_EQ(AudioUnitInitialize(u), noErr);
    std::size_t allocations = 0;
    {
        // Counts allocations during the flood alone. Host MIDI may arrive on the audio thread,
        // where an allocation could stall the sound, so the events have to fit into space reserved
        // beforehand.
        testing_support::AllocationScope scope;
        for (int i = 0; i < 20000; ++i)
            MusicDeviceMIDIEvent(u, 0x90, static_cast<UInt32>(i % 128), 100, 0);
        // Read inside the scope and checked outside it, so that memory used by the test macros is
        // not counted.
        allocations = scope.count();
    }
    EXPECT_EQ(allocations, 0u);
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(render(u, 32, flags), noErr);
    const auto& midi = lastRecordingFilter()->lastMidi;
    // At least 3000 events have to survive, and fewer than the 20000 sent shows that a limit was
    // reached.
    EXPECT_GT(midi.size(), 3000u);
    EXPECT_LT(midi.size(), 20000u);
    // The first event sent is still the first one, so the limit drops late arrivals and not early
    // ones. The length 3 is needed because the note byte is zero and would otherwise end the
    // string after one character.
    EXPECT_EQ(midi.front().second, std::string("\x90\x00\x64", 3));
}

TEST_F(Adapter, RenderZeroesTheOutputAndKeepsTheHostsSilenceFlag)
{
    AudioUnit u = openUnit();
    ASSERT_EQ(AudioUnitInitialize(u), noErr);
    CRecordingFilter* filter = lastRecordingFilter();
    // The host may set the silence flag before the call or leave it clear. The adapter has to
    // return that bit as it was in both cases, even though it zeroes the buffer.
    for (AudioUnitRenderActionFlags entry : {0u, static_cast<AudioUnitRenderActionFlags>(kAudioUnitRenderAction_OutputIsSilence)})
    {
        AudioUnitRenderActionFlags flags = entry;
        ASSERT_EQ(render(u, 32, flags), noErr);
        EXPECT_EQ(flags & kAudioUnitRenderAction_OutputIsSilence, entry);
        EXPECT_EQ(filter->firstSampleSeen, 0.0f); // the host's 0.5 was cleared first
        EXPECT_EQ(filter->inputChannels, 0);
        EXPECT_EQ(filter->outputChannels, 2);
        // The filter starts with accumulated true, so false here shows that processBlock ran and
        // was told to replace the output.
        EXPECT_FALSE(filter->accumulated);
    }
}

TEST_F(Adapter, ParameterCallsOutsideTheGlobalScopeGoToTheBase)
{
    AudioUnit u = openUnit();
    UInt32 size = 0;
    // A null data pointer asks for the size alone. The output scope has no parameters, while the
    // global scope lists the three from the configuration.
    ASSERT_EQ(AudioUnitGetProperty(u, kAudioUnitProperty_ParameterList, kAudioUnitScope_Output, 0, nullptr, &size), noErr);
    EXPECT_EQ(size, 0u);
    ASSERT_EQ(AudioUnitGetProperty(u, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, nullptr, &size), noErr);
    EXPECT_EQ(size, 3 * sizeof(AudioUnitParameterID));
    AudioUnitParameterInfo info{};
    size = sizeof info;
    EXPECT_EQ(AudioUnitGetProperty(u, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Output, 0, &info, &size),
              kAudioUnitErr_InvalidParameter);
    Float32 value = 0;
    EXPECT_EQ(AudioUnitGetParameter(u, 0, kAudioUnitScope_Output, 0, &value), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(AudioUnitSetParameter(u, 0, kAudioUnitScope_Output, 0, 1.0f, 0), kAudioUnitErr_InvalidParameter);
    // The refused set must not reach the filter either; an error code alone would not show that.
    EXPECT_TRUE(lastRecordingFilter()->sets.empty());

    ASSERT_EQ(AudioUnitGetProperty(u, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 2, &info, &size), noErr);
    // The two names have different sources: the C string is entry 2 of sParamNames, the CFString
    // comes from getParameterName(2).
    EXPECT_STREQ(info.name, "Third");
    EXPECT_STREQ(CFStringGetCStringPtr(info.cfNameString), "name 2");
    EXPECT_EQ(info.flags, 0xE8000000u);
    // Index 3 is one past the last of three parameters. It is refused although sParamNames has
    // eight entries, so the limit comes from the processor.
    EXPECT_EQ(AudioUnitGetProperty(u, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 3, &info, &size),
              kAudioUnitErr_InvalidParameter);
}

TEST_F(Adapter, ParameterNamesAreKeptByTheUnitUntilTheyChange)
{
    AudioUnit u = openUnit();
    // Asks for the information of parameter 1 and returns its CFString without releasing it,
    // because the unit keeps that string.
    const auto cfName = [u]() {
        AudioUnitParameterInfo info{};
        UInt32 size = sizeof info;
        EXPECT_EQ(AudioUnitGetProperty(u, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 1, &info, &size), noErr);
        return info.cfNameString;
    };
    CFStringRef first = cfName();
    // The same pointer comes back while the name is unchanged, so repeated queries do not create a
    // new string each time.
    EXPECT_EQ(cfName(), first);
    lastRecordingFilter()->nameOverride = "Renamed";
    CFStringRef renamed = cfName();
    EXPECT_STREQ(CFStringGetCStringPtr(renamed), "Renamed");
}

TEST_F(Adapter, AnEmptyProcessorStateIsNotStored)
{
    // getStateInformation then appends nothing, and the adapter has to leave its key out of the
    // dictionary while the base still stores its own "data" entry.
    nextRecordingConfig().state.clear();
    AudioUnit u = openUnit();
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    ASSERT_EQ(AudioUnitGetProperty(u, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size), noErr);
    EXPECT_EQ(CFDictionaryGetValue(state, CFSTR("jucePluginState")), nullptr);
    EXPECT_NE(CFDictionaryGetValue(state, CFSTR("data")), nullptr);
    ASSERT_EQ(AudioUnitSetProperty(u, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state), noErr);
    // Restoring a dictionary without the processor's key must not call setStateInformation, not
    // even with a size of zero.
    EXPECT_TRUE(lastRecordingFilter()->restored.empty());
    // The property call handed this dictionary over to its caller, so the test has to release it.
    CFRelease(state);
}

struct HeardEvents
{
    std::vector<std::string> lines;
    // Static, so that it can be passed as a plain function pointer; the object arrives as the
    // first argument. Each line holds event type, parameter and value, as in "0 1 0.250000".
    static void proc(void* self, void*, const AudioUnitEvent* e, UInt64, Float32 value)
    {
        static_cast<HeardEvents*>(self)->lines.push_back(std::to_string(e->mEventType) + " "
                                                         + std::to_string(e->mParameter.mParameterID) + " " + std::to_string(value));
    }
};

TEST_F(Adapter, ChangesFromTheProcessorReachTheHostsListeners)
{
    AudioUnit u = openUnit();
    HeardEvents heard;
    AUEventListenerRef listener = nullptr;
    ASSERT_EQ(AUEventListenerCreate(HeardEvents::proc, &heard, &listener), noErr);
    // A listener hears only what it has been registered for, so each of the three kinds is added,
    // all for parameter 1 of this unit.
    for (AudioUnitEventType type : {kAudioUnitEvent_ParameterValueChange, kAudioUnitEvent_BeginParameterChangeGesture,
                                    kAudioUnitEvent_EndParameterChangeGesture})
    {
        AudioUnitEvent e{type, AudioUnitParameter{u, 1, kAudioUnitScope_Global, 0}};
        AUEventListenerAddEventType(listener, nullptr, &e);
    }
    CRecordingFilter* filter = lastRecordingFilter();
    filter->beginAutomate(1);
    filter->setParameterNotifyingHost(1, 0.25f);
    filter->endAutomate(1);
    // Applied by the adapter, then again through the parameter-set service.
    EXPECT_EQ(filter->sets, (std::vector<std::pair<int, float>>{{1, 0.25f}, {1, 0.25f}}));
    AUEventListenerDispatch(listener);
    // Type 1 opens the gesture, 0 carries the value and 2 closes it, in the order in which the
    // filter made the calls. The gesture events carry no value and print as zero.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"1 1 0.000000", "0 1 0.250000", "2 1 0.000000"}));
    // Disposed of while heard and the unit both still exist, since the listener holds a pointer to
    // the one and registrations for the other.
    AUListenerDispose(listener);
}

// ---- the view ------------------------------------------------------------------------

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

class View : public Adapter
{
protected:
    void SetUp() override
    {
        Adapter::SetUp();
        // TearDown runs after a skip too, which is why it checks view and display for null before
        // it closes them.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        // Xlib's default handler ends the process on an error. Requests for a window that is
        // already gone can raise one, and that must not stop the remaining tests.
        XSetErrorHandler(ignoreXErrors);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 200, 0, 0, 0);
        XMapWindow(display, window);
        // Waits until the server has created and mapped the window. JUCE has its own connection to
        // the server and could otherwise use the window id before it is valid.
        XSync(display, False);
        record = HostWindowRecord{static_cast<uintptr_t>(window), 10, 20, 300, 200};
    }

    void TearDown() override
    {
        // The view goes first, then the units, then the window, so the window is still there while
        // the editor placed in it is taken down.
        if (view != nullptr)
            CloseComponent(view);
        Adapter::TearDown();
        if (display != nullptr)
        {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }

    void openView()
    {
        const ComponentDescription d{kFourCC("auvw"), kFourCC("Brim"), kFourCC("Quen"), 0, 0};
        ASSERT_EQ(OpenComponentInstance(&JuceDemoAUViewEntry, &d, &view), noErr);
    }

    OSStatus create(AudioUnit u, float x = 0, float y = 0)
    {
        // The host offers 300 by 200 at the given place. Tests compare this with the pane's final
        // size to see whether the editor or the host decided it.
        const Float32Point location{x, y}, size{300, 200};
        return AudioUnitCarbonViewCreate(view, u, &record, nullptr, &location, &size, &pane);
    }

    Display* display = nullptr;
    Window window = 0;
    HostWindowRecord record{};
    AudioUnitCarbonView view = nullptr;
    ControlRef pane = nullptr;
};

TEST_F(View, CreatingTwiceReplacesTheEditorAndPrintsWhatItDoes)
{
    AudioUnit u = openUnit();
    CRecordingFilter* filter = lastRecordingFilter();
    openView();
    testing::internal::CaptureStdout();
    // The fractional position tells printing from placing: the message shows 4.750000, while the
    // editor's parent is put at whole pixels, here 4.
    ASSERT_EQ(create(u, 4.75f, 8.0f), noErr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Create UI 4.750000 8.000000 \nSet Bounds 10 20 200 120\nCreate ui, force repaint ! \n");
    ASSERT_NE(pane, nullptr);
    // The pane takes the editor's 200 by 120 and not the 300 by 200 the host offered.
    EXPECT_EQ(pane->width, 200);
    EXPECT_EQ(pane->height, 120);
    AudioFilterEditor* first = filter->activeEditor;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParentComponent()->getBounds(), juce::Rectangle<int>(4, 8, 200, 120));

    testing::internal::CaptureStdout();
    // The forced repaint is deferred to the message loop, so its line appears only when the loop
    // is run after creation.
    LumvaneRunLoopPump(60);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("repaint forced ! \n"), std::string::npos);

    testing::internal::CaptureStderr();
    // A second create on the same view has to remove the first editor properly. The silent capture
    // and the single deletion show that the filter was told, and that the old editor was not
    // leaked.
    ASSERT_EQ(create(u), noErr);
    EXPECT_FALSE(assertionPrinted(testing::internal::GetCapturedStderr()));
    EXPECT_EQ(filter->editorsDeleted, 1);
    EXPECT_FALSE(filter->editorWasStillActiveAtDeletion); // told before it was deleted
    EXPECT_NE(filter->activeEditor, nullptr);
}

TEST_F(View, ThePaneFollowsTheEditorButNeverBelow32Pixels)
{
    AudioUnit u = openUnit();
    openView();
    ASSERT_EQ(create(u), noErr);
    AudioFilterEditor* editor = lastRecordingFilter()->activeEditor;
    // 20 by 10 is below the limit in both directions, so the pane and the editor's parent become
    // 32 by 32.
    editor->setSize(20, 10);
    EXPECT_EQ(pane->width, 32);
    EXPECT_EQ(pane->height, 32);
    EXPECT_EQ(editor->getParentComponent()->getWidth(), 32);
    // Growing again shows that the minimum is not sticky: above 32 the pane matches the editor
    // exactly.
    editor->setSize(250, 150);
    EXPECT_EQ(pane->width, 250);
    EXPECT_EQ(pane->height, 150);
    EXPECT_EQ(editor->getParentComponent()->getHeight(), 150);
}

TEST_F(View, AProcessorWithoutAnEditorShowsNothing)
{
    nextRecordingConfig().hasEditor = false;
    AudioUnit u = openUnit();
    openView();
    EXPECT_EQ(create(u), noErr);
    EXPECT_EQ(pane->width, 300); // as the host asked
    // Runs the message loop once more, so that work deferred by create gets its chance to trip
    // over the missing editor.
    LumvaneRunLoopPump(30);
}

TEST_F(View, GesturesAreToldToTheViewsListener)
{
    AudioUnit u = openUnit();
    openView();
    std::vector<std::string> events;
    // Set before create. The lambda captures nothing and so converts to a function pointer; the
    // vector reaches it through the user pointer.
    AudioUnitCarbonViewSetEventListener(
        view,
        [](void* self, AudioUnitCarbonView, const AudioUnitParameter* p, AudioUnitCarbonViewEventID e, const void*) {
            static_cast<std::vector<std::string>*>(self)->push_back(std::to_string(e) + " " + std::to_string(p->mParameterID));
        },
        &events);
    ASSERT_EQ(create(u), noErr);
    lastRecordingFilter()->beginAutomate(2);
    lastRecordingFilter()->endAutomate(2);
    // The first number is the event, 0 for the start of a gesture and 1 for its end; the second is
    // the parameter.
    EXPECT_EQ(events, (std::vector<std::string>{"0 2", "1 2"}));
}

TEST_F(View, AViewThatOutlivesItsUnitDropsItsEditorFirst)
{
    openUnit(); // a second unit keeps the framework up while the first one goes
    AudioUnit u = openUnit();
    // Has to be read after the second open, because each open replaces the pointer that
    // lastRecordingFilter returns.
    CRecordingFilter* filter = lastRecordingFilter();
    openView();
    ASSERT_EQ(create(u), noErr);

    struct Watch : juce::ComponentListener
    {
        CRecordingFilter* filter = nullptr;
        bool deletedWhileProcessorLived = false;
        // JUCE calls this from the editor's destructor. It reads the filter, so the filter must
        // still exist then, and activeEditor must already be null: told first, deleted second.
        void componentBeingDeleted(juce::Component&) override { deletedWhileProcessorLived = filter->activeEditor == nullptr; }
    } watch;
    watch.filter = filter;
    filter->activeEditor->addComponentListener(&watch);
    testing::internal::CaptureStderr();
    // Closes the unit while its view is still open. This call has to delete the editor before the
    // processor goes.
    closeUnit(u);
    EXPECT_TRUE(watch.deletedWhileProcessorLived);
    EXPECT_FALSE(assertionPrinted(testing::internal::GetCapturedStderr()));

    // The orphaned view asks nothing of the closed unit any more.
    testing::internal::CaptureStderr();
    // The view was left without a unit, so create still answers noErr but prints an assertion.
    EXPECT_EQ(create(u), noErr);
    EXPECT_TRUE(assertionPrinted(testing::internal::GetCapturedStderr()));
    LumvaneRunLoopPump(30);
}

} // namespace
