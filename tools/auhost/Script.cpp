/*
 * Reads numbers, script text and MIDI files into script events. The strict word parsers at the top
 * serve both the scripts and the command line. parseScript cuts the text into words and hands each
 * entry to parseEntry, which fills one event or gives a reason; loadMidiFile leaves the decoding
 * to parseMidiFile. Both loaders append to the caller's list and then sort the whole of it, so
 * several sources can be merged by calling them in turn.
 */
#include "tools/auhost/Script.h"
#include "platform/files/Files.h"
#include "tools/auhost/MidiFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

bool parseNumber(const std::string& word, double& out)
{
    // strtod skips leading white space by itself, so it has to be refused here for the word to
    // count as a whole.
    if (word.empty() || std::isspace(static_cast<unsigned char>(word[0])))
        return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    // Stopping before the end refuses words such as 1.5x, and the finite test refuses inf, nan and
    // overflows such as 1e999. The output has been overwritten even when the result is false.
    return end != nullptr && *end == 0 && std::isfinite(out);
}

bool parseInteger(const std::string& word, long low, long high, long& out, int base)
{
    if (word.empty() || std::isspace(static_cast<unsigned char>(word[0])))
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number. The output is written on success alone, which lets callers
    // keep a default in it.
    errno = 0;
    const long value = std::strtol(word.c_str(), &end, base);
    if (end == nullptr || *end != 0 || errno == ERANGE || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool parseSignature(const std::string& word, int& numerator, int& denominator)
{
    // Splits at the first slash; 3/4/4 fails because the second part, 4/4, is not a whole number.
    // Both outputs change together or not at all.
    const auto slash = word.find('/');
    long n = 0, d = 0;
    if (slash == std::string::npos || !parseInteger(word.substr(0, slash), 1, kLargestSignaturePart, n)
        || !parseInteger(word.substr(slash + 1), 1, kLargestSignaturePart, d))
        return false;
    numerator = static_cast<int>(n);
    denominator = static_cast<int>(d);
    return true;
}

bool isTempo(double bpm) { return bpm >= kSlowestTempo && bpm <= kFastestTempo; }

bool isParameterValue(double value)
{
    // Keeps the later cast to float from overflowing. A NaN fails the comparison and is refused
    // too.
    return std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

namespace {

// Each branch tests the verb, the word count and the operands together. An entry that matches
// none, for instance a known verb with an operand out of range, ends at the general message at the
// bottom unless its branch gives its own.
bool parseEntry(const std::vector<std::string>& w, ScriptEvent& e, std::string& why)
{
    if (w.size() < 2 || !parseNumber(w[0], e.seconds))
    {
        why = "expected '<seconds> <what> ...'";
        return false;
    }
    if (e.seconds < 0 || e.seconds > kLongestSeconds)
    {
        why = "times run from 0 to " + std::to_string(static_cast<int>(kLongestSeconds)) + " seconds";
        return false;
    }
    const std::string& what = w[1];
    long a = 0, b = 0, channel = 1;
    // A missing channel word counts as success and leaves the channel at 1.
    const auto channelAt = [&](std::size_t i) {
        return w.size() <= i || parseInteger(w[i], 1, 16, channel);
    };
    const auto midi = [&](int status, long d1, long d2) {
        e.kind = ScriptEvent::kMidi;
        // Scripts count channels from 1, the status byte from 0: a note-on for channel 3 becomes
        // 0x90 | 2 = 0x92.
        e.bytes[0] = static_cast<std::uint8_t>(status | (channel - 1));
        e.bytes[1] = static_cast<std::uint8_t>(d1);
        e.bytes[2] = static_cast<std::uint8_t>(d2);
        return true;
    };
    // The word count is tested before the optional words are read. Without a velocity the note
    // gets 100.
    if (what == "on" && w.size() >= 3 && w.size() <= 5 && parseInteger(w[2], 0, 127, a)
        && (w.size() < 4 || parseInteger(w[3], 0, 127, b)) && channelAt(4))
        return midi(0x90, a, w.size() >= 4 ? b : 100);
    if (what == "off" && w.size() >= 3 && w.size() <= 4 && parseInteger(w[2], 0, 127, a) && channelAt(3))
        return midi(0x80, a, 0);
    if (what == "cc" && w.size() >= 4 && w.size() <= 5 && parseInteger(w[2], 0, 127, a) && parseInteger(w[3], 0, 127, b)
        && channelAt(4))
        return midi(0xB0, a, b);
    // The 14-bit value is sent as its low seven bits, then its high seven: the centre, 8192, gives
    // 0 and 64.
    if (what == "bend" && w.size() >= 3 && w.size() <= 4 && parseInteger(w[2], 0, 16383, a) && channelAt(3))
        return midi(0xE0, a & 0x7F, a >> 7);
    if (what == "program" && w.size() >= 3 && w.size() <= 4 && parseInteger(w[2], 0, 127, a) && channelAt(3))
        return midi(0xC0, a, 0);
    if (what == "midi" && w.size() >= 3 && w.size() <= 5)
    {
        // One to three bytes may be given and the rest stay 0. The channel is part of the status
        // byte here.
        long bytes[3] = {0, 0, 0};
        for (std::size_t i = 2; i < w.size(); ++i)
            if (!parseInteger(w[i], 0, 255, bytes[i - 2], 16))
            {
                why = "midi takes up to three hex bytes";
                return false;
            }
        if (bytes[0] < 0x80 || bytes[0] >= 0xF0)
        {
            why = "midi needs a channel status byte";
            return false;
        }
        e.kind = ScriptEvent::kMidi;
        for (int i = 0; i < 3; ++i)
            e.bytes[i] = static_cast<std::uint8_t>(bytes[i]);
        return true;
    }
    double v = 0;
    if (what == "set" && w.size() == 4 && parseInteger(w[2], 0, 0x7FFFFFFF, a) && parseNumber(w[3], v)
        && isParameterValue(v))
    {
        e.kind = ScriptEvent::kSetParameter;
        e.parameter = static_cast<std::uint32_t>(a);
        e.value = static_cast<float>(v);
        return true;
    }
    if (what == "tempo" && w.size() == 3 && parseNumber(w[2], v))
    {
        if (!isTempo(v))
        {
            why = "tempo takes 1 to 999 beats per minute";
            return false;
        }
        e.kind = ScriptEvent::kTempo;
        e.tempo = v;
        return true;
    }
    if (what == "sig" && w.size() == 3 && parseSignature(w[2], e.numerator, e.denominator))
    {
        e.kind = ScriptEvent::kSignature;
        return true;
    }
    if ((what == "play" || what == "stop") && w.size() == 2)
    {
        e.kind = what == "play" ? ScriptEvent::kPlay : ScriptEvent::kStop;
        return true;
    }
    why = "cannot read '" + what + "' here";
    return false;
}

// Stable, so events at the same time keep their order: a program change written before a note at 0
// still comes first.
void sortByTime(std::vector<ScriptEvent>& events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& x, const ScriptEvent& y) { return x.seconds < y.seconds; });
}

} // namespace

bool parseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error)
{
    std::string normalised = text;
    // Done before comments are cut, so a comment ends at the next semicolon as well as at the end
    // of its line.
    std::replace(normalised.begin(), normalised.end(), ';', '\n');
    std::istringstream lines(normalised);
    std::string line;
    int entry = 0;
    while (std::getline(lines, line))
    {
        const auto hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        // Counts entries, not lines: blank lines and pure comments get no number in the error
        // message.
        ++entry;
        ScriptEvent e;
        std::string why;
        if (!parseEntry(w, e, why))
        {
            error = "script entry " + std::to_string(entry) + " (" + line + "): " + why;
            return false;
        }
        events.push_back(e);
    }
    sortByTime(events);
    return true;
}

bool loadMidiFile(const std::string& path, std::vector<ScriptEvent>& events, std::string& error)
{
    std::string bytes;
    if (!platform::files::readRegularFile(path, kLargestMidiFile, bytes, error))
        return false;
    std::vector<ScriptEvent> read;
    if (!parseMidiFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), read, error))
    {
        error = "cannot read MIDI file " + path + ": " + error;
        return false;
    }
    events.insert(events.end(), read.begin(), read.end());
    // The parser delivers one track after another, so the times need sorting even when the list
    // was empty before.
    sortByTime(events);
    return true;
}
