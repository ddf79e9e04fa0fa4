// Note events, play-mode and glide changes, zone assignments and blocks in any order:
// nothing may crash, and once every key is released (in one flood) no zone holds a key
// and no voice's gate is open.
#include "QuenvarLibAudio/Commun/CSynthetiseur.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

CSynthetiseur& Synth()
{
    static CSynthetiseur* s = new CSynthetiseur;
    return *s;
}

void Verifie(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSynthetiseur& s = Synth();
    s.Init();
    CZoneMulti& z = s.mZoneMulti;
    for (int v = 0; v < 32; ++v)
        s.mVoie[v].RechercheAdresseSortie(102);
    for (int v = 0; v < 8; ++v)
        z.AffecteVoie(0, v);
    size_t i = 0;
    auto octet = [&]() -> int { return i < size ? data[i++] : 0; };
    while (i < size)
    {
        const int op = octet();
        switch (op % 8)
        {
        case 0:
        case 1:
        case 2:
            s.NoteOnOff(op % 2 ? 0 : 3, octet() - 64, octet());
            break;
        case 3:
            if (op & 0x80)
                s.AllNoteOff();
            else
                s.Gestion();
            break;
        case 4:
            z.Clavier(octet() % 4).ModeJeux(octet() % 7);
            break;
        case 5:
        {
            CClavier& c = z.Clavier(0);
            c.SetPortamento(static_cast<float>(octet()) * 0.5f);
            c.SetPortamentoOnOff(octet() % 3);
            c.SetLegatoOnOff(octet() % 2);
            break;
        }
        case 6:
            if (op & 0x80)
                z.AffecteVoie(octet() % 4, octet() % 40);
            else
                z.DeAffecteVoie(octet() % 4, octet() % 40);
            break;
        default:
            z.SetZone(octet() % 4, octet() % 128, octet() % 128, 16);
            break;
        }
    }
    // Every zone back over the whole keyboard, then every key let go at once.
    for (int k = 0; k < 4; ++k)
        z.SetZone(k, 0, 127, 16);
    for (int note = 0; note < 128; ++note)
        s.NoteOnOff(0, note, 0);
    s.Gestion();
    s.Gestion();
    for (int k = 0; k < 4; ++k)
    {
        Verifie(z.Clavier(k).NbNotes() == 0);
        for (int n = 0; n < 128; ++n)
            Verifie(z.Clavier(k).AgeNote(n) == -1);
    }
    for (int v = 0; v < 32; ++v)
        Verifie(z.GateEnCours(v) == 0);
    return 0;
}
