// Fixtures for the engine object tests: a recording sound generator, a scripted
// host callback, and a temporary bank store laid out on disk.
#pragma once

#include "common/TempFolders.h"
#include "engine/Pellix.h"
#include "engine/PellixSon.h"
#include "QuenvarPresets/PluginSpecific.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine_test {

// A generator that renders silent 32-sample blocks through a FIFO the way the
// synthesizer core does, takes at most `mCapacite` note events between two
// blocks, and records what it is asked.
class CSonEssai : public IPellixSon
{
public:
    struct SNote
    {
        int kind, note, velocity;
        long frame;  // samples delivered before the event was taken
    };
    struct SApplication
    {
        int index;
        float value;
    };

    void Init() override { ++mInits; }
    void Fin() override { ++mFins; }
    void ChgtFreq(float rate) override { mTaux = rate; }
    void ReStart() override { ++mRestarts; }
    void AllNoteOff() override { ++mAllNoteOffs; }
    bool NoteOnOff(int kind, int note, int velocity) override;
    void SortieEchantillons(float* left, float* right, long* count, long* more, bool add) override;
    void AppliqueParametre(int index, float value, const CPellixProgram&, float tempo) override
    {
        mApplications.push_back({index, value});
        mTempo = tempo;
    }

    // Indexes applied since the last call, in order.
    std::vector<int> Appliques();

    int mCapacite = 63;
    int mEnAttente = 0;   // events taken since the last block
    long mFifo = 0;       // samples held
    long mLivres = 0;     // samples delivered in all
    int mBlocs = 0;
    int mInits = 0, mFins = 0, mRestarts = 0, mAllNoteOffs = 0;
    float mTaux = 0.0f;
    float mTempo = 0.0f;
    float mValeur = 0.0f;  // every rendered sample holds this value
    std::vector<SNote> mNotes;
    std::vector<SApplication> mApplications;
};

// The host callback handed to the engine: answers from the fields of the one
// current host, and records every opcode asked.
struct HoteEssai
{
    HoteEssai();
    ~HoteEssai();

    static std::intptr_t Callback(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                  void* ptr, float opt);
    int Compte(std::int32_t opcode) const;

    std::string mVendeur = "QuenvarLumvane";
    std::string mProduit;
    bool mTemps = true;  // answers audioMasterGetTime
    VstTimeInfo mInfo{};
    std::vector<std::int32_t> mOpcodes;
    std::vector<std::intptr_t> mValeurs;
    std::vector<VstMidiEvent> mEnvoyes;  // events received with audioMasterProcessEvents
    std::vector<std::pair<int, float>> mAutomations;
};

struct PresetDisque
{
    std::string name;
    std::string parametres;  // contents of "Parametres"; "-" for no file
};
struct SousBanqueDisque
{
    std::string name;
    std::vector<PresetDisque> presets;
};
struct BanqueDisque
{
    std::string name;
    bool factory = false;
    std::vector<SousBanqueDisque> subBanks;
};

// One MIDI event list of one message.
struct Evenement
{
    Evenement(int status, int data1, int data2, int frame);
    VstEvents* Liste() { return &mListe; }
    VstMidiEvent mMidi{};
    VstEvents mListe{};
};

class PellixTest : public testing_support::TempFoldersTest
{
protected:
    PellixTest();

    std::string Racine() const { return folders.data() + "/Quenvar/Brimvale/Vantor"; }
    std::string Sauvegarde() const { return Racine() + "/save"; }
    std::string Preset(int n, int j, int k) const;
    std::string ControlMidi() const { return Sauvegarde() + "/controlMidi"; }

    // Writes the banks P0, P1, ... with their name files and parameter files.
    void Magasin(const std::vector<BanqueDisque>& banks) const;
    // A controller map file with no binding, so that the engine reads one.
    void ControlMidiVide() const;

    // A new engine on the test store with a recording generator.
    std::unique_ptr<Pellix> Moteur();

    // Renders `frames` samples with processReplacing.
    void Rendu(Pellix& engine, int frames);
    void Envoie(Pellix& engine, int status, int data1, int data2, int frame = 0);

    PluginSpecific mIdentite;
    HoteEssai mHote;
    CSonEssai* mSon = nullptr;  // owned by the last engine made
    std::vector<float> mGauche, mDroite;
};

// Reads a whole file; empty when it does not exist.
inline std::string Lit(const std::string& path)
{
    return testing_support::TempFolders::readFile(path);
}

// Writes a whole file, creating its folder.
inline void Ecrit(const std::string& path, const std::string& bytes)
{
    testing_support::TempFolders::writeFileAt(path, bytes);
}

// Text of a "Parametres" file: header lines, then the given lines.
std::string Parametres(const std::string& bank, const std::string& subBank, const std::string& preset,
                       const std::string& lines);

}  // namespace engine_test
