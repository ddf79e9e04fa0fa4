/*
 * Runs one voice of the synthesizer: it computes the voice's modules block by block, tunes its
 * oscillators and wires modules together by number. In each block the envelopes decide whether the
 * voice plays; then come LFOs, oscillators, noise, mixer, filters, amplifiers and panner, which
 * exchange samples through Buffer_Audio blocks. ValideConnection takes a source output and hands
 * its address to an input, and LibereConnectionEntree undoes both. Some sources belong to the
 * synthesizer and are reached through the pointer given to Init, which must therefore run first.
 * Tuning setters store one part of the pitch, then recompute the whole frequency.
 */
#include "QuenvarLibAudio/Commun/CVoie.h"

#include "QuenvarLibAudio/Commun/CSynthetiseur.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include <cmath>

// Semitone ratios filled by Init and shared by all voices; each Init writes the same values again.
// sTableAccordDemi is 1 at index 24 and runs from 1/4 to 4; sOscTableAccord is 1 at index 36 and
// runs from 1/8 to 2.
float CVoie::sTableAccordDemi[49];
float CVoie::sOscTableAccord[49];

// Coarse-tune ratios for type 4 in the upper part of the control's travel, from 1 to about 4.
// Neighbouring entries repeat, so the pitch moves by whole semitones; index 31 gives 1.999998, one
// octave up.
const float CVoie::_HalcynCourseTuneUp[64] = {
    1.000000f, 1.000000f, 1.059463f, 1.059463f, 1.059463f, 1.122462f, 1.122462f, 1.189207f,
    1.189207f, 1.189207f, 1.259921f, 1.259921f, 1.259921f, 1.334839f, 1.334839f, 1.414213f,
    1.414213f, 1.414213f, 1.498306f, 1.498306f, 1.498306f, 1.587400f, 1.587400f, 1.681791f,
    1.681791f, 1.681791f, 1.781796f, 1.781796f, 1.781796f, 1.887747f, 1.887747f, 1.999998f,
    1.999998f, 1.999998f, 2.118924f, 2.118924f, 2.118924f, 2.244921f, 2.244921f, 2.378411f,
    2.378411f, 2.378411f, 2.519839f, 2.519839f, 2.519839f, 2.669676f, 2.669676f, 2.828423f,
    2.828423f, 2.828423f, 2.996609f, 2.996609f, 2.996609f, 3.174796f, 3.174796f, 3.363579f,
    3.363579f, 3.363579f, 3.563588f, 3.563588f, 3.563588f, 3.775490f, 3.775490f, 3.999991f,
};

// The lower part of the travel, from about 1/4 at index 0 to 1 at index 63, where it meets the
// start of the other table.
const float CVoie::_HalcynCourseTuneDown[64] = {
    0.250001f, 0.250001f, 0.264866f, 0.264866f, 0.264866f, 0.280616f, 0.280616f, 0.297302f,
    0.297302f, 0.297302f, 0.314981f, 0.314981f, 0.314981f, 0.333711f, 0.333711f, 0.353554f,
    0.353554f, 0.353554f, 0.374577f, 0.374577f, 0.374577f, 0.396851f, 0.396851f, 0.420449f,
    0.420449f, 0.420449f, 0.445450f, 0.445450f, 0.445450f, 0.471938f, 0.471938f, 0.500001f,
    0.500001f, 0.500001f, 0.529732f, 0.529732f, 0.529732f, 0.561232f, 0.561232f, 0.594604f,
    0.594604f, 0.594604f, 0.629961f, 0.629961f, 0.629961f, 0.667420f, 0.667420f, 0.707107f,
    0.707107f, 0.707107f, 0.749154f, 0.749154f, 0.749154f, 0.793701f, 0.793701f, 0.840897f,
    0.840897f, 0.840897f, 0.890899f, 0.890899f, 0.890899f, 0.943874f, 0.943874f, 1.000000f,
};

// Fixed detune spread, scaled in DetuneVoie. Entries stay between -1 and 1, so an amount of 1
// shifts an oscillator by less than 1 %.
const float CVoie::sTableDetune[32] = {
    -0.6813f, -0.3795f, 0.8318f, -0.1934f, 0.7095f, -0.4289f, -0.3046f, 0.1897f,
    0.1934f,  -0.6822f, -0.3028f, 0.5417f, -0.1509f, 0.3412f, 0.6979f, -0.3784f,
    0.8600f,  0.8537f,  0.5936f,  0.4966f, 0.8998f,  0.8216f, 0.6449f, -0.8180f,
    -0.6602f, -0.3420f, 0.5028f,  0.2897f, 0.3412f,  -0.5341f, 0.7271f, -0.3093f,
};

namespace {

// Local output numbers of an analog oscillator behind its first five voice ids.
constexpr int kSortiesOscillateur[5] = {3, 0, 2, 1, 4};

// Which analog oscillator and output a voice output id names. sortie 5 is the sync
// output. False when the id names no analog oscillator output.
bool DecodeOscillateur(long id, int& osc, int& sortie)
{
    // Oscillator 0 owns ids 0 to 5, oscillator 1 owns 6 to 12 with one extra output, and
    // oscillators 2 to 8 own six ids each from 13 to 54.
    if (id < 0 || id > 54)
        return false;
    if (id <= 5)
    {
        osc = 0;
        sortie = id == 5 ? 5 : kSortiesOscillateur[id];
        return true;
    }
    if (id <= 12)
    {
        osc = 1;
        const long r = id - 6;
        // Id 11 is the sync output; id 12 is local output 6, which no other oscillator's ids can
        // name.
        sortie = r < 5 ? kSortiesOscillateur[r] : (r == 5 ? 5 : 6);
        return true;
    }
    // Id 20 gives (20 - 13) / 6 = 1, so oscillator 3, with remainder 1, so local output 0.
    osc = 2 + static_cast<int>((id - 13) / 6);
    const long r = (id - 13) % 6;
    sortie = r < 5 ? kSortiesOscillateur[r] : 5;
    return true;
}

int IndexTable(float x, float pas, int dernier)
{
    const float k = x / pas;
    // Written as a negation so that NaN also yields 0. Both bounds are tested before the cast,
    // because converting an out-of-range float to int is undefined.
    if (!(k > 0.0f))
        return 0;
    if (k >= static_cast<float>(dernier))
        return dernier;
    return static_cast<int>(k);
}

} // namespace

CVoie::CVoie() {}

CVoie::~CVoie() {}

// Every module in the fixed arrays is initialized, while the counts reset here say how many of
// them the render path runs. detune is also kept raw in mDetuneVoie, because DetuneVoie scales it
// again later.
int CVoie::Init(float freqEch, int numeroVoie, float detune, CSynthetiseur* synth, CBufferPoolAudio* pool)
{
    mNumeroVoie = numeroVoie;
    mSynthetiseur = synth;
    mDetuneVoie = detune;
    mNbAdsr = 0;
    mNbEnv4Points = 0;
    mNbVca = 0;
    mNbOscillateurTable = 0;
    mNbOscillateurDSP = 0;
    mNbLfo = 0;
    mNbFiltre = 0;
    mNbMixer = 0;
    for (int k = 0; k < kNbOscillateurDSP; ++k)
        mOscillateurDSP[k].Init(numeroVoie, k + 1, pool);
    for (int k = 0; k < kNbOscillateurTable; ++k)
        mOscillateurTable[k].Init(k + 1, pool);
    // With range 4 (times 2) and coarse 0.5, an analog oscillator lands on mFrequenceBase; range 3
    // puts a table oscillator one octave below. These values are only stored here:
    // ProgrammeOscillateurFreq is what sends a frequency to an oscillator.
    for (int k = 0; k < kNbOscillateurDSP; ++k)
    {
        mRangeOsc[k] = 4;
        mCoarseOsc[k] = 0.5f;
        mFineOsc[k] = 1.0f;
    }
    for (int k = 0; k < kNbOscillateurTable; ++k)
    {
        mRangeOscTable[k] = 3;
        mCoarseOscTable[k] = 0.5f;
        mFineOscTable[k] = 1.0f;
    }
    // A detune of 1 gives 1.0001. DetuneVoie replaces this factor with one that depends on its
    // amount.
    mFacteurDetune = detune * 1e-4f + 1.0f;
    mTuneGeneral = 1.0f;
    mNoise.Init(pool);
    mPanoramic.Init(pool);
    for (CVca& v : mVca)
        v.Init(pool);
    for (CAdsr& a : mAdsr)
        a.Init(pool);
    for (CEnv4Points& e : mEnv4Points)
        e.Init(pool);
    for (CLfo& l : mLfo)
        l.Init(pool);
    for (CFiltrage& f : mFiltre)
        f.Init(freqEch, pool);
    mMixer.Init(pool);
    mDemiTon = std::pow(2.0, 1.0 / 12.0);
    for (int k = 0; k < 49; ++k)
    {
        sTableAccordDemi[k] = static_cast<float>(std::pow(2.0, (k - 24) / 12.0));
        sOscTableAccord[k] = static_cast<float>(std::pow(2.0, (k - 36) / 12.0));
    }
    mFrequenceBase = 261.62f;
    return 0;
}

// Closes all modules whatever the counts say, since Init prepared them all.
void CVoie::Fin()
{
    for (COscillateurDSP& o : mOscillateurDSP)
        o.Fin();
    for (COscillateurTable& o : mOscillateurTable)
        o.Fin();
    mNoise.Fin();
    mPanoramic.Fin();
    for (CVca& v : mVca)
        v.Fin();
    for (CAdsr& a : mAdsr)
        a.Fin();
    for (CEnv4Points& e : mEnv4Points)
        e.Fin();
    for (CLfo& l : mLfo)
        l.Fin();
    for (CFiltrage& f : mFiltre)
        f.Fin();
    mMixer.Fin();
}

// mFreqEch must hold the new rate before this call: the filters receive it as an argument and the
// amplifiers read it themselves.
void CVoie::ChgtFreq()
{
    for (COscillateurDSP& o : mOscillateurDSP)
        o.ChgtFreq();
    for (COscillateurTable& o : mOscillateurTable)
        o.ChgtFreq();
    mNoise.ChgtFreq();
    mPanoramic.ChgtFreq();
    for (CVca& v : mVca)
        v.ChgtFreq();
    for (CAdsr& a : mAdsr)
        a.ChgtFreq();
    for (CEnv4Points& e : mEnv4Points)
        e.ChgtFreq();
    for (CLfo& l : mLfo)
        l.ChgtFreq();
    for (CFiltrage& f : mFiltre)
        f.ChgtFreq(mFreqEch);
    mMixer.ChgtFreq();
}

// Runs when the voice goes from silent to playing. Modules are started without an OnOff test, so
// one that gets connected while the voice plays is already in kEtatMarche.
void CVoie::Demarre()
{
    for (int k = 0; k < mNbOscillateurDSP; ++k)
        mOscillateurDSP[k].Actif(kEtatMarche);
    for (int k = 0; k < mNbOscillateurTable; ++k)
        mOscillateurTable[k].Actif(kEtatMarche);
    for (int k = 0; k < mNbVca; ++k)
        mVca[k].SetActif(kEtatMarche);
    for (int k = 0; k < mNbFiltre; ++k)
        mFiltre[k].set_etat(kEtatMarche);
}

// The opposite transition. Modules whose OnOff is false are passed over; for oscillators and
// amplifiers, the render loops skip them by the same test.
void CVoie::Arrete()
{
    for (int k = 0; k < mNbOscillateurDSP; ++k)
        if (mOscillateurDSP[k].OnOff())
            mOscillateurDSP[k].Actif(kEtatArret);
    for (int k = 0; k < mNbOscillateurTable; ++k)
        if (mOscillateurTable[k].OnOff())
            mOscillateurTable[k].Actif(kEtatArret);
    for (int k = 0; k < mNbVca; ++k)
        if (mVca[k].OnOff())
            mVca[k].SetActif(kEtatArret);
    for (int k = 0; k < mNbFiltre; ++k)
        if (mFiltre[k].OnOff())
            mFiltre[k].set_etat(kEtatArret);
}

// One block of this voice alone. Filters run in index order, so the second can use what the first
// has just written. mTravail is scratch space shared by filters and amplifiers, so nothing in it
// may be expected to last from one call to the next.
void CVoie::Gestion()
{
    if (GestionAvantFiltres() == 0)
        return;
    for (int k = 0; k < mNbFiltre; ++k)
        mFiltre[k].Filtrage(mTravail);
    GestionApresFiltres();
}

// Returns 1 when the rest of the block must be computed and 0 when the voice is silent. Envelopes
// come first because their states decide this, and because later modules may be modulated by their
// outputs.
int CVoie::GestionAvantFiltres()
{
    int actives = 0;
    // Type 4 runs two CAdsr and two CEnv4Points whatever the counts say, but only mAdsr[0] and
    // mEnv4Points[1] keep the voice alive. For the other types, any envelope that is neither
    // finished nor off does.
    if (mType == 4)
    {
        const int adsr1 = mAdsr[0].GestionAdsr();
        mAdsr[1].GestionAdsr();
        mEnv4Points[0].Gestion();
        const int env2 = mEnv4Points[1].Gestion();
        // If mAdsr[0] is at kFini while mEnv4Points[1] still runs, actives is 1 and the voice goes
        // on; if only mAdsr[1] still runs, it is 0 and the voice stops.
        actives = (adsr1 != CAdsr::kFini && adsr1 != CAdsr::kEteint) +
                  (env2 != CEnv4Points::kFini && env2 != CEnv4Points::kEteint);
    }
    else
    {
        for (int k = 0; k < mNbAdsr; ++k)
        {
            const int e = mAdsr[k].GestionAdsr();
            actives += e != CAdsr::kFini && e != CAdsr::kEteint;
        }
        for (int k = 0; k < mNbEnv4Points; ++k)
        {
            const int e = mEnv4Points[k].Gestion();
            actives += e != CEnv4Points::kFini && e != CEnv4Points::kEteint;
        }
    }

    // mJoue holds the previous block's decision, so Demarre and Arrete run on a change only.
    if (actives > 0)
    {
        if (mJoue == 0)
            Demarre();
        mJoue = 1;
    }
    else
    {
        if (mJoue == 1)
            Arrete();
        mJoue = 0;
    }

    // Placed before the silent exit, so that the LFOs keep advancing between notes.
    for (int k = 0; k < mNbLfo; ++k)
        if (mLfo[k].OnOff())
            mLfo[k].GestionLfo(-1);

    if (mJoue == 0)
        return 0;

    // Order matters between oscillators: a lower-numbered source has already written this block,
    // while a higher-numbered one still holds its previous block.
    for (int k = 0; k < mNbOscillateurDSP; ++k)
        if (mOscillateurDSP[k].OnOff())
            mOscillateurDSP[k].Synthese();
    for (int k = 0; k < mNbOscillateurTable; ++k)
        if (mOscillateurTable[k].OnOff())
            mOscillateurTable[k].Synthese();
    if (mNoise.OnOff())
        mNoise.GestionNoise(-1);
    // Mixed after the oscillators and the noise, so that their samples belong to the same block.
    if (mNbMixer > 0)
        mMixer.Mixage();
    return 1;
}

// There is no test of mJoue here: call it only after GestionAvantFiltres has returned 1 and the
// filters have run. The panner comes last so that it can use the amplifiers' output of this block.
void CVoie::GestionApresFiltres()
{
    for (int k = 0; k < mNbVca; ++k)
        if (mVca[k].OnOff())
            mVca[k].GestionVca(mTravail);
    if (mNbPanoramic > 0)
        mPanoramic.Mixage();
}

// Acts on all envelopes and analog oscillators, even beyond the counts. Table oscillators and LFOs
// are not restarted.
void CVoie::ReStart()
{
    for (CAdsr& a : mAdsr)
        a.ReStart();
    for (CEnv4Points& e : mEnv4Points)
        e.ReStart();
    for (COscillateurDSP& o : mOscillateurDSP)
        o.Restart();
}

// The mixer receives this and the pedal events as well as the envelopes, for it has a trigger
// input of its own (115).
void CVoie::AllNoteOff()
{
    for (CAdsr& a : mAdsr)
        a.AllNoteOff();
    for (CEnv4Points& e : mEnv4Points)
        e.AllNoteOff();
    mMixer.AllNoteOff();
}

// Goes to the envelopes only; the mixer is not told.
void CVoie::ReleaseOn(int on)
{
    for (CAdsr& a : mAdsr)
        a.ReleaseOn(on);
    for (CEnv4Points& e : mEnv4Points)
        e.ReleaseOn(on);
}

void CVoie::SustainPedal(int on)
{
    for (CAdsr& a : mAdsr)
        a.SustainPedal(on);
    for (CEnv4Points& e : mEnv4Points)
        e.SustainPedal(on);
    mMixer.SustainPedal(on);
}

void CVoie::KeybHold(int on)
{
    for (CAdsr& a : mAdsr)
        a.HoldPedal(on);
    for (CEnv4Points& e : mEnv4Points)
        e.HoldPedal(on);
    mMixer.HoldPedal(on);
}

// Type 4 changes which envelopes keep the voice alive, the coarse-tune tables of the analog
// oscillators and the way the amplifiers combine modulation. Coarse ratios already stored are not
// converted: OscillateurCoarseTune must be called again for them to follow the new type.
void CVoie::SetType(int type)
{
    mType = type;
    for (CAdsr& a : mAdsr)
        a.set_Type(type);
    for (CFiltrage& f : mFiltre)
        f.set_Type(type);
    for (CVca& v : mVca)
        v.setType(type);
}

// Multiplies the base frequency by the range's octave factor, the coarse ratio, the fine ratio,
// the voice detune and the general tune. With range 4, coarse 0.5 and fine 1, the result before
// detune and tune is 261.62 * 2 * 0.5 = 261.62. basse may be null.
float CVoie::FrequenceOscillateur(int osc, int kind, int* basse) const
{
    const bool table = kind == 1;
    const int r = table ? mRangeOscTable[osc] : mRangeOsc[osc];
    const float c = table ? mCoarseOscTable[osc] : mCoarseOsc[osc];
    const float f = table ? mFineOscTable[osc] : mFineOsc[osc];
    float freq;
    int bas = 0;
    switch (r)
    {
    case 0:
        // The low range ignores mFrequenceBase: coarse 1 and fine 1 give 7.718 - 1.8616 = 5.8564.
        // The flag tells the oscillator that it is in this range.
        freq = c * 7.718f * f - 1.8616f;
        bas = 1;
        break;
    case 1:
        freq = f * mFrequenceBase * 0.25f * c;
        break;
    case 2:
        freq = f * mFrequenceBase * 0.5f * c;
        break;
    case 4:
        freq = f * mFrequenceBase * 2.0f * c;
        break;
    case 5:
        freq = f * mFrequenceBase * 4.0f * c;
        break;
    // Range 3 and any unlisted value leave the base frequency without an octave shift.
    default:
        freq = f * mFrequenceBase * c;
        break;
    }
    if (basse != nullptr)
        *basse = bas;
    return freq * mFacteurDetune * mTuneGeneral;
}

// The tuning setters of this voice all end here. kind 1 selects a table oscillator and any other
// value an analog one; osc indexes the arrays directly, so it must be valid for that kind.
void CVoie::ProgrammeOscillateurFreq(int osc, int kind)
{
    int bas = 0;
    const float freq = FrequenceOscillateur(osc, kind, &bas);
    if (kind == 1)
        mOscillateurTable[osc].SetFreq(freq, bas);
    else
        mOscillateurDSP[osc].SetFreq(freq, bas);
}

// All oscillators are reprogrammed, even those beyond the counts, so that one brought into use
// later already has the right pitch.
void CVoie::TuneGeneral(float tune)
{
    mTuneGeneral = tune;
    for (int k = 0; k < kNbOscillateurDSP; ++k)
        ProgrammeOscillateurFreq(k, 0);
    for (int k = 0; k < kNbOscillateurTable; ++k)
        ProgrammeOscillateurFreq(k, 1);
    for (CFiltrage& f : mFiltre)
        f.set_tune(tune);
}

// Two spreads are combined: one factor for the whole voice, from mDetuneVoie, and one per
// oscillator, from sTableDetune. An amount of 0 brings all these factors back to 1. The first
// argument is unused.
void CVoie::DetuneVoie(float, float amount)
{
    const float d = mDetuneVoie;
    mFacteurDetune = amount * d * 0.00025f + 1.0f;
    for (int i = 0; i < kNbOscillateurDSP; ++i)
    {
        // 9 and 32 share no factor, so 32 consecutive voice numbers start at 32 different entries.
        // Voice 3, oscillator 2 reads entry 29, -0.5341; an amount of 1 gives a factor of
        // 0.994659.
        const int j = (mNumeroVoie * 9 + i) % 32;
        const float facteur = sTableDetune[j] * (amount * 0.01f) + 1.0f;
        mOscillateurDSP[i].Bruit(2.0f, 0.00002f);
        mOscillateurDSP[i].DetuneOscillateur(facteur);
    }
    for (int i = 0; i < kNbOscillateurTable; ++i)
    {
        const int j = (mNumeroVoie * 9 + i) % 32;
        const float facteur = sTableDetune[j] * (amount * 0.01f) + 1.0f;
        mOscillateurTable[i].Bruit(2.0f, 0.00002f);
        mOscillateurTable[i].DetuneOscillateur(facteur);
    }
    // The voice factor is part of the computed frequency, so it takes effect only once each
    // oscillator is reprogrammed.
    for (int k = 0; k < kNbOscillateurDSP; ++k)
        ProgrammeOscillateurFreq(k, 0);
    for (int k = 0; k < kNbOscillateurTable; ++k)
        ProgrammeOscillateurFreq(k, 1);
    // The filters get the general tune and the voice detune as one product, so mTuneGeneral must
    // be up to date. With amount and detune both at 1, the detune part is 1.05.
    for (CFiltrage& f : mFiltre)
        f.set_tune(mTuneGeneral * (amount * d * 0.05f + 1.0f));
}

void CVoie::OscillateurRange(int osc, int kind, int range)
{
    if (kind == 1)
        mRangeOscTable[osc] = range;
    else
        mRangeOsc[osc] = range;
    ProgrammeOscillateurFreq(osc, kind);
}

// f is a ratio, not an offset: 1 leaves the pitch unchanged.
void CVoie::OscillateurFineTune(int osc, int kind, float f)
{
    if (kind == 1)
        mFineOscTable[osc] = f;
    else
        mFineOsc[osc] = f;
    ProgrammeOscillateurFreq(osc, kind);
}

// x runs from 0 to 1 and is turned into a stored ratio; values outside, and NaN, fall on the end
// entries through IndexTable. For type 4 the travel splits at 0.503937: x = 0.5 reads the last
// entry of the lower table, 1.0, and x = 1 the last of the upper one, 3.999991.
void CVoie::OscillateurCoarseTune(int osc, int kind, float x)
{
    // In 48 semitone steps, a table oscillator is at ratio 1 for x = 0.75 (index 36), and an
    // analog one for x = 0.5 (index 24).
    if (kind == 1)
        mCoarseOscTable[osc] = sOscTableAccord[IndexTable(x * 48.0f, 1.0f, 48)];
    else if (mType != 4)
        mCoarseOsc[osc] = sTableAccordDemi[IndexTable(x * 48.0f, 1.0f, 48)];
    else if (x >= 0.503937f)
        mCoarseOsc[osc] = _HalcynCourseTuneUp[IndexTable(x - 0.503937f, 0.00787401f, 63)];
    else
        mCoarseOsc[osc] = _HalcynCourseTuneDown[IndexTable(x, 0.00787401f, 63)];
    ProgrammeOscillateurFreq(osc, kind);
}

void CVoie::OscillateurWidth(int osc, int kind, float w)
{
    if (kind == 1)
        mOscillateurTable[osc].SetWidth(w);
    else
        mOscillateurDSP[osc].SetWidth(w);
}

// Applies to all analog oscillators of the voice at once; table oscillators have no such setting
// here.
void CVoie::OscillateurTypeMateriel(int type)
{
    for (COscillateurDSP& o : mOscillateurDSP)
        o.ChangementMateriel(type);
}

// More than a lookup: a non-null result means that the output has been taken for a new reader,
// which the modules count. Each successful call therefore needs a LibereAdresseSortie with the
// same id, except for the ids that stay taken.
Buffer_Audio* CVoie::RechercheAdresseSortie(long id)
{
    int osc = 0, sortie = 0;
    if (DecodeOscillateur(id, osc, sortie))
        return sortie == 5 ? mOscillateurDSP[osc].GetAdrOutputSynchro() : mOscillateurDSP[osc].GetAdrOutput(sortie);
    CSynthetiseur* s = mSynthetiseur;
    switch (id)
    {
    case 55:
    case 56:
    case 57:
    case 58:
        return mOscillateurTable[id - 55].GetAdrOutput();
    case 59:
    case 60:
        return mFiltre[id - 59].GetAdrOutput();
    case 62:
    case 63:
    case 64:
    case 65:
    case 66:
    case 67:
        return mAdsr[id - 62].GetAdrOutput();
    case 70:
    case 71:
        return mEnv4Points[id - 70].GetAdrOutput();
    case 72:
    case 73:
        // Only the direct output of an amplifier has an id; its low-passed output cannot be
        // reached by number.
        return mVca[id - 72].GetAdrOutput(CVca::kSortie1);
    case 74:
        return mPanoramic.GetAdrOutputLeft();
    case 75:
        return mPanoramic.GetAdrOutputRight();
    case 78:
        return mNoise.GetAdrOutput(CNoise::kSortieBruit);
    case 95:
    case 96:
    case 97:
        // Ids 95 to 107 name synthesizer outputs and yield null when the voice has no synthesizer.
        // The LFOs and noise are common to all voices, whereas the zone outputs are asked for by
        // voice number.
        return s != nullptr ? s->mLfo[id - 95].GetAdrOutput(CLfo::kSomme) : nullptr;
    case 98:
        return s != nullptr ? s->mNoise.GetAdrOutput(CNoise::kSortieBruit) : nullptr;
    case 99:
        return s != nullptr ? s->mNoise.GetAdrOutput(CNoise::kSortieRose) : nullptr;
    case 100:
        return s != nullptr ? s->mZoneMulti.GetAdrOutput(CZoneMulti::kSortieSuivi1, mNumeroVoie) : nullptr;
    case 102:
        return s != nullptr ? s->mZoneMulti.GetAdrOutput(CZoneMulti::kSortieGate, mNumeroVoie) : nullptr;
    case 104:
        return s != nullptr ? s->mZoneMulti.GetAdrOutput(CZoneMulti::kSortieVelocite, mNumeroVoie) : nullptr;
    case 105:
        return s != nullptr ? s->mZoneMulti.GetAdrOutput(CZoneMulti::kSortieAfterTouch, mNumeroVoie) : nullptr;
    case 106:
        return s != nullptr ? s->mZoneMulti.GetAdrOutput(CZoneMulti::kSortieMolette, mNumeroVoie) : nullptr;
    case 107:
        return s != nullptr ? s->mZoneMulti.GetAdrOutput(CZoneMulti::kSortiePitchBend, mNumeroVoie) : nullptr;
    case 111:
        return mMixer.GetAdrOutput();
    default:
        // 91 to 94 would name outputs that synthesizer LFO 1 does not have: they yield
        // nothing, like every id outside the table.
        return nullptr;
    }
}

// Mirrors RechercheAdresseSortie: an id added there needs its release here, or its output stays
// taken.
void CVoie::LibereAdresseSortie(long id)
{
    int osc = 0, sortie = 0;
    if (DecodeOscillateur(id, osc, sortie))
    {
        mOscillateurDSP[osc].LibereAdrOutput(sortie);
        return;
    }
    CSynthetiseur* s = mSynthetiseur;
    switch (id)
    {
    case 55:
    case 56:
    case 57:
    case 58:
        mOscillateurTable[id - 55].LibereAdrOutput();
        break;
    case 59:
    case 60:
        mFiltre[id - 59].LibereAdrOutput();
        break;
    case 62:
    case 63:
    case 64:
    case 65:
    case 66:
    case 67:
        mAdsr[id - 62].LibereAdrOutput();
        break;
    case 70:
    case 71:
        mEnv4Points[id - 70].LibereAdrOutput();
        break;
    case 72:
    case 73:
        mVca[id - 72].LibereAdrOutput(CVca::kSortie1);
        break;
    case 74:
        mPanoramic.LibereAdrOutputLeft();
        break;
    case 75:
        mPanoramic.LibereAdrOutputRight();
        break;
    case 78:
        mNoise.LibereAdrOutput(CNoise::kSortieBruit);
        break;
    case 95:
    case 96:
    case 97:
        if (s != nullptr)
            s->mLfo[id - 95].LibereAdrOutput(CLfo::kSomme);
        break;
    case 98:
        if (s != nullptr)
            s->mNoise.LibereAdrOutput(CNoise::kSortieBruit);
        break;
    case 99:
        if (s != nullptr)
            s->mNoise.LibereAdrOutput(CNoise::kSortieRose);
        break;
    case 100:
        if (s != nullptr)
            s->mZoneMulti.LibereAdrOutput(CZoneMulti::kSortieSuivi1, mNumeroVoie);
        break;
    case 102:
        if (s != nullptr)
            s->mZoneMulti.LibereAdrOutput(CZoneMulti::kSortieGate, mNumeroVoie);
        break;
    case 107:
        if (s != nullptr)
            s->mZoneMulti.LibereAdrOutput(CZoneMulti::kSortiePitchBend, mNumeroVoie);
        break;
    case 111:
        mMixer.LibereAdrOutput();
        break;
    default:
        // 104, 105 and 106 stay taken once taken; other ids name nothing.
        break;
    }
}

// Input numbers form regular groups, decoded by division, followed by single cases. code
// identifies the source on inputs that accept several, so that its amount can be set and the
// source removed later; inputs holding one source ignore it. Unlisted numbers do nothing.
void CVoie::InitAdresseEntree(int input, UBuffer buffer, int code)
{
    Buffer_Audio* b = buffer.audio;
    // Four inputs per analog oscillator, in the order FM, PWM, sync, AM. The range ends at 9, so
    // oscillator 2 has only FM and PWM: input 9 gives 9 / 4 = 2 and remainder 1, its PWM.
    if (input >= 0 && input <= 9)
    {
        COscillateurDSP& o = mOscillateurDSP[input / 4];
        switch (input % 4)
        {
        case 0:
            o.SetAdrBufferInputModulationFM(b, code);
            break;
        case 1:
            o.SetAdrBufferInputModulationPWM(b, code);
            break;
        case 2:
            o.SetAdrBufferInputSynchro(b);
            break;
        default:
            o.SetAdrBufferInputModulationAM(b, code);
            break;
        }
        return;
    }
    // Two inputs per table oscillator: 34 gives (34 - 29) / 2 = 2 with an odd offset, so PWM of
    // oscillator 2.
    if (input >= 29 && input <= 36)
    {
        COscillateurTable& o = mOscillateurTable[(input - 29) / 2];
        if ((input - 29) % 2 == 0)
            o.SetAdrBufferInputModulationFM(b, code);
        else
            o.SetAdrBufferInputModulationPWM(b, code);
        return;
    }
    // Local filter input for each of the three numbers of a filter: input 40 is filter 1, local
    // input 2. The same table stands in LibereAdresseEntree and SetAmountEntree, and the three
    // must agree.
    static const int kEntreesFiltre[3] = {2, 0, 1};
    if (input >= 37 && input <= 42)
    {
        mFiltre[(input - 37) / 3].SetAdrBufferInput(kEntreesFiltre[(input - 37) % 3], b, code);
        return;
    }
    // Each envelope has its trigger first, then four modulation inputs: input 48 has offset 2,
    // hence entry 1 of this table, local number 11.
    static const int kModulationsAdsr[4] = {10, 11, 12, 9};
    if (input >= 46 && input <= 55)
    {
        CAdsr& a = mAdsr[(input - 46) / 5];
        const int r = (input - 46) % 5;
        if (r == 0)
            a.SetAdrBufferTrigg(b);
        else
            a.SetAdrModulation(kModulationsAdsr[r - 1], b, code);
        return;
    }
    switch (input)
    {
    case 86:
    case 88:
        mEnv4Points[(input - 86) / 2].SetAdrBufferTrigg(b);
        break;
    case 87:
    case 89:
        mEnv4Points[(input - 87) / 2].SetAdrBufferModulation(b, code);
        break;
    case 90:
    case 94:
        mVca[(input - 90) / 4].SetAdrBufferInput(CVca::kEntree1, b);
        break;
    case 91:
    case 95:
        mVca[(input - 91) / 4].SetAdrBufferInput(CVca::kEntree2, b);
        break;
    case 92:
    case 96:
        mVca[(input - 92) / 4].SetAdrModulation(b, code);
        break;
    case 97:
        mPanoramic.SetAdrBufferInput(b);
        break;
    case 98:
        mPanoramic.SetAdrBufferMod(b, code);
        break;
    case 111:
    case 112:
    case 113:
    case 114:
        mMixer.SetAdrBufferInput(input - 111, b);
        break;
    case 115:
        mMixer.SetAdrBufferTrigg(b);
        break;
    case 116:
        mMixer.SetAdrBufferModAC(b, code);
        break;
    case 117:
        mMixer.SetAdrBufferModBD(b, code);
        break;
    default:
        break;
    }
}

// Must decode numbers exactly as InitAdresseEntree does, or a release would reach another module
// than the connection did. code must be the one given when connecting.
void CVoie::LibereAdresseEntree(int input, int code)
{
    if (input >= 0 && input <= 9)
    {
        COscillateurDSP& o = mOscillateurDSP[input / 4];
        switch (input % 4)
        {
        case 0:
            o.LibereAdrInputModulationFM(code);
            break;
        case 1:
            o.LibereAdrInputModulationPWM(code);
            break;
        case 2:
            o.LibereAdrInputSynchro();
            break;
        default:
            o.LibereAdrInputModulationAM(code);
            break;
        }
        return;
    }
    if (input >= 29 && input <= 36)
    {
        COscillateurTable& o = mOscillateurTable[(input - 29) / 2];
        if ((input - 29) % 2 == 0)
            o.LibereAdrInputModulationFM(code);
        else
            o.LibereAdrInputModulationPWM(code);
        return;
    }
    static const int kEntreesFiltre[3] = {2, 0, 1};
    if (input >= 37 && input <= 42)
    {
        mFiltre[(input - 37) / 3].LibereAdrInput(kEntreesFiltre[(input - 37) % 3], code);
        return;
    }
    if (input >= 46 && input <= 55)
    {
        // The envelope's modulation inputs have no give-back and no effect; only the
        // trigger is disconnected.
        if ((input - 46) % 5 == 0)
            mAdsr[(input - 46) / 5].LibereAdrTrigg();
        return;
    }
    switch (input)
    {
    case 86:
    case 88:
        mEnv4Points[(input - 86) / 2].LibereAdrTrigg();
        break;
    case 87:
    case 89:
        mEnv4Points[(input - 87) / 2].LibereAdrBufferModulation(code);
        break;
    case 90:
    case 94:
        mVca[(input - 90) / 4].LibereAdrInput(CVca::kEntree1);
        break;
    case 91:
    case 95:
        mVca[(input - 91) / 4].LibereAdrInput(CVca::kEntree2);
        break;
    case 92:
    case 96:
        mVca[(input - 92) / 4].LibereAdrModulation(code);
        break;
    case 97:
        mPanoramic.LibereAdrBufferInput();
        break;
    case 98:
        mPanoramic.LibereAdrBufferMod(code);
        break;
    case 111:
    case 112:
    case 113:
    case 114:
        mMixer.LibereAdrInput(input - 111);
        break;
    case 115:
        mMixer.LibereAdrTrigg();
        break;
    case 116:
        mMixer.LibereAdrBufferModAC(code);
        break;
    case 117:
        mMixer.LibereAdrBufferModBD(code);
        break;
    default:
        break;
    }
}

// Takes the output first, because the input needs its address. The connection's code is source +
// offset, so one source can have distinct connections: source 62 with offset 100 is known as 162.
// A source that yields null connects nothing, and the result is 0 in either case.
int CVoie::ValideConnection(int source, int offset, int input)
{
    Buffer_Audio* b = RechercheAdresseSortie(source);
    if (b != nullptr)
    {
        UBuffer u;
        u.audio = b;
        InitAdresseEntree(input, u, source + offset);
    }
    return 0;
}

// Needs the same source and offset as ValideConnection, since the code is rebuilt from them.
// Negative numbers are ignored.
void CVoie::LibereConnectionEntree(int input, int source, int offset)
{
    if (input < 0 || source < 0)
        return;
    // The input lets go first, so that no module still points at the output when it is released.
    LibereAdresseEntree(input, source + offset);
    LibereAdresseSortie(source);
}

// Changes the amount of an existing connection; for amplifier modulation, a code not yet connected
// is ignored, so connect first. p and q both reach the FM inputs of analog oscillators, and p
// alone serves as the amplifier's decibel flag. Sync and trigger inputs, like those of the CAdsr
// envelopes, have no amount here.
void CVoie::SetAmountEntree(int input, int source, int offset, float amount, int p, int q)
{
    const int code = source + offset;
    if (input >= 0 && input <= 9)
    {
        COscillateurDSP& o = mOscillateurDSP[input / 4];
        switch (input % 4)
        {
        case 0:
            o.SetAmountFM(code, amount, p, q);
            break;
        case 1:
            o.SetAmountPWM(code, amount);
            break;
        case 3:
            o.SetAmountAM(code, amount);
            break;
        default:
            break;
        }
        return;
    }
    if (input >= 29 && input <= 36)
    {
        COscillateurTable& o = mOscillateurTable[(input - 29) / 2];
        if ((input - 29) % 2 == 0)
            o.SetAmountFM(code, amount);
        else
            o.SetAmountPWM(code, amount);
        return;
    }
    static const int kEntreesFiltre[3] = {2, 0, 1};
    if (input >= 37 && input <= 42)
    {
        mFiltre[(input - 37) / 3].SetAmount(code, amount, kEntreesFiltre[(input - 37) % 3]);
        return;
    }
    switch (input)
    {
    case 87:
    case 89:
        mEnv4Points[(input - 87) / 2].SetAmount(code, amount);
        break;
    // The amplifier's audio inputs hold one source each, so the amount belongs to the input and
    // needs no code.
    case 90:
    case 94:
        mVca[(input - 90) / 4].set_AmountIn1(amount);
        break;
    case 91:
    case 95:
        mVca[(input - 91) / 4].set_AmountIn2(amount);
        break;
    case 92:
    case 96:
        mVca[(input - 92) / 4].set_AmountAm(code, amount, p);
        break;
    case 97:
        mPanoramic.SetAmountInput(amount);
        break;
    case 98:
        mPanoramic.SetAmountMod(code, amount);
        break;
    case 111:
    case 112:
    case 113:
    case 114:
        mMixer.SetInputAmount(input - 111, amount);
        break;
    case 116:
        mMixer.SetModACAmount(code, amount);
        break;
    case 117:
        mMixer.SetModBDAmount(code, amount);
        break;
    default:
        break;
    }
}
