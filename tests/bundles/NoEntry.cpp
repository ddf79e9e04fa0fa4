// A loadable library without the engine entry point.
#include "Lumvane/contract/IQuenvarPlugin.h"

QUENVAR_ENGINE_EXPORT int not_an_engine()
{
    return 1;
}
