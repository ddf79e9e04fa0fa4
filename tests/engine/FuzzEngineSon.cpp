// Applies arbitrary bytes as a whole program to the engine's sound, the way the
// engine re-applies a program, then plays a few notes taken from the same bytes
// and renders. Every value a record can hold (NaN, infinities, any code, any
// mask) must leave the synthesizer safe.
#include "engine/PellixSonHalcyn.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CPellixProgram record;
    std::memset(&record, 0, sizeof record);
    record.PellixDefaut();
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);

    // One generator, prepared afresh for every input (Init reuses its lines).
    static CPellixSonHalcyn* const son = new CPellixSonHalcyn();
    son->Init();
    const float rates[4] = {44100.0f, 48000.0f, 96000.0f, 22050.0f};
    son->ChgtFreq(rates[size % 4]);
    // The engine hands over NaN-free values; the record itself may hold anything.
    for (int index = 0; index <= PellixParam::NBR_VOICES; ++index)
    {
        const float value = record.GetParameter(index);
        son->AppliqueParametre(index, std::isnan(value) ? 0.0f : value, record, 120.0f);
    }
    for (int index = PellixParam::MATRIX_LINE_1; index <= PellixParam::MATRIX_LINE_11; ++index)
        son->AppliqueParametre(index, static_cast<float>(record.GetIntParameter(index)), record, 120.0f);

    float left[64], right[64];
    const std::size_t notes = size > sizeof record ? size - sizeof record : 0;
    for (std::size_t i = 0; i < notes && i < 16; ++i)
    {
        const std::uint8_t byte = data[sizeof record + i];
        son->NoteOnOff(byte & 0x80 ? 3 : 4, byte & 0x7F, 100);
        long count = 1 + byte % 63;
        long more = 0;
        son->SortieEchantillons(left, right, &count, &more, (byte & 1) != 0);
    }
    for (int block = 0; block < 2; ++block)
    {
        long count = 64;
        long more = 0;
        son->SortieEchantillons(left, right, &count, &more, false);
    }
    son->AllNoteOff();
    son->ReStart();
    return 0;
}
