/*
 * Passes listener registration on to the dispatcher that getIt() returns; no listener list is kept
 * here.
 */
#include "Lumvane/FullPlugin.h"

#include "Lumvane/ParamChangeDispatcher.h"

void CFullPlugin::addParamChangeListener(ParamChangeListener* listener)
{
    ParamChangeDispatcher::getIt()->addParamChangeListener(listener);
}

void CFullPlugin::removeParamChangeListener(ParamChangeListener* listener)
{
    ParamChangeDispatcher::getIt()->removeParamChangeListener(listener);
}
