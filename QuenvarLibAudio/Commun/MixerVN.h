// Vector mixer: mixes four audio inputs A, B, C, D by a position (x, y) in the
// unit square (A at (0, 0), B at (1, 0), C at (1, 1), D at (0, 1)).
//
// The position is set directly or moved by a five-point vector envelope that the
// gate starts, with the loop modes of the four-point envelope; modulation along
// the A-C and B-D diagonals is added, and the result glides per block (5 ms)
// before the four weights are formed. The envelope is evaluated once per block.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"

class CMixerVN
{
public:
    static const int kLoopLimit[8];
    static const int kLoopForward[7];
    static const int kLoopBackward[7];

    // Stages of the vector envelope.
    static constexpr int kRelease = 3;
    static constexpr int kReleasePedale = 4;
    static constexpr int kSustain = 11;

    CMixerVN();
    virtual ~CMixerVN();
    CMixerVN(const CMixerVN&) = delete;
    CMixerVN& operator=(const CMixerVN&) = delete;

    int Init(CBufferPoolAudio* pool);
    void ChgtFreq();
    void Fin();

    void SetPosition(float x, float y);
    void SetEnvOn(bool on) { mEnvOn = on; }
    void SetEnvPosition(int point, float x, float y);
    void SetEnvTime(int id, float ms);
    void SetLoopMode(float mode);
    void SetLoopRepeat(float repeat);
    void SustainPedal(int on) { mSustainPedal = on; }
    void HoldPedal(int on);
    void AllNoteOff();

    void SetAdrBufferInput(int input, Buffer_Audio* source);
    void LibereAdrInput(long input);
    void SetInputAmount(int input, float amount);
    void SetOutputAmount(float amount) { mAmountSortie = amount; }

    int SetAdrBufferModAC(Buffer_Audio* source, int id) { return mModAC.Ajoute(source, id); }
    int SetAdrBufferModBD(Buffer_Audio* source, int id) { return mModBD.Ajoute(source, id); }
    void SetModACAmount(int id, float amount);
    void SetModBDAmount(int id, float amount);
    void LibereAdrBufferModAC(int id) { mModAC.RetireToutes(id); }
    void LibereAdrBufferModBD(int id) { mModBD.RetireToutes(id); }

    void SetAdrBufferTrigg(Buffer_Audio* trigg) { mTrigg = trigg; }
    void LibereAdrTrigg() { mTrigg = nullptr; }

    Buffer_Audio* GetAdrOutput();
    void LibereAdrOutput();

    void Mixage();

    // Read-only views, for the owner's checks.
    int Stage() const { return mStage; }
    int LoopMode() const { return mLoopMode; }
    int Repeat() const { return mRepeat; }
    int CompteurBoucles() const { return mCompteurBoucles; }
    float EnveloppeX() const { return mBufferX.data[0]; }
    float EnveloppeY() const { return mBufferY.data[0]; }
    float PositionModuleeX() const { return mModuleX; }
    float PositionModuleeY() const { return mModuleY; }
    float XLisse() const { return mXLisse; }
    float YLisse() const { return mYLisse; }
    float CoefLissage() const { return mCoefLissage; }
    float PointTravailX(int i) const { return mTravailX[i]; }
    float PointTravailY(int i) const { return mTravailY[i]; }
    int NbEntrees() const { return mNbEntrees; }
    const Buffer_Audio& BufferX() const { return mBufferX; }
    // Weight of input 0 to 3 (A to D) from the glided position.
    float Poids(int input) const;

private:
    void DetectTrigg();
    void ProcessEnvelope();
    bool ProcessEnvStage(float& t);
    void ProcessModulation();
    void DebutRelease();
    bool Segment(float& t, float ux, float uy, float vx, float vy, float duree);

    CBufferPoolAudio* mPool = nullptr;
    int mSustainPedal = 0;
    int mHold = 0;
    int mReleaseEnAttente = 0;
    float mPositionX = 0.0f;
    float mPositionY = 0.0f;
    bool mEnvOn = false;
    float mPointX[5] = {};
    float mPointY[5] = {};
    float mTemps[5] = {};
    float mDebutX = 0.0f;
    float mDebutY = 0.0f;
    float mTravailX[5] = {};
    float mTravailY[5] = {};
    int mStage = 0;
    int mLoopMode = 0;
    int mRepeat = 0;
    int mCompteurBoucles = 0;
    int mTempsDansStage = 0;
    float mReleaseX = 0.0f;
    float mReleaseY = 0.0f;
    Buffer_Audio mBufferX;
    Buffer_Audio mBufferY;
    float mModuleX = 0.0f;
    float mModuleY = 0.0f;
    float mXLisse = 0.0f;
    float mYLisse = 0.0f;
    float mCoefLissage = 0.0f;
    Buffer_Audio* mEntrees[4] = {nullptr, nullptr, nullptr, nullptr};
    bool mConnectee[4] = {false, false, false, false};
    float mAmountEntree[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Buffer_Audio mSortie;
    float mAmountSortie = 1.0f;
    CListeModulation<16> mModAC;
    CListeModulation<16> mModBD;
    int mGate = 0;
    Buffer_Audio* mTrigg = nullptr;
    int mUtilisateurs = 0;
    int mNbEntrees = 0;
};
