#pragma once
// The Pellix engine's sound: CHalcyn behind the generator interface, and the
// effect of every parameter on it (curves and synthesizer calls).

#include "engine/CHalcyn.h"
#include "engine/PellixSon.h"

class CPellixSonHalcyn final : public IPellixSon
{
public:
    // Note events the synthesizer ring takes between two blocks.
    static constexpr int kEvenementsParBloc = CSynthetiseur::kTailleFifo - 1;

    CPellixSonHalcyn() {}
    CPellixSonHalcyn(const CPellixSonHalcyn&) = delete;
    CPellixSonHalcyn& operator=(const CPellixSonHalcyn&) = delete;

    void Init() override;
    void Fin() override;
    void ChgtFreq(float rate) override { mHalcyn.ChgtFreq(rate); }
    void ReStart() override { mHalcyn.ReStart(); }
    void AllNoteOff() override { mHalcyn.AllNoteOff(); }
    bool NoteOnOff(int kind, int note, int velocity) override;
    void SortieEchantillons(float* left, float* right, long* count, long* more, bool add) override;
    void AppliqueParametre(int index, float value, const CPellixProgram& record, float tempo) override;

    CHalcyn& Halcyn() { return mHalcyn; }
    CInterfaceHalcyn& Interface() { return *mHalcyn.GetInterfaceHalcyn(); }

private:
    CHalcyn mHalcyn;
};
