// Observable values: a value that notifies its receivers when it changes.
#pragma once

class Recepteur
{
public:
    virtual void notifie(int id) = 0;

protected:
    ~Recepteur() = default;
};

// A list of receivers over an array supplied by the owner. Removing a receiver
// other than the last leaves a hole that the next inscrire reuses.
class Emetteur
{
public:
    constexpr explicit Emetteur(Recepteur** tableau) : mAuditeurs(tableau) {}

    void inscrire(Recepteur* r);
    void desinscrire(Recepteur* r);
    void broadcast(int id);

    int nbTrous() const { return mNbTrous; }
    int nbAuditeurs() const { return mNbAuditeurs; }
    Recepteur* auditeur(int i) const { return mAuditeurs[i]; }

private:
    Recepteur** mAuditeurs;
    int mNbTrous = 0;
    int mNbAuditeurs = 0;
};

class CGlobalValue
{
public:
    constexpr CGlobalValue(int id, Recepteur** tableau, float v) : mEmetteur(tableau), mValue(v), mId(id) {}
    virtual ~CGlobalValue() = default;

    virtual void setValue(float v);

    float getValue() const { return mValue; }
    int getId() const { return mId; }
    Emetteur& emetteur() { return mEmetteur; }

protected:
    Emetteur mEmetteur;
    float mValue;
    int mId;
};

// A value with its reciprocal.
class CGlobalVR : public CGlobalValue
{
public:
    // Equivalent to storing the id and calling setValue(v) on an empty list;
    // constexpr so that the library's instance is constant-initialised.
    constexpr CGlobalVR(int id, Recepteur** tableau, float v) : CGlobalValue(id, tableau, v), mRecip(1.0f / v) {}

    void setValue(float v) override;
    virtual void setRecip(float r);

    float getRecip() const { return mRecip; }

protected:
    float mRecip;
};

// The library's sample-rate value (id 0, 44100, 500 receiver slots).
extern Recepteur* _recepteurs_freq_ech_[500];
extern CGlobalVR gFreqEch;
