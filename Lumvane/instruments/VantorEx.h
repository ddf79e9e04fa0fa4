// The slot of instrument 4: its own instance of the built-in engine on the bank
// store "Quenvar:Brimvale:Vantor". Every mapped parameter is set on the caller's
// thread.
#pragma once

#include "Lumvane/instruments/BuiltInEngine.h"
#include "Lumvane/instruments/PluginProxy.h"

class CVantorEx : public CPluginProxy<4, CPluginTraits<4> >
{
public:
    CVantorEx();
    // Closes the engine before its store identity goes.
    ~CVantorEx() override;

    // Builds the engine; always 0.
    int loadPlugin() override;
    // Chorus and Delay on engine parameters 98 and 101.
    void forceParameters() override;

    const PluginSpecific& getSpecific() const { return *mSpecific; }

private:
    std::unique_ptr<PluginSpecific> mSpecific;
    std::unique_ptr<pellixLib> mEngine;
};
