// Feeds arbitrary bytes to the engine's program record as an incoming chunk, then
// reads everything back the way the engine does: names from the path, the MIDI
// channel, every parameter value and display text.
#include "engine/PellixTextes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CPellixProgram program;
    std::memset(&program, 0, sizeof program);
    program.PellixDefaut();
    // Short inputs are refused; pad them to a whole record as well, to reach the rest.
    if (program.CopieChunk(data, static_cast<int>(size > 0x7fffffff ? 0x7fffffff : size)) == false)
    {
        std::vector<std::uint8_t> padded(data, data + size);
        padded.resize(kPellixTailleProgramme, 0);
        program.CopieChunk(padded.data(), kPellixTailleProgramme);
    }
    program.CorrigeOrdreOctets();
    char bank[kPellixTailleNom], subBank[kPellixTailleNom], preset[kPellixTailleNom];
    program.LectureNomProgramme(bank, subBank, preset);
    program.ChangementNomProgramme(bank, subBank, preset);
    char name[kPellixTailleNomProgramme];
    program.getProgramName(name);
    program.NormaliseCanalMidi();

    CPellixTexte texte;
    for (int index = -1; index <= kPellixNbrParametres; ++index)
    {
        volatile float value = program.GetParameter(index);
        (void)value;
        texte.ParamToValue(program, index);
        char fileName[64];
        float f = 0;
        int i = 0;
        char none[8];
        program.GetNomParametre(fileName, &f, &i, index, none);
    }
    return 0;
}
