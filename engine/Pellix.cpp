/*
 * Sits between a VST 2 host and a sound generator, keeping one program record as the reference for
 * parameter values. A parameter change passes the guard, is stored in the record, then goes to the
 * generator with the whole record and the tempo; preferences and the three bank selectors branch
 * off before the generator. Threads flagged as rendering don't wait for the guard: their changes
 * are parked and replayed later. A loaded chunk follows the same path, as it replaces the record
 * and then re-applies its parameters one by one. Construction must initialise the generator before
 * the first preset is read.
 */
#include "engine/Pellix.h"

#include "engine/PellixCourbes.h"
#include "engine/PellixIdentite.h"
#include "engine/PellixSonHalcyn.h"
#include "QuenvarPresets/PluginSpecific.h"
#include "QuenvarPresets/PresetTree.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// The generator of an engine built without one: it takes every event and delivers
// silence, block by block, as a generator would.
class CPellixSonMuet final : public IPellixSon
{
public:
    void Init() override { mReserve = 0; }
    void Fin() override {}
    void ChgtFreq(float) override {}
    void ReStart() override {}
    void AllNoteOff() override {}
    bool NoteOnOff(int, int, int) override { return true; }
    void SortieEchantillons(float* left, float* right, long* count, long* more, bool add) override
    {
        const long wanted = *count < 0 ? 0 : *count;
        // At most one 32-frame block is added per call, so a longer request is cut short. From an
        // empty reserve, 100 wanted frames give a count of 32; 20 wanted frames give 20, leave 12
        // in reserve and set more to 1.
        if (mReserve < wanted)
            mReserve += 32;
        const long delivered = mReserve < wanted ? mReserve : wanted;
        // Adding silence changes nothing, so in add mode the buffers stay as they are.
        if (!add)
        {
            std::memset(left, 0, sizeof(float) * static_cast<std::size_t>(delivered));
            std::memset(right, 0, sizeof(float) * static_cast<std::size_t>(delivered));
        }
        mReserve -= delivered;
        *count = delivered;
        *more = mReserve > 0 ? 1 : 0;
    }
    void AppliqueParametre(int, float, const CPellixProgram&, float) override {}

private:
    long mReserve = 0;
};

}  // namespace

Pellix::Pellix(audioMasterCallback host, PluginSpecific* identity)
    : Pellix(host, identity, std::make_unique<CPellixSonHalcyn>())
{
}

// Takes ownership of the generator. The host is told of kPellixNbrParametresHote parameters, while
// setParameter accepts indices up to kPellixNbrParametres.
Pellix::Pellix(audioMasterCallback host, PluginSpecific* identity, std::unique_ptr<IPellixSon> son)
    : AudioEffectX(host, 1, kPellixNbrParametresHote), mSon(std::move(son))
{
    // Fields.
    if (!mSon)
        mSon = std::make_unique<CPellixSonMuet>();
    mCanalMidi = 0;
    mReapplique = 0;
    mInitialise = 0;
    mReferenceSustain = -1.0f;
    mChangementTaux = 0;
    mPreferencesModifiees = 0;
    mVueX = 0;
    mVueY = 0;
    // Frequency ratio of one semitone, about 1.0595; twelve in a row double the frequency.
    mDemiTon = std::pow(2.0, 1.0 / 12.0);
    for (int& controller : mControleurParametre)
        controller = -1;
    for (auto& list : mParametresControleur)
        for (int& parameter : list)
            parameter = -1;

    // Store identity: the caller's, or one of our own.
    if (identity == nullptr)
    {
        mIdentitePropre = MakePellixIdentity("Quenvar:Brimvale:Vantor", "Software\\Quenvar\\Pellix");
        identity = mIdentitePropre.get();
    }
    // A plain pointer in both cases: an identity passed in stays the caller's, and the bank tree
    // is built on it, so it must outlive this object.
    mIdentite = identity;

    // Bank tree.
    mArbre = std::make_unique<PresetTree>(mIdentite);
    mArbre->AddPresetTreeListener(this);
    if (PresetTree::GetNbSessions() == 1)
        mArbre->CheckRootDir();

    mNbrProgrammes = 1;
    mNbrSorties = 2;
    mTauxEchantillonnage = 44100.0f;
    // With no host these declarations are skipped, and the rest of construction runs the same way.
    if (host != nullptr)
    {
        setNumInputs(2);
        setNumOutputs(2);
        setUniqueID(kPellixUniqueId);
        canProcessReplacing();
        hasVu(false);
        hasClip(false);
        programsAreChunks();
        isSynth();
    }

    // Needs the generator chosen above and must come before the first preset, whose values would
    // otherwise reach a generator that is not yet initialised.
    initProcess();

    // A missing controller map is written with no binding; construction goes on so
    // that the selection, the counts and the first preset are set up as usual.
    if (ReadModularControlMidi() != 0)
        WriteModularControlMidi();

    mCurProgram = 0;
    StopWaitControlMidi();
    mChargementEnAttente = 0;
    mNouveauFichier = 0;
    mNouvelleBanque = 0;
    mNouvelInstrument = 0;

    // The counts go from outer to inner: files, then banks of file 0, then instruments of its bank
    // 0. They match the three selectors, which start at 0.
    mNbrFichiers = CompteSur(mArbre->GetNbrFichiers());
    mIndiceFichier = 0;
    mNbrBanques = CompteSur(mArbre->GetNbrBanque(0));
    mIndiceBanque = 0;
    mNbrInstruments = CompteSur(mArbre->GetNbrInstrument(0, 0));
    mIndiceInstrument = 0;
    // Written straight into the record: going through setParameter would run AppliqueSelecteur and
    // recount the tree for a selection already set above.
    mProgramme.SetFloat(PellixOffset::FICHIER_MENU, 0.0f);
    mProgramme.SetFloat(PellixOffset::BANQUE_MENU, 0.0f);
    mProgramme.SetFloat(PellixOffset::INSTRUMENT_MENU, 0.0f);
    mProgramme.mCanalMidi = 0.0f;

    ReadModularParameter();
}

Pellix::~Pellix()
{
    // Preferences are written here with the controller map, and only if SetPreference was called
    // since mPreferencesModifiees was last cleared.
    if (mPreferencesModifiees != 0)
        WriteModularControlMidi();
    // The tree holds a pointer to this object as its listener, so the link is cut before the
    // generator is closed and the tree destroyed.
    mArbre->RemovePresetTreeListener(this);
    mSon->Fin();
    mArbre.reset();
}

// --- Lifecycle ---

void Pellix::PellixDefaut()
{
    mProgramme.PellixDefaut();
}

// Puts the engine back to its starting state: 44100 Hz, 120 beats per minute, no queued events, no
// smoothing and no pending load. An earlier rate is forgotten, so setSampleRate must follow if
// another one is wanted.
void Pellix::initProcess()
{
    mTauxEchantillonnage = 44100.0f;
    mSon->Init();
    mInitialise = 1;
    std::memset(mFileNote, 0, sizeof mFileNote);
    std::memset(mFileVelocite, 0, sizeof mFileVelocite);
    std::memset(mFileCanal, 0, sizeof mFileCanal);
    std::memset(mFilePosition, 0, sizeof mFilePosition);
    mNbrEvenements = 0;
    mLecture = 0;
    mNbrMessagesDifferes = 0;
    mChargementEnAttente = 0;
    for (int slot = 0; slot < kPellixTailleLissage; ++slot)
    {
        mLissageCible[slot] = 0.0f;
        mLissageCourant[slot] = 0.0f;
        mLissageControleur[slot] = -1;
    }
    mNbrLissage = 0;
    // One-pole smoothing factors of the form 1 - exp(-1 / (time * rate)). At 44100 steps per
    // second, a time constant of 1 ms gives about 0.0224 and one of 8 ms about 0.0028.
    mCoefRapide = static_cast<float>(1.0 - std::exp(-1000.0 / 44100.0));
    mCoefLent = static_cast<float>(1.0 - std::exp(-125.0 / 44100.0));
    mTempo = 120.0;
    mActiviteMidi.store(0, std::memory_order_relaxed);
}

// Writing the test as a negation also turns away NaN, for which every comparison is false. A
// refused rate leaves the previous one in force here and in the generator.
void Pellix::setSampleRate(float rate)
{
    // A rate that is not a positive number would reach divisions by the rate.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    // Holds off guarded parameter changes until the stored rate and the generator's rate agree
    // again.
    std::lock_guard<std::recursive_mutex> garde(mGarde);
    mChangementTaux = 1;
    AudioEffectX::setSampleRate(rate);
    mTauxEchantillonnage = rate;
    mSon->ChgtFreq(rate);
    mChangementTaux = 0;
}

void Pellix::setBlockSize(std::int32_t size)
{
    AudioEffectX::setBlockSize(size);
    mTailleBloc = size;
}

void Pellix::resume()
{
    wantEvents(1);
}

// --- Host-facing queries ---

bool Pellix::getEffectName(char* name)
{
    std::strcpy(name, "Pellix");
    return true;
}

bool Pellix::getProductString(char* text)
{
    std::strcpy(text, "Pellix");
    return true;
}

bool Pellix::getVendorString(char* text)
{
    std::strcpy(text, "Quenvar");
    return true;
}

// Anything not listed, a null text included, gets a firm no (-1) and not the 0 that VST 2 reads as
// "don't know".
std::int32_t Pellix::canDo(char* text)
{
    if (text == nullptr)
        return -1;
    if (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0 ||
        std::strcmp(text, "midiProgramNames") == 0)
        return 1;
    return -1;
}

bool Pellix::getOutputProperties(std::int32_t index, VstPinProperties* properties)
{
    if (index < 0 || index >= 2 || properties == nullptr)
        return false;
    std::snprintf(properties->label, sizeof properties->label, "Pellix %1d", static_cast<int>(index) + 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool Pellix::getProgramNameIndexed(std::int32_t, std::int32_t index, char* text)
{
    if (index < 0 || index >= mNbrProgrammes || text == nullptr)
        return false;
    // The name is read at the record's own length first, then copied out under the shorter VST
    // limit that the host's buffer is sized for.
    char name[kPellixTailleNomProgramme];
    mProgramme.getProgramName(name);
    CPellixProgram::CopieTexte(text, name, kVstMaxProgNameLen);
    return true;
}

bool Pellix::copyProgram(std::int32_t destination)
{
    // One record: copying program 0 over itself changes nothing.
    return destination >= 0 && destination < mNbrProgrammes;
}

void Pellix::setProgramName(char* name)
{
    mProgramme.setProgramName(name);
}

void Pellix::getProgramName(char* name)
{
    char text[kPellixTailleNomProgramme];
    mProgramme.getProgramName(text);
    CPellixProgram::CopieTexte(name, text, kVstMaxProgNameLen);
}

void Pellix::getParameterLabel(std::int32_t index, char* label)
{
    CPellixTexte::getParameterLabel(index, label);
}

void Pellix::getParameterDisplay(std::int32_t index, char* text)
{
    CPellixTexte::getParameterDisplay(index, text);
}

void Pellix::getParameterName(std::int32_t index, char* text)
{
    CPellixCatalogue::getParameterName(index, text);
}

std::int32_t Pellix::getMidiProgramName(std::int32_t, MidiProgramName*)
{
    return -1;
}

std::int32_t Pellix::getCurrentMidiProgram(std::int32_t, MidiProgramName*)
{
    return -1;
}

std::int32_t Pellix::getMidiProgramCategory(std::int32_t, MidiProgramCategory*)
{
    return 0;
}

bool Pellix::hasMidiProgramsChanged(std::int32_t)
{
    return false;
}

bool Pellix::getMidiKeyName(std::int32_t, MidiKeyName*)
{
    return false;
}

bool Pellix::setViewPosition(std::int32_t, std::int32_t)
{
    return true;
}

bool Pellix::getViewPosition(int& x, int& y)
{
    x = mVueX;
    y = mVueY;
    return true;
}

// Indices beyond the host's range are unknown to it and can't be automated, so they are set
// directly. For the others the base class both sets the value and notifies the host.
void Pellix::setParameterAutomated(int index, float value)
{
    if (index >= 0 && index < kPellixNbrParametresHote)
        AudioEffectX::setParameterAutomated(index, value);
    else
        setParameter(index, value);
}

bool Pellix::sizeWindow(int width, int height)
{
    return AudioEffectX::sizeWindow(width, height);
}

bool Pellix::beginEdit(int index)
{
    return AudioEffectX::beginEdit(index);
}

bool Pellix::endEdit(int index)
{
    return AudioEffectX::endEdit(index);
}

bool Pellix::getHostVendorString(char* text)
{
    return AudioEffectX::getHostVendorString(text);
}

bool Pellix::isRunningDXI()
{
    char text[kVstMaxVendorStrLen];
    getHostVendorString(text);
    return std::strcmp(text, "FXpansion Audio") == 0;
}

bool Pellix::isRunningRTAS()
{
    char text[kVstMaxVendorStrLen];
    getHostVendorString(text);
    return std::strcmp(text, "ProTools") == 0;
}

bool Pellix::isRunningMAS()
{
    char text[kVstMaxVendorStrLen];
    getHostVendorString(text);
    return std::strcmp(text, "DigitalPerformer") == 0;
}

bool Pellix::isRunningLogic()
{
    char text[kVstMaxProductStrLen];
    getHostProductString(text);
    // A prefix test, so "Logic Pro" matches too; an empty product name also counts as a match.
    return text[0] == 0 || std::strncmp(text, "Logic", 5) == 0;
}

bool Pellix::isRunningAudioUnit()
{
    char text[kVstMaxVendorStrLen];
    getHostVendorString(text);
    return std::strcmp(text, "QuenvarAudioUnit") == 0;
}

int Pellix::GetPreference(const std::string& key, int fallback) const
{
    // Looked up with find because operator[] would insert a missing key; an absent preference
    // gives the fallback and leaves the map unchanged.
    const auto found = mPreferences.find(key);
    return found == mPreferences.end() ? fallback : found->second;
}

void Pellix::SetPreference(const std::string& key, int value)
{
    mPreferences[key] = value;
    mPreferencesModifiees = 1;
}

// --- Program record and chunk ---

std::int32_t Pellix::getChunk(void** data, bool)
{
    return mProgramme.getChunk(data);
}

int Pellix::getChunkUnencrypted(void** data, bool)
{
    return mProgramme.getChunk(data);
}

std::int32_t Pellix::setChunk(void*, std::int32_t, bool)
{
    return 0;
}

int Pellix::setChunkUnencrypted(void* data, int size, bool)
{
    // Held from the copy to the end of the re-application, so that guarded code can't see a
    // half-loaded program. finalizeSetChunk locks it again, which works because the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> garde(mGarde);
    if (!mProgramme.CopieChunk(data, size))
        return -1;
    finalizeSetChunk();
    return 0;
}

void Pellix::finalizeSetChunk()
{
    std::lock_guard<std::recursive_mutex> garde(mGarde);
    // Comes first because the name, the parameters and the MIDI channel are all read from the
    // record in the steps below.
    mProgramme.CorrigeOrdreOctets();
    LectureNomProgramme();
    mRetenus = mCourants;
    setProgram(0);
    mCanalMidi = mProgramme.NormaliseCanalMidi();
}

void Pellix::LectureNomProgramme()
{
    mProgramme.LectureNomProgramme(mCourants.mBanque, mCourants.mSousBanque, mCourants.mPreset);
}

void Pellix::ChangementNomProgramme()
{
    mProgramme.ChangementNomProgramme(mCourants.mBanque, mCourants.mSousBanque, mCourants.mPreset);
}

void Pellix::setProgram(std::int32_t)
{
    // One record: every program number re-applies program 0.
    std::lock_guard<std::recursive_mutex> garde(mGarde);
    mCurProgram = 0;
    // Lets on-off switches through the unchanged test in ChangeParametre. The record already holds
    // the new values, so without this flag each switch would look unchanged and the generator
    // would keep its earlier setting.
    mReapplique = 1;
    for (int i = 0; i <= PellixParam::MIDI_CHANNEL; ++i)
        setParameter(i, getParameter(i));
    // Matrix lines are stored as integers, so they are re-applied through the integer getter and
    // setter.
    for (int i = PellixParam::MATRIX_LINE_1; i <= PellixParam::MATRIX_LINE_11; ++i)
        setIntParameter(i, getIntParameter(i));
    mReapplique = 0;
}

std::intptr_t Pellix::vendorSpecific(std::int32_t index, std::intptr_t value, void* ptr, float opt)
{
    if (index != kPellixTagVendeur)
        return 0;
    // The float argument selects the request and index merely identifies the caller's protocol.
    // Request 1 hands out the address of the live record, not a copy, and returns its size;
    // request 2 loads a record from ptr.
    switch (CPellixCourbes::Tronque(opt))
    {
    case 0:
        return 1;
    case 1:
        if (ptr == nullptr)
            return 0;
        *static_cast<void**>(ptr) = &mProgramme;
        return kPellixTailleProgramme;
    case 2:
    {
        // Limited before the cast, since the pointer-sized value may not fit an int. A negative
        // size becomes 0 and an oversized one becomes the record size.
        const int size = value < 0 ? 0 : (value > kPellixTailleProgramme ? kPellixTailleProgramme : static_cast<int>(value));
        return setChunkUnencrypted(ptr, size, false);
    }
    case -1:
        return kPellixIdentification;
    default:
        return 0;
    }
}

// --- Parameters ---

int Pellix::GetTypeParametre(const char* name, long* index)
{
    return CPellixCatalogue::GetTypeParametre(name, index);
}

void Pellix::GetNomParametre(char* name, float* value, int* intValue, long index, char* text) const
{
    mProgramme.GetNomParametre(name, value, intValue, index, text);
}

char* Pellix::ParamToValue(int index)
{
    return mTexte.ParamToValue(mProgramme, index);
}

char* Pellix::ParamName(int index)
{
    return mTexte.ParamName(index);
}

// --- The guard for single changes ---

bool Pellix::PrendGarde(std::unique_lock<std::recursive_mutex>& garde)
{
    // An audio callback that waits can miss its deadline, so a rendering thread tries once and may
    // get false. The caller must then defer its change or, for a read, accept the value as it
    // stands. Other threads wait and get true.
    if (sFilRendu)
        return garde.try_lock();
    garde.lock();
    return true;
}

void Pellix::DiffereParametre(int index, float value, int intValue, bool isInt)
{
    // An index joins the order list on its first deferral only; later ones overwrite its value in
    // place. Deferring 5 = 0.2, 7 = 1, then 5 = 0.9 replays 5 = 0.9 and then 7 = 1. The list thus
    // needs no more than one place per parameter.
    if (mTypesDifferes[index] == kAucunDiffere)
        mOrdreDifferes[mNbrParametresDifferes++] = index;
    mTypesDifferes[index] = isInt ? kDiffereEntier : kDiffereFloat;
    mValeursDifferees[index] = value;
    mEntiersDifferes[index] = intValue;
}

// The caller must hold the guard, because the Change methods used here don't take it. A deferred
// all-notes-off goes out ahead of the parameter changes, whatever order they arrived in.
void Pellix::RejoueParametresDifferes()
{
    if (mAllNoteOffDiffere)
    {
        mAllNoteOffDiffere = false;
        mSon->AllNoteOff();
    }
    const int count = mNbrParametresDifferes;
    mNbrParametresDifferes = 0;
    for (int i = 0; i < count; ++i)
    {
        const int index = mOrdreDifferes[i];
        const unsigned char kind = mTypesDifferes[index];
        // Cleared before the change is applied. If it stayed set, the next deferral of this index
        // would update the value without listing it, and that change would not be replayed.
        mTypesDifferes[index] = kAucunDiffere;
        if (kind == kDiffereEntier)
            ChangeIntParametre(index, mEntiersDifferes[index]);
        else if (kind == kDiffereFloat)
            ChangeParametre(index, mValeursDifferees[index]);
    }
}

float Pellix::getParameter(int index)
{
    std::unique_lock<std::recursive_mutex> garde(mGarde, std::defer_lock);
    PrendGarde(garde);  // a busy guard on a render thread: the value as it stands
    // Preferences live outside the program record, so loading a program doesn't alter them. One
    // that has not been set reads as 1.
    if (const char* key = CPellixCatalogue::PreferenceKey(index))
        return static_cast<float>(GetPreference(key, 1));
    return mProgramme.GetParameter(index);
}

int Pellix::getIntParameter(int index)
{
    std::unique_lock<std::recursive_mutex> garde(mGarde, std::defer_lock);
    PrendGarde(garde);
    return mProgramme.GetIntParameter(index);
}

void Pellix::setIntParameter(int index, int value)
{
    if (index < PellixParam::MATRIX_LINE_1 || index > PellixParam::MATRIX_LINE_11)
        return;
    std::unique_lock<std::recursive_mutex> garde(mGarde, std::defer_lock);
    if (!PrendGarde(garde))
    {
        DiffereParametre(index, 0.0f, value, true);
        return;
    }
    ChangeIntParametre(index, value);
}

// The row is used without a null check, so callers must pass a matrix line index, as the range
// tests in setIntParameter and ChangeParametre ensure.
void Pellix::ChangeIntParametre(int index, int value)
{
    mProgramme.SetInt(CPellixCatalogue::Row(index)->mOffset, value);
    // The generator receives the mask as a float, which is exact up to 24 bits (16777215), the
    // number of matrix destinations. The record keeps the integer itself.
    Applique(index, static_cast<float>(value));
}

int Pellix::CanalValide(float value)
{
    // Fractions are dropped, so 16.9 gives 16. Values of 17 or more, negative values and NaN give
    // 0, and the range test keeps the cast defined.
    return (value >= 0.0f && value < 17.0f) ? static_cast<int>(value) : 0;
}

void Pellix::Applique(int index, float value)
{
    mSon->AppliqueParametre(index, value, mProgramme, static_cast<float>(mTempo));
}

namespace
{

// Switches that do nothing, not even store, when their on-off state is unchanged
// outside a whole-program re-application.
bool SurChangementSeulement(int index)
{
    // Both tests rely on the order of the parameter numbers: an index added inside either range
    // takes on this behaviour.
    return (index >= PellixParam::SQUARE_OSC1 && index <= PellixParam::KEYB_OSC2) ||
           (index >= PellixParam::WHEEL_FREQ_A && index <= PellixParam::POLY_FILTRE);
}

// Parameters stored limited to [0, 1].
bool StockeBorne(int index)
{
    return (index >= PellixParam::NIVEAU_POINT0_ENV1 && index <= PellixParam::TEMPS_POINT4A_ENV2) ||
           (index >= PellixParam::MATRIX_AMOUNT1 && index <= PellixParam::MATRIX_AMOUNT11);
}

bool PositionTable(int index)
{
    return index == PellixParam::WIDTH_OSC_TABLE1 || index == PellixParam::WIDTH_OSC_TABLE2 ||
           index == PellixParam::WIDTH_OSC_TABLE3 || index == PellixParam::WIDTH_OSC_TABLE4;
}

}  // namespace

void Pellix::setParameter(int index, float value)
{
    // Also protects the deferral arrays, which DiffereParametre indexes without a test of its own.
    if (index < 0 || index >= kPellixNbrParametres)
        return;
    std::unique_lock<std::recursive_mutex> garde(mGarde, std::defer_lock);
    if (!PrendGarde(garde))
    {
        DiffereParametre(index, value, 0, false);
        return;
    }
    ChangeParametre(index, value);
}

void Pellix::ChangeParametre(int index, float value)
{
    // A value that is not a number has no meaning anywhere below: it counts as 0.
    if (std::isnan(value))
        value = 0.0f;

    if (const char* key = CPellixCatalogue::PreferenceKey(index))
    {
        // Exactly 0.5 counts as off here, whereas the switches further down count it as on.
        SetPreference(key, value > 0.5f ? 1 : 0);
        return;
    }
    const SPellixParam* row = CPellixCatalogue::Row(index);
    if (row == nullptr)  // 205, 209..215
        return;

    if (index == PellixParam::FICHIER_MENU || index == PellixParam::BANQUE_MENU ||
        index == PellixParam::INSTRUMENT_MENU)
    {
        // Must be stored before AppliqueSelecteur runs, as that method reads the position back
        // from the record.
        mProgramme.SetFloat(row->mOffset, value);
        AppliqueSelecteur(index);
        return;
    }
    if (index == PellixParam::MIDI_CHANNEL)
    {
        SetMidiChannel(CanalValide(value));
        return;
    }
    if (index >= PellixParam::MATRIX_LINE_1 && index <= PellixParam::MATRIX_LINE_11)
    {
        ChangeIntParametre(index, CPellixCourbes::Tronque(value));
        return;
    }
    if (SurChangementSeulement(index))
    {
        const bool on = value >= 0.5f;
        const bool wasOn = mProgramme.GetFloat(row->mOffset) >= 0.5f;
        // Compares the on-off states, not the values: 0.6 arriving over a stored 0.9 is dropped
        // and the record keeps 0.9.
        if (on == wasOn && mReapplique == 0)
            return;
        mProgramme.SetFloat(row->mOffset, value);
        Applique(index, value);
        return;
    }
    if (PositionTable(index))
    {
        const float x = CPellixCourbes::Borne01(value);
        // The record keeps the quantised position while the generator gets the finer one. Reading
        // the parameter back can therefore differ from what was set, and a program re-application
        // sends the quantised value.
        mProgramme.SetFloat(row->mOffset, CPellixCourbes::QuantifiePositionTable(x));
        Applique(index, x);
        return;
    }
    if (StockeBorne(index))
        value = CPellixCourbes::Borne01(value);
    mProgramme.SetFloat(row->mOffset, value);
    Applique(index, value);
}

// Turns a stored 0..1 position into an index from 0 to count - 1, or 0 for an empty list. With 4
// entries, 0.3 gives 1.7 and so 1, while 1.0 gives 4.5 and is held at 3. Adding 0.5 makes a
// position saved as i / count return to i despite float rounding.
int Pellix::IndiceSelecteur(int index, int count) const
{
    if (count <= 0)
        return 0;
    const double scaled = static_cast<double>(mProgramme.GetFloat(CPellixCatalogue::Row(index)->mOffset)) * count + 0.5;
    // The limits are tested on the double because converting NaN or an out-of-range value to int
    // is undefined.
    if (!(scaled >= 0.0))  // negative or not a number
        return 0;
    if (scaled >= count)
        return count - 1;
    return static_cast<int>(scaled);
}

void Pellix::AppliqueSelecteur(int index)
{
    if (index == PellixParam::FICHIER_MENU)
    {
        // Each level needs the index above it, so the order is fixed: file, bank count, bank,
        // instrument count, instrument. The inner positions are reread against the new counts: a
        // bank position of 0.5 means bank 2 of 4, but bank 1 in a file with 2.
        mIndiceFichier = IndiceSelecteur(index, mNbrFichiers);
        mNbrBanques = CompteSur(mArbre->GetNbrBanque(mIndiceFichier));
        mIndiceBanque = IndiceSelecteur(PellixParam::BANQUE_MENU, mNbrBanques);
        mNbrInstruments = CompteSur(mArbre->GetNbrInstrument(mIndiceFichier, mIndiceBanque));
        mIndiceInstrument = IndiceSelecteur(PellixParam::INSTRUMENT_MENU, mNbrInstruments);
    }
    else if (index == PellixParam::BANQUE_MENU)
    {
        // The file and its bank count stay as they are; just the instrument level is recounted.
        mIndiceBanque = IndiceSelecteur(index, mNbrBanques);
        mNbrInstruments = CompteSur(mArbre->GetNbrInstrument(mIndiceFichier, mIndiceBanque));
        mIndiceInstrument = IndiceSelecteur(PellixParam::INSTRUMENT_MENU, mNbrInstruments);
    }
    else
    {
        mIndiceInstrument = IndiceSelecteur(index, mNbrInstruments);
    }
    // Moving a selector loads nothing by itself; a preset is read only if a load was pending. The
    // flag is cleared first so that a selector applied during the load can't start a second one.
    if (mChargementEnAttente != 0)
    {
        mChargementEnAttente = 0;
        ReadModularParameter();
    }
}
