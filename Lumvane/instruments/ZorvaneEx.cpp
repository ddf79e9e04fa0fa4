#include "Lumvane/instruments/ZorvaneEx.h"

void CZorvaneEx::forceParameters()
{
    if (mPlugin == nullptr)
        return;
    for (const int parameter : {212, 223, 992, 1007})
        mPlugin->setParameter(parameter, 1.0f);
}
