// Small builders for preset tests: presets from a few fields, a recording
// database listener, a clock that stands still.
#pragma once

#include "Lumvane/presets/CQPreset.h"
#include "Lumvane/presets/IPresetManager.h"
#include "Lumvane/XmlSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace preset_test {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The "Preset" element text of a preset with these fields.
inline std::string presetXml(const std::string& ids, const Fields& fields, int id1 = 1, int id2 = 2)
{
    // Names and values go in unescaped, so they must already be valid inside a double-quoted
    // attribute. Each field gets an element of its own: {"preset_cat", "Funky"} becomes
    // <PresetAttributes preset_cat="Funky"/>.
    std::string xml = "<Preset><PresetId id1=\"" + std::to_string(id1) + "\" id2=\"" + std::to_string(id2)
                    + "\" idj=\"\" ids=\"" + ids + "\"/>";
    for (const auto& [name, value] : fields)
        xml += "<PresetAttributes " + name + "=\"" + value + "\"/>";
    return xml + "</Preset>";
}

inline std::unique_ptr<juce::XmlElement> parse(const std::string& text)
{
    auto xml = lumvane::xml::parseXml(text.data(), text.size());
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failure
    // the caller still receives null.
    EXPECT_NE(xml, nullptr) << text;
    return xml;
}

// The caller owns the returned preset. The fields must form valid XML, since the parsed element is
// dereferenced without a check.
inline CQPreset* makePreset(const std::string& ids, const Fields& fields, bool isUser = false, int id1 = 1, int id2 = 2)
{
    const auto xml = parse(presetXml(ids, fields, id1, id2));
    auto* preset = new CQPreset(*xml, isUser);
    preset->internalSaveXml();
    return preset;
}

// A list document ("PresetList", "TessmoorUserPresets", "TessmoorBank", ...).
inline std::unique_ptr<juce::XmlElement> listDocument(const std::string& tag, const std::vector<std::string>& presets)
{
    // The presets are inserted as ready-made XML, such as presetXml returns. An empty list gives
    // an empty root element.
    std::string text = "<" + tag + ">";
    for (const auto& p : presets)
        text += p;
    return parse(text + "</" + tag + ">");
}

struct Delivered
{
    int what, a, b;
    const void* p;
    // The pointer is compared by address; what it points to is not looked at.
    bool operator==(const Delivered& o) const { return what == o.what && a == o.a && b == o.b && p == o.p; }
};

// Lets GoogleTest print a readable message on failure. It must stay in the namespace of Delivered
// to be found.
inline std::ostream& operator<<(std::ostream& os, const Delivered& d)
{
    return os << "(" << d.what << ", " << d.a << ", " << d.b << ", " << d.p << ")";
}

class Recorder : public PresetManagerListener
{
public:
    std::vector<Delivered> got;
    std::function<void(const Delivered&)> onMessage;

    void presetManagerMessage(int what, int a, int b, const void* p) override
    {
        // Stored before the callback runs, so onMessage already finds the message in got. The
        // callback gets a reference into the vector, which is good only until another message is
        // recorded.
        got.push_back({what, a, b, p});
        if (onMessage)
            onMessage(got.back());
    }
};

// The static inside an inline function is one variable for the whole program, so a test can assign
// to it to move the time while a FrozenClock lives.
inline std::int64_t& frozenTime()
{
    static std::int64_t time = 0;
    return time;
}

inline std::int64_t frozenClock()
{
    return frozenTime();
}

class FrozenClock
{
public:
    explicit FrozenClock(std::int64_t time)
    {
        frozenTime() = time;
        // Installed after the time is set, so no reader sees the previous time.
        CQPreset::setClock(&frozenClock);
    }
    // Passes null instead of putting back an earlier clock, so use one FrozenClock at a time: the
    // end of an inner one also removes the clock of the outer.
    ~FrozenClock() { CQPreset::setClock(nullptr); }
};

} // namespace preset_test
