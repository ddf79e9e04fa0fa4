// The entry point of one stand-in engine bundle. Built once per instrument with
// QUENVAR_ENGINE_ID naming the instrument whose table the engine plays.
#include "platform/engines/StandInEngine.h"

#ifndef QUENVAR_ENGINE_ID
#error "QUENVAR_ENGINE_ID must name the instrument of the bundle"
#endif

QUENVAR_ENGINE_EXPORT IQuenvarPlugin* main_plugin(audioMasterCallback hostCallback)
{
    const standin::SInstrumentTable* table = standin::instrumentTable(QUENVAR_ENGINE_ID);
    if (table == nullptr)
        return nullptr;
    try
    {
        return new standin::CStandInEngine(*table, hostCallback);
    }
    catch (...)
    {
        return nullptr;
    }
}
