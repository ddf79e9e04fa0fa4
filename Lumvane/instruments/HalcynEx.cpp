/*
 * Keeps ownership of the engine in mEngine and lends the base class a plain pointer to it in
 * mPlugin, which the inherited calls use; the two must be set and cleared together.
 */
#include "Lumvane/instruments/HalcynEx.h"

#include "Lumvane/MessageThread.h"

CHalcynEx::CHalcynEx()
    : mSpecific(MakePellixIdentity(instruments::kHalcynRoot, instruments::kHalcynRegistryKey))
{
    loadDefaultMapping();
    startTimer(kHandOverIntervalMs);
}

CHalcynEx::~CHalcynEx()
{
    stopTimer();
    // Cleared first, because the base destructor would otherwise dispatch effClose to an engine
    // already deleted here.
    mPlugin = nullptr;
    instruments::closePellixEngine(mEngine);
}

int CHalcynEx::loadPlugin()
{
    if (!mEngine)
    {
        mEngine = std::make_unique<pellixLib>(StaticVstCallback, mSpecific.get());
        mPlugin = mEngine.get();
    }
    return 0;
}

void CHalcynEx::setParameter(int param, float value)
{
    if (param < 0 || param >= kNumMacros || mPlugin == nullptr)
        return;
    const int engineParam = mMapping[param];
    if (engineParam < 0)
        return;
    if (engineParam <= kLastDirectParameter)
    {
        mPlugin->setParameter(engineParam, value);
        return;
    }
    // The default mapping reaches no higher than 106, so this point is reached only once a macro
    // has been given a higher parameter.
    if (lumvane::isMessageThread())
        mHandOver.applyNow(engineParam, value, [this](int index, float v) { mPlugin->setParameter(index, v); });
    else
        mHandOver.post(engineParam, value);  // engine parameters stop below 156: always taken
}

void CHalcynEx::deliverHandedOverChanges()
{
    if (mPlugin == nullptr)
        return;
    mHandOver.drain([this](int index, float v) { mPlugin->setParameter(index, v); });
}
