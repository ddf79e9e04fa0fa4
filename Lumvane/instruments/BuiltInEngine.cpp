/*
 * Sends effClose to the engine while it still exists, then frees it.
 */
#include "Lumvane/instruments/BuiltInEngine.h"

namespace instruments {

void closePellixEngine(std::unique_ptr<pellixLib>& engine)
{
    if (!engine)
        return;
    engine->dispatch(effClose, 0, 0, engine.get(), 0.0f);
    engine.reset();
}

} // namespace instruments
