// auhost: the project's command-line audio-unit host.
//
//   auhost [options] COMPONENT.so COMMAND...
//
// Options (before the component):
//   --rate HZ            sample rate (44100)          --frames N      frames per slice (512)
//   --channels N         output channels (2)          --tempo BPM     host tempo (120)
//   --timesig N/D        time signature (4/4)         --stopped       transport stopped
//   --no-callbacks       offer no host callbacks      --no-init       do not initialise at start
//   --smpte TYPE         SMPTE type of time stamps    --desc T:S:M    component description (aumu:Brim:Quen)
//   --keyboard N         N MIDI outputs of the host for the plug-in, a simulated controller keyboard on
//                        the last; its answers come back in the MIDI before each slice, and rendering keeps
//                        to real time (see HostKeyboard.h for the lines printed)
//   --keyboard-latency MS  --keyboard-silent  --keyboard-member 1..3  --keyboard-octave -64..63
//                        how the keyboard answers, and where its octave shift stands
// Commands, carried out in order (the first failure stops the run with its
// message on standard error, exit status 1; a bad option gives exit status 2).
// Lengths are at most an hour (3600 s), tempos 1 to 999 bpm; files are read
// only when they are regular files and written by replacing them whole:
//   info                               version, channel configurations, views, latency
//   list                               parameters with their information and values
//   get ID | set ID VALUE              one parameter, from the main thread
//   midi STATUS DATA1 DATA2            one MIDI message now (hex bytes), from the main thread
//   init | uninit | reset
//   save FILE | restore FILE           the class-info state
//   render OUT.wav SECONDS [--script TEXT] [--script-file F] [--midi-file F.mid] [--buffers N]
//   play SECONDS [--script TEXT] [--script-file F] [--midi-file F.mid] [--midi-port N]
//   view SECONDS [--twice] [--screenshot F.png] [--drag X1 Y1 X2 Y2] [--close-unit-first]
//   pump MILLISECONDS
//   keyboard-cc CC VALUE               the simulated keyboard sends a controller change (channel 1),
//                                      delivered before the next slice rendered (needs --keyboard)
#include "tools/auhost/AuHost.h"
#include "tools/auhost/HostKeyboard.h"
#include "platform/files/Files.h"
#include "tools/auhost/HostView.h"
#include "tools/auhost/LivePlay.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <new>
#include <string>
#include <vector>

namespace {

// Returns the exit status for a bad option, so that main can report and leave in one statement.
int usage(const char* why)
{
    std::fprintf(stderr, "auhost: %s\nusage: auhost [options] COMPONENT.so COMMAND...  (see the source head for the list)\n", why);
    return 2;
}

constexpr std::size_t kLargestScriptFile = 16u * 1024u * 1024u;

// A length in seconds, from 0 to an hour.
bool parseSeconds(const char* text, double& seconds)
{
    // Accepts a null pointer as a missing word, so callers can pass the result of take() straight
    // in.
    return text != nullptr && parseNumber(text, seconds) && seconds >= 0 && seconds <= kLongestSeconds;
}

// The cast makes the message read 3600; to_string of a double would add six decimals.
const std::string kSecondsRange = "SECONDS from 0 to " + std::to_string(static_cast<int>(kLongestSeconds));

// Packs the first letter into the highest byte: aumu becomes 0x61756D75. The casts through
// unsigned char keep a character above 127 from being sign-extended over the letters before it. A
// text of another length leaves the code unchanged.
bool fourLetters(const std::string& text, OSType& code)
{
    if (text.size() != 4)
        return false;
    code = (static_cast<OSType>(static_cast<unsigned char>(text[0])) << 24) | (static_cast<OSType>(static_cast<unsigned char>(text[1])) << 16)
         | (static_cast<OSType>(static_cast<unsigned char>(text[2])) << 8) | static_cast<unsigned char>(text[3]);
    return true;
}

// Writes a stereo file of 32-bit floats. Both channels must have the same length: the loop runs
// over the left one and reads the right one at the same indices.
bool writeWav(const std::string& path, double rate, const std::vector<float>& left, const std::vector<float>& right,
              std::string& error)
{
    return platform::files::replaceFile(
        path,
        [&](int fd, std::string& why) {
            SF_INFO info{};
            info.samplerate = static_cast<int>(rate);
            info.channels = 2;
            info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
            // SF_FALSE leaves the descriptor open when the sound file is closed, since it belongs
            // to replaceFile, which handed it to this callback.
            SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
            if (file == nullptr)
            {
                // There is no handle to ask after a failed open; a null argument makes libsndfile
                // report the error of the open itself.
                why = sf_strerror(nullptr);
                return false;
            }
            // Interleaved a slice at a time.
            std::vector<float> interleaved(2 * 65536);
            bool ok = true;
            for (std::size_t start = 0; ok && start < left.size(); start += 65536)
            {
                // The last slice may be shorter: 100,000 frames are written as 65,536 and then
                // 34,464.
                const std::size_t frames = std::min<std::size_t>(65536, left.size() - start);
                for (std::size_t i = 0; i < frames; ++i)
                {
                    interleaved[2 * i] = left[start + i];
                    interleaved[2 * i + 1] = right[start + i];
                }
                // The count is in frames, not samples, so a full write returns the number of
                // frames although twice as many floats went out.
                ok = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames))
                     == static_cast<sf_count_t>(frames);
            }
            // The message has to be fetched before the close below, which frees the handle.
            if (!ok)
                why = sf_strerror(file);
            // The close stands on the left of the && so that it runs after a failed write as well.
            // Its own result counts too, because closing can still write to the file.
            return sf_close(file) == 0 && ok;
        },
        error);
}

// A cursor over the command words that remain. At the end, peek() and take() give a null pointer
// as often as they are asked, so a command can take all its operands first and check them
// afterwards. The pointers lead into argv and stay valid for the whole run.
class CCommandLine
{
public:
    CCommandLine(int argc, char** argv, int first) : mArgc(argc), mArgv(argv), mNext(first) {}

    bool done() const { return mNext >= mArgc; }
    const char* peek() const { return done() ? nullptr : mArgv[mNext]; }
    const char* take() { return done() ? nullptr : mArgv[mNext++]; }
    // Two dashes are needed, so a negative number such as -5 is not mistaken for an option.
    bool peekIsOption() const { return !done() && std::strncmp(mArgv[mNext], "--", 2) == 0; }

private:
    int mArgc;
    char** mArgv;
    int mNext;
};

// Reads the options that follow render or play, up to the first word without two dashes, which is
// left as the next command. A null midiPort or buffers means the command does not offer that
// option; it then ends in the unknown-option message. Script and MIDI options may be repeated and
// mixed, and their events add up in one list.
bool readEvents(CCommandLine& args, std::vector<ScriptEvent>& events, std::string& error, int* midiPort, UInt32* buffers)
{
    while (args.peekIsOption())
    {
        const std::string option = args.take();
        const char* value = args.take();
        // Every option here takes a value, so this is tested before the name: an unknown option as
        // the last word is reported as lacking its value.
        if (value == nullptr)
        {
            error = option + " needs a value";
            return false;
        }
        if (option == "--script")
        {
            if (!parseScript(value, events, error))
                return false;
        }
        else if (option == "--script-file")
        {
            std::string text;
            if (!platform::files::readRegularFile(value, kLargestScriptFile, text, error) || !parseScript(text, events, error))
                return false;
        }
        else if (option == "--midi-file")
        {
            if (!loadMidiFile(value, events, error))
                return false;
        }
        else if (option == "--midi-port" && midiPort != nullptr)
        {
            long port = 0;
            // The range starts at 0, so the default of -1, meaning every port, is reached by
            // leaving the option out.
            if (!parseInteger(value, 0, 1023, port))
            {
                error = "--midi-port takes a port number from 0 to 1023";
                return false;
            }
            *midiPort = static_cast<int>(port);
        }
        else if (option == "--buffers" && buffers != nullptr)
        {
            long n = 0;
            if (!parseInteger(value, 0, kAudioBufferListCapacity, n))
            {
                error = "--buffers takes 0 to 8";
                return false;
            }
            *buffers = static_cast<UInt32>(n);
        }
        else
        {
            error = "unknown option " + option;
            return false;
        }
    }
    // Events at equal times stay in the order in which the options were given.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.seconds < b.seconds; });
    return true;
}

bool runInfo(CAuHost& host)
{
    // One buffer for each code, four letters and a terminator: a single printf below uses three
    // results of fourCC at once, so they cannot share.
    char a[5], b[5], c[5];
    std::printf("version 0x%08lX\n", static_cast<unsigned long>(CallComponentVersion(host.unit())));
    UInt32 size = 0;
    // Asked with a null buffer, the unit reports the size in bytes; dividing it by the size of one
    // entry sizes the vector for the second call. A unit that refuses the property is listed with
    // 0 configurations, and the command still succeeds.
    if (AudioUnitGetProperty(host.unit(), kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, nullptr, &size) == noErr)
    {
        std::vector<AUChannelInfo> configurations(size / sizeof(AUChannelInfo));
        AudioUnitGetProperty(host.unit(), kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                             configurations.data(), &size);
        std::printf("channel-configurations %zu\n", configurations.size());
        for (const AUChannelInfo& info : configurations)
            std::printf("channels in=%d out=%d\n", info.inChannels, info.outChannels);
    }
    else
        std::printf("channel-configurations 0\n");
    size = 0;
    // The same two steps as for the channel configurations: first the size, then the data.
    if (AudioUnitGetProperty(host.unit(), kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global, 0, nullptr, &size) == noErr)
    {
        std::vector<ComponentDescription> views(size / sizeof(ComponentDescription));
        AudioUnitGetProperty(host.unit(), kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global, 0, views.data(), &size);
        std::printf("views %zu\n", views.size());
        for (const ComponentDescription& d : views)
            std::printf("view type=%s subtype=%s manufacturer=%s flags=%u mask=%u\n", fourCC(d.componentType, a),
                        fourCC(d.componentSubType, b), fourCC(d.componentManufacturer, c), d.componentFlags,
                        d.componentFlagsMask);
    }
    else
        std::printf("views 0\n");
    Float64 latency = 0;
    size = sizeof latency;
    // No latency line is printed when the unit does not answer this property.
    if (AudioUnitGetProperty(host.unit(), kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &latency, &size) == noErr)
        std::printf("latency %g\n", latency);
    std::vector<ParameterDescription> parameters;
    host.parameters(parameters);
    std::printf("parameters %zu\n", parameters.size());
    return true;
}

bool runList(CAuHost& host, std::string& error)
{
    std::vector<ParameterDescription> parameters;
    const OSStatus status = host.parameters(parameters);
    if (status != noErr)
    {
        error = "parameter list failed: " + std::to_string(status);
        return false;
    }
    for (const ParameterDescription& p : parameters)
    {
        Float32 value = 0;
        host.getParameter(p.id, value);
        std::printf("param %u name=\"%s\" cfname=\"%s\" min=%g max=%g default=%g flags=0x%08X value=%.6f\n", p.id,
                    p.name.c_str(), p.cfName.c_str(), p.minValue, p.maxValue, p.defaultValue, p.flags,
                    static_cast<double>(value));
    }
    return true;
}

// Turns a status code into the true or false that commands return, with a message that names the
// step and the code.
bool checked(OSStatus status, const std::string& what, std::string& error)
{
    if (status == noErr)
        return true;
    error = what + " failed: " + std::to_string(status);
    return false;
}

// Carries out one command. It takes the command's word and its own operands and no more, so that
// on success the cursor stands on the next command. On failure the message is left in the error
// string and main stops the run.
bool runCommand(CAuHost& host, CHostKeyboard* keyboard, CCommandLine& args, std::string& error)
{
    // take() must not give a null pointer here, as a string cannot be built from one; main calls
    // this only while words remain.
    const std::string command = args.take();
    if (command == "info")
        return runInfo(host);
    if (command == "list")
        return runList(host, error);
    if (command == "init")
        return checked(host.initialize(), "Initialize", error);
    if (command == "uninit")
        return checked(host.uninitialize(), "Uninitialize", error);
    if (command == "reset")
        return checked(host.reset(), "Reset", error);
    if (command == "get" || command == "set")
    {
        const char* idText = args.take();
        long id = 0;
        // The comma expression stores the message and then yields false, a form used throughout
        // this function. The upper bound is the largest 32-bit id and relies on long having 64
        // bits.
        if (idText == nullptr || !parseInteger(idText, 0, 0xFFFFFFFFL, id))
            return error = command + " needs a parameter id", false;
        if (command == "get")
        {
            Float32 value = 0;
            if (!checked(host.getParameter(static_cast<UInt32>(id), value), "get " + std::to_string(id), error))
                return false;
            std::printf("value %ld %.6f\n", id, static_cast<double>(value));
            return true;
        }
        const char* valueText = args.take();
        double value = 0;
        // The range is checked before the value is narrowed to Float32 below, where a larger
        // number would not fit.
        if (valueText == nullptr || !parseNumber(valueText, value) || !isParameterValue(value))
            return error = "set needs a value within single precision", false;
        if (!checked(host.setParameter(static_cast<UInt32>(id), static_cast<Float32>(value)), "set " + std::to_string(id), error))
            return false;
        host.pump(0);
        return true;
    }
    if (command == "midi")
    {
        // All three words are required here, unlike in a script, where missing data bytes are
        // taken as 0.
        long bytes[3] = {0, 0, 0};
        for (long& b : bytes)
        {
            const char* text = args.take();
            if (text == nullptr || !parseInteger(text, 0, 255, b, 16))
                return error = "midi needs three hex bytes", false;
        }
        return checked(host.sendMidi(static_cast<UInt8>(bytes[0]), static_cast<UInt8>(bytes[1]), static_cast<UInt8>(bytes[2])),
                       "MIDI event", error);
    }
    if (command == "save" || command == "restore")
    {
        const char* path = args.take();
        if (path == nullptr)
            return error = command + " needs a file", false;
        // Both calls receive the error string themselves, so the failure below returns without
        // adding a message.
        const OSStatus status = command == "save" ? host.saveState(path, error) : host.restoreState(path, error);
        if (status != noErr)
            return false;
        std::printf("%s %s\n", command == "save" ? "saved" : "restored", path);
        return true;
    }
    if (command == "pump")
    {
        const char* ms = args.take();
        long milliseconds = 0;
        // The limit is 3600 * 1000 = 3,600,000 milliseconds, which still fits the int that pump is
        // given.
        if (ms == nullptr || !parseInteger(ms, 0, static_cast<long>(kLongestSeconds) * 1000, milliseconds))
            return error = "pump needs MILLISECONDS from 0 to " + std::to_string(static_cast<long>(kLongestSeconds) * 1000), false;
        host.pump(static_cast<int>(milliseconds));
        return true;
    }
    if (command == "keyboard-cc")
    {
        long values[2] = {0, 0};
        for (long& v : values)
        {
            const char* text = args.take();
            if (text == nullptr || !parseInteger(text, 0, 127, v))
                return error = "keyboard-cc needs CC and VALUE from 0 to 127", false;
        }
        // The pointer is null unless --keyboard was among the options. The operands have been
        // checked by now, so a bad value is reported before a missing keyboard.
        if (keyboard == nullptr)
            return error = "keyboard-cc needs --keyboard", false;
        keyboard->keyboard().sendControlChange(1, static_cast<int>(values[0]), static_cast<int>(values[1]));
        return true;
    }
    if (command == "render")
    {
        const char* out = args.take();
        const char* secondsText = args.take();
        CAuHost::RenderRequest request;
        if (out == nullptr || !parseSeconds(secondsText, request.seconds))
            return error = "render needs OUT.wav and " + kSecondsRange, false;
        // The null pointer makes --midi-port an unknown option for render; play passes its port
        // instead and refuses --buffers in the same way.
        if (!readEvents(args, request.events, error, nullptr, &request.buffers))
            return false;
        if (keyboard != nullptr)
        {
            const UInt32 frames = host.settings().framesPerSlice;
            keyboard->restartPacing();
            // The hook acts only on calls made with true, that is before a slice. It holds copies
            // of the pointer and the frame count, so it does not depend on the local variables
            // around it.
            request.sliceHook = [keyboard, frames](bool before) {
                if (before)
                    keyboard->beforeSlice(frames);
            };
        }
        std::vector<float> left, right;
        // The whole render is held in memory before it is written. An hour at 44,100 Hz is
        // 158,760,000 floats per channel, about 635 MB each, so a failed allocation is reported as
        // an ordinary error with the length asked for.
        try
        {
            if (!checked(host.render(request, left, right), "Render", error))
                return false;
        }
        catch (const std::bad_alloc&)
        {
            return error = "not enough memory for " + std::string(secondsText) + " seconds of audio", false;
        }
        // The file is written before the result line is printed, so that line appears only when
        // the output is in place.
        if (!writeWav(out, host.settings().sampleRate, left, right, error))
            return false;
        // The largest absolute sample of either channel; an empty render leaves it at 0.
        float peak = 0;
        for (std::size_t i = 0; i < left.size(); ++i)
            peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
        std::printf("rendered %s frames=%zu events=%zu peak=%.6f\n", out, left.size(), request.events.size(),
                    static_cast<double>(peak));
        return true;
    }
    if (command == "play")
    {
        LiveRequest request;
        const char* secondsText = args.take();
        if (!parseSeconds(secondsText, request.seconds))
            return error = "play needs " + kSecondsRange, false;
        if (!readEvents(args, request.events, error, &request.midiPort, nullptr))
            return false;
        // Kept apart from the command's error, since this message goes to standard output and the
        // command still counts as done.
        std::string why;
        if (!playLive(host, request, why))
            std::printf("%s\n", why.c_str()); // not a failure: offline commands go on
        return true;
    }
    if (command == "view")
    {
        ViewRequest request;
        const char* secondsText = args.take();
        if (!parseSeconds(secondsText, request.seconds))
            return error = "view needs " + kSecondsRange, false;
        // The options may come in any order and end at the first word without two dashes, which is
        // the next command.
        while (args.peekIsOption())
        {
            const std::string option = args.take();
            if (option == "--twice")
                request.createTwice = true;
            else if (option == "--close-unit-first")
                request.closeUnitFirst = true;
            else if (option == "--screenshot" && args.peek() != nullptr)
                request.screenshot = args.take();
            else if (option == "--drag")
            {
                request.drag = true;
                // The pointers are listed in the order of the words, so X1 and Y1 fill the start
                // of the drag and X2 and Y2 its end. The words are taken without an option test,
                // and negative coordinates are accepted.
                for (int* v : {&request.dragFrom[0], &request.dragFrom[1], &request.dragTo[0], &request.dragTo[1]})
                {
                    const char* text = args.take();
                    long coordinate = 0;
                    if (text == nullptr || !parseInteger(text, -32768, 32767, coordinate))
                        return error = "--drag needs X1 Y1 X2 Y2 from -32768 to 32767", false;
                    *v = static_cast<int>(coordinate);
                }
            }
            else
                return error = "unknown view option " + option, false;
        }
        return runView(host, request, error);
    }
    error = "unknown command " + command;
    return false;
}

} // namespace

// Reads the options, loads and opens the component, then runs the commands in order. Options are
// all checked before the host is created, so a bad one ends the run with nothing loaded. From then
// on a failure gives status 1, and a failed command still passes through the closing steps at the
// end.
int main(int argc, char** argv)
{
    HostSettings settings;
    HostKeyboardSettings keyboardSettings;
    bool withKeyboard = false;
    bool initialise = true;
    int i = 1;
    // Stops at the first word without two dashes, which is the path of the component; options
    // after it belong to the commands.
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i)
    {
        const std::string option = argv[i];
        // Moves i onto the value, so that the loop's own increment then steps past it. At the end
        // of the line it gives a null pointer and leaves i alone.
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        double number = 0;
        long count = 0;
        if (option == "--stopped")
            settings.playing = false;
        else if (option == "--no-callbacks")
            settings.hostCallbacks = false;
        else if (option == "--no-init")
            initialise = false;
        else if (option == "--rate")
        {
            const char* v = value();
            if (v == nullptr || !parseNumber(v, number) || number < 1000 || number > 384000) return usage("--rate takes 1000 to 384000");
            settings.sampleRate = number;
        }
        else if (option == "--frames")
        {
            const char* v = value();
            if (v == nullptr || !parseInteger(v, 1, 16384, count)) return usage("--frames takes 1 to 16384");
            settings.framesPerSlice = static_cast<UInt32>(count);
        }
        else if (option == "--channels")
        {
            const char* v = value();
            if (v == nullptr || !parseInteger(v, 1, kAudioBufferListCapacity, count)) return usage("--channels takes 1 to 8");
            settings.channels = static_cast<UInt32>(count);
        }
        else if (option == "--tempo")
        {
            const char* v = value();
            if (v == nullptr || !parseNumber(v, number) || !isTempo(number)) return usage("--tempo takes 1 to 999 beats per minute");
            settings.tempo = number;
        }
        else if (option == "--timesig")
        {
            const char* v = value();
            // Writes straight into the settings; a refused signature leaves them unchanged.
            if (v == nullptr || !parseSignature(v, settings.numerator, settings.denominator)) return usage("--timesig takes N/D, each from 1 to 64");
        }
        else if (option == "--smpte")
        {
            const char* v = value();
            if (v == nullptr || !parseInteger(v, 0, 0xFFFFFFFFL, count)) return usage("--smpte takes a type number");
            settings.smpteType = static_cast<UInt32>(count);
        }
        else if (option == "--keyboard")
        {
            const char* v = value();
            if (v == nullptr || !parseInteger(v, 1, 16, count)) return usage("--keyboard takes 1 to 16 outputs");
            keyboardSettings.outputs = static_cast<int>(count);
            // Only --keyboard creates the keyboard. The other keyboard options just store
            // settings, which have no effect without it.
            withKeyboard = true;
        }
        else if (option == "--keyboard-latency")
        {
            const char* v = value();
            if (v == nullptr || !parseInteger(v, 0, 10000, count)) return usage("--keyboard-latency takes 0 to 10000 ms");
            keyboardSettings.latencyMs = static_cast<std::uint32_t>(count);
        }
        else if (option == "--keyboard-silent")
            keyboardSettings.silent = true;
        else if (option == "--keyboard-octave")
        {
            const char* v = value();
            if (v == nullptr || !parseInteger(v, -64, 63, count)) return usage("--keyboard-octave takes -64 to 63");
            keyboardSettings.octaveShift = static_cast<int>(count);
        }
        else if (option == "--keyboard-member")
        {
            const char* v = value();
            if (v == nullptr || !parseInteger(v, 1, 3, count)) return usage("--keyboard-member takes 1 to 3");
            keyboardSettings.member = static_cast<int>(count);
        }
        else if (option == "--desc")
        {
            const char* v = value();
            const std::string text = v != nullptr ? v : "";
            // Three codes of four letters and two colons make 14 characters, with the colons at 4
            // and 9. The length is tested first, so the indexing that follows stays within the
            // text, and a missing value fails here as well.
            if (text.size() != 14 || text[4] != ':' || text[9] != ':'
                || !fourLetters(text.substr(0, 4), settings.description.componentType)
                || !fourLetters(text.substr(5, 4), settings.description.componentSubType)
                || !fourLetters(text.substr(10, 4), settings.description.componentManufacturer))
                return usage("--desc takes TYPE:SUBT:MANU");
        }
        else
            return usage(("unknown option " + option).c_str());
    }
    if (i >= argc)
        return usage("no component given");

    prepareDisplay();
    CAuHost host(settings);
    // Declared after the host, so it is destroyed before the host it was given. It stays null
    // without --keyboard.
    std::unique_ptr<CHostKeyboard> keyboard;
    if (withKeyboard)
        keyboard = std::make_unique<CHostKeyboard>(host, keyboardSettings);
    std::string error;
    // The order matters and is kept by the short circuit: load, then attach the keyboard if there
    // is one, then open. The first step that fails skips the rest, and its message is the one
    // printed.
    if (!host.load(argv[i], error) || (keyboard != nullptr && !keyboard->attach(error)) || host.open(error) != noErr)
    {
        std::fprintf(stderr, "auhost: %s\n", error.c_str());
        return 1;
    }
    if (initialise)
    {
        const OSStatus status = host.initialize();
        if (status != noErr)
        {
            std::printf("Initialize failed: %d\n", static_cast<int>(status));
            std::fflush(stdout);
            // This early return bypasses the closing steps at the end, so the host is closed here.
            host.close();
            return 1;
        }
    }
    // Starts behind the component's path. Without further words the loop does not run, and the
    // component is merely opened, initialised unless told otherwise, and closed.
    CCommandLine args(argc, argv, i + 1);
    int exitCode = 0;
    while (!args.done())
    {
        if (!runCommand(host, keyboard.get(), args, error))
        {
            // Standard output is buffered when it goes to a file or a pipe; flushing it first
            // keeps the results of earlier commands ahead of the error message when both streams
            // end up in one place.
            std::fflush(stdout);
            std::fprintf(stderr, "auhost: %s\n", error.c_str());
            exitCode = 1;
            break;
        }
        // Flushed after each command so that a program reading through a pipe sees each result as
        // soon as the command is done.
        std::fflush(stdout);
    }
    host.pump(0);
    host.close();
    // Printed after the host has closed, and after a failed command too, since the loop above
    // leaves by break rather than by returning.
    if (keyboard != nullptr)
        std::printf("%s\n", keyboard->summary().c_str());
    std::fflush(stdout);
    return exitCode;
}
