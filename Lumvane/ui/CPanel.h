// The plain container of the editor's panels, with an optional background
// image drawn scaled to the panel.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CPanel : public juce::Component
{
public:
    CPanel();
    // The image comes from the image cache; the panel takes no keyboard focus.
    CPanel(const void* imageData, int size);

    void paint(juce::Graphics&) override;

private:
    juce::Image mBackground;
};
