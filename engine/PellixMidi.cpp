// The Pellix engine's render path and MIDI: the note queue with frame offsets, the
// rendering loop, the host tempo, the MIDI messages, the engine's own MIDI learn
// with controller smoothing, and the controller map file.
#include "engine/Pellix.h"

#include "engine/PellixCourbes.h"
#include "QuenvarPresets/PluginSpecific.h"
#include "QuenvarPresets/StorePaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace
{

constexpr int kDernierLissage = kPellixTailleLissage - 1;
constexpr int kDernierEvenement = kPellixTailleFileNotes - 1;
// In these three arrays the last entry is an overflow place. Once a counter reaches that index it
// stops growing, further entries overwrite one another there, and loops that run below the counter
// never see them.
constexpr int kDerniereAttente = kPellixParametresParControleur - 1;

// The four display preferences the map file may carry.
bool ClePreferenceConnue(const char* key)
{
    // PreferenceKey returns null outside this range, so the bounds keep strcmp away from a null
    // pointer.
    for (int index = PellixParam::kFirstPreference; index <= PellixParam::kLastPreference; ++index)
        if (std::strcmp(key, CPellixCatalogue::PreferenceKey(index)) == 0)
            return true;
    return false;
}

}  // namespace

// --- Events ---

void Pellix::TraitEvenement(int note, int velocity, int channel)
{
    std::unique_lock<std::recursive_mutex> garde(mGarde, std::defer_lock);
    if (!PrendGarde(garde))
    {
        FileNote(note, velocity, channel, 0);  // played with the next block
        return;
    }
    // By MIDI convention a velocity of 0 means note-off; it is sent as 4 and any other velocity as
    // 3. The channel is not passed to the generator.
    mSon->NoteOnOff(velocity == 0 ? 4 : 3, note, velocity);
}

void Pellix::AllNoteOff()
{
    std::unique_lock<std::recursive_mutex> garde(mGarde, std::defer_lock);
    if (!PrendGarde(garde))
    {
        mAllNoteOffDiffere = true;
        return;
    }
    mSon->AllNoteOff();
}

void Pellix::SetMidiChannel(int channel)
{
    // Channels count from 1 here. 0 stands for all channels, as processEvents filters only for
    // 1..16, and values out of range become 0.
    if (channel < 0 || channel > 16)
        channel = 0;
    if (channel == mCanalMidi)
        return;
    // Sounding notes are ended before the change: their note-offs on the former channel could be
    // filtered out afterwards and the notes would hang.
    mSon->AllNoteOff();
    mProgramme.mCanalMidi = static_cast<float>(channel);
    mCanalMidi = channel;
}

int Pellix::GetEtatMidi()
{
    // Reading and clearing are one atomic step, so activity reported in between is not lost.
    return mActiviteMidi.exchange(0, std::memory_order_relaxed);
}

void Pellix::FileNote(int note, int velocity, int channel, int offset)
{
    const int at = mNbrEvenements;
    mFileNote[at] = note;
    mFileVelocite[at] = velocity;
    mFileCanal[at] = channel;
    mFilePosition[at] = offset < 0 ? 0 : offset;
    // The last entry takes every event past the 127th and is never played.
    if (mNbrEvenements < kDernierEvenement)
        ++mNbrEvenements;
}

std::int32_t Pellix::processEvents(VstEvents* events)
{
    if (events == nullptr)
        return 1;
    sFilRendu = true;
    // The lock is only tried, so this call does not wait for another thread. Without it, notes are
    // still queued and other messages are put aside for a later call.
    std::unique_lock<std::recursive_mutex> garde(mGarde, std::try_to_lock);
    if (garde.owns_lock())
    {
        RejoueParametresDifferes();
        // Messages put aside earlier go first; otherwise an old controller value would overwrite a
        // newer one from this list.
        RejoueMessagesDifferes();
    }
    VstEvent* const* list = events->events;
    for (std::int32_t i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = list[i];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const SMessage message{static_cast<unsigned char>(midi->midiData[0]),
                               static_cast<unsigned char>(midi->midiData[1]),
                               static_cast<unsigned char>(midi->midiData[2])};
        const int kind = message.mStatut & 0xF0;
        const int channel = message.mStatut & 0x0F;
        // A first byte below 0x80 is no status byte, and 0xF0..0xFF are system messages, whose low
        // four bits are not a channel.
        if (kind < 0x80 || kind == 0xF0)
            continue;
        const int wanted = mCanalMidi;
        // The setting counts channels from 1, the status byte from 0, so setting 1 accepts channel
        // 0.
        if (wanted >= 1 && wanted <= 16 && channel != wanted - 1)
            continue;
        mActiviteMidi.store(1, std::memory_order_relaxed);
        const int data1 = message.mDonnee1 & 0x7F;
        const int data2 = message.mDonnee2 & 0x7F;
        if (kind == 0x80)
        {
            FileNote(data1, 0, channel, midi->deltaFrames);
            continue;
        }
        if (kind == 0x90)
        {
            FileNote(data1, data2, channel, midi->deltaFrames);
            continue;
        }
        if (kind == 0xB0 && data1 >= 123)
        {
            // Controllers 123..127 are channel mode messages that end notes. They enter the note
            // queue as note -1 with velocity 0, so they keep their place in time among the notes
            // around them.
            FileNote(-1, 0, channel, midi->deltaFrames);
            continue;
        }
        if (garde.owns_lock())
            TraiteMessage(message);
        else if (mNbrMessagesDifferes < kPellixTailleMessagesDifferes)
            mMessagesDifferes[mNbrMessagesDifferes++] = message;
    }
    return 1;
}

void Pellix::RejoueMessagesDifferes()
{
    const int count = mNbrMessagesDifferes;
    mNbrMessagesDifferes = 0;
    for (int i = 0; i < count; ++i)
        TraiteMessage(mMessagesDifferes[i]);
}

// Works on the engine's parameters directly, so processEvents and Rendu reach it only while
// holding mGarde.
void Pellix::TraiteMessage(const SMessage& message)
{
    const int kind = message.mStatut & 0xF0;
    const int data1 = message.mDonnee1 & 0x7F;
    const int data2 = message.mDonnee2 & 0x7F;
    switch (kind)
    {
    case 0xA0:
        setParameter(PellixParam::AFTERTOUCH_CONTROL, static_cast<float>(data2) / 127.0f);
        break;
    case 0xB0:
        if (data1 == 1)
            setParameter(PellixParam::MODULATION_WHEEL_CONTROL, static_cast<float>(data2) / 127.0f);
        else if (data1 == 11)
            setParameter(PellixParam::FOOT_WHEEL_CONTROL, static_cast<float>(data2) / 127.0f);
        else if (data1 == 64)
        {
            const float x = static_cast<float>(data2) / 127.0f;
            // The first pedal value received becomes the "pressed" value, whatever the polarity of
            // the pedal. If it is 127, then 127 gives 1 and every other value gives 0. The exact
            // comparison holds because equal data bytes produce equal floats.
            if (mReferenceSustain < 0.0f)
                mReferenceSustain = x;
            setParameter(PellixParam::FOOT_WHEEL_CONTROL, x == mReferenceSustain ? 1.0f : 0.0f);
        }
        // Controllers 1 and 11 pass through here as well, so they can be learned in addition to
        // their fixed parameter; 64 is ignored there.
        ProgrammationControler(data1, data2);
        break;
    case 0xC0:
    {
        const int count = mNbrInstruments;
        if (count <= 0)
            break;
        // The menu position is the program number divided by the number of instruments. With 8
        // instruments, program 3 gives 0.375 and program 20 is held at the last one, 7 / 8 =
        // 0.875.
        const float exact = static_cast<float>(data1) / static_cast<float>(count);
        if (getParameter(PellixParam::INSTRUMENT_MENU) == exact)
            break;
        const float target = data1 < count ? exact : static_cast<float>(count - 1) / static_cast<float>(count);
        mChargementEnAttente = 1;
        setParameter(PellixParam::INSTRUMENT_MENU, target);
        break;
    }
    case 0xD0:
        setParameter(PellixParam::AFTERTOUCH_CONTROL, static_cast<float>(data1) / 127.0f);
        break;
    case 0xE0:
        // The two 7-bit halves form a 14-bit value with data2 on top. The resting position 8192
        // gives exactly 0.5, and the highest value 16383 stays just below 1.
        setParameter(PellixParam::PITCH_WHEEL_CONTROL, static_cast<float>(data2 * 128 + data1) / 16384.0f);
        break;
    default:
        break;
    }
}

// --- Rendering ---

void Pellix::processReplacing(float**, float** outputs, std::int32_t frames)
{
    Rendu(outputs, frames, false);
}

void Pellix::process(float**, float** outputs, std::int32_t frames)
{
    Rendu(outputs, frames, true);
}

void Pellix::LitTempoHote()
{
    // The host may return no time information, or leave the tempo flag unset; the previous tempo
    // then stays in force. A NaN is refused because it would pass both limits below and differ
    // from mTempo in each block.
    const VstTimeInfo* info = getTimeInfo(kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying);
    if (info == nullptr || (info->flags & kVstTempoValid) == 0 || std::isnan(info->tempo))
        return;
    double tempo = info->tempo;
    if (tempo < 1.0)
        tempo = 1.0;
    if (tempo > 350.0)
        tempo = 350.0;
    if (tempo == mTempo)
        return;
    mTempo = tempo;
    // These four parameters are written back with their own values so that setParameter runs for
    // them again under the new tempo. mTempo must therefore be stored first.
    for (int index : {PellixParam::SYNCHRO_DELAY, PellixParam::SYNCHRO_LFO, PellixParam::VN_LFO1_SYNC,
                      PellixParam::VN_LFO2_SYNC})
        setParameter(index, getParameter(index));
}

void Pellix::JoueEvenementsDus(long done)
{
    // Playing stops at the first event that is not yet due, so the queue is expected in order of
    // position; an early event behind a late one has to wait.
    while (mLecture < mNbrEvenements && mFilePosition[mLecture] <= done)
    {
        const int velocity = mFileVelocite[mLecture];
        if (!mSon->NoteOnOff(velocity == 0 ? 4 : 3, mFileNote[mLecture], velocity))
            return;  // the generator is full until its next block
        ++mLecture;
    }
}

// Moves the unplayed events to the front of the queue for the next block. With 256 frames, an
// event at 256 is kept and starts the next block, while one at 300 is dropped. Copying in place
// works because kept never overtakes i.
void Pellix::GardeEvenementsRestants(std::int32_t frames)
{
    int kept = 0;
    for (int i = mLecture; i < mNbrEvenements; ++i)
    {
        if (mFilePosition[i] > frames)
            continue;  // beyond the block: dropped
        mFileNote[kept] = mFileNote[i];
        mFileVelocite[kept] = mFileVelocite[i];
        mFileCanal[kept] = mFileCanal[i];
        mFilePosition[kept] = 0;
        ++kept;
    }
    mNbrEvenements = kept;
    mLecture = 0;
}

void Pellix::Rendu(float** outputs, std::int32_t frames, bool add)
{
    float* const left = outputs != nullptr ? outputs[0] : nullptr;
    float* const right = outputs != nullptr ? outputs[1] : nullptr;
    const std::size_t bytes = frames > 0 ? sizeof(float) * static_cast<std::size_t>(frames) : 0;

    sFilRendu = true;
    std::unique_lock<std::recursive_mutex> garde(mGarde, std::try_to_lock);
    if (!garde.owns_lock() || mChangementTaux != 0 || mInitialise == 0 || left == nullptr || right == nullptr)
    {
        // Silence for this block; the events that fell due wait for the next one.
        if (!add && left != nullptr && right != nullptr && bytes > 0)
        {
            std::memset(left, 0, bytes);
            std::memset(right, 0, bytes);
        }
        // Nothing was played in this block, so the whole queue is considered, not only the part
        // behind the last read position.
        mLecture = 0;
        GardeEvenementsRestants(frames > 0 ? frames : 0);
        return;
    }
    RejoueParametresDifferes();
    RejoueMessagesDifferes();
    mLecture = 0;
    if (frames <= 0)
    {
        GardeEvenementsRestants(0);
        return;
    }
    LitTempoHote();

    long done = 0;
    // The generator gets the rest of the block and reports in count how many frames it produced.
    // Due notes and controller smoothing are handled between these pieces, so they take effect
    // where a piece begins.
    for (;;)
    {
        JoueEvenementsDus(done);
        MiseAJourControler();
        long count = frames - done;
        long more = 0;
        mSon->SortieEchantillons(left + done, right + done, &count, &more, add);
        // done must never pass frames, since the output pointers advance with it.
        if (count > frames - done)
            count = frames - done;
        // A full block also ends here: the request is then 0 frames. That extra round first plays
        // events positioned exactly at frames.
        if (count <= 0)
            break;
        done += count;
    }
    // If the generator stopped early, the rest of the buffer still holds old data and must be
    // silenced. When adding, it belongs to other sources and stays untouched.
    if (!add && done < frames)
    {
        std::memset(left + done, 0, sizeof(float) * static_cast<std::size_t>(frames - done));
        std::memset(right + done, 0, sizeof(float) * static_cast<std::size_t>(frames - done));
    }
    GardeEvenementsRestants(frames);
}

// --- MIDI learn ---

int Pellix::TestParametreMidi(int parameter)
{
    // WriteModularControlMidi saves only parameters accepted here. SetControlMidi does not ask, so
    // a link outside both ranges is not written to the file.
    return (parameter >= 0 && parameter <= PellixParam::MATRIX_AMOUNT11) ||
                   (parameter >= PellixParam::MIXER_ENV_PX0 && parameter <= PellixParam::MIXER_ENV_T4A)
               ? 1
               : 0;
}

// Several parameters can wait at once. The next controller that ProgrammationControler accepts for
// learning is linked to all of them.
void Pellix::WaitControlMidi(int parameter)
{
    mAttente[mNbrAttente] = parameter;
    if (mNbrAttente < kDerniereAttente)
        ++mNbrAttente;
    mApprentissage = 1;
}

void Pellix::StopWaitControlMidi()
{
    mNbrAttente = 0;
    for (int& parameter : mAttente)
        parameter = 0;
    mApprentissage = 0;
}

// Links are held twice: mControleurParametre maps a parameter to its controller,
// mParametresControleur a controller to its parameters, with -1 for a free place. This clears only
// the second; Lie then rewrites the first. The parameter is not checked and must be in 0..204.
void Pellix::Delie(int parameter)
{
    const int old = mControleurParametre[parameter];
    if (old < 0)
        return;
    for (int& slot : mParametresControleur[old])
        if (slot == parameter)
        {
            slot = -1;
            break;
        }
}

void Pellix::Lie(int parameter, int controller)
{
    // The former link goes first, otherwise the parameter would follow two controllers.
    Delie(parameter);
    if (controller >= 0)
        for (int& slot : mParametresControleur[controller])
            if (slot == -1)
            {
                slot = parameter;
                break;
            }
    mControleurParametre[parameter] = controller < 0 ? -1 : controller;
}

void Pellix::SetControlMidi(int parameter, int controller)
{
    // The tables hold parameters 0..204 and controllers 0..127.
    if (parameter < 0 || parameter >= kPellixNbrParametresMidi || controller >= kPellixNbrControleurs)
        return;
    Lie(parameter, controller);
    // Only changes made through this call are marked. ReadModularControlMidi uses Lie directly, so
    // loading the file does not raise the mark.
    mPreferencesModifiees = 1;
}

int Pellix::GetControlMidi(int parameter)
{
    if (parameter < 0 || parameter >= kPellixNbrParametresMidi)
        return -1;
    return mControleurParametre[parameter];
}

void Pellix::LibereControlMidi(int controller)
{
    if (controller < 0 || controller >= kPellixNbrControleurs)
        return;
    for (int& slot : mParametresControleur[controller])
    {
        // The entry is cleared only if it still names this controller; a parameter linked
        // elsewhere keeps its link.
        if (slot >= 0 && mControleurParametre[slot] == controller)
            mControleurParametre[slot] = -1;
        slot = -1;
    }
    mPreferencesModifiees = 1;
}

void Pellix::ReinitControlMidi()
{
    for (int& controller : mControleurParametre)
        controller = -1;
    for (auto& list : mParametresControleur)
        for (int& slot : list)
            slot = -1;
    mPreferencesModifiees = 1;
}

const int* Pellix::GetParametresControleur(int controller) const
{
    if (controller < 0 || controller >= kPellixNbrControleurs)
        return nullptr;
    return mParametresControleur[controller];
}

void Pellix::ProgrammationControler(long controller, long value)
{
    if (controller < 0 || controller >= kPellixNbrControleurs)
        return;
    if (value < 0)
        value = 0;
    if (value > 127)
        value = 127;
    // The two bank select controllers choose a file (0) or a bank (32) and return before the
    // learning step, so they cannot be learned.
    if (controller == 32 || controller == 0)
    {
        const int selector = controller == 32 ? PellixParam::BANQUE_MENU : PellixParam::FICHIER_MENU;
        const int count = controller == 32 ? mNbrBanques : mNbrFichiers;
        if (count <= 0)
            return;
        const float exact = static_cast<float>(value) / static_cast<float>(count);
        if (getParameter(selector) == exact)
            return;
        mChargementEnAttente = 1;
        setParameter(selector, value < count ? exact : static_cast<float>(count - 1) / static_cast<float>(count));
        return;
    }
    if (controller == 64)
        return;

    if (mApprentissage != 0)
    {
        // Linking happens before the smoothing below, so the message that teaches a controller
        // also moves its new parameters.
        mApprentissage = 0;
        for (int i = 0; i < mNbrAttente; ++i)
            SetControlMidi(mAttente[i], static_cast<int>(controller));
        mNbrAttente = 0;
    }

    const float x = static_cast<float>(value) / 127.0f;
    bool moved = false;
    for (int slot = 0; slot < mNbrLissage; ++slot)
        if (mLissageControleur[slot] == controller)
        {
            // A controller already in motion gets only a new target. Its current value stays, so
            // the movement continues without a jump.
            mLissageCible[slot] = x;
            moved = true;
        }
    if (moved)
        return;
    int free = -1;
    for (int slot = 0; slot < mNbrLissage && free < 0; ++slot)
        if (mLissageControleur[slot] == -1)
            free = slot;
    if (free < 0)
    {
        // Freed places are reused before the list grows. If all usable ones are busy, the value
        // goes into the overflow place and has no effect.
        free = mNbrLissage;
        if (mNbrLissage < kDernierLissage)
            ++mNbrLissage;
    }
    mLissageControleur[free] = static_cast<int>(controller);
    mLissageCible[free] = x;
    // Current value and target start equal, so a single message is applied in one step. Smoothing
    // begins only if another value arrives before the place is freed.
    mLissageCourant[free] = x;
}

void Pellix::MiseAJourControler()
{
    for (int slot = 0; slot < mNbrLissage; ++slot)
    {
        const int controller = mLissageControleur[slot];
        if (controller == -1)
            continue;
        const float target = mLissageCible[slot];
        float current = mLissageCourant[slot];
        const float difference = current - target;
        // Gaps above 0.2 close with the fast coefficient, smaller ones with the slow one. With k =
        // 0.25, a move from 0 to 1 first reaches 0.25.
        const float k = std::fabs(difference) > 0.2f ? mCoefRapide : mCoefLent;
        current -= k * difference;
        // Removing a fraction of the gap each time would never quite arrive, so the last 0.01 is
        // skipped and the parameters end on the exact target.
        if (std::fabs(current - target) < 0.01f)
        {
            mLissageControleur[slot] = -1;
            current = target;
        }
        for (int parameter : mParametresControleur[controller])
            if (parameter != -1)
                setParameter(parameter, current);
        mLissageCourant[slot] = current;
    }
}

void Pellix::EnregistrementMidi(long parameter, float value)
{
    if (parameter < 0 || parameter >= kPellixNbrParametresMidi)
        return;
    const int controller = mControleurParametre[parameter];
    if (controller < 0)
        return;
    // Tronque turns a NaN into 0 before the limits apply. A value of 0.5 is sent as 63, cut from
    // 63.5.
    int level = CPellixCourbes::Tronque(127.0 * static_cast<double>(value));
    level = level < 0 ? 0 : (level > 127 ? 127 : level);
    // The event and its list are members, so the pointers handed to the host stay valid after this
    // call returns.
    mEvenementSortant = VstMidiEvent{};
    mEvenementSortant.type = kVstMidiType;
    mEvenementSortant.byteSize = 24;
    mEvenementSortant.midiData[0] = static_cast<char>(0xB0);
    mEvenementSortant.midiData[1] = static_cast<char>(controller);
    mEvenementSortant.midiData[2] = static_cast<char>(level);
    mEvenementsSortants = VstEvents{};
    mEvenementsSortants.numEvents = 1;
    mEvenementsSortants.events[0] = reinterpret_cast<VstEvent*>(&mEvenementSortant);
    sendVstEventsToHost(&mEvenementsSortants);
}

// --- Controller map file ---

CCPFileIO* Pellix::OuvrirFichierControlMidiLecture()
{
    CCPFileIO* file = CCPFileIO::GetFileIO(mIdentite);
    if (file->Open(mIdentite->getSavePathMidiControl().c_str(), "r") != ERR_NO)
    {
        file->Close();
        delete file;
        return nullptr;
    }
    return file;
}

CCPFileIO* Pellix::OuvrirFichierControlMidiEcriture()
{
    // The folder has to exist before the file can be opened for writing.
    store_paths::EnsureSaveFolder(mIdentite);
    CCPFileIO* file = CCPFileIO::GetFileIO(mIdentite);
    if (file->Open(mIdentite->getSavePathMidiControl().c_str(), "w") != ERR_NO)
    {
        file->Close();
        delete file;
        return nullptr;
    }
    return file;
}

int Pellix::ReadModularControlMidi()
{
    // The links are cleared before the file is opened, so a missing file leaves the engine without
    // links and the call returns 1.
    for (int& controller : mControleurParametre)
        controller = -1;
    for (auto& list : mParametresControleur)
        for (int& slot : list)
            slot = -1;

    mFichierCourant = OuvrirFichierControlMidiLecture();
    if (mFichierCourant == nullptr)
        return 1;
    char token[CCPFileIO::kMaxToken + 1];
    while (mFichierCourant->ScanString(token) == ERR_NO)
    {
        long number = -1;
        long value = 0;
        if (GetTypeParametre(token, &number) != PellixKind::kNone)
        {
            // The number is read before its range is checked, so names and numbers stay in step. A
            // name without a number ends the reading, and the links read so far remain.
            if (mFichierCourant->ScanLong(&value) != ERR_NO)
                break;
            // Only parameters 0..204 and controllers 0..127 fit the tables.
            if (number >= 0 && number < kPellixNbrParametresMidi && value >= 0 && value < kPellixNbrControleurs)
                Lie(static_cast<int>(number), static_cast<int>(value));
            continue;
        }
        if (mFichierCourant->ScanLong(&value) != ERR_NO)
            break;
        // Keys other than the display preferences are dropped, so that a damaged
        // file cannot grow the preference map.
        if (ClePreferenceConnue(token))
        {
            // A long can be wider than an int, so the value is limited before the cast.
            const long bounded = value < std::numeric_limits<int>::min()   ? std::numeric_limits<int>::min()
                                 : value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                           : value;
            SetPreference(token, static_cast<int>(bounded));
        }
    }
    mFichierCourant->Close();
    delete mFichierCourant;
    mFichierCourant = nullptr;
    return 0;
}

int Pellix::WriteModularControlMidi()
{
    mFichierCourant = OuvrirFichierControlMidiEcriture();
    if (mFichierCourant == nullptr)
        return 1;
    std::string text;
    char line[CCPFileIO::kMaxToken + 32];
    for (int parameter = 0; parameter < kPellixNbrParametresMidi; ++parameter)
    {
        if (TestParametreMidi(parameter) == 0)
            continue;
        const SPellixParam* row = CPellixCatalogue::Row(parameter);
        if (row == nullptr || row->mFileName[0] == 0)
            continue;
        // Unlinked parameters are written with -1, which ReadModularControlMidi rejects as a
        // controller and so leaves unlinked.
        std::snprintf(line, sizeof line, "%s %d\n", row->mFileName, mControleurParametre[parameter]);
        text += line;
    }
    for (const auto& preference : mPreferences)
    {
        std::snprintf(line, sizeof line, "%s %d\n", preference.first.c_str(), preference.second);
        text += line;
    }
    int result = mFichierCourant->Write(text.data(), 1, static_cast<int>(text.size()));
    // A failed close counts as a failed save even if the write reported success.
    if (mFichierCourant->Close() != ERR_NO)
        result = 1;
    delete mFichierCourant;
    mFichierCourant = nullptr;
    return result == ERR_NO ? 0 : 1;
}
