/*
 * Each block, Mixage turns trigger levels into stage changes, finds the envelope's point, adds the
 * diagonal modulation, glides towards the result and sums the connected inputs with weights fixed
 * for the block. Entry 0 of mBufferX and mBufferY holds the envelope's point and persists between
 * blocks, because a release starts from it. Init must come first, as it takes those two blocks
 * from the pool. While the output has no user, Mixage returns at once and envelope time stands
 * still.
 */
#include "QuenvarLibAudio/Commun/MixerVN.h"

#include "Lumvane/Assertions.h"
#include "QuenvarLibAudio/Commun/Enveloppes.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"
#include "QuenvarLibAudio/Commun/PointFixe.h"

#include <climits>
#include <cmath>

// Indexed by the repeat setting. A counter rising from 0 does not meet -1, so setting 0 loops
// until release.
const int CMixerVN::kLoopLimit[8] = {-1, 1, 2, 3, 4, 5, 6, 7};
// Stage entered after stage 2, by loop mode: hold point 3 (11), restart at stage 0, 1 or 2, or run
// backward from 5.
const int CMixerVN::kLoopForward[7] = {11, 0, 1, 2, 5, 5, 5};
// Backward stage after which modes 4 to 6 turn round. 11 matches no backward stage, so a run whose
// mode drops below 4 midway continues through stage 7.
const int CMixerVN::kLoopBackward[7] = {11, 11, 11, 11, 7, 6, 5};

namespace {

// Line numbers the mixer's assertion messages carry.
constexpr unsigned kLignePoint = 300;
constexpr unsigned kLigneTemps = 307;
constexpr unsigned kLigneMinimale = 415;

// Diagonal axes: -pi/4 in single precision, scaled by the square root of two.
const float kAngleDiagonale = -0.785375f;
const float kCosDiagonale = static_cast<float>(std::sqrt(2.0) * std::cos(static_cast<double>(kAngleDiagonale)));
const float kSinDiagonale = static_cast<float>(std::sqrt(2.0) * std::sin(static_cast<double>(kAngleDiagonale)));

inline float Limite01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

CMixerVN::CMixerVN() = default;

CMixerVN::~CMixerVN() = default;

int CMixerVN::Init(CBufferPoolAudio* pool)
{
    mPool = pool;
    mSustainPedal = 0;
    mHold = 0;
    mReleaseEnAttente = 0;
    for (int i = 0; i < 4; ++i)
    {
        mEntrees[i] = nullptr;
        mConnectee[i] = false;
        mAmountEntree[i] = 1.0f;
    }
    mNbEntrees = 0;
    mUtilisateurs = 0;
    mAmountSortie = 1.0f;
    mBufferX.data = pool->getBuffer();
    mBufferY.data = pool->getBuffer();
    mBufferX.utilisation = MINIMALE;
    mBufferY.utilisation = MINIMALE;
    mBufferX.data[0] = 0.0f;
    mBufferY.data[0] = 0.0f;
    ChgtFreq();
    mXLisse = 0.0f;
    mYLisse = 0.0f;
    mModAC.Vide();
    mModBD.Vide();
    return 0;
}

void CMixerVN::ChgtFreq()
{
    // The glide is applied once per 32-sample block, hence n = 32; the global rate must already be
    // set.
    mCoefLissage = CoefficientGlissement(5.0f, 32.0f);
}

void CMixerVN::Fin() {}

void CMixerVN::SetPosition(float x, float y)
{
    mPositionX = x;
    mPositionY = y;
}

void CMixerVN::SetEnvPosition(int point, float x, float y)
{
    if (!((point >= 0) && (point < 5)))
        ::quenvar::detail::failedAssertion(__FILE__, kLignePoint, "(point>=0) && (point<5)");
    mPointX[point] = x;
    mPointY[point] = y;
}

void CMixerVN::SetEnvTime(int id, float ms)
{
    if (!((id >= 0) && (id < 5)))
        ::quenvar::detail::failedAssertion(__FILE__, kLigneTemps, "(id>=0) && (id<5)");
    mTemps[id] = ms;
}

void CMixerVN::SetLoopMode(float mode)
{
    mLoopMode = BorneReglage(mode, 6);
}

void CMixerVN::SetLoopRepeat(float repeat)
{
    mRepeat = BorneReglage(repeat, 7);
}

void CMixerVN::HoldPedal(int on)
{
    mHold = on;
    if (on == 0 && mReleaseEnAttente)
        DebutRelease();
    mReleaseEnAttente = 0;
}

void CMixerVN::AllNoteOff()
{
    if (mHold)
        mReleaseEnAttente = 0;
}

void CMixerVN::SetAdrBufferInput(int input, Buffer_Audio* source)
{
    if (input < 0 || input > 3)
        return;
    mEntrees[input] = source;
    mConnectee[input] = true;
    ++mNbEntrees;
}

void CMixerVN::LibereAdrInput(long input)
{
    if (input < 0 || input > 3)
        return;
    mEntrees[input] = nullptr;
    mConnectee[input] = false;
    if (mNbEntrees > 0)
        --mNbEntrees;
}

void CMixerVN::SetInputAmount(int input, float amount)
{
    if (input >= 0 && input <= 3)
        mAmountEntree[input] = amount;
}

void CMixerVN::SetModACAmount(int id, float amount)
{
    for (SEntreeModulation& e : mModAC)
        if (e.mCode == id)
            e.mAmount = amount;
}

void CMixerVN::SetModBDAmount(int id, float amount)
{
    for (SEntreeModulation& e : mModBD)
        if (e.mCode == id)
            e.mAmount = amount;
}

Buffer_Audio* CMixerVN::GetAdrOutput()
{
    PrendSortie(mPool, mSortie, mUtilisateurs);
    return &mSortie;
}

void CMixerVN::LibereAdrOutput()
{
    RendSortie(mPool, mSortie, mUtilisateurs);
}

float CMixerVN::Poids(int input) const
{
    const float x = mXLisse;
    const float y = mYLisse;
    switch (input)
    {
    // Bilinear weights: with unit amounts they sum to 1, for instance 0.375, 0.125, 0.125 and
    // 0.375 for A to D at (0.25, 0.5).
    case 0: return mAmountSortie * mAmountEntree[0] * (1.0f - x) * (1.0f - y);
    case 1: return mAmountSortie * mAmountEntree[1] * x * (1.0f - y);
    case 2: return mAmountSortie * mAmountEntree[2] * x * y;
    case 3: return mAmountSortie * mAmountEntree[3] * (1.0f - x) * y;
    default: return 0.0f;
    }
}

void CMixerVN::Mixage()
{
    // Once the last use is given back, the handle still points at a block the pool may have
    // reissued, so it must not be written.
    if (mUtilisateurs <= 0)
        return;
    float* out = mSortie.data;
    EffaceBloc(out);

    DetectTrigg();
    ProcessEnvelope();
    ProcessModulation();

    GlisseVers(mXLisse, mModuleX, mCoefLissage);
    GlisseVers(mYLisse, mModuleY, mCoefLissage);

    for (int entree = 0; entree < 4; ++entree)
    {
        if (!mConnectee[entree] || mEntrees[entree] == nullptr)
            continue;
        const float poids = Poids(entree);
        const float* in = mEntrees[entree]->data;
        for (int i = 0; i < kTailleBloc; ++i)
            out[i] += poids * in[i];
    }
}

void CMixerVN::DebutRelease()
{
    mTempsDansStage = 0;
    mReleaseX = mBufferX.data[0];
    mReleaseY = mBufferY.data[0];
    // The pedal is read only here, so moving it later does not change a release already running.
    mStage = mSustainPedal ? kReleasePedale : kRelease;
}

void CMixerVN::DetectTrigg()
{
    if (mTrigg == nullptr)
        return;
    const float* t = mTrigg->data;
    // Only samples 0 to 3 are examined; a later edge is picked up in the next block if the level
    // still holds.
    for (int i = 0; i < 4; ++i)
    {
        const int gate = GateDeclenchement(t[i], mGate);
        if (gate == mGate)
            continue;
        if (gate)
        {
            mDebutX = mPositionX;
            mDebutY = mPositionY;
            for (int p = 0; p < 5; ++p)
            {
                mTravailX[p] = mPointX[p];
                mTravailY[p] = mPointY[p];
            }
            mStage = 0;
            mCompteurBoucles = 0;
            mTempsDansStage = 0;
        }
        else if (mHold)
            mReleaseEnAttente = 1;
        else
            DebutRelease();
        mGate = gate;
    }
}

void CMixerVN::ProcessEnvelope()
{
    if (mBufferX.utilisation != MINIMALE)
        ::quenvar::detail::failedAssertion(__FILE__, kLigneMinimale, "mBufferX.utilisation == MINIMALE");
    if (!mEnvOn)
    {
        mBufferX.data[0] = mPositionX;
        mBufferY.data[0] = mPositionY;
        return;
    }
    // Moving the position after the gate shifts the whole path: going from 0.5 to 0.7 takes a
    // point at 0.6 to 0.8, and one at 0.9 to the limit 1.
    const float dx = mPositionX - mDebutX;
    const float dy = mPositionY - mDebutY;
    for (int p = 0; p < 5; ++p)
    {
        mTravailX[p] = Limite01(mPointX[p] + dx);
        mTravailY[p] = Limite01(mPointY[p] + dy);
    }
    float t = static_cast<float>(mTempsDansStage) * mUnSurFreqEch * 1000.0f;
    // When a stage has just ended, t holds the overshoot and the second pass places this block's
    // point in the next stage. If that stage ends too, the previous block's point stays.
    if (ProcessEnvStage(t))
        ProcessEnvStage(t);
    // Held stages keep counting; the count stops short of overflowing.
    if (mTempsDansStage <= INT_MAX - kTailleBloc)
        mTempsDansStage += kTailleBloc;
}

// A moving stage from U to V over duree ms: the position at t, or true once t has
// reached the end (the caller then moves on).
bool CMixerVN::Segment(float& t, float ux, float uy, float vx, float vy, float duree)
{
    // A zero duration fails this test at once, which also avoids a division by zero. From 0.2 to
    // 0.8 in 10 ms, t = 2.5 gives 0.35.
    if (t < duree)
    {
        const float r = t / duree;
        mBufferX.data[0] = ux + r * (vx - ux);
        mBufferY.data[0] = uy + r * (vy - uy);
        return false;
    }
    return true;
}

bool CMixerVN::ProcessEnvStage(float& t)
{
    const float* px = mTravailX;
    const float* py = mTravailY;
    const int limite = kLoopLimit[mRepeat];
    int suivant;
    float duree;
    switch (mStage)
    {
    case 0:
        duree = mTemps[0];
        if (!Segment(t, px[0], py[0], px[1], py[1], duree))
            return false;
        suivant = 1;
        break;
    case 1:
        duree = mTemps[1];
        if (!Segment(t, px[1], py[1], px[2], py[2], duree))
            return false;
        suivant = 2;
        break;
    case 2:
        duree = mTemps[2];
        if (!Segment(t, px[2], py[2], px[3], py[3], duree))
            return false;
        // With repeat 1 in mode 1, the first arrival finds 0, counts to 1 and restarts; the second
        // finds 1 and holds point 3, so the path is played twice.
        if (mLoopMode <= 3 && mCompteurBoucles == limite)
        {
            mStage = kSustain;
            return true;
        }
        suivant = kLoopForward[mLoopMode];
        ++mCompteurBoucles;
        break;
    case kRelease:
    case kReleasePedale:
        duree = mStage == kRelease ? mTemps[3] : mTemps[4];
        if (!Segment(t, mReleaseX, mReleaseY, px[4], py[4], duree))
            return false;
        // A finished release keeps its stage and rewrites point 4 every block, so the held point
        // still follows later position changes.
        mBufferX.data[0] = px[4];
        mBufferY.data[0] = py[4];
        return true;
    case 5:
        duree = mTemps[2];
        if (!Segment(t, px[3], py[3], px[2], py[2], duree))
            return false;
        // The forward leg has already counted this round trip, hence limite + 1: with repeat 1 the
        // first return finds 1 and goes forward again, the second finds 2 and holds point 2.
        if (kLoopBackward[mLoopMode] == 5)
            suivant = mCompteurBoucles == limite + 1 ? 10 : 2;
        else
            suivant = 6;
        break;
    case 6:
        duree = mTemps[1];
        if (!Segment(t, px[2], py[2], px[1], py[1], duree))
            return false;
        if (kLoopBackward[mLoopMode] == 6)
            suivant = mCompteurBoucles == limite + 1 ? 9 : 1;
        else
            suivant = 7;
        break;
    case 7:
        duree = mTemps[0];
        if (!Segment(t, px[1], py[1], px[0], py[0], duree))
            return false;
        suivant = mCompteurBoucles == limite + 1 ? 8 : 0;
        break;
    case 8:
    case 9:
    case 10:
    case kSustain:
    {
        // Stages 8 to 11 hold points 0 to 3, wherever the loop stopped.
        const int point = mStage - 8;
        mBufferX.data[0] = px[point];
        mBufferY.data[0] = py[point];
        return false;
    }
    default:
        return false;
    }
    mStage = suivant;
    mTempsDansStage = 0;
    t -= duree;
    return true;
}

// The modulated position is kept apart from the envelope's own value, so that a
// block in which the envelope writes nothing does not add the modulation twice,
// and a release starts from the envelope's path.
void CMixerVN::ProcessModulation()
{
    mModuleX = mBufferX.data[0];
    mModuleY = mBufferY.data[0];
    if (mBufferX.utilisation != MINIMALE)
        return;
    float ac = 0.0f;
    for (const SEntreeModulation& e : mModAC)
        ac += e.mAmount * e.mAdr->data[0];
    float bd = 0.0f;
    for (const SEntreeModulation& e : mModBD)
        bd += e.mAmount * e.mAdr->data[0];
    // The scaled axes are close to (1, 1) and (1, -1): from (0.5, 0.5), ac = 0.2 gives about (0.7,
    // 0.7), towards C, and bd = 0.2 about (0.7, 0.3), towards B.
    const float x = mBufferX.data[0] + kCosDiagonale * ac - kSinDiagonale * bd;
    const float y = mBufferY.data[0] + kCosDiagonale * ac + kSinDiagonale * bd;
    // Beyond the square a weight would change sign: x = 1.2 makes 1 - x equal to -0.2.
    mModuleX = Limite01(x);
    mModuleY = Limite01(y);
}
