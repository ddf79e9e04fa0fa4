// The slot of instrument 5: its own instance of the built-in engine on the bank
// store "Quenvar:Brimvale:Halcyn". Engine parameters up to 107 are set on the
// caller's thread; those above 107 only on the message thread: at once when the
// caller is on it, otherwise handed over through a lock-free ring that the slot's
// timer drains there, in the order the changes were made.
#pragma once

#include "Lumvane/instruments/BuiltInEngine.h"
#include "Lumvane/instruments/ParameterHandOver.h"
#include "Lumvane/instruments/PluginProxy.h"

#include <juce_events/juce_events.h>

class CHalcynEx : public CPluginProxy<5, CPluginTraits<5> >, private juce::Timer
{
public:
    // The highest engine parameter set on any thread (the general tune).
    static constexpr int kLastDirectParameter = 107;
    // How often the message thread looks for handed-over changes.
    static constexpr int kHandOverIntervalMs = 10;

    CHalcynEx();
    // Message thread. Closes the engine before its store identity goes; changes
    // still waiting to be handed over are dropped.
    ~CHalcynEx() override;

    // Builds the engine; always 0.
    int loadPlugin() override;
    // Never waits, locks or allocates, on whatever thread it is called.
    void setParameter(int param, float value) override;

    // Message thread: applies every change handed over so far (the timer calls it).
    void deliverHandedOverChanges();

    const PluginSpecific& getSpecific() const { return *mSpecific; }

private:
    void timerCallback() override { deliverHandedOverChanges(); }

    std::unique_ptr<PluginSpecific> mSpecific;
    std::unique_ptr<pellixLib> mEngine;
    CParameterHandOver mHandOver;
};
