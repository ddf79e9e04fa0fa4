// Edits of the bank store ended before each of their file-system changes, as a
// host crash or a power cut would end them, or with that change failing. The
// store's test copy counts the changes in its file layer (StoreFaults.h); an
// edit ended in a child process is checked by a fresh load in this process.
//
// Every edit is all or nothing for what the store lists: after an interrupted
// edit a fresh load lists exactly the presets of before the edit or exactly
// those of after it, each complete and paired with its own name and
// parameters; the cache equals what a walk of the folders writes, and the
// folders hold the listed items and nothing else.
#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CPreset.h"
#include "QuenvarPresets/PresetTree.h"
#include "QuenvarPresets/StoreFaults.h"
#include "QuenvarPresets/StorePaths.h"
#include "TreeTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace store_test;
using store_faults::Mode;

using Name = char[512];

// The banks lie on disk out of order (the factory bank belongs first): every
// kind of edit renumbers folders.
const std::vector<BankLayout> kStore = {
    {"Mine", false, {{"Pads", {{"p1", "id 1\n"}, {"p2", "id 2\n"}, {"p3", "id 3\n"}}}, {"Zed", {{"z1", "id 4\n"}}}}},
    {"Leads", true, {{"Bass", {{"b1", "id 5\n"}}}}},
    {"Other", false, {{"Bass", {{"o1", "id 6\n"}}}}},
};

// What the store lists: one "bank(U|F)/sub-bank/preset=parameter file" per preset.
using Listing = std::multiset<std::string>;

std::string show(const Listing& listing)
{
    std::string text;
    for (std::string entry : listing)
    {
        for (std::size_t at = entry.find('\n'); at != std::string::npos; at = entry.find('\n', at))
            entry.replace(at, 1, "\\n");
        text += "  " + entry + "\n";
    }
    return text;
}

int lastSubBank(const PresetTree& t, int n)
{
    return t.GetNbSubBank(n) - 1;
}

int writeParameters(PresetTree& t, int n, int j, int k, const std::string& text)
{
    std::unique_ptr<CCPFileIO> file(t.OuvrirFichierMultiPatchEcriture(n, j, k));
    if (file == nullptr)
        return 1;
    const int written = file->Write(text.data(), 1, static_cast<int>(text.size()));
    const int closed = file->Close();
    t.RefreshBankAll();
    return written != ERR_NO ? written : closed;
}

// The engine's import: a bank written to disk, added, named and sorted.
int importBank(PresetTree& t, PluginSpecific* identity)
{
    std::string name = "Imp";
    for (int counter = 0; t.SearchBankName(name.c_str()) >= 0; ++counter)
        name = "Imp" + std::to_string(counter);
    auto bank = std::make_unique<CBank>(identity);
    bank->SetName(name.c_str());
    auto* subBank = new CSubBank(identity);
    subBank->SetName("S");
    for (const char* presetName : {"i1", "i2"})
    {
        auto* preset = new CPreset();
        preset->SetName(presetName);
        preset->AddParam(new CParam("id", presetName));
        subBank->AddPreset(preset, "", 0, false);
    }
    bank->AddSubBank(subBank, "", false);
    if (const int result = bank->CreateBankDirectory(); result != 0)
        return result;
    t.AddBank(bank.release(), false);
    Name written;
    std::strcpy(written, name.c_str());
    t.SetBankFileName(written, t.GetNbBank() - 1);
    const int result = t.Sort();
    t.NotifyBankList();
    return result;
}

enum class Effect
{
    adds,     // one preset more, with an empty parameter file
    removes,  // some presets fewer, nothing else changed
    renames,  // the same parameter files under other names
    reorders, // the same listing
    saves,    // one parameter file rewritten
    imports,  // the two presets of the imported bank more
};

// One edit. A missing target makes it do nothing (result 0), as happens when
// earlier edits emptied a list.
struct Edit
{
    const char* name;
    Effect effect;
    std::function<int(PresetTree&, PluginSpecific*)> run;
};

const std::vector<Edit> kEdits = {
    {"CreateBank", Effect::adds,
     [](PresetTree& t, PluginSpecific*) {
         Name bank = "Aaa", subBank = "Sa", preset = "pa";
         return t.CreerRepertoireFichier(bank, subBank, preset);
     }},
    {"CreateSubBank", Effect::adds,
     [](PresetTree& t, PluginSpecific*) {
         Name subBank = "Aa", preset = "pa";
         return t.GetNbBank() > 0 ? t.CreerRepertoireBanque(subBank, preset, 0) : 0;
     }},
    {"CreatePreset", Effect::adds,
     [](PresetTree& t, PluginSpecific*) {
         Name preset = "a0";
         return t.GetNbSubBank(0) > 0 && t.GetNbBank() > 0 ? t.CreerRepertoireInstrument(preset, 0, 0) : 0;
     }},
    {"DeleteBank", Effect::removes, [](PresetTree& t, PluginSpecific*) { return t.SuprimeRepertoireFichier(0); }},
    {"DeleteSubBank", Effect::removes,
     [](PresetTree& t, PluginSpecific*) { return t.GetNbBank() > 0 ? t.SuprimeRepertoireBanque(0, 0) : 0; }},
    {"DeletePreset", Effect::removes, [](PresetTree& t, PluginSpecific*) { return t.SuprimeRepertoireInstrument(0, 0, 0); }},
    {"RenameBank", Effect::renames,
     [](PresetTree& t, PluginSpecific*) {
         Name name = "Aab";
         return t.GetNbBank() > 0 ? t.EcritureNomFichier(name, t.GetNbBank() - 1) : 0;
     }},
    {"RenameSubBank", Effect::renames,
     [](PresetTree& t, PluginSpecific*) {
         Name name = "Aa";
         return t.GetNbBank() > 0 && lastSubBank(t, 0) >= 0 ? t.EcritureNomBanque(name, 0, lastSubBank(t, 0)) : 0;
     }},
    {"RenamePreset", Effect::renames,
     [](PresetTree& t, PluginSpecific*) {
         Name name = "a0";
         const int last = t.GetNbBank() > 0 ? t.GetNbPresets(0, 0) - 1 : -1;
         return last >= 0 ? t.EcritureNomInstrument(name, 0, 0, last) : 0;
     }},
    {"Sort", Effect::reorders, [](PresetTree& t, PluginSpecific*) { return t.Sort(); }},
    {"Save", Effect::saves,
     [](PresetTree& t, PluginSpecific*) {
         return t.GetNbBank() > 0 && t.GetNbPresets(0, 0) > 0 ? writeParameters(t, 0, 0, 0, "saved 1\n") : 0;
     }},
    {"Import", Effect::imports, [](PresetTree& t, PluginSpecific* identity) { return importBank(t, identity); }},
};

std::vector<std::string> paramsOf(const Listing& listing)
{
    std::vector<std::string> params;
    for (const std::string& entry : listing)
        params.push_back(entry.substr(entry.find('=') + 1));
    std::sort(params.begin(), params.end());
    return params;
}

bool includes(const Listing& larger, const Listing& smaller)
{
    return std::includes(larger.begin(), larger.end(), smaller.begin(), smaller.end());
}

// What an edit that ran to its end did to the listing.
void expectEffect(Effect effect, const Listing& before, const Listing& after, const std::string& context)
{
    switch (effect)
    {
    case Effect::adds:
        EXPECT_EQ(before.size() + 1, after.size()) << context;
        EXPECT_TRUE(includes(after, before)) << context;
        break;
    case Effect::removes:
        EXPECT_TRUE(includes(before, after)) << context;
        break;
    case Effect::renames:
        EXPECT_EQ(before.size(), after.size()) << context;
        EXPECT_EQ(paramsOf(before), paramsOf(after)) << context;
        break;
    case Effect::saves:
    {
        // One parameter file, and nothing else, now holds what was saved.
        const std::vector<std::string> was = paramsOf(before), is = paramsOf(after);
        std::vector<std::string> gone, came;
        std::set_difference(was.begin(), was.end(), is.begin(), is.end(), std::back_inserter(gone));
        std::set_difference(is.begin(), is.end(), was.begin(), was.end(), std::back_inserter(came));
        EXPECT_EQ(before.size(), after.size()) << context;
        EXPECT_LE(gone.size(), 1u) << context;
        EXPECT_EQ(gone.size(), came.size()) << context;
        if (!came.empty())
        {
            EXPECT_EQ("saved 1\n", came[0]) << context;
        }
        break;
    }
    case Effect::reorders:
        EXPECT_EQ(before, after) << context;
        break;
    case Effect::imports:
        EXPECT_EQ(before.size() + 2, after.size()) << context;
        EXPECT_TRUE(includes(after, before)) << context;
        break;
    }
}

class CrashPointTest : public StoreTest
{
protected:
    std::string storeFolder() const { return base() + "/Quenvar"; }
    std::string stateFolder(const std::string& name) const { return folders.root() + "/states/" + name; }

    void keep(const std::string& name) const
    {
        fs::remove_all(stateFolder(name));
        fs::create_directories(stateFolder(name));
        // The store replaces files whole and never writes into one, so the
        // states can share the files' contents with it.
        fs::copy(storeFolder(), stateFolder(name), fs::copy_options::recursive | fs::copy_options::create_hard_links);
    }

    void restore(const std::string& name) const
    {
        fs::remove_all(storeFolder());
        fs::create_directories(storeFolder());
        fs::copy(stateFolder(name), storeFolder(), fs::copy_options::recursive | fs::copy_options::create_hard_links);
    }

    // Every entry of the store with its contents, except what lies inside the
    // folders that a load removes whole (under a removal or build name, or
    // without any name file), and with temporary files by kind.
    std::string shape() const
    {
        std::set<std::string> lines; // in name order, whatever order the folders list
        for (auto it = fs::recursive_directory_iterator(storeFolder()); it != fs::recursive_directory_iterator(); ++it)
        {
            const std::string name = it->path().filename().string();
            const std::string path = fs::relative(it->path(), storeFolder()).string();
            if (it->is_directory())
            {
                const bool named = exists(it->path() / "NomPreset") || exists(it->path() / "NomBanque")
                                   || exists(it->path() / "NomInstrument");
                store_paths::NumberedFolder numbered;
                const bool item = store_paths::ParseNumbered(name, "P", numbered) || store_paths::ParseNumbered(name, "B", numbered)
                                  || store_paths::ParseNumbered(name, "I", numbered);
                lines.insert(path + "/");
                if (name[0] == '~' || name.rfind(".new", 0) == 0 || (item && !named))
                    it.disable_recursion_pending();
            }
            else if (CCPFileIO::IsTemporaryName(name))
            {
                lines.insert(fs::relative(it->path().parent_path(), storeFolder()).string() + "/<temporary>");
            }
            else
            {
                lines.insert(path + "=" + readFile(it->path().string()));
            }
        }
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    // The fixture store, loaded once so that its cache file is in place.
    void makeStartingStore()
    {
        makeStore(kStore);
        PresetTree loaded(&identity);
    }

    Listing listed(const PresetTree& t) const
    {
        Listing listing;
        for (int n = 0; n < t.GetNbBank(); ++n)
        {
            const std::string bank = std::string(t.GetBankName(n)) + (t.IsBankWritable(n) ? "(U)" : "(F)");
            for (int j = 0; j < t.GetNbSubBank(n); ++j)
            {
                for (int k = 0; k < t.GetNbPresets(n, j); ++k)
                {
                    const std::string parameters = presetFolder(n, j, k) + "/Parametres";
                    listing.insert(bank + "/" + t.GetSubBankName(n, j) + "/" + t.GetPresetName(n, j, k) + "="
                                   + (exists(parameters) ? readFile(parameters) : "<no parameter file>"));
                }
            }
        }
        return listing;
    }

    static std::vector<std::string> numberedNames(const char* prefix, int count, const char* nameFile)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(prefix + std::to_string(i));
        if (nameFile != nullptr)
            names.emplace_back(nameFile);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The first token of a name file (bytes the token reader takes), and
    // whether its second is FACTORY.
    static std::string firstToken(const std::string& path, bool* factory = nullptr)
    {
        std::vector<std::string> tokens(1);
        for (const char c : readFile(path))
        {
            if (CCPFileIO::IsTokenByte(static_cast<unsigned char>(c)))
                tokens.back() += c;
            else if (!tokens.back().empty())
                tokens.emplace_back();
        }
        if (factory != nullptr)
            *factory = tokens.size() > 1 && tokens[1] == "FACTORY";
        return tokens[0];
    }

    // The folders hold the listed items under the listed names and nothing
    // else (no temporary file, no folder under a bare number or a removal
    // name, no folder without its name file), and the cache file holds what a
    // walk of these folders writes.
    void expectFoldersAsListed(const PresetTree& t, const std::string& context) const
    {
        EXPECT_EQ((std::vector<std::string>{"ambt.dat", "save"}), entries(root())) << context;
        EXPECT_EQ(numberedNames("P", t.GetNbBank(), nullptr), entries(save())) << context;
        std::string cache = record("PELL", "0000") + record("NBBK", count2(static_cast<std::size_t>(t.GetNbBank())));
        for (int n = 0; n < t.GetNbBank(); ++n)
        {
            bool factory = false;
            EXPECT_EQ(t.GetBankName(n), firstToken(bankFolder(n) + "/NomPreset", &factory)) << context;
            EXPECT_EQ(t.IsBankWritable(n) == 0, factory) << context;
            EXPECT_EQ(numberedNames("B", t.GetNbSubBank(n), "NomPreset"), entries(bankFolder(n))) << context;
            cache += record("BANK", t.GetBankName(n)) + record("TYPE", factory ? "FACTORY" : "USER")
                     + record("NBSB", count2(static_cast<std::size_t>(t.GetNbSubBank(n))));
            for (int j = 0; j < t.GetNbSubBank(n); ++j)
            {
                EXPECT_EQ(t.GetSubBankName(n, j), firstToken(subBankFolder(n, j) + "/NomBanque")) << context;
                EXPECT_EQ(numberedNames("I", t.GetNbPresets(n, j), "NomBanque"), entries(subBankFolder(n, j))) << context;
                cache += record("SBNK", t.GetSubBankName(n, j))
                         + record("NBPR", count2(static_cast<std::size_t>(t.GetNbPresets(n, j))));
                for (int k = 0; k < t.GetNbPresets(n, j); ++k)
                {
                    EXPECT_EQ(t.GetPresetName(n, j, k), firstToken(presetFolder(n, j, k) + "/NomInstrument")) << context;
                    EXPECT_EQ((std::vector<std::string>{"NomInstrument", "Parametres"}), entries(presetFolder(n, j, k)))
                        << context;
                    cache += record("PRST", t.GetPresetName(n, j, k));
                }
            }
        }
        EXPECT_EQ(cache, readFile(treeFile())) << context;
    }

    // A fresh load of the store, checked; picture receives the tree it shows.
    Listing soundListing(const std::string& context, std::string* picture = nullptr)
    {
        PresetTree loaded(&identity);
        expectFoldersAsListed(loaded, context);
        const std::string shown = describe(loaded); // checks that folder numbers are positions
        if (picture != nullptr)
            *picture = shown;
        return listed(loaded);
    }

    // The edit run to its end on a copy of the state; the tree it leaves in
    // memory is the one a fresh load shows.
    Listing reference(const Edit& edit, const std::string& state, const Listing& before)
    {
        restore(state);
        std::string inMemory;
        {
            PresetTree t(&identity);
            EXPECT_EQ(0, edit.run(t, &identity)) << edit.name;
            inMemory = describe(t);
        }
        std::string shown;
        const Listing after = soundListing(std::string(edit.name) + " run to its end", &shown);
        EXPECT_EQ(inMemory, shown) << edit.name;
        expectEffect(edit.effect, before, after, edit.name);
        return after;
    }

    // Runs the edit (and the load before it) in a child process that the file
    // layer ends before its nth change. false: the child was ended; true: the
    // edit ran to its end first, and returned 0.
    bool runKilledAt(const Edit& edit, long nth)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            store_faults::Arm(Mode::kill, nth);
            int result = 0;
            {
                PresetTree t(&identity);
                result = edit.run(t, &identity);
            }
            ::_exit(result == 0 ? 0 : 1);
        }
        int status = 0;
        EXPECT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status)) << edit.name << " at change " << nth;
        if (WIFEXITED(status) && WEXITSTATUS(status) == store_faults::kKilledStatus)
            return false;
        EXPECT_EQ(0, WEXITSTATUS(status)) << edit.name << " failed after every change had been made";
        return true;
    }

    // Ends the edit of state at each of its changes in turn; each outcome lists
    // before or after. Returns the number of crash points.
    long everyCrashPoint(const Edit& edit, const std::string& state, const std::string& context)
    {
        restore(state);
        const Listing before = soundListing(context + ", before");
        const Listing after = reference(edit, state, before);
        for (long nth = 1;; ++nth)
        {
            restore(state);
            const std::string at = context + ", " + edit.name + " ended before change " + std::to_string(nth);
            const bool completed = runKilledAt(edit, nth);
            const Listing outcome = soundListing(at);
            if (completed)
            {
                EXPECT_EQ(after, outcome) << at;
                return nth - 1;
            }
            EXPECT_TRUE(outcome == before || outcome == after)
                << at << "\nlisted:\n" << show(outcome) << "before:\n" << show(before) << "after:\n" << show(after);
            if (::testing::Test::HasFailure())
                return nth;
        }
    }
};

class EveryEdit : public CrashPointTest, public ::testing::WithParamInterface<std::size_t>
{
protected:
    const Edit& edit() const { return kEdits[GetParam()]; }
};

std::string editName(const ::testing::TestParamInfo<std::size_t>& info)
{
    return kEdits[info.param].name;
}

TEST_P(EveryEdit, EndedAtAnyChangeOfAFreshStore)
{
    makeStartingStore();
    keep("start");
    const long points = everyCrashPoint(edit(), "start", "fresh store");
    EXPECT_GT(points, 3);
    RecordProperty("crash_points", static_cast<int>(points));
}

// The store left by this edit ended at each of its changes, then another edit
// ended at each of its own (and the load's) changes.
TEST_P(EveryEdit, EndedAtAnyChangeOfAStoreCarriedOverFromAnInterruptedEdit)
{
    makeStartingStore();
    keep("start");
    std::set<std::string> seen;
    long points = 0;
    for (long first = 1;; ++first)
    {
        restore("start");
        if (runKilledAt(edit(), first))
            break;
        // Stores that differ only inside the folders a load removes whole are
        // the same store to the next edit.
        if (!seen.insert(shape()).second)
            continue;
        keep("carried");
        const Edit& second = kEdits[(GetParam() + seen.size()) % kEdits.size()];
        points += everyCrashPoint(second, "carried", std::string(edit().name) + " ended before change " + std::to_string(first));
        if (HasFailure())
            return;
    }
    RecordProperty("carried_over_stores", static_cast<int>(seen.size()));
    RecordProperty("crash_points", static_cast<int>(points));
}

INSTANTIATE_TEST_SUITE_P(CrashPoints, EveryEdit, ::testing::Range<std::size_t>(0, kEdits.size()), editName);

// Runs of interrupted edits carried from one to the next, then every edit run
// to its end on one tree, as the engine holds it: each returns 0 and does
// exactly its own change.
TEST_F(CrashPointTest, InterruptedEditsLeaveNothingThatLaterEditsTripOver)
{
    makeStartingStore();
    keep("start");
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        std::mt19937 random(seed);
        restore("start");
        for (int step = 0; step < 8; ++step)
        {
            const Edit& edit = kEdits[random() % kEdits.size()];
            const long nth = 1 + static_cast<long>(random() % 30);
            const std::string context = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": "
                                        + edit.name + " ended before change " + std::to_string(nth);
            keep("step");
            const Listing before = soundListing(context + ", before");
            const Listing after = reference(edit, "step", before);
            restore("step");
            runKilledAt(edit, nth);
            keep("ended");
            const Listing outcome = soundListing(context);
            EXPECT_TRUE(outcome == before || outcome == after) << context << "\nlisted:\n" << show(outcome);
            restore("ended");
            if (HasFailure())
                return;
        }
        PresetTree t(&identity);
        for (const Edit& edit : kEdits)
        {
            const std::string context = "seed " + std::to_string(seed) + ", then " + edit.name;
            const Listing before = listed(t);
            ASSERT_EQ(0, edit.run(t, &identity)) << context;
            const Listing after = listed(t);
            expectEffect(edit.effect, before, after, context);
            std::string shown;
            keep("ordinary");
            EXPECT_EQ(after, soundListing(context, &shown));
            EXPECT_EQ(describe(t), shown) << context;
            restore("ordinary");
            if (HasFailure())
                return;
        }
    }
}

// The edit with its nth change failing (failOnce), or every change from the
// nth on (failFrom). A result of 0 means the edit is done; any result leaves
// the listing of before or of after. After a single failure the tree in
// memory is the one the folders hold, and the next edit succeeds.
class FailedChange : public CrashPointTest, public ::testing::WithParamInterface<std::tuple<std::size_t, Mode>>
{
};

TEST_P(FailedChange, TellsTheTruthAndLosesNothing)
{
    const Edit& edit = kEdits[std::get<0>(GetParam())];
    const Mode mode = std::get<1>(GetParam());
    makeStartingStore();
    keep("start");
    const Listing before = soundListing("before");
    const Listing after = reference(edit, "start", before);
    for (long nth = 1;; ++nth)
    {
        restore("start");
        const std::string context = std::string(edit.name) + " with change " + std::to_string(nth) + " failing";
        auto t = std::make_unique<PresetTree>(&identity);
        store_faults::Arm(mode, nth);
        const int result = edit.run(*t, &identity);
        const bool reached = store_faults::Changes() >= nth;
        store_faults::Arm(Mode::count, 0);
        if (!reached)
        {
            EXPECT_EQ(0, result) << context;
            EXPECT_EQ(after, soundListing(context));
            return;
        }
        const std::string inMemory = describe(*t);
        if (mode == Mode::failFrom)
            t.reset();
        keep("failed");
        std::string shown;
        const Listing outcome = soundListing(context, &shown);
        EXPECT_TRUE(outcome == before || outcome == after) << context << " (result " << result << ")\nlisted:\n" << show(outcome);
        if (result == 0)
        {
            EXPECT_EQ(after, outcome) << context << " reported success";
        }
        if (mode == Mode::failOnce)
        {
            EXPECT_EQ(shown, inMemory) << context;
            restore("failed");
            const Listing now = listed(*t);
            EXPECT_EQ(0, edit.run(*t, &identity)) << context << ", run again";
            expectEffect(edit.effect, now, listed(*t), context + ", run again");
            std::string again;
            soundListing(context + ", run again", &again);
            EXPECT_EQ(describe(*t), again) << context << ", run again";
        }
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FailedChanges, FailedChange,
    ::testing::Combine(::testing::Range<std::size_t>(0, kEdits.size()), ::testing::Values(Mode::failOnce, Mode::failFrom)),
    [](const ::testing::TestParamInfo<std::tuple<std::size_t, Mode>>& info) {
        return std::string(kEdits[std::get<0>(info.param)].name)
               + (std::get<1>(info.param) == Mode::failOnce ? "FailingOnce" : "FailingFromThenOn");
    });

} // namespace
