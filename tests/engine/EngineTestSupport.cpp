/*
 * Stands in for the two sides an engine talks to, its sound generator and its host, and writes the
 * bank store it reads from disk. A fixture holds one host, which registers itself on construction
 * so that the static callback can find it; Moteur then builds an engine around a recording
 * generator and keeps a pointer to it. Store files have to be written before the engine that
 * should read them is made. Tests send events, render, and then inspect what the generator and
 * host recorded.
 */
#include "EngineTestSupport.h"

#include <cstring>

namespace engine_test {

namespace
{

// The callback is a plain function, so it reaches the current host through this pointer.
HoteEssai* sHote = nullptr;

}  // namespace

// A refused event is not recorded. Room returns only when SortieEchantillons renders a new block
// and resets mEnAttente.
bool CSonEssai::NoteOnOff(int kind, int note, int velocity)
{
    if (mEnAttente >= mCapacite)
        return false;
    ++mEnAttente;
    mNotes.push_back({kind, note, velocity, mLivres});
    return true;
}

void CSonEssai::SortieEchantillons(float* left, float* right, long* count, long* more, bool add)
{
    const long wanted = *count;
    // At most one block is rendered per call. From an empty FIFO, a request for 20 renders 32,
    // delivers 20 and leaves 12 with *more set to 1; a request for 50 delivers only 32, so the
    // caller must read *count and ask again.
    if (mFifo < wanted)
    {
        mFifo += 32;
        ++mBlocs;
        mEnAttente = 0;
    }
    const long delivered = mFifo < wanted ? mFifo : wanted;
    for (long i = 0; i < delivered; ++i)
    {
        left[i] = add ? left[i] + mValeur : mValeur;
        right[i] = add ? right[i] + mValeur : mValeur;
    }
    mFifo -= delivered;
    mLivres += delivered;
    *count = delivered;
    *more = mFifo > 0 ? 1 : 0;
}

std::vector<int> CSonEssai::Appliques()
{
    std::vector<int> indexes;
    for (const SApplication& application : mApplications)
        indexes.push_back(application.index);
    // Clearing here is what makes the next call report only later applications.
    mApplications.clear();
    return indexes;
}

HoteEssai::HoteEssai()
{
    // The host created last takes over the callback.
    sHote = this;
}

HoteEssai::~HoteEssai()
{
    // A host that has already been replaced must not unregister its successor.
    if (sHote == this)
        sHote = nullptr;
}

std::intptr_t HoteEssai::Callback(AEffect*, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                  float opt)
{
    HoteEssai* host = sHote;
    if (host == nullptr)
        return 0;
    // Recorded before the switch, so opcodes without an answer are counted too. Both lists grow
    // together, and equal positions belong to the same request.
    host->mOpcodes.push_back(opcode);
    host->mValeurs.push_back(value);
    switch (opcode)
    {
    case audioMasterAutomate:
        host->mAutomations.emplace_back(index, opt);
        return 0;
    case audioMasterGetTime:
        // The caller gets a pointer into the host itself, so a change to mInfo is visible without
        // a new request.
        return host->mTemps ? reinterpret_cast<std::intptr_t>(&host->mInfo) : 0;
    case audioMasterGetVendorString:
        std::strcpy(static_cast<char*>(ptr), host->mVendeur.c_str());
        return 0;
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), host->mProduit.c_str());
        return 0;
    case audioMasterProcessEvents:
    {
        const VstEvents* events = static_cast<const VstEvents*>(ptr);
        // Events are copied, since the list belongs to the sender and may not outlive the call.
        for (int i = 0; i < events->numEvents; ++i)
            host->mEnvoyes.push_back(*reinterpret_cast<const VstMidiEvent*>(events->events[i]));
        return 1;
    }
    default:
        return 0;
    }
}

int HoteEssai::Compte(std::int32_t opcode) const
{
    int count = 0;
    for (std::int32_t asked : mOpcodes)
        count += asked == opcode ? 1 : 0;
    return count;
}

Evenement::Evenement(int status, int data1, int data2, int frame)
{
    mMidi.type = kVstMidiType;
    mMidi.byteSize = 24;
    mMidi.deltaFrames = frame;
    mMidi.midiData[0] = static_cast<char>(status);
    mMidi.midiData[1] = static_cast<char>(data1);
    mMidi.midiData[2] = static_cast<char>(data2);
    mListe.numEvents = 1;
    // The list points into this same object, so a copied Evenement would still refer to the first
    // one's message.
    mListe.events[0] = reinterpret_cast<VstEvent*>(&mMidi);
}

PellixTest::PellixTest() : mIdentite("Quenvar:Brimvale:Vantor", "PELLIX")
{
    mIdentite.mMacFileCreator = MakeFourCharCode('Q', 'p', 'e', 'l');
    mIdentite.mMacFileTypeBank = MakeFourCharCode('M', 'p', 'e', 'l');
    mIdentite.mFolderBaseIdentifier = kFolderTypeApplicationSupport;
    mIdentite.setExportData(".pellixbank", "Pellix Preset File (*.pellixbank)|*.pellixbank||");
    mHote.mInfo.tempo = 120.0;
    // Without this flag the tempo field does not count as valid in VstTimeInfo.
    mHote.mInfo.flags = kVstTempoValid;
}

std::string PellixTest::Preset(int n, int j, int k) const
{
    return Sauvegarde() + "/P" + std::to_string(n) + "/B" + std::to_string(j) + "/I" + std::to_string(k);
}

void PellixTest::Magasin(const std::vector<BanqueDisque>& banks) const
{
    // Positions in the vectors become folder numbers: the third preset of the first sub-bank of
    // bank 0 goes to P0/B0/I2, the path Preset(0, 0, 2) returns.
    for (std::size_t n = 0; n < banks.size(); ++n)
    {
        const BanqueDisque& bank = banks[n];
        const std::string bankFolder = Sauvegarde() + "/P" + std::to_string(n);
        Ecrit(bankFolder + "/NomPreset", bank.name + (bank.factory ? " FACTORY" : ""));
        for (std::size_t j = 0; j < bank.subBanks.size(); ++j)
        {
            const SousBanqueDisque& subBank = bank.subBanks[j];
            const std::string subFolder = bankFolder + "/B" + std::to_string(j);
            Ecrit(subFolder + "/NomBanque", subBank.name);
            for (std::size_t k = 0; k < subBank.presets.size(); ++k)
            {
                const std::string presetFolder = subFolder + "/I" + std::to_string(k);
                Ecrit(presetFolder + "/NomInstrument", subBank.presets[k].name);
                // An empty string still writes a file, an empty one; only "-" leaves it out.
                if (subBank.presets[k].parametres != "-")
                    Ecrit(presetFolder + "/Parametres", subBank.presets[k].parametres);
            }
        }
    }
}

void PellixTest::ControlMidiVide() const
{
    Ecrit(ControlMidi(), "");
}

std::unique_ptr<Pellix> PellixTest::Moteur()
{
    auto son = std::make_unique<CSonEssai>();
    // The pointer is taken before ownership moves to the engine. It dangles once that engine is
    // destroyed, and a second call replaces it.
    mSon = son.get();
    return std::make_unique<Pellix>(&HoteEssai::Callback, &mIdentite, std::move(son));
}

void PellixTest::Rendu(Pellix& engine, int frames)
{
    // One element is the minimum, so the engine gets real buffers even for zero or negative
    // frames. The -1 filling tells unwritten samples from rendered ones.
    mGauche.assign(static_cast<std::size_t>(frames > 0 ? frames : 1), -1.0f);
    mDroite.assign(static_cast<std::size_t>(frames > 0 ? frames : 1), -1.0f);
    float* outputs[2] = {mGauche.data(), mDroite.data()};
    engine.processReplacing(nullptr, outputs, frames);
}

void PellixTest::Envoie(Pellix& engine, int status, int data1, int data2, int frame)
{
    // The event exists only during this call.
    Evenement event(status, data1, data2, frame);
    engine.processEvents(event.Liste());
}

std::string Parametres(const std::string& bank, const std::string& subBank, const std::string& preset,
                       const std::string& lines)
{
    return "Nom du fichier      : " + bank + "\nNom de la banque    : " + subBank + "\nNom de l'instrument : " +
           preset + "\n" + lines;
}

}  // namespace engine_test
