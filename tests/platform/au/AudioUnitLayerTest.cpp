// The audio-unit layer on its own: a small unit built on the music-device base,
// driven through the toolbox calls, and the listener service across threads.
#include "common/AllocCounter.h"
#include "platform/au/AudioToolbox.h"
#include "platform/au/MusicDeviceBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// The thread sanitizer's runtime owns operator new, so the allocation counter
// (which replaces it) is left out of that build.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LAYER_TEST_NO_ALLOCATION_COUNTER 1
#endif
#endif

namespace {

#ifdef LAYER_TEST_NO_ALLOCATION_COUNTER
// Takes the place of the counting scope and reports zero, so the checks for no allocations still
// compile and pass in the sanitizer build, though nothing is measured there.
struct AllocationCount
{
    std::size_t count() const { return 0; }
};
#else
using AllocationCount = testing_support::AllocationScope;
#endif

// Smallest unit that can render: no input, one output, and constant samples that reveal which
// buffer they were written to.
class CCountingUnit : public MusicDeviceBase
{
public:
    explicit CCountingUnit(ComponentInstance instance) : MusicDeviceBase(instance, 0, 1)
    {
        // Three parameters, numbered 0 to 2. The class-info test relies on this when it expects
        // number 3 to be refused.
        Globals()->UseIndexedParameters(3);
    }

    ComponentResult Render(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32 frames) override
    {
        AudioBufferList& list = GetOutput(0)->GetBufferList();
        // Buffer 0 is filled with 1.0 and buffer 1 with 2.0, for exactly the requested frames, so
        // a test can spot swapped channels and writes past the end.
        for (UInt32 b = 0; b < list.mNumberBuffers; ++b)
            for (UInt32 i = 0; i < frames; ++i)
                static_cast<float*>(list.mBuffers[b].mData)[i] = static_cast<float>(b + 1);
        // Counts the calls that reach the unit; requests refused earlier by the layer leave it
        // unchanged.
        ++renders;
        return noErr;
    }

    int renders = 0;
};

// The component's entry point. Opening is handled here because only this code knows the concrete
// class to create; every other selector goes to the base dispatcher with the object found in the
// instance storage.
ComponentResult countingEntry(ComponentParameters* params, void* storage)
{
    if (params->what == kComponentOpenSelect)
    {
        auto instance = reinterpret_cast<ComponentInstance>(params->params[0]);
        auto* unit = new CCountingUnit(instance);
        // Runs after construction is complete, when virtual calls reach the derived class, and
        // before the storage makes the object available to later calls.
        unit->PostConstructor();
        SetComponentInstanceStorage(instance, unit);
        return noErr;
    }
    return MusicDeviceBase::ComponentEntryDispatch(params, static_cast<MusicDeviceBase*>(storage));
}

class AudioUnitLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The subtype Test matters later: the class-info test changes it in a saved state and
        // expects that state to be refused.
        const ComponentDescription description{kFourCC("aumu"), kFourCC("Test"), kFourCC("Quen"), 0, 0};
        ASSERT_EQ(OpenComponentInstance(countingEntry, &description, &unit), noErr);
    }
    void TearDown() override { CloseComponent(unit); }

    CCountingUnit& object() { return *static_cast<CCountingUnit*>(GetComponentInstanceStorage(unit)); }

    OSStatus render(UInt32 frames, AudioBufferList& list)
    {
        AudioRenderFlags flags = 0;
        AudioTimeStamp stamp{};
        return AudioUnitRender(unit, &flags, &stamp, 0, frames, &list);
    }
    // Declared after its use in render, which is allowed because member function bodies are
    // compiled as if the whole class were already known.
    typedef AudioUnitRenderActionFlags AudioRenderFlags;

    AudioUnit unit = nullptr;
};

TEST_F(AudioUnitLayer, StreamFormatsOtherThanFloatNonInterleavedAreRefused)
{
    AudioStreamBasicDescription f = AUCanonicalFormat(48000, 2);
    EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &f, sizeof f), noErr);
    AudioStreamBasicDescription interleaved = f;
    // Clearing one flag turns an accepted format into an interleaved one, so the refusal can come
    // from nothing else. The second bad format differs in its channel count, nine instead of two.
    interleaved.mFormatFlags &= ~kAudioFormatFlagIsNonInterleaved;
    AudioStreamBasicDescription tooMany = AUCanonicalFormat(48000, 9);
    for (const auto& bad : {interleaved, tooMany})
        EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &bad, sizeof bad),
                  kAudioUnitErr_FormatNotSupported);
    // The unit has a single output, element 0, so a valid format for element 1 fails on the
    // element.
    EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 1, &f, sizeof f),
              kAudioUnitErr_InvalidElement);

    AudioStreamBasicDescription got{};
    UInt32 size = sizeof got;
    ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &got, &size), noErr);
    // The refused attempts came after the accepted one, so reading 48000 back also shows that they
    // left the format in place.
    EXPECT_EQ(got.mSampleRate, 48000);

    // Fixed once initialised.
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &f, sizeof f),
              kAudioUnitErr_PropertyNotWritable);
}

TEST_F(AudioUnitLayer, PropertyReadsNeedRoomForTheWholeValue)
{
    UInt32 frames = 0;
    // Two bytes cannot hold a UInt32, and the call refuses instead of writing half a value. The
    // size is both input and output, so it is set again before the next read.
    UInt32 size = 2;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &frames, &size),
              paramErr);
    size = sizeof frames;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Output, 0, &frames, &size),
              kAudioUnitErr_InvalidScope);
    EXPECT_EQ(AudioUnitGetProperty(unit, 99999, kAudioUnitScope_Global, 0, &frames, &size), kAudioUnitErr_InvalidProperty);
}

TEST_F(AudioUnitLayer, RenderUsesTheHostsBuffersOrItsOwn)
{
    const UInt32 maxFrames = 64;
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &maxFrames,
                                   sizeof maxFrames), noErr);
    AudioBufferList list{};
    list.mNumberBuffers = 2;
    EXPECT_EQ(render(32, list), kAudioUnitErr_Uninitialized);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);

    std::vector<float> left(64, 0.0f);
    // The first buffer belongs to the caller and has room for 64 frames. Rendering 32 must keep
    // this pointer and leave sample 32 at zero, while the null second buffer is pointed at memory
    // of the unit.
    list.mBuffers[0] = AudioBuffer{1, 64 * 4, left.data()};
    list.mBuffers[1] = AudioBuffer{1, 0, nullptr}; // the unit's own memory
    ASSERT_EQ(render(32, list), noErr);
    EXPECT_EQ(list.mBuffers[0].mData, left.data());
    EXPECT_EQ(left[31], 1.0f);
    EXPECT_EQ(left[32], 0.0f);
    ASSERT_NE(list.mBuffers[1].mData, nullptr);
    EXPECT_EQ(static_cast<float*>(list.mBuffers[1].mData)[31], 2.0f);
    EXPECT_EQ(list.mBuffers[1].mDataByteSize, 32u * 4u);

    EXPECT_EQ(render(65, list), kAudioUnitErr_TooManyFramesToProcess);
    // 16 bytes hold 4 float frames, while 32 frames need 128 bytes.
    list.mBuffers[0].mDataByteSize = 16; // too small for 32 frames
    EXPECT_EQ(render(32, list), paramErr);
    // Four renders were requested, but the first came before initialisation, the third asked for
    // 65 frames of at most 64 and the fourth had too small a buffer, so one reached the unit.
    EXPECT_EQ(object().renders, 1);

    // The driver itself allocates nothing once initialised.
    list.mBuffers[0].mDataByteSize = 64 * 4;
    // The scope opens after initialisation and a first render, so set-up work is not counted. The
    // second buffer still carries the 128 bytes from that render, just enough for these 32 frames.
    AllocationCount scope;
    render(32, list);
    EXPECT_EQ(scope.count(), 0u);
}

TEST_F(AudioUnitLayer, ClassInfoHoldsTheParametersAndChecksTheDescription)
{
    ASSERT_EQ(AudioUnitSetParameter(unit, 1, kAudioUnitScope_Global, 0, 0.25f, 0), noErr);
    EXPECT_EQ(AudioUnitSetParameter(unit, 3, kAudioUnitScope_Global, 0, 0.25f, 0), kAudioUnitErr_InvalidParameter);
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size), noErr);
    ASSERT_EQ(CFGetTypeID(state), CFDictionaryGetTypeID());

    // Moves the parameter away from the saved 0.25, so that reading 0.25 afterwards proves the
    // state was applied.
    ASSERT_EQ(AudioUnitSetParameter(unit, 1, kAudioUnitScope_Global, 0, 0.9f, 0), noErr);
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state), noErr);
    Float32 value = 0;
    ASSERT_EQ(AudioUnitGetParameter(unit, 1, kAudioUnitScope_Global, 0, &value), noErr);
    EXPECT_FLOAT_EQ(value, 0.25f);

    // Another unit's state, or no dictionary at all, is refused and changes nothing.
    CFMutableDictionaryRef other = CFDictionaryCreateMutable();
    // Copies the state entry by entry, so that the subtype replaced below is the one difference
    // from a state the unit accepts.
    for (CFIndex i = 0; i < CFDictionaryGetCount(state); ++i)
        CFDictionarySetValue(other, LvCFDictionaryGetKeyAtIndex(state, i), LvCFDictionaryGetValueAtIndex(state, i));
    const SInt32 subtype = static_cast<SInt32>(kFourCC("Else"));
    CFNumberRef n = CFNumberCreate(kCFNumberSInt32Type, &subtype);
    CFDictionarySetValue(other, CFSTR("subtype"), n);
    CFRelease(n);
    CFStringRef notADictionary = CFStringCreateWithCString("state");
    // The copied state still holds 0.25 for this parameter. Setting 0.5 first means that a state
    // applied in part before being refused would show in the final read.
    ASSERT_EQ(AudioUnitSetParameter(unit, 1, kAudioUnitScope_Global, 0, 0.5f, 0), noErr);
    for (CFPropertyListRef bad : {CFPropertyListRef(other), notADictionary})
        EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &bad, sizeof bad),
                  kAudioUnitErr_InvalidPropertyValue);
    ASSERT_EQ(AudioUnitGetParameter(unit, 1, kAudioUnitScope_Global, 0, &value), noErr);
    EXPECT_FLOAT_EQ(value, 0.5f);
    // The state returned by the property read is released here along with the two objects created
    // in the test, so the reader of class info owns what it receives.
    for (CFTypeRef o : {state, CFTypeRef(other), notADictionary})
        CFRelease(o);
}

TEST_F(AudioUnitLayer, UnknownSelectorsAreAnsweredAsSuch)
{
    EXPECT_EQ(CallComponent(unit, 0x0777, 0, nullptr), badComponentSelector);
    const intptr_t render = kAudioUnitRenderSelect;
    EXPECT_EQ(CallComponent(unit, kComponentCanDoSelect, 1, &render), 1);
}

TEST_F(AudioUnitLayer, CallsWithoutAnInstanceEntryOrArgumentsAreRefused)
{
    ComponentInstanceRecord noEntry{nullptr, nullptr, {}};
    // One element longer than the permitted maximum, so the array really holds as many arguments
    // as the oversized count claims and the refusal rests on the count alone.
    const intptr_t args[kComponentMaxParams + 1] = {};
    EXPECT_EQ(CallComponent(nullptr, kComponentVersionSelect, 0, nullptr), paramErr);
    EXPECT_EQ(CallComponent(&noEntry, kComponentVersionSelect, 0, nullptr), paramErr);
    EXPECT_EQ(CallComponentVersion(&noEntry), paramErr);
    EXPECT_EQ(AudioUnitInitialize(&noEntry), paramErr);
    EXPECT_EQ(CallComponent(unit, kComponentCanDoSelect, 1, nullptr), paramErr);
    EXPECT_EQ(CallComponent(unit, kComponentCanDoSelect, -1, args), paramErr);
    EXPECT_EQ(CallComponent(unit, kComponentCanDoSelect, kComponentMaxParams + 1, args), paramErr);
}

// ---- listeners ----------------------------------------------------------------

struct Received
{
    std::vector<std::string> lines;
    // Static, because the listener takes a plain function pointer; the object comes back through
    // the user data given at creation.
    static void proc(void* userData, void*, const AudioUnitEvent* event, UInt64, Float32 value)
    {
        auto* self = static_cast<Received*>(userData);
        // Each line reads type:parameter=value, and std::to_string prints six decimals, so a value
        // change of parameter 2 to 0.75 becomes 0:2=0.750000.
        self->lines.push_back(std::to_string(event->mEventType) + ":" + std::to_string(event->mParameter.mParameterID) + "="
                              + std::to_string(value));
    }
};

TEST_F(AudioUnitLayer, ListenersGetWaitingValueChangesOnceWithTheCurrentValue)
{
    Received received;
    AUEventListenerRef listener = nullptr;
    ASSERT_EQ(AUEventListenerCreate(Received::proc, &received, &listener), noErr);
    for (AudioUnitEventType type : {kAudioUnitEvent_ParameterValueChange, kAudioUnitEvent_BeginParameterChangeGesture,
                                    kAudioUnitEvent_EndParameterChangeGesture})
    {
        AudioUnitEvent e{type, AudioUnitParameter{unit, 2, kAudioUnitScope_Global, 0}};
        ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &e), noErr);
    }
    const AudioUnitParameter p{unit, 2, kAudioUnitScope_Global, 0};
    // No event type is registered for parameter 1, so setting it must add nothing to the count.
    const AudioUnitParameter unwatched{unit, 1, kAudioUnitScope_Global, 0};
    AudioUnitEvent begin{kAudioUnitEvent_BeginParameterChangeGesture, p};
    AudioUnitEvent end{kAudioUnitEvent_EndParameterChangeGesture, p};

    AUEventListenerNotify(nullptr, nullptr, &begin);
    // Two changes of one parameter before dispatch become a single event. It stands where the
    // first was sent, between begin and end, but reports the value current at dispatch, 0.75.
    ASSERT_EQ(AUParameterSet(nullptr, nullptr, &p, 0.25f, 0), noErr);
    ASSERT_EQ(AUParameterSet(nullptr, nullptr, &p, 0.75f, 0), noErr);
    ASSERT_EQ(AUParameterSet(nullptr, nullptr, &unwatched, 0.5f, 0), noErr);
    AUEventListenerNotify(nullptr, nullptr, &end);
    AUEventListenerNotify(listener, nullptr, &end); // the sender is not told of its own event
    EXPECT_TRUE(received.lines.empty());            // nothing before dispatch

    EXPECT_EQ(AUEventListenerDispatch(listener), 3);
    EXPECT_EQ(received.lines, (std::vector<std::string>{"1:2=0.000000", "0:2=0.750000", "2:2=0.000000"}));
    EXPECT_EQ(AUListenerDispose(listener), noErr);
}

TEST_F(AudioUnitLayer, NotifyingFromAnotherThreadNeitherBlocksNorAllocates)
{
    Received received;
    AUEventListenerRef listener = nullptr;
    ASSERT_EQ(AUEventListenerCreate(Received::proc, &received, &listener), noErr);
    // A gesture event is used because waiting value changes of one parameter are merged, which
    // would make the number delivered depend on timing. Gestures are delivered one by one.
    AudioUnitEvent gesture{kAudioUnitEvent_BeginParameterChangeGesture, AudioUnitParameter{unit, 0, kAudioUnitScope_Global, 0}};
    ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &gesture), noErr);

    std::atomic<bool> finished{false};
    // Starts at 1 so that the check fails if the sender never stores its own count.
    std::size_t allocations = 1;
    std::thread sender([&]() {
        // Opened inside the sender thread, so starting the thread is left out of the count; the
        // result is read before the finished flag is set.
        AllocationCount scope;
        for (int i = 0; i < 2000; ++i)
            AUEventListenerNotify(nullptr, nullptr, &gesture);
        allocations = scope.count();
        finished = true;
    });
    int delivered = 0;
    // Dispatching while the sender runs makes both sides use the queue at the same time. The
    // callback runs here, in the dispatching thread, so the received lines need no lock.
    while (!finished.load())
        delivered += AUEventListenerDispatch(listener);
    sender.join();
    // Events sent after the last dispatch in the loop but before the flag was seen are still
    // waiting. Once the sender is joined no more can arrive, so this call completes the 2000.
    delivered += AUEventListenerDispatch(listener);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(delivered, 2000);
    AUListenerDispose(listener);
}

} // namespace
