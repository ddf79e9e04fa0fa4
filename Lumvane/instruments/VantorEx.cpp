/*
 * Ties the engine to its store identity: the constructor makes the identity, and loadPlugin builds
 * the engine on it once.
 */
#include "Lumvane/instruments/VantorEx.h"

CVantorEx::CVantorEx()
    : mSpecific(MakePellixIdentity(instruments::kVantorRoot, instruments::kVantorRegistryKey))
{
    loadDefaultMapping();
}

CVantorEx::~CVantorEx()
{
    // Cleared first, so the base destructor finds no engine to close.
    mPlugin = nullptr;
    instruments::closePellixEngine(mEngine);
}

int CVantorEx::loadPlugin()
{
    if (!mEngine)
    {
        mEngine = std::make_unique<pellixLib>(StaticVstCallback, mSpecific.get());
        mPlugin = mEngine.get();
    }
    return 0;
}

void CVantorEx::forceParameters()
{
    mMapping[9] = 98;
    mMapping[10] = 101;
}
