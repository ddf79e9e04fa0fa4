/*
 * Loads an Audio Unit from a shared library and plays the part of its host, from opening it to
 * rendering scripted audio offline. The calls build on each other: load finds the entry point,
 * open turns it into a configured unit, and initialize must follow before anything is rendered.
 * The unit reads tempo and position through callbacks that point straight at the host's transport,
 * which scripted events change and each rendered slice moves on. Rendering runs on a thread of its
 * own while the calling thread pumps the component's run loop and passes parameter notifications
 * to a line sink.
 */
#include "tools/auhost/AuHost.h"
#include "platform/files/Files.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// 64 MiB, or 67,108,864 bytes: the limit restoreState gives the file reader, so a wrong path
// cannot pull a huge file into memory.
constexpr std::size_t kLargestStateFile = 64u * 1024u * 1024u;

// userData is the transport that open registers. The unit may pass null for values it does not
// want, so each output is tested on its own, here and in the two callbacks below.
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
        // At most one beat away: within range for every tempo the host takes,
        // and held within it for any other.
        const double toNextBeat = std::ceil(t->beat) - t->beat;
        // At beat 2.25, tempo 120 and 48000 Hz, 0.75 beats are left: 0.75 * 60 / 120 * 48000 =
        // 18000 samples. Exactly on a beat the answer is 0, and a tempo of zero or less gives 0
        // instead of a division. The range test on the next line comes before the cast because
        // converting an out-of-range double to an integer is undefined; NaN fails it too.
        const double samples = t->tempo > 0 ? toNextBeat * 60.0 / t->tempo * t->sampleRate : 0.0;
        *deltaSampleOffsetToNextBeat = samples >= 0 && samples < 4294967295.0 ? static_cast<UInt32>(samples) : 0xFFFFFFFFu;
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
    // Stays set for the whole slice in which play or stop took effect; advance clears it
    // afterwards.
    if (transportStateChanged != nullptr)
        *transportStateChanged = t->changed;
    if (currentSampleInTimeLine != nullptr)
        *currentSampleInTimeLine = t->sample;
    // The host has no loop, so the cycle is reported as off with both ends at zero.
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
    // With no buffer the call reports just the size in bytes; the second call fetches the ids. A
    // size of 12 makes room for three 4-byte ids.
    const OSStatus status = AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                                 nullptr, &size);
    if (status != noErr)
        return status;
    ids.resize(size / sizeof(AudioUnitParameterID));
    if (ids.empty())
        return noErr;
    return AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(), &size);
}

// Whether the open file `fd` (of `size` bytes) is a whole 64-bit ELF shared
// object: the loader maps its segments without checking that the file holds
// them, and touching a page past the end of a truncated file is a bus error.
bool isWholeSharedObject(int fd, std::uint64_t size, std::string& why)
{
    // pread takes its own offset and leaves the descriptor's position alone. A short read counts
    // as a failure, so a header is never used half filled.
    const auto readAt = [fd](void* into, std::size_t length, std::uint64_t offset) {
        return ::pread(fd, into, length, static_cast<off_t>(offset)) == static_cast<ssize_t>(length);
    };
    // Whether [offset, offset + length) lies within the file.
    const auto within = [size](std::uint64_t offset, std::uint64_t length) {
        // Written without offset + length, which could wrap around for damaged values. With size
        // 100, offset 90 and length 20 the test is 20 <= 10, so it fails; the first half keeps the
        // subtraction from going below zero.
        return offset <= size && length <= size - offset;
    };
    Elf64_Ehdr header{};
    if (size < sizeof header || !readAt(&header, sizeof header, 0)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    {
        why = "it is not an ELF shared library";
        return false;
    }
    // The fields are read straight into native structs, so the class and byte order must be known
    // before any wider field is used.
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
    {
        why = "it is not a 64-bit little-endian library";
        return false;
    }
    if (header.e_type != ET_DYN)
    {
        why = "it is an ELF file but not a shared library";
        return false;
    }
    // The tables are read as arrays of these structs, so the entry sizes must match exactly. A
    // file without section headers passes, since loading needs just the program headers.
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0
        || (header.e_shnum != 0 && header.e_shentsize != sizeof(Elf64_Shdr)))
    {
        why = "its ELF header is damaged";
        return false;
    }
    // Returns false so that a caller can set the reason and leave in one statement.
    const auto truncated = [&why, size](std::uint64_t needed) {
        why = "it is truncated (" + std::to_string(size) + " bytes, its contents need "
              + std::to_string(needed) + ")";
        return false;
    };
    const std::uint64_t tables = static_cast<std::uint64_t>(header.e_phnum) * sizeof(Elf64_Phdr);
    if (!within(header.e_phoff, tables))
        return truncated(header.e_phoff + tables);
    // A section table often lies at the very end of a file, so this also catches a cut tail that
    // no segment covers. An offset of zero means there is no table.
    const std::uint64_t sections = static_cast<std::uint64_t>(header.e_shnum) * sizeof(Elf64_Shdr);
    if (header.e_shoff != 0 && !within(header.e_shoff, sections))
        return truncated(header.e_shoff + sections);
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!readAt(segments.data(), tables, header.e_phoff))
        return truncated(header.e_phoff + tables);
    // A segment without file bytes takes up memory only, so its offset says nothing about the
    // length of the file.
    for (const Elf64_Phdr& segment : segments)
        if (segment.p_filesz != 0 && !within(segment.p_offset, segment.p_filesz))
            return truncated(segment.p_offset + segment.p_filesz);
    return true;
}

std::string formatValue(Float32 value)
{
    char text[32];
    // Fixed notation with six decimals, so 0.5 becomes "0.500000". snprintf cuts a longer text to
    // 31 characters instead of running over the buffer.
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}

} // namespace

// Writes the code's bytes from the highest down, so 0x61756D75 gives "aumu". The result is the
// caller's own array and lives as long as that does.
const char* fourCC(OSType code, char (&text)[5])
{
    for (int i = 0; i < 4; ++i)
    {
        const char c = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
        // Bytes outside printable ASCII become '?', which keeps control characters out of the
        // output.
        text[i] = (c >= 32 && c < 127) ? c : '?';
    }
    text[4] = 0;
    return text;
}

// ---- transport --------------------------------------------------------------

void HostTransport::advance(UInt32 frames)
{
    // Cleared before the test for playing, so a stop is also reported for one slice and not for
    // all that follow.
    changed = false;
    if (!playing)
        return;
    sample += frames;
    // Frames to seconds, then to beats: 24000 frames at 48000 Hz and tempo 120 are 0.5 s, which is
    // one beat.
    beat += frames / sampleRate * tempo / 60.0;
    // Beats are quarter notes, so a 6/8 bar is 6 * 4 / 8 = 3 beats long.
    const double barLength = numerator * 4.0 / denominator;
    // Moves on by whole bars, so a long slice may cross several: from bar start 0 with 4-beat
    // bars, beat 9 gives floor(2.25) = 2 bars and a new start at 8.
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
    // Keeps a change already noted in this slice: play followed by stop still reports one, while
    // play during playback adds none.
    case ScriptEvent::kPlay: changed = changed || !playing; playing = true; break;
    case ScriptEvent::kStop: changed = changed || playing; playing = false; break;
    // MIDI and parameter events do not touch the transport; renderSlice sends those to the unit
    // itself.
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
    // The default sink writes to stdout and flushes after each line, so a program reading through
    // a pipe sees a notification at once.
    mSink = [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

// Closes the listener and the unit; the library stays mapped.
CAuHost::~CAuHost() { close(); }

bool CAuHost::load(const std::string& componentPath, std::string& error)
{
    // A path, never a name for the loader to search its library path with.
    const std::string path = componentPath.find('/') == std::string::npos ? "./" + componentPath : componentPath;
    struct stat checked{};
    // The check reads through this descriptor, and the status taken with it is what the path is
    // compared with before dlopen.
    const int fd = platform::files::openRegularFile(path, error, &checked, "load");
    if (fd < 0)
        return false;
    std::string fault;
    const bool whole = isWholeSharedObject(fd, static_cast<std::uint64_t>(checked.st_size), fault);
    ::close(fd);
    if (!whole)
    {
        error = "cannot load " + componentPath + ": " + fault;
        return false;
    }
    // The loader opens the path again: it must still be the file checked.
    struct stat now{};
    // Device and inode tell whether the path still names the same file; size and modification
    // time, down to nanoseconds, tell whether that file was written to.
    if (::stat(path.c_str(), &now) != 0 || now.st_dev != checked.st_dev || now.st_ino != checked.st_ino
        || now.st_size != checked.st_size || now.st_mtim.tv_sec != checked.st_mtim.tv_sec
        || now.st_mtim.tv_nsec != checked.st_mtim.tv_nsec)
    {
        error = "cannot load " + componentPath + ": it changed while it was checked";
        return false;
    }
    // The component is never unloaded: its framework may keep threads and
    // handlers for the life of the process.
    mLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mLibrary == nullptr)
    {
        // dlerror clears its message once read, so it is called a single time and the result kept.
        const char* why = dlerror();
        error = "cannot load " + componentPath + ": " + (why != nullptr ? why : "unknown error");
        return false;
    }
    mEntry = reinterpret_cast<ComponentEntryProc>(dlsym(mLibrary, "JuceDemoAUEntry"));
    mViewEntry = reinterpret_cast<ComponentEntryProc>(dlsym(mLibrary, "JuceDemoAUViewEntry"));
    // The view entry and the pump may be missing: without a pump function, pump sleeps instead.
    // Only the main entry is required.
    mPump = reinterpret_cast<int (*)(int)>(dlsym(mLibrary, "LumvaneRunLoopPump"));
    if (mEntry == nullptr)
    {
        error = componentPath + " has no JuceDemoAUEntry";
        return false;
    }
    return true;
}

// Gives null before a successful dlopen as well as for a name the library does not export.
void* CAuHost::symbol(const char* name) const { return mLibrary != nullptr ? dlsym(mLibrary, name) : nullptr; }

// Needs the entry point from load. When a later step fails the unit is already open and stays in
// mUnit, where close or the destructor disposes of it.
OSStatus CAuHost::open(std::string& error)
{
    OSStatus status = OpenComponentInstance(mEntry, &mSettings.description, &mUnit);
    if (status != noErr)
    {
        error = "open failed: " + std::to_string(status);
        return status;
    }
    // Format and slice size are set before initialize, because a unit allocates its buffers from
    // them at that point.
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
        // The unit keeps a pointer to mTransport, so the host object must stay at its address and
        // outlive the unit. The listener below is given the host's own address in the same way.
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
    // A unit that will not list its parameters still opens; it just sends no notifications.
    // Otherwise each parameter is registered three times, so 10 parameters make 30 registrations.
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

// Belongs after open, which sets what the unit needs to prepare itself.
OSStatus CAuHost::initialize() { return AudioUnitInitialize(mUnit); }
OSStatus CAuHost::uninitialize() { return AudioUnitUninitialize(mUnit); }
OSStatus CAuHost::reset() { return AudioUnitReset(mUnit, kAudioUnitScope_Global, 0); }

void CAuHost::close()
{
    if (mListener != nullptr)
    {
        // Delivers what is still queued before the listener goes, so the last notifications reach
        // the sink. The listener goes before the unit because its registrations name that unit.
        // Both pointers are cleared, which makes a second close do nothing.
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
    // The body runs before the time is checked, so pump(0) still makes one full pass without
    // waiting. Longer waits go in steps of at most 10 ms so that events are dispatched in between.
    // The step is not shortened near the end: when sleeping, pump(25) takes about 30 ms.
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

// Finds the host again through userData, the pointer given to AUEventListenerCreate. A value
// change prints a line such as "notify param-change 7 0.500000"; gesture lines carry the id alone.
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

// Stops at the first parameter whose info is refused; out then holds the ones before it.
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
        // For this property the element argument carries the parameter id.
        status = AudioUnitGetProperty(mUnit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &info, &infoSize);
        if (status != noErr)
            return status;
        ParameterDescription d;
        d.id = id;
        // The name field may be filled to its last byte with no terminator, so the length search
        // is bounded by its size.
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
    // The last argument is the frame offset, so the value applies from the start of the next
    // slice.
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
    // The unit hands over a reference that the caller owns, which is why it is released below.
    OSStatus status = AudioUnitGetProperty(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size);
    if (status != noErr)
    {
        error = "class info refused: " + std::to_string(status);
        return status;
    }
    CFDataRef bytes = CFPropertyListCreateData(state);
    // Released before the result is tested, so both outcomes let go of it.
    CFRelease(state);
    if (bytes == nullptr)
    {
        error = "class info cannot be written";
        return paramErr;
    }
    // The byte pointer belongs to the data object, so that is released only after the write. A
    // failed write returns paramErr, with the reason left in error.
    const bool written = platform::files::replaceFile(path, CFDataGetBytePtr(bytes),
                                                 static_cast<std::size_t>(CFDataGetLength(bytes)), error);
    CFRelease(bytes);
    return written ? noErr : paramErr;
}

OSStatus CAuHost::restoreState(const std::string& path, std::string& error)
{
    std::string bytes;
    if (!platform::files::readRegularFile(path, kLargestStateFile, bytes, error))
        return paramErr;
    CFDataRef data = CFDataCreate(reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
    const char* why = nullptr;
    CFPropertyListRef state = CFPropertyListCreateWithData(data, &why);
    CFRelease(data);
    if (state == nullptr)
    {
        error = path + " is not a saved state: " + (why != nullptr ? why : "malformed");
        return kAudioUnitErr_InvalidPropertyValue;
    }
    // The property's value is the reference itself, so its address and the size of a pointer are
    // passed. Our own reference is released whether or not the unit accepts the state.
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
    // Takes the events due before the slice ends. They must be sorted by time, since the loop
    // stops at the first later one, and nextEvent carries the place over to the next slice.
    while (nextEvent < events.size() && events[nextEvent].seconds * rate < startSample + frames)
    {
        const ScriptEvent& e = events[nextEvent++];
        const double at = e.seconds * rate - startSample;
        // At 48000 Hz an event at 0.025 s is sample 1200; in a slice starting at 1024 its offset
        // is 176. A late event goes to the first frame. The upper limit needs frames to be at
        // least 1, which render's loop ensures.
        const UInt32 offset = at > 0 ? std::min(static_cast<UInt32>(at), frames - 1) : 0;
        switch (e.kind)
        {
        case ScriptEvent::kMidi: MusicDeviceMIDIEvent(mUnit, e.bytes[0], e.bytes[1], e.bytes[2], offset); break;
        case ScriptEvent::kSetParameter:
            AudioUnitSetParameter(mUnit, e.parameter, kAudioUnitScope_Global, 0, e.value, offset);
            break;
        // Transport changes have no offset: they hold for the whole slice, because they are
        // applied before it is rendered.
        default: transport.apply(e); break;
        }
    }
    AudioTimeStamp timeStamp{};
    // Counts rendered samples and runs on while the transport is stopped, unlike the transport's
    // own sample position.
    timeStamp.mSampleTime = startSample;
    timeStamp.mRateScalar = 1.0;
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid | kAudioTimeStampSMPTETimeValid;
    timeStamp.mSMPTETime.mType = mSettings.smpteType;
    AudioUnitRenderActionFlags flags = 0;
    const OSStatus status = AudioUnitRender(mUnit, &flags, &timeStamp, 0, frames, &list);
    // Moved on after the render, so that the callbacks report the position at the start of the
    // slice. This happens even when the render fails.
    transport.advance(frames);
    return status;
}

// The transport is not rewound here, so a second render carries on from the beat where the first
// one ended, while event times and time stamps start from zero again.
OSStatus CAuHost::render(const RenderRequest& request, std::vector<float>& left, std::vector<float>& right)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(request.seconds >= 0 && request.seconds <= kLongestSeconds))
        return paramErr;
    // Adding 0.5 rounds to the nearest frame: 0.0002 s at 44100 Hz is 8.82, which becomes 9.
    const auto total = static_cast<std::size_t>(request.seconds * mSettings.sampleRate + 0.5);
    // Sized before the thread starts, as the slices write through pointers into these vectors.
    // Frames not reached after an error stay silent.
    left.assign(total, 0.0f);
    right.assign(total, 0.0f);
    // Room for one slice of each buffer past the second: 4 buffers of 512 frames need 1024 floats.
    // Each slice writes over the last, and the contents are not returned.
    std::vector<float> spare(request.buffers > 2 ? mSettings.framesPerSlice * (request.buffers - 2) : 0, 0.0f);

    std::atomic<bool> done{false};
    OSStatus result = noErr;
    std::thread renderer([&]() {
        std::size_t nextEvent = 0;
        for (std::size_t position = 0; position < total;)
        {
            // The last slice may be shorter: 1200 frames in slices of 512 run as 512, 512 and 176.
            const auto frames = static_cast<UInt32>(std::min<std::size_t>(mSettings.framesPerSlice, total - position));
            AudioBufferList list{};
            list.mNumberBuffers = std::min(request.buffers, kAudioBufferListCapacity);
            for (UInt32 i = 0; i < list.mNumberBuffers; ++i)
            {
                float* data = i == 0 ? left.data() + position
                            : i == 1 ? right.data() + position
                                     : spare.data() + static_cast<std::size_t>(i - 2) * mSettings.framesPerSlice;
                // One channel per buffer, with the size in bytes and not in frames.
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
                // Leaves the loop without returning, so that done is still set; otherwise the
                // calling thread would pump forever.
                result = status;
                break;
            }
            position += frames;
        }
        done.store(true, std::memory_order_release);
    });
    // The calling thread keeps serving the component's run loop and the listener while the audio
    // is rendered.
    while (!done.load(std::memory_order_acquire))
        pump(5);
    // After the join, result and both vectors can be read without a lock.
    renderer.join();
    // One more pass for notifications queued after the last pump in the loop.
    pump(0);
    // With a single buffer nothing was written to the right side, so it gets a copy of the left.
    if (request.buffers == 1)
        right = left;
    return result;
}
