/*
 * Shows the MIDI manager's receive channel as a label, read once at construction and again after
 * each use of the menu. Without a manager the label stays empty and clicks do nothing.
 */
#include "Lumvane/ui/CMidiChannel.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/midi/IMidiManager.h"
#include "Lumvane/ui/Typeface.h"

CMidiChannel::CMidiChannel(IQuenvarInstrument* instrument, CQLookAndFeel&)
    : juce::Label(juce::String(), juce::String()),
      mInstrument(instrument)
{
    setFont(lumvane::ui::interfaceFont(10.0f));
    setJustificationType(juce::Justification::centred);
    if (auto* midi = mInstrument->getMidiManager())
        setText(channelText(midi->getMidiChannel()), juce::dontSendNotification);
}

juce::String CMidiChannel::channelText(int channel)
{
    return channel == 0 ? juce::String("All") : juce::String(channel);
}

void CMidiChannel::mouseDown(const juce::MouseEvent&)
{
    // The menu call returns the channel to show, and the text is set without notifying label
    // listeners.
    if (auto* midi = mInstrument->getMidiManager())
        setText(channelText(midi->showMidiChannelMenu()), juce::dontSendNotification);
}
