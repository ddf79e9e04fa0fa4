#pragma once
// The Pellix engine object behind the built-in instruments 4 and 5: a VST-style
// synthesizer plug-in that keeps one program record, queues MIDI notes with their
// frame offsets, learns MIDI controllers of its own, and loads and saves its presets
// as text files in its bank store. Sound is made by its generator (IPellixSon).
//
// Threads. processEvents, process and processReplacing run on the render thread;
// construction, destruction, preset loading and saving, chunks and sample-rate
// changes on the message thread. Everything that changes the program or the sound
// (preset loads, chunks, program re-application, sample-rate changes, single
// parameter changes, all-notes-off) holds the program guard. A thread that has
// rendered for any engine is a render thread and only ever tries the guard: a
// block that cannot take it renders silence and keeps its due events, and a
// parameter change that cannot take it is kept and applied at the start of the
// next block that takes it. Other threads wait for the guard (one block at most).

#include "engine/PellixProgram.h"
#include "engine/PellixSon.h"
#include "engine/PellixTextes.h"
#include "engine/VstInstInterface.h"
#include "platform/vst/AudioEffectX.h"
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/PresetTreeListener.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBank;
class CPellixBank;
class CPreset;
class PluginSpecific;
class PresetTree;

// The 32-bit unique id announced to hosts: the bytes 0, 'Z', '6', 'Y'.
constexpr std::int32_t kPellixUniqueId = PellixFourCC('\0', 'Z', '6', 'Y');
// The one-byte MIDI manufacturer identifier that both hardware dump formats carry.
constexpr unsigned char kPellixFabricantSysex = 0x7D;

// Sizes of the engine's tables.
constexpr int kPellixNbrControleurs = 128;        // MIDI controller numbers 0..127
constexpr int kPellixParametresParControleur = 16; // parameters one controller drives
constexpr int kPellixNbrParametresMidi = 205;     // parameters a controller can drive: 0..204
constexpr int kPellixTailleFileNotes = 128;       // note events per host block (127 played)
constexpr int kPellixTailleLissage = 128;         // controller smoothing slots (127 used)
constexpr int kPellixTailleMessagesDifferes = 64; // controller messages kept while the guard is busy
// Current and remembered names hold any name of the store with its terminator.
constexpr int kPellixTailleNomMagasin = CCPFileIO::kMaxName + 1;

// One "name=value" attribute line of a preset's text file.
struct SPellixAttribut
{
    std::string mNom;
    std::string mValeur;
};

// The text of a "Parametres" file: the three name lines, one "@ATTR" line per
// attribute, then parameters 0..204 of `record` in the forms of their kinds.
std::string PellixTexteParametres(const CPellixProgram& record, const char* bank, const char* subBank,
                                  const char* preset, const std::vector<SPellixAttribut>& attributes);

class Pellix : public AudioEffectX, public PresetTreeListener, public VstInstInterface
{
public:
    // The engine with its own generator. `identity` may be null: the engine then
    // makes and keeps its own store identity. Without a generator (`son` null) the
    // engine renders silence.
    Pellix(audioMasterCallback host, PluginSpecific* identity, std::unique_ptr<IPellixSon> son);
    Pellix(audioMasterCallback host, PluginSpecific* identity);
    ~Pellix() override;

    // --- Lifecycle. ---
    void PellixDefaut();
    void initProcess();
    void setSampleRate(float rate) override;
    void setBlockSize(std::int32_t size) override;
    void resume() override;

    // --- Rendering and events. ---
    void processReplacing(float** inputs, float** outputs, std::int32_t frames) override;
    void process(float** inputs, float** outputs, std::int32_t frames) override;
    std::int32_t processEvents(VstEvents* events) override;
    void TraitEvenement(int note, int velocity, int channel) override;
    void AllNoteOff();
    int GetMidiChannel() const { return mCanalMidi; }
    void SetMidiChannel(int channel);
    int GetEtatMidi();
    int GetEtatNote(long) { return 0; }

    // --- Host-facing queries. ---
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    std::int32_t getVendorVersion() override { return 1210; }
    std::int32_t canDo(char* text) override;
    bool getOutputProperties(std::int32_t index, VstPinProperties* properties) override;
    bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text) override;
    bool copyProgram(std::int32_t destination) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(std::int32_t index, char* label) override;
    void getParameterDisplay(std::int32_t index, char* text) override;
    void getParameterName(std::int32_t index, char* text) override;
    float getVu() override { return 0.5f; }
    std::int32_t getMidiProgramName(std::int32_t channel, MidiProgramName* name) override;
    std::int32_t getCurrentMidiProgram(std::int32_t channel, MidiProgramName* name) override;
    std::int32_t getMidiProgramCategory(std::int32_t channel, MidiProgramCategory* category) override;
    bool hasMidiProgramsChanged(std::int32_t channel) override;
    bool getMidiKeyName(std::int32_t channel, MidiKeyName* name) override;
    bool setViewPosition(std::int32_t x, std::int32_t y) override;
    bool getViewPosition(int& x, int& y);
    void setParameterAutomated(int index, float value) override;
    bool sizeWindow(int width, int height) override;
    bool beginEdit(int index) override;
    bool endEdit(int index) override;
    bool getHostVendorString(char* text) override;
    PluginSpecific* getPlugSpecific() override { return mIdentite; }

    // Host detection by the host's vendor and product strings.
    bool isRunningDXI();
    bool isRunningRTAS();
    bool isRunningMAS();
    bool isRunningLogic();
    bool isRunningAudioUnit();
    bool isRunningFL4() { return false; }

    // Display preferences ("ANIM_ON", "RESIZE_ON", "POPUP_WHEN_CLIC", "POPUP_WHEN_OVER").
    int GetPreference(const std::string& key, int fallback) const;
    void SetPreference(const std::string& key, int value);

    // --- Program record and chunk. ---
    std::int32_t getChunk(void** data, bool isPreset) override;
    int getChunkUnencrypted(void** data, bool isPreset);
    // Ignores every chunk: 0.
    std::int32_t setChunk(void* data, std::int32_t size, bool isPreset) override;
    // Copies a whole record and takes it into use: 0. A null pointer or fewer than
    // 1,056 bytes is refused with -1 and changes nothing.
    int setChunkUnencrypted(void* data, int size, bool isPreset);
    void finalizeSetChunk();
    static int shouldSwapChunk(float value) { return CPellixProgram::shouldSwapChunk(value); }
    void swapChunk() { mProgramme.swapChunk(); }
    static void swapFloat(float* value) { CPellixProgram::swapFloat(value); }
    static void swapInt(unsigned int* value) { CPellixProgram::swapInt(value); }
    void LectureNomProgramme();
    void ChangementNomProgramme();
    void setProgram(std::int32_t program) override;
    std::intptr_t vendorSpecific(std::int32_t index, std::intptr_t value, void* ptr, float opt) override;
    const CPellixProgram& GetProgramme() const { return mProgramme; }

    // --- Parameters. ---
    void setParameter(int index, float value) override;
    float getParameter(int index) override;
    void setIntParameter(int index, int value) override;
    int getIntParameter(int index) override;
    char* ParamToValue(int index) override;
    char* ParamName(int index) override;
    static int GetTypeParametre(const char* name, long* index);
    void AffecteParametre(const char* name, float value) { mProgramme.AffecteParametre(name, value); }
    void AffecteIntParametre(const char* name, int value) { mProgramme.AffecteIntParametre(name, value); }
    void GetNomParametre(char* name, float* value, int* intValue, long index, char* text) const;
    float GetTempo() const { return static_cast<float>(mTempo); }

    // --- MIDI learn and the controller map file. ---
    void SetControlMidi(int parameter, int controller) override;
    int GetControlMidi(int parameter) override;
    void WaitControlMidi(int parameter) override;
    void StopWaitControlMidi() override;
    void ReinitControlMidi() override;
    void LibereControlMidi(int controller) override;
    int TestParametreMidi(int parameter) override;
    void ProgrammationControler(long controller, long value);
    void MiseAJourControler();
    void EnregistrementMidi(long parameter, float value);
    int ReadModularControlMidi();
    int WriteModularControlMidi();
    CCPFileIO* OuvrirFichierControlMidiLecture();
    CCPFileIO* OuvrirFichierControlMidiEcriture();
    bool EnApprentissage() const { return mApprentissage != 0; }
    // Parameters bound to a controller, -1 in free slots.
    const int* GetParametresControleur(int controller) const;
    bool PreferencesModifiees() const { return mPreferencesModifiees != 0; }

    // --- Presets: selection and loading. ---
    void SetIndicePreset(long bank, long subBank, long preset, bool load);
    int SetIndiceFichier(long bank);
    int SetIndiceBanque(long subBank);
    int SetIndiceInstrument(long preset);
    int ReadModularParameter();
    int GetIndiceFichier() const { return mIndiceFichier; }
    int GetIndiceBanque() const { return mIndiceBanque; }
    int GetIndiceInstrument() const { return mIndiceInstrument; }
    int GetNbrFichierCourant() const { return mNbrFichiers; }
    int GetNbrBanqueCourante() const { return mNbrBanques; }
    int GetNbrInstrumentCourant() const { return mNbrInstruments; }

    // --- Presets: tree queries. ---
    int GetNbrFichiers();
    int GetNbrBanque(long bank);
    int GetNbrInstrument(long bank, long subBank);
    const char* LectureNomFichier(long bank);
    const char* LectureNomBanque(long bank, long subBank);
    const char* LectureNomInstrument(long bank, long subBank, long preset);
    // Copy a name into `text` (at least kPellixTailleNomMagasin bytes).
    void GetNomFichier(char* text, long bank);
    void GetNomBanque(char* text, long subBank, long bank);
    void GetNomInstrument(char* text, long preset, long bank, long subBank);
    bool IsBankWritable(long bank);
    bool bankNameExists(const char* name);
    bool subbankNameExists(const char* name, int bank);
    bool presetNameExists(const char* name, int bank, int subBank);
    void SetNouveauxNoms(const char* bank, const char* subBank, const char* preset);
    // Each buffer holds at least kPellixTailleNomMagasin bytes.
    void GetNouveauxNoms(char* bank, char* subBank, char* preset) const;
    void GetNomsRetenus(char* bank, char* subBank, char* preset) const;
    void AddPresetTreeListener(PresetTreeListener* listener);
    void RemovePresetTreeListener(PresetTreeListener* listener);
    void MajIndiceFichier(const char* name);
    void MajIndiceBanque(const char* name);
    void MajIndiceInstrument(const char* name);
    PresetTree* GetPresetTree() { return mArbre.get(); }

    // --- Presets: saving and editing. ---
    int WriteModularParameter();
    int SaveAsPreset(int bank, int subBank, int preset);
    void NewFichier();
    void NewBanque(long bank);
    void NewInstrument(long bank, long subBank);
    int EcritureNomFichier(const char* name, long bank);
    int EcritureNomBanque(const char* name, long bank, long subBank);
    int EcritureNomInstrument(const char* name, long bank, long subBank, long preset);
    void SupprimeRepertoireFichier(long bank);
    void SupprimeRepertoireBanque(long bank, long subBank);
    void SupprimeRepertoireInstrument(long bank, long subBank, long preset);
    // 0 imported; the bank reader's failure code otherwise (nothing is added).
    int ImportBank(CCPFileIO* file);
    int ExportBank(CCPFileIO* file);
    int ExportSubbank(CCPFileIO* file);
    int ExportPreset(CCPFileIO* file);

    // Tree notifications: the selection is found again by the remembered names.
    void BankListChanged() override;
    void SubBankListChanged() override;
    void PresetListChanged() override;

    // --- Hardware SysEx bank import. ---
    // 0 imported into one new bank; -1 when the file holds no valid program or on a
    // read error (nothing is added then).
    int ImportHalcynSysex(CCPFileIO* file, const char* fileName);
    int ImportVantorSysex(CCPFileIO* file, const char* fileName);
    // One five-voice message body into the bank; true when it made a preset.
    bool importPreset5Sysex(CPellixBank* bank, unsigned char* body, int length);
    void importPresetVNSysex(CPellixBank*, unsigned char*, int) {}

private:
    struct SNoms
    {
        char mBanque[kPellixTailleNomMagasin];
        char mSousBanque[kPellixTailleNomMagasin];
        char mPreset[kPellixTailleNomMagasin];
    };
    struct SMessage
    {
        unsigned char mStatut;
        unsigned char mDonnee1;
        unsigned char mDonnee2;
    };

    // Rendering shared by process and processReplacing.
    void Rendu(float** outputs, std::int32_t frames, bool add);
    void LitTempoHote();
    // Plays the queued events due at `done`; stops early when the generator is full.
    void JoueEvenementsDus(long done);
    // Keeps the due events the generator could not take for the next block.
    void GardeEvenementsRestants(std::int32_t frames);
    void FileNote(int note, int velocity, int channel, int offset);
    // One MIDI message other than a note; the program guard is held.
    void TraiteMessage(const SMessage& message);
    void RejoueMessagesDifferes();

    // The guard for a change: taken, waited for off the render threads, or (on a
    // render thread) not taken when busy.
    bool PrendGarde(std::unique_lock<std::recursive_mutex>& garde);
    // A change a render thread could not make now: kept for the next block (the
    // latest value per parameter, in the order the parameters first came).
    void DiffereParametre(int index, float value, int intValue, bool isInt);
    void RejoueParametresDifferes();
    void ChangeParametre(int index, float value);
    void ChangeIntParametre(int index, int value);

    // Parameter storing rules.
    void AppliqueSelecteur(int index);
    int IndiceSelecteur(int index, int count) const;
    void Applique(int index, float value);
    static int CanalValide(float value);

    // Learn tables.
    void Lie(int parameter, int controller);
    void Delie(int parameter);

    // Preset store helpers.
    int CompteSur(int count) const { return count < 0 ? 0 : count; }
    static long Enroule(long index, int count);
    void RafraichitComptes();
    void EcritSelecteurs();
    bool ChercheOrigine(int& bank, int& subBank, int& preset);
    int LitFichierParametres(CCPFileIO* file, CPreset* attributes);
    void PrendNomsArbre();
    static void CopieNom(char* target, const char* source);
    int IndiceSousBanque(int bank, const char* name);
    int IndicePreset(int bank, int subBank, const char* name);
    void RenommeSiLibre(int level, int bank, int subBank, int preset, char* name);
    void ApresSuppression(int level, bool current);
    std::string NomBanqueUnique(const std::string& wanted, const char* pattern);
    int AjouteBanqueImportee(CBank* bank);
    CPellixBank* CreeBanqueSysex(const char* fileName);
    int TermineBanqueSysex(CPellixBank* bank);

    // Store identity and bank tree.
    std::unique_ptr<PluginSpecific> mIdentitePropre;
    PluginSpecific* mIdentite = nullptr;
    std::unique_ptr<PresetTree> mArbre;
    CCPFileIO* mFichierCourant = nullptr;

    // Program record and its texts.
    CPellixProgram mProgramme{};
    CPellixTexte mTexte;
    std::recursive_mutex mGarde;

    // Generator.
    std::unique_ptr<IPellixSon> mSon;

    int mChargementEnAttente = 0;
    int mPreferencesModifiees = 0;
    int mNbrSorties = 2;
    int mNbrProgrammes = 1;
    float mTauxEchantillonnage = 44100.0f;
    int mTailleBloc = 0;
    int mInitialise = 0;
    double mTempo = 120.0;
    std::atomic<int> mActiviteMidi{0};

    // Note queue of the current host block.
    int mFileNote[kPellixTailleFileNotes] = {};
    int mFileVelocite[kPellixTailleFileNotes] = {};
    int mFileCanal[kPellixTailleFileNotes] = {};
    int mFilePosition[kPellixTailleFileNotes] = {};
    int mNbrEvenements = 0;
    int mLecture = 0;

    // Controller messages that arrived while the guard was busy.
    SMessage mMessagesDifferes[kPellixTailleMessagesDifferes] = {};
    int mNbrMessagesDifferes = 0;

    // Parameter changes a render thread made while the guard was busy.
    enum : unsigned char
    {
        kAucunDiffere = 0,
        kDiffereFloat = 1,
        kDiffereEntier = 2
    };
    float mValeursDifferees[kPellixNbrParametres] = {};
    int mEntiersDifferes[kPellixNbrParametres] = {};
    unsigned char mTypesDifferes[kPellixNbrParametres] = {};
    int mOrdreDifferes[kPellixNbrParametres] = {};
    int mNbrParametresDifferes = 0;
    bool mAllNoteOffDiffere = false;
    // Set on a thread once it renders for an engine. Initial-exec: in a library a
    // host loads, a dynamic thread-local makes the C library allocate its block on a
    // thread's first use, which would be the render thread's first block.
    inline static thread_local bool sFilRendu __attribute__((tls_model("initial-exec"))) = false;

    // Controller smoothing.
    float mLissageCible[kPellixTailleLissage] = {};
    float mLissageCourant[kPellixTailleLissage] = {};
    int mLissageControleur[kPellixTailleLissage] = {};
    int mNbrLissage = 0;
    float mCoefRapide = 0.0f;
    float mCoefLent = 0.0f;

    // Outgoing controller message.
    VstMidiEvent mEvenementSortant{};
    VstEvents mEvenementsSortants{};

    std::atomic<int> mCanalMidi{0};
    int mNbrFichiers = 0;
    int mNbrBanques = 0;
    int mNbrInstruments = 0;
    SNoms mCourants{};
    SNoms mRetenus{};
    int mIndiceInstrument = 0;
    int mIndiceBanque = 0;
    int mIndiceFichier = 0;
    int mNouveauFichier = 0;
    int mNouvelleBanque = 0;
    int mNouvelInstrument = 0;

    // MIDI learn.
    int mControleurParametre[kPellixNbrParametresMidi];
    int mParametresControleur[kPellixNbrControleurs][kPellixParametresParControleur];
    int mAttente[kPellixParametresParControleur] = {};
    int mNbrAttente = 0;
    int mApprentissage = 0;

    int mChangementTaux = 0;
    int mVueX = 0;
    int mVueY = 0;
    double mDemiTon;
    float mReferenceSustain = -1.0f;
    std::map<std::string, int> mPreferences;
    unsigned char mReapplique = 0;
};
