// The editor's service interface (LumvaneEditor implements it) and the small
// interfaces its widgets meet through. Slot orders are fixed.
//
// GUI parameter ids, the `id` of setGuiParameter:
//   0 .. 99999        setParameter(id, value)          a player parameter value
//   100000 .. 199999  setHighlight(id - 100000, value) automation highlight
//   200000 and up     setGhostValue(id - 200000, value) the controller keyboard's
//                                                       knob before pick-up
#pragma once

namespace juce
{
class Component;
}
class CQLookAndFeel;

namespace gui_ids
{
constexpr int kHighlightBase = 100000;
constexpr int kGhostBase = 200000;
constexpr int kFirstSnapshotLamp = 18; // 18..25: snapshot pads, 1.0 lit
constexpr int kGeneralTune = 26;
constexpr int kOctaveShift = 39;
} // namespace gui_ids

// Widgets that show player parameters. Registered per id with the editor.
class IParameterListener
{
public:
    virtual void setParameter(int id, float value) = 0;
    virtual void setGhostValue(int id, float value) = 0;
    virtual void setHighlight(int id, float value) = 0;

protected:
    ~IParameterListener() = default;
};

// A control the hardware browse encoder can move to and press.
class Browsable
{
public:
    virtual void setBrowseFocus(bool focused) = 0;
    virtual void browseAction() = 0;

protected:
    ~Browsable() = default;
};

// Told with code 0 when a page animation has ended.
class CBitmapAnimListener
{
public:
    virtual void animMessage(int code) = 0;

protected:
    ~CBitmapAnimListener() = default;
};

class IQuenvarEditor
{
public:
    // Any thread: delivered at once on the message thread, posted otherwise.
    virtual void setGuiParameter(int id, float value) = 0;
    virtual void addGuiParameterListener(int id, IParameterListener* listener) = 0;
    virtual void removeGuiParameterListener(int id, IParameterListener* listener) = 0;
    virtual void showPresetEditor(bool show) = 0;
    virtual void skinChanged() = 0;
    virtual void changeToPage(int page) = 0;
    virtual void LCDModeChanged() = 0;
    virtual void showBubbleParam(int id, juce::Component* target) = 0;
    virtual void hideBubbleParam() = 0;
    virtual void showBubbleMidi(int id, juce::Component* target, int secondId) = 0;
    virtual void hideBubbleMidi() = 0;
    virtual void showAboutBox(bool show) = 0;
    virtual CQLookAndFeel* getLookAndFeel() = 0;
    virtual void registerBrowsable(Browsable* browsable) = 0;
    // Null removes every browsable.
    virtual void unregisterBrowsable(Browsable* browsable) = 0;
    virtual void browseFocus(int step) = 0;
    virtual void browseAction() = 0;

protected:
    ~IQuenvarEditor() = default;
};
