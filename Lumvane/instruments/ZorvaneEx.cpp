/*
 * Selects presets by uid and then runs the shared program adaptation; without an engine neither
 * method does anything, and forceParameters repeats its switches on every call.
 */
#include "Lumvane/instruments/ZorvaneEx.h"

#include "Lumvane/presets/CQPreset.h"

void CZorvaneEx::setPreset(CQPreset* preset)
{
    if (preset == nullptr || mPlugin == nullptr)
        return;
    mPlugin->setPresetByUid(preset->mIdj.c_str());
    adaptProgramFor(*preset);
}

void CZorvaneEx::forceParameters()
{
    if (mPlugin == nullptr)
        return;
    for (const int parameter : {212, 223, 992, 1007})
        mPlugin->setParameter(parameter, 1.0f);
}
