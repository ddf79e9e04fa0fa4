/*
 * Keeps receivers in an array owned by the caller and notifies them whenever a value is set. The
 * setters store first and broadcast last, so a receiver reading the value back gets the new one.
 * Removal leaves a null hole instead of shifting entries, which broadcast skips.
 */
#include "QuenvarLibAudio/Commun/CGlobalValue.h"

void Emetteur::inscrire(Recepteur* r)
{
    if (mNbTrous > 0)
    {
        for (int i = 0; i < mNbAuditeurs; ++i)
            if (mAuditeurs[i] == nullptr)
            {
                mAuditeurs[i] = r;
                --mNbTrous;
                return;
            }
        mNbTrous = 0;
    }
    // The array's size is unknown here, so its owner must supply enough slots.
    mAuditeurs[mNbAuditeurs] = r;
    ++mNbAuditeurs;
}

void Emetteur::desinscrire(Recepteur* r)
{
    for (int i = 0; i < mNbAuditeurs; ++i)
    {
        if (mAuditeurs[i] != r)
            continue;
        if (i == mNbAuditeurs - 1)
            mNbAuditeurs = i;
        else
        {
            mAuditeurs[i] = nullptr;
            ++mNbTrous;
        }
        // With three receivers, removing the first two and then the last leaves two holes in a
        // count of two, so the list restarts empty.
        if (mNbTrous == mNbAuditeurs)
        {
            mNbTrous = 0;
            mNbAuditeurs = 0;
        }
        return;
    }
}

void Emetteur::broadcast(int id)
{
    for (int i = 0; i < mNbAuditeurs; ++i)
        if (mAuditeurs[i] != nullptr)
            mAuditeurs[i]->notifie(id);
}

void CGlobalValue::setValue(float v)
{
    mValue = v;
    mEmetteur.broadcast(mId);
}

void CGlobalVR::setValue(float v)
{
    mValue = v;
    // v must be non-zero, as must r in setRecip.
    mRecip = 1.0f / v;
    mEmetteur.broadcast(mId);
}

void CGlobalVR::setRecip(float r)
{
    mRecip = r;
    mValue = 1.0f / r;
    mEmetteur.broadcast(mId);
}

Recepteur* _recepteurs_freq_ech_[500] = {};
CGlobalVR gFreqEch(0, _recepteurs_freq_ech_, 44100.0f);
