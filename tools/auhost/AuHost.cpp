#include "tools/auhost/AuHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

constexpr std::size_t kLargestStateFile = 64u * 1024u * 1024u;

OSStatus beatAndTempo(void* userData, Float64* currentBeat, Float64* currentTempo)
{
    const auto* t = static_cast<const HostTransport*>(userData);
    if (currentBeat != nullptr)
        *currentBeat = t->beat;
    if (currentTempo != nullptr)
        *currentTempo = t->tempo;
    return noErr;
}

OSStatus musicalTimeLocation(void* userData, UInt32* deltaSampleOffsetToNextBeat, Float32* timeSigNumerator,
                             UInt32* timeSigDenominator, Float64* currentMeasureDownBeat)
{
    const auto* t = static_cast<const HostTransport*>(userData);
    if (deltaSampleOffsetToNextBeat != nullptr)
    {
        const double toNextBeat = std::ceil(t->beat) - t->beat;
        *deltaSampleOffsetToNextBeat = static_cast<UInt32>(toNextBeat * 60.0 / t->tempo * t->sampleRate);
    }
    if (timeSigNumerator != nullptr)
        *timeSigNumerator = static_cast<Float32>(t->numerator);
    if (timeSigDenominator != nullptr)
        *timeSigDenominator = static_cast<UInt32>(t->denominator);
    if (currentMeasureDownBeat != nullptr)
        *currentMeasureDownBeat = t->barStartBeat;
    return noErr;
}

OSStatus transportState(void* userData, Boolean* isPlaying, Boolean* transportStateChanged,
                        Float64* currentSampleInTimeLine, Boolean* isCycling, Float64* cycleStartBeat,
                        Float64* cycleEndBeat)
{
    const auto* t = static_cast<const HostTransport*>(userData);
    if (isPlaying != nullptr)
        *isPlaying = t->playing;
    if (transportStateChanged != nullptr)
        *transportStateChanged = t->changed;
    if (currentSampleInTimeLine != nullptr)
        *currentSampleInTimeLine = t->sample;
    if (isCycling != nullptr)
        *isCycling = false;
    if (cycleStartBeat != nullptr)
        *cycleStartBeat = 0;
    if (cycleEndBeat != nullptr)
        *cycleEndBeat = 0;
    return noErr;
}

// The unit's global parameter ids.
OSStatus parameterIds(AudioUnit unit, std::vector<AudioUnitParameterID>& ids)
{
    ids.clear();
    UInt32 size = 0;
    const OSStatus status = AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                                 nullptr, &size);
    if (status != noErr)
        return status;
    ids.resize(size / sizeof(AudioUnitParameterID));
    if (ids.empty())
        return noErr;
    return AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(), &size);
}

std::string formatValue(Float32 value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}

} // namespace

const char* fourCC(OSType code, char (&text)[5])
{
    for (int i = 0; i < 4; ++i)
    {
        const char c = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
        text[i] = (c >= 32 && c < 127) ? c : '?';
    }
    text[4] = 0;
    return text;
}

// ---- transport --------------------------------------------------------------

void HostTransport::advance(UInt32 frames)
{
    changed = false;
    if (!playing)
        return;
    sample += frames;
    beat += frames / sampleRate * tempo / 60.0;
    const double barLength = numerator * 4.0 / denominator;
    if (beat >= barStartBeat + barLength)
        barStartBeat += std::floor((beat - barStartBeat) / barLength) * barLength;
}

void HostTransport::apply(const ScriptEvent& event)
{
    switch (event.kind)
    {
    case ScriptEvent::kTempo: tempo = event.tempo; break;
    case ScriptEvent::kSignature:
        numerator = event.numerator;
        denominator = event.denominator;
        barStartBeat = beat; // a new bar starts with the new signature
        break;
    case ScriptEvent::kPlay: changed = changed || !playing; playing = true; break;
    case ScriptEvent::kStop: changed = changed || playing; playing = false; break;
    default: break;
    }
}

// ---- host -------------------------------------------------------------------

CAuHost::CAuHost(const HostSettings& settings) : mSettings(settings)
{
    mTransport.sampleRate = settings.sampleRate;
    mTransport.tempo = settings.tempo;
    mTransport.numerator = settings.numerator;
    mTransport.denominator = settings.denominator;
    mTransport.playing = settings.playing;
    mSink = [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

CAuHost::~CAuHost() { close(); }

bool CAuHost::load(const std::string& componentPath, std::string& error)
{
    // The component is never unloaded: its framework may keep threads and
    // handlers for the life of the process.
    mLibrary = dlopen(componentPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mLibrary == nullptr)
    {
        const char* why = dlerror();
        error = "cannot load " + componentPath + ": " + (why != nullptr ? why : "unknown error");
        return false;
    }
    mEntry = reinterpret_cast<ComponentEntryProc>(dlsym(mLibrary, "JuceDemoAUEntry"));
    mViewEntry = reinterpret_cast<ComponentEntryProc>(dlsym(mLibrary, "JuceDemoAUViewEntry"));
    mPump = reinterpret_cast<int (*)(int)>(dlsym(mLibrary, "LumvaneRunLoopPump"));
    if (mEntry == nullptr)
    {
        error = componentPath + " has no JuceDemoAUEntry";
        return false;
    }
    return true;
}

void* CAuHost::symbol(const char* name) const { return mLibrary != nullptr ? dlsym(mLibrary, name) : nullptr; }

OSStatus CAuHost::open(std::string& error)
{
    OSStatus status = OpenComponentInstance(mEntry, &mSettings.description, &mUnit);
    if (status != noErr)
    {
        error = "open failed: " + std::to_string(status);
        return status;
    }
    const AudioStreamBasicDescription format = AUCanonicalFormat(mSettings.sampleRate, mSettings.channels);
    status = AudioUnitSetProperty(mUnit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format,
                                  sizeof format);
    if (status != noErr)
    {
        error = "stream format refused: " + std::to_string(status);
        return status;
    }
    status = AudioUnitSetProperty(mUnit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                                  &mSettings.framesPerSlice, sizeof mSettings.framesPerSlice);
    if (status != noErr)
    {
        error = "frames per slice refused: " + std::to_string(status);
        return status;
    }
    if (mSettings.hostCallbacks)
    {
        HostCallbackInfo info{&mTransport, beatAndTempo, musicalTimeLocation, transportState};
        status = AudioUnitSetProperty(mUnit, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, &info,
                                      sizeof info);
        if (status != noErr)
        {
            error = "host callbacks refused: " + std::to_string(status);
            return status;
        }
    }

    status = AUEventListenerCreate(listenerProc, this, &mListener);
    if (status != noErr)
    {
        error = "cannot create the event listener: " + std::to_string(status);
        return status;
    }
    std::vector<AudioUnitParameterID> ids;
    if (parameterIds(mUnit, ids) == noErr)
        for (AudioUnitParameterID id : ids)
            for (AudioUnitEventType type : {kAudioUnitEvent_ParameterValueChange, kAudioUnitEvent_BeginParameterChangeGesture,
                                            kAudioUnitEvent_EndParameterChangeGesture})
            {
                AudioUnitEvent event{};
                event.mEventType = type;
                event.mParameter = AudioUnitParameter{mUnit, id, kAudioUnitScope_Global, 0};
                AUEventListenerAddEventType(mListener, this, &event);
            }
    return noErr;
}

OSStatus CAuHost::initialize() { return AudioUnitInitialize(mUnit); }
OSStatus CAuHost::uninitialize() { return AudioUnitUninitialize(mUnit); }
OSStatus CAuHost::reset() { return AudioUnitReset(mUnit, kAudioUnitScope_Global, 0); }

void CAuHost::close()
{
    if (mListener != nullptr)
    {
        AUEventListenerDispatch(mListener);
        AUListenerDispose(mListener);
        mListener = nullptr;
    }
    if (mUnit != nullptr)
    {
        CloseComponent(mUnit);
        mUnit = nullptr;
    }
}

void CAuHost::pump(int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do
    {
        if (mPump != nullptr)
            mPump(milliseconds > 0 ? std::min(milliseconds, 10) : 0);
        else if (milliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(milliseconds, 10)));
        if (mListener != nullptr)
            AUEventListenerDispatch(mListener);
    } while (std::chrono::steady_clock::now() < until);
}

void CAuHost::notify(const std::string& line)
{
    if (mSink)
        mSink(line);
}

void CAuHost::listenerProc(void* userData, void*, const AudioUnitEvent* event, UInt64, Float32 value)
{
    auto* host = static_cast<CAuHost*>(userData);
    const std::string id = std::to_string(event->mParameter.mParameterID);
    switch (event->mEventType)
    {
    case kAudioUnitEvent_ParameterValueChange: host->notify("notify param-change " + id + " " + formatValue(value)); break;
    case kAudioUnitEvent_BeginParameterChangeGesture: host->notify("notify gesture-begin " + id); break;
    case kAudioUnitEvent_EndParameterChangeGesture: host->notify("notify gesture-end " + id); break;
    }
}

OSStatus CAuHost::parameters(std::vector<ParameterDescription>& out)
{
    out.clear();
    std::vector<AudioUnitParameterID> ids;
    OSStatus status = parameterIds(mUnit, ids);
    if (status != noErr)
        return status;
    for (AudioUnitParameterID id : ids)
    {
        AudioUnitParameterInfo info{};
        UInt32 infoSize = sizeof info;
        status = AudioUnitGetProperty(mUnit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &info, &infoSize);
        if (status != noErr)
            return status;
        ParameterDescription d;
        d.id = id;
        d.name.assign(info.name, strnlen(info.name, sizeof info.name));
        if (const char* cf = CFStringGetCStringPtr(info.cfNameString))
            d.cfName = cf; // owned by the unit
        d.minValue = info.minValue;
        d.maxValue = info.maxValue;
        d.defaultValue = info.defaultValue;
        d.flags = info.flags;
        out.push_back(d);
    }
    return noErr;
}

OSStatus CAuHost::getParameter(AudioUnitParameterID id, Float32& value)
{
    return AudioUnitGetParameter(mUnit, id, kAudioUnitScope_Global, 0, &value);
}

OSStatus CAuHost::setParameter(AudioUnitParameterID id, Float32 value)
{
    return AudioUnitSetParameter(mUnit, id, kAudioUnitScope_Global, 0, value, 0);
}

OSStatus CAuHost::sendMidi(UInt8 status, UInt8 data1, UInt8 data2, UInt32 offset)
{
    return MusicDeviceMIDIEvent(mUnit, status, data1, data2, offset);
}

OSStatus CAuHost::saveState(const std::string& path, std::string& error)
{
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    OSStatus status = AudioUnitGetProperty(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size);
    if (status != noErr)
    {
        error = "class info refused: " + std::to_string(status);
        return status;
    }
    CFDataRef bytes = CFPropertyListCreateData(state);
    CFRelease(state);
    if (bytes == nullptr)
    {
        error = "class info cannot be written";
        return paramErr;
    }
    // Written beside the target and renamed over it: a failed write keeps the old file.
    const std::string temporary = path + ".tmp";
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(CFDataGetBytePtr(bytes)), CFDataGetLength(bytes));
        out.close();
        written = static_cast<bool>(out);
    }
    CFRelease(bytes);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return paramErr;
    }
    return noErr;
}

OSStatus CAuHost::restoreState(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot read " + path;
        return paramErr;
    }
    std::string bytes;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kLargestStateFile)
        {
            error = path + " is too large for a state";
            return paramErr;
        }
    }
    CFDataRef data = CFDataCreate(reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
    const char* why = nullptr;
    CFPropertyListRef state = CFPropertyListCreateWithData(data, &why);
    CFRelease(data);
    if (state == nullptr)
    {
        error = path + " is not a saved state: " + (why != nullptr ? why : "malformed");
        return kAudioUnitErr_InvalidPropertyValue;
    }
    const OSStatus status = AudioUnitSetProperty(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                                 &state, sizeof state);
    CFRelease(state);
    if (status != noErr)
        error = "class info refused: " + std::to_string(status);
    return status;
}

OSStatus CAuHost::renderSlice(HostTransport& transport, const std::vector<ScriptEvent>& events, std::size_t& nextEvent,
                              double startSample, UInt32 frames, AudioBufferList& list)
{
    const double rate = mSettings.sampleRate;
    while (nextEvent < events.size() && events[nextEvent].seconds * rate < startSample + frames)
    {
        const ScriptEvent& e = events[nextEvent++];
        const double at = e.seconds * rate - startSample;
        const UInt32 offset = at > 0 ? std::min(static_cast<UInt32>(at), frames - 1) : 0;
        switch (e.kind)
        {
        case ScriptEvent::kMidi: MusicDeviceMIDIEvent(mUnit, e.bytes[0], e.bytes[1], e.bytes[2], offset); break;
        case ScriptEvent::kSetParameter:
            AudioUnitSetParameter(mUnit, e.parameter, kAudioUnitScope_Global, 0, e.value, offset);
            break;
        default: transport.apply(e); break;
        }
    }
    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = startSample;
    timeStamp.mRateScalar = 1.0;
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid | kAudioTimeStampSMPTETimeValid;
    timeStamp.mSMPTETime.mType = mSettings.smpteType;
    AudioUnitRenderActionFlags flags = 0;
    const OSStatus status = AudioUnitRender(mUnit, &flags, &timeStamp, 0, frames, &list);
    transport.advance(frames);
    return status;
}

OSStatus CAuHost::render(const RenderRequest& request, std::vector<float>& left, std::vector<float>& right)
{
    const auto total = static_cast<std::size_t>(std::max(0.0, request.seconds) * mSettings.sampleRate + 0.5);
    left.assign(total, 0.0f);
    right.assign(total, 0.0f);
    std::vector<float> spare(request.buffers > 2 ? mSettings.framesPerSlice * (request.buffers - 2) : 0, 0.0f);

    std::atomic<bool> done{false};
    OSStatus result = noErr;
    std::thread renderer([&]() {
        std::size_t nextEvent = 0;
        for (std::size_t position = 0; position < total;)
        {
            const auto frames = static_cast<UInt32>(std::min<std::size_t>(mSettings.framesPerSlice, total - position));
            AudioBufferList list{};
            list.mNumberBuffers = std::min(request.buffers, kAudioBufferListCapacity);
            for (UInt32 i = 0; i < list.mNumberBuffers; ++i)
            {
                float* data = i == 0 ? left.data() + position
                            : i == 1 ? right.data() + position
                                     : spare.data() + static_cast<std::size_t>(i - 2) * mSettings.framesPerSlice;
                list.mBuffers[i] = AudioBuffer{1, frames * static_cast<UInt32>(sizeof(float)), data};
            }
            if (request.sliceHook)
                request.sliceHook(true);
            const OSStatus status = renderSlice(mTransport, request.events, nextEvent, static_cast<double>(position),
                                                frames, list);
            if (request.sliceHook)
                request.sliceHook(false);
            if (status != noErr)
            {
                result = status;
                break;
            }
            position += frames;
        }
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire))
        pump(5);
    renderer.join();
    pump(0);
    if (request.buffers == 1)
        right = left;
    return result;
}
