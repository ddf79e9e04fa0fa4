#include "tools/auhost/Script.h"

#include <smf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

bool parseNumber(const std::string& word, double& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end != nullptr && *end == 0 && std::isfinite(out);
}

namespace {

bool integer(const std::string& word, long low, long high, long& out, int base = 10)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    out = std::strtol(word.c_str(), &end, base);
    return end != nullptr && *end == 0 && out >= low && out <= high;
}

bool parseEntry(const std::vector<std::string>& w, ScriptEvent& e, std::string& why)
{
    if (w.size() < 2 || !parseNumber(w[0], e.seconds) || e.seconds < 0)
    {
        why = "expected '<seconds> <what> ...'";
        return false;
    }
    const std::string& what = w[1];
    long a = 0, b = 0, channel = 1;
    const auto channelAt = [&](std::size_t i) {
        return w.size() <= i || integer(w[i], 1, 16, channel);
    };
    const auto midi = [&](int status, long d1, long d2) {
        e.kind = ScriptEvent::kMidi;
        e.bytes[0] = static_cast<std::uint8_t>(status | (channel - 1));
        e.bytes[1] = static_cast<std::uint8_t>(d1);
        e.bytes[2] = static_cast<std::uint8_t>(d2);
        return true;
    };
    if (what == "on" && w.size() >= 3 && w.size() <= 5 && integer(w[2], 0, 127, a)
        && (w.size() < 4 || integer(w[3], 0, 127, b)) && channelAt(4))
        return midi(0x90, a, w.size() >= 4 ? b : 100);
    if (what == "off" && w.size() >= 3 && w.size() <= 4 && integer(w[2], 0, 127, a) && channelAt(3))
        return midi(0x80, a, 0);
    if (what == "cc" && w.size() >= 4 && w.size() <= 5 && integer(w[2], 0, 127, a) && integer(w[3], 0, 127, b)
        && channelAt(4))
        return midi(0xB0, a, b);
    if (what == "bend" && w.size() >= 3 && w.size() <= 4 && integer(w[2], 0, 16383, a) && channelAt(3))
        return midi(0xE0, a & 0x7F, a >> 7);
    if (what == "program" && w.size() >= 3 && w.size() <= 4 && integer(w[2], 0, 127, a) && channelAt(3))
        return midi(0xC0, a, 0);
    if (what == "midi" && w.size() >= 3 && w.size() <= 5)
    {
        long bytes[3] = {0, 0, 0};
        for (std::size_t i = 2; i < w.size(); ++i)
            if (!integer(w[i], 0, 255, bytes[i - 2], 16))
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
    if (what == "set" && w.size() == 4 && integer(w[2], 0, 0x7FFFFFFF, a) && parseNumber(w[3], v))
    {
        e.kind = ScriptEvent::kSetParameter;
        e.parameter = static_cast<std::uint32_t>(a);
        e.value = static_cast<float>(v);
        return true;
    }
    if (what == "tempo" && w.size() == 3 && parseNumber(w[2], v) && v > 0 && v < 1000)
    {
        e.kind = ScriptEvent::kTempo;
        e.tempo = v;
        return true;
    }
    if (what == "sig" && w.size() == 3)
    {
        const auto slash = w[2].find('/');
        if (slash != std::string::npos && integer(w[2].substr(0, slash), 1, 64, a)
            && integer(w[2].substr(slash + 1), 1, 64, b))
        {
            e.kind = ScriptEvent::kSignature;
            e.numerator = static_cast<int>(a);
            e.denominator = static_cast<int>(b);
            return true;
        }
    }
    if ((what == "play" || what == "stop") && w.size() == 2)
    {
        e.kind = what == "play" ? ScriptEvent::kPlay : ScriptEvent::kStop;
        return true;
    }
    why = "cannot read '" + what + "' here";
    return false;
}

void sortByTime(std::vector<ScriptEvent>& events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& x, const ScriptEvent& y) { return x.seconds < y.seconds; });
}

} // namespace

bool parseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error)
{
    std::string normalised = text;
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
    smf_t* smf = smf_load(path.c_str());
    if (smf == nullptr)
    {
        error = "cannot read MIDI file " + path;
        return false;
    }
    while (smf_event_t* event = smf_get_next_event(smf))
    {
        if (smf_event_is_metadata(event) || smf_event_is_sysex(event) || event->midi_buffer_length < 1)
            continue;
        const std::uint8_t status = event->midi_buffer[0];
        if (status < 0x80 || status >= 0xF0)
            continue;
        ScriptEvent e;
        e.seconds = std::max(0.0, event->time_seconds);
        e.kind = ScriptEvent::kMidi;
        for (int i = 0; i < 3 && i < event->midi_buffer_length; ++i)
            e.bytes[i] = event->midi_buffer[i];
        events.push_back(e);
    }
    smf_delete(smf);
    sortByTime(events);
    return true;
}
