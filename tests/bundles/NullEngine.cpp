// A bundle whose entry point creates no engine.
#include "Lumvane/contract/IQuenvarPlugin.h"

QUENVAR_ENGINE_EXPORT IQuenvarPlugin* main_plugin(audioMasterCallback)
{
    return nullptr;
}
