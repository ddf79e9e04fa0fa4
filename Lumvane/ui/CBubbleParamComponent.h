// The value pop-up: a player parameter's long name and current value beside
// the knob, wheel or tune knob under the mouse, following the value live. It
// lets mouse clicks through to what lies below.
#pragma once

#include "Lumvane/ui/CBubble.h"
#include "Lumvane/ui/IQuenvarEditor.h"

class IQuenvarInstrument;

class CBubbleParamComponent : public CBubble, public IParameterListener
{
public:
    CBubbleParamComponent(IQuenvarInstrument* instrument, IQuenvarEditor* editor);
    ~CBubbleParamComponent() override;

    // Shows parameter `id` (registered with the editor for its values while
    // shown); -1 shows nothing.
    void setParam(int id);
    int getParam() const noexcept { return mParam; }

    // Rebuilds the text for the shown parameter; other ids are ignored.
    void updateText(int id, float value);
    const juce::String& getText() const noexcept { return mText; }

    // The two lines for a parameter: name, " \n", value text.
    static juce::String valueText(int id, float value, const juce::String& longName);

    void setParameter(int id, float value) override;
    void setGhostValue(int id, float value) override;
    void setHighlight(int id, float value) override;

protected:
    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics&, int width, int height) override;

private:
    juce::TextLayout layout(juce::Colour colour) const;

    int mParam = -1;
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    juce::String mText;
};
