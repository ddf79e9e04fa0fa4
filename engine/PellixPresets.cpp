// The Pellix engine's presets: the selection of bank, sub-bank and preset in its
// store, the "Parametres" text files both ways, saving, naming, creating and
// deleting, and bank import and export.
#include "engine/Pellix.h"

#include "Lumvane/presets/Encoder.h"
#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CPreset.h"
#include "QuenvarPresets/PluginSpecific.h"
#include "QuenvarPresets/PresetTree.h"

#include <charconv>
#include <cstring>
#include <string>

namespace
{

// Longest piece of a line that one skip reads.
constexpr int kLongueurSaut = 100;

// Skips the rest of the current line, however long it is.
int SauteLigne(CCPFileIO* file)
{
    // One character more than a read asks for, which leaves room for the terminator.
    char line[kLongueurSaut + 1];
    for (;;)
    {
        const int result = file->Gets(kLongueurSaut, line);
        if (result != ERR_NO)
            return result;
        // A piece shorter than kLongueurSaut is taken as the end of the line. A full piece means
        // that more may follow, so the loop reads on and a long header line cannot leave its tail
        // behind to be read as parameter names.
        if (std::strlen(line) < static_cast<std::size_t>(kLongueurSaut))
            return ERR_NO;
    }
}

// The number format comes from the catalogue alone. No separator is added, so the caller writes
// the space before and the line end after.
void AjouteExposant(std::string& text, float value)
{
    char digits[32];
    CPellixCatalogue::TexteFloat(value, digits, sizeof digits);
    text += digits;
}

void AjouteEntier(std::string& text, long value)
{
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    // std::to_chars writes no terminator, so the end of the digits is taken from result.ptr. The
    // 32 characters are ample for a long with its sign.
    text.append(digits, result.ptr);
}

// The preset record of the tree at a place, or null.
CPreset* PresetDeLArbre(PresetTree* tree, int bank, int subBank, int preset)
{
    CBank* b = tree->GetBankAt(bank);
    // A missing bank or sub-bank gives null instead of a failed access, so callers only test the
    // final record.
    CSubBank* s = b != nullptr ? b->GetSubBankAt(subBank) : nullptr;
    return s != nullptr ? s->GetPresetAt(preset) : nullptr;
}

// Turns an index into the fraction that a menu selector holds. The result stays below 1 for an
// index within its list: 3 of 4 gives 0.75. An empty list gives 0 and avoids the division by zero.
float Rapport(int index, int count)
{
    return count > 0 ? static_cast<float>(index) / static_cast<float>(count) : 0.0f;
}

}  // namespace

// --- Selection ---

std::string PellixTexteParametres(const CPellixProgram& record, const char* bank, const char* subBank,
                                  const char* preset, const std::vector<SPellixAttribut>& attributes)
{
    // Builds the text that LitFichierParametres reads back: three title lines, the @ATTR lines,
    // then the parameters as name and value. The title lines must begin with the word "Nom", since
    // the reader skips them by that first token. The labels sit one level off the arguments:
    // "fichier" carries the bank and "banque" the sub-bank.
    std::string text;
    text += "Nom du fichier      : ";
    text += bank;
    text += "\nNom de la banque    : ";
    text += subBank;
    text += "\nNom de l'instrument : ";
    text += preset;
    text += '\n';
    for (const SPellixAttribut& attribute : attributes)
    {
        text += "@ATTR ";
        text += attribute.mNom;
        text += '=';
        text += attribute.mValeur;
        text += '\n';
    }
    for (int index = 0; index < kPellixNbrParametresMidi; ++index)
    {
        // Sized like the reader's token buffer, so a name written here can be read back whole.
        char name[CCPFileIO::kMaxToken + 1] = {};
        char shown[8];
        float value = 0.0f;
        int mask = 0;
        record.GetNomParametre(name, &value, &mask, index, shown);
        long number = -1;
        // The kind of the name decides which of the three results of GetNomParametre goes into the
        // text: value as a float, mask as an integer, or shown as ready text.
        switch (CPellixCatalogue::GetTypeParametre(name, &number))
        {
        case PellixKind::kFloat:
            text += name;
            text += ' ';
            AjouteExposant(text, value);
            text += '\n';
            break;
        case PellixKind::kInt:
            text += name;
            text += ' ';
            AjouteEntier(text, mask);
            text += '\n';
            break;
        case PellixKind::kEncodedFloat:
        {
            // One float becomes four integers, each on its own line under the same name. A
            // parameter X with codes 7, 0, 3, 9 gives "X 7", "X 0", "X 3", "X 9". The reader
            // relies on exactly four lines in this order.
            int codes[4];
            Encoder::getInstance()->encodeFloat(value, codes[0], codes[1], codes[2], codes[3]);
            for (int code : codes)
            {
                text += name;
                text += ' ';
                AjouteEntier(text, code);
                text += '\n';
            }
            break;
        }
        default:
            text += name;
            text += ' ';
            text += shown;
            text += '\n';
            break;
        }
    }
    return text;
}

// Wraps by one step at either end, as a previous or next button needs. With a count of 5, index 5
// gives 0 and -1 gives 4. It is no modulo: 12 also gives 0 and -3 also gives 4. An empty list
// gives 0, so a result of 0 does not prove that an item exists.
long Pellix::Enroule(long index, int count)
{
    if (count <= 0 || index >= count)
        return 0;
    if (index < 0)
        return count - 1;
    return index;
}

// Works from the bank down, because each count depends on the index chosen above it. An index that
// is past the end of its list after a change falls back to the first item.
void Pellix::RafraichitComptes()
{
    mNbrFichiers = CompteSur(mArbre->GetNbrFichiers());
    mIndiceFichier = static_cast<int>(Enroule(mIndiceFichier, mNbrFichiers));
    mNbrBanques = CompteSur(mArbre->GetNbrBanque(mIndiceFichier));
    mIndiceBanque = static_cast<int>(Enroule(mIndiceBanque, mNbrBanques));
    mNbrInstruments = CompteSur(mArbre->GetNbrInstrument(mIndiceFichier, mIndiceBanque));
    mIndiceInstrument = static_cast<int>(Enroule(mIndiceInstrument, mNbrInstruments));
}

// Rapport needs counts that match the indices, so call this after both have been brought up to
// date.
void Pellix::EcritSelecteurs()
{
    mProgramme.SetFloat(PellixOffset::FICHIER_MENU, Rapport(mIndiceFichier, mNbrFichiers));
    mProgramme.SetFloat(PellixOffset::BANQUE_MENU, Rapport(mIndiceBanque, mNbrBanques));
    mProgramme.SetFloat(PellixOffset::INSTRUMENT_MENU, Rapport(mIndiceInstrument, mNbrInstruments));
}

// Selects all three levels at once. The bank wraps against the stored mNbrFichiers, which must
// therefore be current, while the two lower counts are asked again from the tree on the way down.
// With load false only the selection moves and the program keeps its sound, which SaveAsPreset
// depends on.
void Pellix::SetIndicePreset(long bank, long subBank, long preset, bool load)
{
    // The mutex is recursive because ReadModularParameter, called below, locks it again on the
    // same thread.
    std::lock_guard<std::recursive_mutex> garde(mGarde);
    mIndiceFichier = static_cast<int>(Enroule(bank, mNbrFichiers));
    mProgramme.SetFloat(PellixOffset::FICHIER_MENU, Rapport(mIndiceFichier, mNbrFichiers));
    mNbrBanques = CompteSur(mArbre->GetNbrBanque(mIndiceFichier));
    mIndiceBanque = static_cast<int>(Enroule(subBank, mNbrBanques));
    mProgramme.SetFloat(PellixOffset::BANQUE_MENU, Rapport(mIndiceBanque, mNbrBanques));
    mNbrInstruments = CompteSur(mArbre->GetNbrInstrument(mIndiceFichier, mIndiceBanque));
    mIndiceInstrument = static_cast<int>(Enroule(preset, mNbrInstruments));
    mProgramme.SetFloat(PellixOffset::INSTRUMENT_MENU, Rapport(mIndiceInstrument, mNbrInstruments));
    if (load)
        ReadModularParameter();
}

// Changes the bank but keeps the sub-bank and preset positions where the new bank has them. From
// sub-bank 3, a bank with only 2 sub-banks leads to sub-bank 0. Returns the result of the load: 0
// when a file was read, 1 when none could be opened.
int Pellix::SetIndiceFichier(long bank)
{
    std::lock_guard<std::recursive_mutex> garde(mGarde);
    mIndiceFichier = static_cast<int>(Enroule(bank, mNbrFichiers));
    mNbrBanques = CompteSur(mArbre->GetNbrBanque(mIndiceFichier));
    if (mIndiceBanque >= mNbrBanques)
        mIndiceBanque = 0;
    // Must follow the correction of mIndiceBanque, or the presets of a sub-bank outside the new
    // bank would be counted.
    mNbrInstruments = CompteSur(mArbre->GetNbrInstrument(mIndiceFichier, mIndiceBanque));
    if (mIndiceInstrument >= mNbrInstruments)
        mIndiceInstrument = 0;
    mProgramme.SetFloat(PellixOffset::FICHIER_MENU, Rapport(mIndiceFichier, mNbrFichiers));
    return ReadModularParameter();
}

// Wraps against the mNbrBanques of the current bank and keeps the preset position if the new
// sub-bank is long enough.
int Pellix::SetIndiceBanque(long subBank)
{
    std::lock_guard<std::recursive_mutex> garde(mGarde);
    mIndiceBanque = static_cast<int>(Enroule(subBank, mNbrBanques));
    mNbrInstruments = CompteSur(mArbre->GetNbrInstrument(mIndiceFichier, mIndiceBanque));
    if (mIndiceInstrument >= mNbrInstruments)
        mIndiceInstrument = 0;
    mProgramme.SetFloat(PellixOffset::BANQUE_MENU, Rapport(mIndiceBanque, mNbrBanques));
    return ReadModularParameter();
}

// Uses the mNbrInstruments left by the last change of bank or sub-bank. Stepping past the last
// preset therefore returns to the first one of the same sub-bank.
int Pellix::SetIndiceInstrument(long preset)
{
    std::lock_guard<std::recursive_mutex> garde(mGarde);
    mIndiceInstrument = static_cast<int>(Enroule(preset, mNbrInstruments));
    mProgramme.SetFloat(PellixOffset::INSTRUMENT_MENU, Rapport(mIndiceInstrument, mNbrInstruments));
    return ReadModularParameter();
}

// Finds where a preset shown in the All bank is really stored. The All bank sits at index
// GetNbBank(), just after the real banks, which run from 0 to GetNbBank() - 1. The three outputs
// are written only when the result is true, so a caller can fill them with defaults first.
bool Pellix::ChercheOrigine(int& bank, int& subBank, int& preset)
{
    if (mIndiceFichier != mArbre->GetNbBank())
        return false;
    const CPreset* record = PresetDeLArbre(mArbre.get(), mIndiceFichier, mIndiceBanque, mIndiceInstrument);
    if (record == nullptr || record->GetLocationBank() < 0)
        return false;
    bank = record->GetLocationBank();
    subBank = record->GetLocationSubBank();
    preset = record->GetLocationPreset();
    return true;
}

// Every target needs room for kPellixTailleNomMagasin characters, and that includes the buffers
// passed in by callers of the public name getters.
void Pellix::CopieNom(char* target, const char* source)
{
    CPellixProgram::CopieTexte(target, source, kPellixTailleNomMagasin);
}

// Makes the current selection the reference for later work. mRetenus says which item is meant,
// even after the lists are sorted, and mCourants holds the names that the next save will give it.
// Both start out equal.
void Pellix::PrendNomsArbre()
{
    CopieNom(mCourants.mBanque, mArbre->GetBankName(mIndiceFichier));
    CopieNom(mCourants.mSousBanque, mArbre->GetSubBankName(mIndiceFichier, mIndiceBanque));
    CopieNom(mCourants.mPreset, mArbre->GetPresetName(mIndiceFichier, mIndiceBanque, mIndiceInstrument));
    mRetenus = mCourants;
    ChangementNomProgramme();
}

// --- Loading ---

int Pellix::ReadModularParameter()
{
    std::lock_guard<std::recursive_mutex> garde(mGarde);
    // Notes are stopped before the program under them is replaced. AllNoteOff steps in when
    // NoteOnOff reports failure.
    if (!mSon->NoteOnOff(4, -1, 0))
        mSon->AllNoteOff();
    mSon->ReStart();
    // The defaults come before the file because the reader sets only the parameters that the file
    // names. Without this step the others would keep values from the previous preset.
    PellixDefaut();
    RafraichitComptes();

    // The file is opened at the preset's real place while the selection stays where the user made
    // it. In the All bank these two differ. Elsewhere ChercheOrigine leaves the three values as
    // set here.
    int bank = mIndiceFichier;
    int subBank = mIndiceBanque;
    int preset = mIndiceInstrument;
    ChercheOrigine(bank, subBank, preset);
    mFichierCourant = mArbre->OuvrirFichierMultiPatchLecture(bank, subBank, preset);
    if (mFichierCourant == nullptr)
    {
        // The engine plays the default program it now holds.
        setProgram(0);
        return 1;
    }
    // Only reached with an open file, so a failed load leaves the retained names as they were.
    PrendNomsArbre();
    SetMidiChannel(0);
    // The attributes go to the record at the selected place, which in the All bank is the All
    // entry and not the original.
    LitFichierParametres(mFichierCourant,
                         PresetDeLArbre(mArbre.get(), mIndiceFichier, mIndiceBanque, mIndiceInstrument));
    // The engine owns the opened file: it closes it, deletes it and clears the pointer.
    mFichierCourant->Close();
    delete mFichierCourant;
    mFichierCourant = nullptr;
    setProgram(0);
    updateDisplay();
    return 0;
}

// Reads tokens until the file ends or a value cannot be read. Each path returns 0, so the result
// does not tell a full read from a partial one. Parameters set before the stop keep their new
// values.
int Pellix::LitFichierParametres(CCPFileIO* file, CPreset* attributes)
{
    char token[CCPFileIO::kMaxToken + 1];
    char repeated[CCPFileIO::kMaxToken + 1];
    bool header = true;
    for (;;)
    {
        if (file->ScanString(token) != ERR_NO)
            return 0;
        // Title, remark and attribute lines count only before the first parameter. After that
        // "Nom", "#" and "@ATTR" are ordinary names looked up like the rest.
        if (header)
        {
            if (std::strcmp(token, "Nom") == 0 || token[0] == '#')
            {
                if (SauteLigne(file) != ERR_NO)
                    return 0;
                continue;
            }
            if (std::strcmp(token, "@ATTR") == 0)
            {
                // The result is kept aside and tested after the attribute is used, so an attribute
                // that is the file's last token is still taken. The name in token is replaced here
                // by the attribute text.
                const int read = file->ScanString(token);
                if (token[0] != 0 && attributes != nullptr && attributes->ConsiderAttribut(token) == -1)
                    return 0;  // malformed attribute: reading ends here
                if (read != ERR_NO)
                    return 0;
                continue;
            }
            header = false;
        }
        long index = -1;
        switch (GetTypeParametre(token, &index))
        {
        case PellixKind::kFloat:
        {
            float value = 0.0f;
            if (file->ScanFloat(&value) != ERR_NO)
                return 0;
            AffecteParametre(token, value);
            break;
        }
        case PellixKind::kInt:
        {
            int value = 0;
            if (file->ScanInt(&value) != ERR_NO)
                return 0;
            AffecteIntParametre(token, value);
            break;
        }
        case PellixKind::kEncodedFloat:
        {
            int a = 0, b = 0, c = 0, d = 0;
            // The first name is already in token, so what remains is value, name, value, name,
            // value, name, value. The repeated names are read only to step over them and are not
            // compared. The order a, b, c, d must match that of encodeFloat in
            // PellixTexteParametres.
            file->ScanInt(&a);
            file->ScanString(repeated);
            file->ScanInt(&b);
            file->ScanString(repeated);
            file->ScanInt(&c);
            file->ScanString(repeated);
            if (file->ScanInt(&d) != ERR_NO)
                return 0;
            float value = 0.0f;
            Encoder::getInstance()->decodeFloat(a, b, c, d, value);
            AffecteParametre(token, value);
            break;
        }
        default:
            break;  // unknown name: the next token is taken as a name again
        }
    }
}

// --- Tree queries ---

int Pellix::GetNbrFichiers()
{
    return mArbre->GetNbrFichiers();
}

int Pellix::GetNbrBanque(long bank)
{
    return mArbre->GetNbrBanque(static_cast<int>(bank));
}

int Pellix::GetNbrInstrument(long bank, long subBank)
{
    return mArbre->GetNbrInstrument(static_cast<int>(bank), static_cast<int>(subBank));
}

const char* Pellix::LectureNomFichier(long bank)
{
    return mArbre->lectureNomFichier(static_cast<int>(bank));
}

const char* Pellix::LectureNomBanque(long bank, long subBank)
{
    return mArbre->lectureNomBanque(static_cast<int>(bank), static_cast<int>(subBank));
}

const char* Pellix::LectureNomInstrument(long bank, long subBank, long preset)
{
    return mArbre->lectureNomInstrument(static_cast<int>(bank), static_cast<int>(subBank), static_cast<int>(preset));
}

void Pellix::GetNomFichier(char* text, long bank)
{
    CopieNom(text, LectureNomFichier(bank));
}

// The sub-bank comes before the bank in the arguments, unlike in LectureNomBanque. A negative bank
// means the selected one.
void Pellix::GetNomBanque(char* text, long subBank, long bank)
{
    if (bank < 0)
        bank = mIndiceFichier;
    CopieNom(text, LectureNomBanque(bank, subBank));
}

// The preset comes first here. Bank and sub-bank default separately, so (text, 4, -1, 2) names
// preset 4 of sub-bank 2 in the selected bank.
void Pellix::GetNomInstrument(char* text, long preset, long bank, long subBank)
{
    if (bank < 0)
        bank = mIndiceFichier;
    if (subBank < 0)
        subBank = mIndiceBanque;
    CopieNom(text, LectureNomInstrument(bank, subBank, preset));
}

bool Pellix::IsBankWritable(long bank)
{
    return mArbre->IsBankWritable(static_cast<int>(bank)) != 0;
}

// A null name counts as not existing and does not reach the tree.
bool Pellix::bankNameExists(const char* name)
{
    return name != nullptr && mArbre->SearchBankName(name) >= 0;
}

bool Pellix::subbankNameExists(const char* name, int bank)
{
    return name != nullptr && IndiceSousBanque(bank, name) >= 0;
}

bool Pellix::presetNameExists(const char* name, int bank, int subBank)
{
    return name != nullptr && IndicePreset(bank, subBank, name) >= 0;
}

// Gives -1 for a bank that does not exist as well as for an unknown name. The save relies on this
// when it passes on an index that may itself be -1.
int Pellix::IndiceSousBanque(int bank, const char* name)
{
    const CBank* b = mArbre->GetBankAt(bank);
    return b != nullptr ? b->SearchSubBankName(name) : -1;
}

int Pellix::IndicePreset(int bank, int subBank, const char* name)
{
    const CBank* b = mArbre->GetBankAt(bank);
    const CSubBank* s = b != nullptr ? b->GetSubBankAt(subBank) : nullptr;
    return s != nullptr ? s->SearchPresetName(name) : -1;
}

// Sets only the wanted names. mRetenus still designates the stored item, so after preset "A" is
// given the new name "B" the next plain save finds "A" and renames it to "B".
void Pellix::SetNouveauxNoms(const char* bank, const char* subBank, const char* preset)
{
    CopieNom(mCourants.mBanque, bank);
    CopieNom(mCourants.mSousBanque, subBank);
    CopieNom(mCourants.mPreset, preset);
}

void Pellix::GetNouveauxNoms(char* bank, char* subBank, char* preset) const
{
    CopieNom(bank, mCourants.mBanque);
    CopieNom(subBank, mCourants.mSousBanque);
    CopieNom(preset, mCourants.mPreset);
}

void Pellix::GetNomsRetenus(char* bank, char* subBank, char* preset) const
{
    CopieNom(bank, mRetenus.mBanque);
    CopieNom(subBank, mRetenus.mSousBanque);
    CopieNom(preset, mRetenus.mPreset);
}

void Pellix::AddPresetTreeListener(PresetTreeListener* listener)
{
    // The listeners belong to the tree, so with no tree there is nothing to register with.
    if (mArbre)
        mArbre->AddPresetTreeListener(listener);
}

void Pellix::RemovePresetTreeListener(PresetTreeListener* listener)
{
    if (mArbre)
        mArbre->RemovePresetTreeListener(listener);
}

// Finds the bank again by name and refreshes the count. With no match the index stays as it was,
// so a caller that must notice a miss first sets it to -1, as WriteModularParameter does.
void Pellix::MajIndiceFichier(const char* name)
{
    mNbrFichiers = CompteSur(mArbre->GetNbrFichiers());
    for (int i = 0; i < mNbrFichiers; ++i)
        if (std::strcmp(mArbre->GetBankName(i), name) == 0)
        {
            mIndiceFichier = i;
            return;
        }
}

// Searches within mIndiceFichier, so the bank has to be settled first.
void Pellix::MajIndiceBanque(const char* name)
{
    mNbrBanques = CompteSur(mArbre->GetNbrBanque(mIndiceFichier));
    for (int j = 0; j < mNbrBanques; ++j)
        if (std::strcmp(mArbre->GetSubBankName(mIndiceFichier, j), name) == 0)
        {
            mIndiceBanque = j;
            return;
        }
}

// Needs both upper indices settled. The same preset name may exist in other sub-banks.
void Pellix::MajIndiceInstrument(const char* name)
{
    mNbrInstruments = CompteSur(mArbre->GetNbrInstrument(mIndiceFichier, mIndiceBanque));
    for (int k = 0; k < mNbrInstruments; ++k)
        if (std::strcmp(mArbre->GetPresetName(mIndiceFichier, mIndiceBanque, k), name) == 0)
        {
            mIndiceInstrument = k;
            return;
        }
}

// Keeps the selection on the same item when positions shift. If a new bank sorts in ahead of the
// selected one at index 2, the name leads to index 3. The order is from bank to preset because
// each search uses the index found before it.
void Pellix::BankListChanged()
{
    MajIndiceFichier(mRetenus.mBanque);
    MajIndiceBanque(mRetenus.mSousBanque);
    MajIndiceInstrument(mRetenus.mPreset);
}

void Pellix::SubBankListChanged()
{
    BankListChanged();
}

void Pellix::PresetListChanged()
{
    BankListChanged();
}

// --- Saving ---

void Pellix::RenommeSiLibre(int level, int bank, int subBank, int preset, char* name)
{
    // The item keeps its name when another item of its list already holds the
    // wanted one: two equal names would make the save find the wrong item.
    const char* actual = level == 0   ? mArbre->GetBankName(bank)
                         : level == 1 ? mArbre->GetSubBankName(bank, subBank)
                                      : mArbre->GetPresetName(bank, subBank, preset);
    // An unchanged name needs no rename. Testing this first also keeps the item from being found
    // below as the holder of its own name.
    if (std::strcmp(actual, name) == 0)
        return;
    const int holder = level == 0   ? mArbre->SearchBankName(name)
                       : level == 1 ? IndiceSousBanque(bank, name)
                                    : IndicePreset(bank, subBank, name);
    // Stays -1 when the name is taken, so that case and a rename refused by the tree end the same
    // way below.
    int result = -1;
    if (holder < 0)
    {
        char wanted[kPellixTailleNomMagasin];
        CopieNom(wanted, name);
        result = level == 0   ? mArbre->EcritureNomFichier(wanted, bank)
                 : level == 1 ? mArbre->EcritureNomBanque(wanted, bank, subBank)
                              : mArbre->EcritureNomInstrument(wanted, bank, subBank, preset);
    }
    // Gives the caller back the name the item still has. The caller passes its retained name,
    // which must match the tree because the save searches by it right afterwards.
    if (result != 0)
        CopieNom(name, actual);
}

int Pellix::WriteModularParameter()
{
    std::lock_guard<std::recursive_mutex> garde(mGarde);
    // The save runs in a fixed order: find or create the place, settle the names, move the
    // selection, write the file. The indices on entry are kept so that an early exit can restore
    // the selection. The result is 0 when the file was written and closed, 1 otherwise.
    const int entryBank = mIndiceFichier, entrySubBank = mIndiceBanque, entryPreset = mIndiceInstrument;
    // The save goes through the All bank only when the selection was made there: an
    // index left on the All bank by a change of the tree names no preset of it.
    const bool inAll = mIndiceFichier == mArbre->GetNbBank() &&
                       std::strcmp(mRetenus.mBanque, mArbre->GetBankName(mIndiceFichier)) == 0;
    int originBank = -1, originSubBank = -1, originPreset = -1;
    bool origin = inAll && ChercheOrigine(originBank, originSubBank, originPreset);
    // Restores the indices and counts only. Names already changed and items already created in the
    // tree stay as they are.
    const auto abandon = [&]() {
        mIndiceFichier = entryBank;
        mIndiceBanque = entrySubBank;
        mIndiceInstrument = entryPreset;
        RafraichitComptes();
        return 1;
    };
    // The All bank holds no preset of its own: without an origin there is nothing to
    // save into.
    if (mNouveauFichier == 0 && !origin && inAll)
        return abandon();

    int bank = 0, subBank = 0, preset = 0;
    if (mNouveauFichier == 0)
    {
        // Find the place by the remembered names, creating what is missing.
        if (!origin)
        {
            // MajIndiceFichier leaves the index alone when it finds nothing, so -1 makes a miss
            // visible.
            mIndiceFichier = -1;
            MajIndiceFichier(mRetenus.mBanque);
            // An index at or above GetNbBank() is no real bank and cannot hold a file, so it is
            // handled like a missing one.
            if (mIndiceFichier < 0 || mIndiceFichier >= mArbre->GetNbBank())
            {
                mArbre->CreerRepertoireFichier(mRetenus.mBanque, mRetenus.mSousBanque, mRetenus.mPreset);
                mIndiceFichier = mArbre->SearchBankName(mRetenus.mBanque);
                // The item was just created under the retained names, so the wanted names are set
                // equal and no rename follows.
                mCourants = mRetenus;
            }
            if (mIndiceFichier < 0)
                return abandon();
        }
        bank = origin ? originBank : mIndiceFichier;
        // When a new sub-bank is asked for, the search is skipped, since the block further down
        // creates the sub-bank and sets both subBank and preset.
        if (mNouvelleBanque == 0)
        {
            subBank = IndiceSousBanque(bank, mRetenus.mSousBanque);
            if (subBank < 0)
            {
                mArbre->CreerRepertoireBanque(mRetenus.mSousBanque, mRetenus.mPreset, bank);
                subBank = IndiceSousBanque(bank, mRetenus.mSousBanque);
                CopieNom(mCourants.mSousBanque, mRetenus.mSousBanque);
                CopieNom(mCourants.mPreset, mRetenus.mPreset);
            }
            if (subBank < 0)
                return abandon();
            // Likewise, a requested new preset gets its index from its own block below.
            if (mNouvelInstrument == 0)
            {
                preset = IndicePreset(bank, subBank, mRetenus.mPreset);
                if (preset < 0)
                {
                    mArbre->CreerRepertoireInstrument(mRetenus.mPreset, bank, subBank);
                    preset = IndicePreset(bank, subBank, mRetenus.mPreset);
                    CopieNom(mCourants.mPreset, mRetenus.mPreset);
                }
                if (preset < 0)
                    return abandon();
            }
        }
        // The place is now held by its indices, so the old names are no longer needed. From here
        // mRetenus carries the wanted names, which the renaming below tries to apply.
        mRetenus = mCourants;
    }
    else
    {
        // A new bank with one sub-bank and one preset, named by the tree.
        mNouveauFichier = 0;
        // The names are emptied before the call and used after it to find the new items, so
        // mCourants serves as input and output here.
        mCourants.mBanque[0] = 0;
        mCourants.mSousBanque[0] = 0;
        mCourants.mPreset[0] = 0;
        mArbre->CreerRepertoireFichier(mCourants.mBanque, mCourants.mSousBanque, mCourants.mPreset);
        mRetenus = mCourants;
        // The new bank is a real one, so the place in the All bank from which the command came no
        // longer matters.
        origin = false;
        bank = mArbre->SearchBankName(mCourants.mBanque);
        subBank = IndiceSousBanque(bank, mCourants.mSousBanque);
        preset = IndicePreset(bank, subBank, mCourants.mPreset);
        if (bank < 0 || subBank < 0 || preset < 0)
            return abandon();
    }
    // A new sub-bank comes with a first preset, so both indices are looked up again. The flag is
    // cleared before the work starts, so a failed attempt does not create another sub-bank at the
    // next save.
    if (mNouvelleBanque != 0)
    {
        mNouvelleBanque = 0;
        mCourants.mSousBanque[0] = 0;
        mCourants.mPreset[0] = 0;
        mArbre->CreerRepertoireBanque(mCourants.mSousBanque, mCourants.mPreset, bank);
        CopieNom(mRetenus.mSousBanque, mCourants.mSousBanque);
        CopieNom(mRetenus.mPreset, mCourants.mPreset);
        subBank = IndiceSousBanque(bank, mCourants.mSousBanque);
        preset = IndicePreset(bank, subBank, mCourants.mPreset);
        if (subBank < 0 || preset < 0)
            return abandon();
    }
    // Here only the preset is new. The bank and sub-bank indices found above decide where it goes.
    if (mNouvelInstrument != 0)
    {
        mNouvelInstrument = 0;
        mCourants.mPreset[0] = 0;
        mArbre->CreerRepertoireInstrument(mCourants.mPreset, bank, subBank);
        CopieNom(mRetenus.mPreset, mCourants.mPreset);
        preset = IndicePreset(bank, subBank, mCourants.mPreset);
        if (preset < 0)
            return abandon();
    }

    // Names are written back; each item is found again by its name after its list
    // was sorted.
    if (!origin)
    {
        // Skipped for a save through the All bank: mRetenus.mBanque then holds the All bank's
        // name, which must not be given to the real bank.
        RenommeSiLibre(0, bank, 0, 0, mRetenus.mBanque);
        CopieNom(mCourants.mBanque, mRetenus.mBanque);
        bank = mArbre->SearchBankName(mRetenus.mBanque);
    }
    RenommeSiLibre(1, bank, subBank, 0, mRetenus.mSousBanque);
    CopieNom(mCourants.mSousBanque, mRetenus.mSousBanque);
    // The new index is needed before the preset is renamed. If the rename moved the sub-bank from
    // 3 to 0, the old index would lead to the presets of another sub-bank.
    subBank = IndiceSousBanque(bank, mRetenus.mSousBanque);
    RenommeSiLibre(2, bank, subBank, preset, mRetenus.mPreset);
    CopieNom(mCourants.mPreset, mRetenus.mPreset);
    preset = IndicePreset(bank, subBank, mRetenus.mPreset);
    if (bank < 0 || subBank < 0 || preset < 0)
        return abandon();

    // The current selection: the place itself, or its names in the All bank.
    if (!origin)
    {
        mIndiceFichier = bank;
        mNbrFichiers = CompteSur(mArbre->GetNbrFichiers());
        mNbrBanques = CompteSur(mArbre->GetNbrBanque(mIndiceFichier));
        mIndiceBanque = subBank;
        mNbrInstruments = CompteSur(mArbre->GetNbrInstrument(mIndiceFichier, mIndiceBanque));
        mIndiceInstrument = preset;
    }
    else
    {
        // The selection stays in the All bank, where the position follows the names and not the
        // indices of the real place.
        MajIndiceFichier(mRetenus.mBanque);
        MajIndiceBanque(mRetenus.mSousBanque);
        MajIndiceInstrument(mRetenus.mPreset);
    }

    // The file.
    std::vector<SPellixAttribut> attributes;
    // The attributes are taken from the record at the real place. A null name or value becomes an
    // empty string, because std::string must not be built from a null pointer.
    if (const CPreset* record = PresetDeLArbre(mArbre.get(), bank, subBank, preset))
        for (int i = 0; i < record->GetNbAttributs(); ++i)
        {
            const CAttribut* attribute = record->GetAttributAt(i);
            attributes.push_back({attribute->GetAttr() != nullptr ? attribute->GetAttr() : "",
                                  attribute->GetValue() != nullptr ? attribute->GetValue() : ""});
        }
    // For a save through the All bank, mCourants.mBanque holds the All bank's name, so the title
    // line takes the real bank's name from the tree.
    const std::string text = PellixTexteParametres(mProgramme, origin ? mArbre->GetBankName(bank) : mCourants.mBanque,
                                                   mCourants.mSousBanque, mCourants.mPreset, attributes);

    // Opened only after the renames, when the three indices are final. On failure the selection
    // already stands on the new place.
    mFichierCourant = mArbre->OuvrirFichierMultiPatchEcriture(bank, subBank, preset);
    if (mFichierCourant == nullptr)
        return 1;
    int result = mFichierCourant->Write(text.data(), 1, static_cast<int>(text.size()));
    // A failed close counts as a failed save, since buffered data may reach the disk only then.
    if (mFichierCourant->Close() != ERR_NO)
        result = ERR_CLOSE;
    delete mFichierCourant;
    mFichierCourant = nullptr;

    EcritSelecteurs();
    ChangementNomProgramme();
    // Comes last so that the All bank is rebuilt from the final names and places.
    mArbre->RefreshBankAll();
    return result == ERR_NO ? 0 : 1;
}

// Writes the current sound over the preset at the given place. The selection moves without
// loading, or the target's file would replace the sound to be saved. PrendNomsArbre then makes the
// target the retained item, which is where the save looks.
int Pellix::SaveAsPreset(int bank, int subBank, int preset)
{
    std::lock_guard<std::recursive_mutex> garde(mGarde);
    SetIndicePreset(bank, subBank, preset, false);
    PrendNomsArbre();
    return WriteModularParameter();
}

// The flag is a one-time request that WriteModularParameter clears. The current program becomes
// the content of the new bank's first preset.
void Pellix::NewFichier()
{
    mNouveauFichier = 1;
    WriteModularParameter();
    mProgramme.SetFloat(PellixOffset::FICHIER_MENU, Rapport(mIndiceFichier, mNbrFichiers));
}

void Pellix::NewBanque(long bank)
{
    mNouvelleBanque = 1;
    mNbrFichiers = CompteSur(mArbre->GetNbrFichiers());
    mIndiceFichier = static_cast<int>(Enroule(bank, mNbrFichiers));
    mNbrBanques = CompteSur(mArbre->GetNbrBanque(mIndiceFichier));
    CopieNom(mCourants.mBanque, mArbre->GetBankName(mIndiceFichier));
    // The save finds the bank by mRetenus, so the target bank must be named there before the call.
    // The sub-bank and preset names are set by the save itself.
    CopieNom(mRetenus.mBanque, mCourants.mBanque);
    WriteModularParameter();
    mProgramme.SetFloat(PellixOffset::BANQUE_MENU, Rapport(mIndiceBanque, mNbrBanques));
}

// Refreshes each count before wrapping the index against it, then records bank and sub-bank as the
// place for the save to find.
void Pellix::NewInstrument(long bank, long subBank)
{
    mNouvelInstrument = 1;
    mNbrFichiers = CompteSur(mArbre->GetNbrFichiers());
    mIndiceFichier = static_cast<int>(Enroule(bank, mNbrFichiers));
    mNbrBanques = CompteSur(mArbre->GetNbrBanque(mIndiceFichier));
    mIndiceBanque = static_cast<int>(Enroule(subBank, mNbrBanques));
    CopieNom(mCourants.mBanque, mArbre->GetBankName(mIndiceFichier));
    CopieNom(mCourants.mSousBanque, mArbre->GetSubBankName(mIndiceFichier, mIndiceBanque));
    CopieNom(mRetenus.mBanque, mCourants.mBanque);
    CopieNom(mRetenus.mSousBanque, mCourants.mSousBanque);
    WriteModularParameter();
    EcritSelecteurs();
}

// Refuses a null name and a name held by another bank. The bank's own name is accepted: if bank 2
// is "Lead", then "Lead" passes for bank 2 and returns 1 for bank 3.
int Pellix::EcritureNomFichier(const char* name, long bank)
{
    if (name == nullptr || (mArbre->SearchBankName(name) >= 0 && mArbre->SearchBankName(name) != bank))
        return 1;
    char wanted[kPellixTailleNomMagasin];
    CopieNom(wanted, name);
    if (mArbre->EcritureNomFichier(wanted, static_cast<int>(bank)) != 0)
        return 1;
    // Both name sets take the new name. The save looks up its place by mRetenus, then copies
    // mCourants over it, so an old name left in either would miss the item or undo the rename.
    CopieNom(mCourants.mBanque, name);
    CopieNom(mRetenus.mBanque, name);
    MajIndiceFichier(mRetenus.mBanque);
    return WriteModularParameter();
}

int Pellix::EcritureNomBanque(const char* name, long bank, long subBank)
{
    // The name has to be free only within its own bank; other banks may use it too.
    const int holder = name != nullptr ? IndiceSousBanque(static_cast<int>(bank), name) : -1;
    if (name == nullptr || (holder >= 0 && holder != subBank))
        return 1;
    char wanted[kPellixTailleNomMagasin];
    CopieNom(wanted, name);
    if (mArbre->EcritureNomBanque(wanted, static_cast<int>(bank), static_cast<int>(subBank)) != 0)
        return 1;
    CopieNom(mCourants.mSousBanque, name);
    CopieNom(mRetenus.mSousBanque, name);
    MajIndiceBanque(mRetenus.mSousBanque);
    return WriteModularParameter();
}

int Pellix::EcritureNomInstrument(const char* name, long bank, long subBank, long preset)
{
    // Checked within one sub-bank only. A holder equal to preset is the item itself and does not
    // block the call.
    const int holder = name != nullptr ? IndicePreset(static_cast<int>(bank), static_cast<int>(subBank), name) : -1;
    if (name == nullptr || (holder >= 0 && holder != preset))
        return 1;
    char wanted[kPellixTailleNomMagasin];
    CopieNom(wanted, name);
    if (mArbre->EcritureNomInstrument(wanted, static_cast<int>(bank), static_cast<int>(subBank),
                                      static_cast<int>(preset)) != 0)
        return 1;
    CopieNom(mCourants.mPreset, name);
    CopieNom(mRetenus.mPreset, name);
    MajIndiceInstrument(mRetenus.mPreset);
    return WriteModularParameter();
}

// --- Deleting ---

void Pellix::ApresSuppression(int level, bool current)
{
    // When another item was deleted the sound is left alone and only the position is corrected.
    // With preset 5 selected, deleting preset 2 moves the selection to 4 by its name.
    if (!current)
    {
        if (level == 0)
            MajIndiceFichier(mRetenus.mBanque);
        else if (level == 1)
            MajIndiceBanque(mRetenus.mSousBanque);
        else
            MajIndiceInstrument(mRetenus.mPreset);
        return;
    }
    if (level == 0)
    {
        mIndiceFichier = mIndiceBanque = mIndiceInstrument = 0;
        // SetIndicePreset wraps the bank against the stored count and does not refresh it, so the
        // count is renewed first.
        mNbrFichiers = CompteSur(mArbre->GetNbrFichiers());
        SetIndicePreset(0, 0, 0, true);
    }
    else if (level == 1)
    {
        mIndiceBanque = mIndiceInstrument = 0;
        mNbrBanques = CompteSur(mArbre->GetNbrBanque(mIndiceFichier));
        // This call already loads a preset but writes only the sub-bank selector. The next one
        // writes the preset selector as well.
        SetIndiceBanque(0);
        SetIndiceInstrument(0);
    }
    else
    {
        mIndiceInstrument = 0;
        mNbrInstruments = CompteSur(mArbre->GetNbrInstrument(mIndiceFichier, mIndiceBanque));
        SetIndiceInstrument(0);
    }
}

void Pellix::SupprimeRepertoireFichier(long bank)
{
    // Compared before the deletion, because afterwards the same index may stand for the next bank.
    const bool current = bank == mIndiceFichier;
    mArbre->SuprimeRepertoireFichier(static_cast<int>(bank));
    ApresSuppression(0, current);
}

void Pellix::SupprimeRepertoireBanque(long bank, long subBank)
{
    // All upper indices must match too: sub-bank 1 of another bank is not the selected one.
    const bool current = bank == mIndiceFichier && subBank == mIndiceBanque;
    mArbre->SuprimeRepertoireBanque(static_cast<int>(bank), static_cast<int>(subBank));
    ApresSuppression(1, current);
}

void Pellix::SupprimeRepertoireInstrument(long bank, long subBank, long preset)
{
    const bool current = bank == mIndiceFichier && subBank == mIndiceBanque && preset == mIndiceInstrument;
    mArbre->SuprimeRepertoireInstrument(static_cast<int>(bank), static_cast<int>(subBank), static_cast<int>(preset));
    ApresSuppression(2, current);
}

// --- Import and export ---

std::string Pellix::NomBanqueUnique(const std::string& wanted, const char* pattern)
{
    // pattern "%s%d" counts from 0 without a separator, "%s.%d" from 1 after a dot.
    const bool dotted = std::strcmp(pattern, "%s.%d") == 0;
    // A free name is returned unchanged. An empty one goes on to the numbering even if no bank has
    // it.
    if (!wanted.empty() && mArbre->SearchBankName(wanted.c_str()) < 0)
        return wanted;
    // Tries numbers until a name is free. With "Bass" taken, the plain pattern gives "Bass0", then
    // "Bass1", and the dotted one gives "Bass.1", then "Bass.2".
    for (long counter = dotted ? 1 : 0;; ++counter)
    {
        std::string suffix = dotted ? "." : "";
        suffix += std::to_string(counter);
        // A name holds at most kMaxName characters: the base gives way to the suffix.
        const std::size_t room = static_cast<std::size_t>(CCPFileIO::kMaxName) - suffix.size();
        // A base shorter than room is used whole, as substr stops at the end of the string. A
        // longer one loses its last characters, so the number that makes the name unique is kept.
        const std::string candidate = wanted.substr(0, room) + suffix;
        if (mArbre->SearchBankName(candidate.c_str()) < 0)
            return candidate;
    }
}

// The caller gives up the bank's ownership with this call. The name must already be unique,
// because the tree and the selection find banks by name.
int Pellix::AjouteBanqueImportee(CBank* bank)
{
    // The bank is on disk already; only the tree and the selection change here.
    std::lock_guard<std::recursive_mutex> garde(mGarde);
    char name[kPellixTailleNomMagasin];
    CopieNom(name, bank->GetName());
    mArbre->AddBank(bank, false);
    // The added bank is the last real one, at GetNbBank() - 1. This holds only until Sort runs, so
    // the file name has to be set before it.
    mArbre->SetBankFileName(name, mArbre->GetNbBank() - 1);
    mArbre->Sort();
    mArbre->NotifyBankList();
    mArbre->FileSessionModified();
    // Sorting may have shifted the selected bank, so its index is found again by name. The
    // imported bank does not become the selection.
    BankListChanged();
    return 0;
}

int Pellix::ImportBank(CCPFileIO* file)
{
    if (file == nullptr)
        return ERR_NOT_OPEN;
    std::unique_ptr<CBank> bank = std::make_unique<CBank>(mIdentite);
    // On failure the bank's own error code is passed on and the unique_ptr deletes the half-read
    // bank.
    const int result = bank->ImportBank(mIdentite->getSavePath(), file);
    if (result != 0)
        return result;
    bank->SetName(NomBanqueUnique(bank->GetName(), "%s%d").c_str());
    // release() hands the bank over without deleting it, since it has to outlive this method.
    return AjouteBanqueImportee(bank.release());
}

// Exports the selected bank through a temporary CBank. Level 0 means the whole bank, and -1 fills
// the positions that this level does not use. The presets come from the save path, so changes not
// yet saved are not included.
int Pellix::ExportBank(CCPFileIO* file)
{
    if (file == nullptr)
        return 1;
    CBank bank(mIdentite);
    return bank.ExportBank(file, 0, mIdentite->getSavePath(), mIndiceFichier, -1, -1) == 0 ? 0 : 1;
}

// Level 1 limits the export to the selected sub-bank, and only the preset position is left at -1.
int Pellix::ExportSubbank(CCPFileIO* file)
{
    if (file == nullptr)
        return 1;
    CBank bank(mIdentite);
    return bank.ExportBank(file, 1, mIdentite->getSavePath(), mIndiceFichier, mIndiceBanque, -1) == 0 ? 0 : 1;
}

// Level 2 needs all three positions. As in the other two exports, any failure is reduced to 1.
int Pellix::ExportPreset(CCPFileIO* file)
{
    if (file == nullptr)
        return 1;
    CBank bank(mIdentite);
    return bank.ExportBank(file, 2, mIdentite->getSavePath(), mIndiceFichier, mIndiceBanque, mIndiceInstrument) == 0
               ? 0
               : 1;
}
