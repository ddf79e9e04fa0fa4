// The slot of instrument 6, whose engine selects presets by their unique id and
// needs four engine switches forced on after every selection.
#pragma once

#include "Lumvane/instruments/PluginProxy.h"

class CZorvaneEx : public CPluginProxy<6, CPluginTraits<6> >
{
public:
    // Selects the engine preset by the preset's engine uid, then adapts the program
    // as every slot does. The base tune is left alone.
    void setPreset(CQPreset* preset) override;
    // Engine parameters 212, 223, 992 and 1007 to 1.0, in this order.
    void forceParameters() override;
};
