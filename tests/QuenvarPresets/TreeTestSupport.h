// Helpers for the preset tree tests: a text picture of a tree, the cache
// file a layout should produce, and a listener that records its calls.
#pragma once

#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CPreset.h"
#include "QuenvarPresets/PresetTree.h"
#include "StoreTestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace store_test {

// "Pads(U)[Sub{A,B}] Leads(F)[Keys{C}]", real banks only; checks that every
// folder number equals its position.
inline std::string describe(const PresetTree& tree)
{
    std::string text;
    for (int n = 0; n < tree.GetNbBank(); ++n)
    {
        const CBank* bank = tree.GetBankAt(n);
        // EXPECT_EQ records a mismatch and carries on, so the picture is still completed and shows
        // the whole tree beside the failed index.
        EXPECT_EQ(n, bank->GetIndex());
        // The separator goes in front of each item except the first, which leaves none trailing at
        // the end of the text.
        text += std::string(n > 0 ? " " : "") + bank->GetName() + (bank->IsUser() ? "(U)[" : "(F)[");
        for (int j = 0; j < bank->GetNbSubBank(); ++j)
        {
            const CSubBank* subBank = bank->GetSubBankAt(j);
            EXPECT_EQ(j, subBank->GetIndex());
            text += std::string(j > 0 ? "," : "") + subBank->GetName() + "{";
            for (int k = 0; k < subBank->GetNbPresets(); ++k)
            {
                EXPECT_EQ(k, subBank->GetPresetAt(k)->GetIndex());
                text += std::string(k > 0 ? "," : "") + subBank->GetPresetAt(k)->GetName();
            }
            text += "}";
        }
        text += "]";
    }
    return text;
}

// The All bank: "Bass{b1@0.0.0,...} ...".
inline std::string describeAll(const PresetTree& tree)
{
    const CBank* all = tree.GetBankAll();
    std::string text;
    for (int j = 0; j < all->GetNbSubBank(); ++j)
    {
        const CSubBank* subBank = all->GetSubBankAt(j);
        text += std::string(j > 0 ? " " : "") + subBank->GetName() + "{";
        for (int k = 0; k < subBank->GetNbPresets(); ++k)
        {
            // The location is printed rather than checked against j and k, so the text shows where
            // each preset says it lives, as bank.sub-bank.preset.
            const CPreset* p = subBank->GetPresetAt(k);
            text += std::string(k > 0 ? "," : "") + p->GetName() + "@" + std::to_string(p->GetLocationBank()) + "."
                    + std::to_string(p->GetLocationSubBank()) + "." + std::to_string(p->GetLocationPreset());
        }
        text += "}";
    }
    return text;
}

// The precision sets a minimum of two digits, not a maximum: 0 gives "00", 7 gives "07" and 123
// gives "123".
inline std::string count2(std::size_t n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2d", static_cast<int>(n));
    return text;
}

// The cache file of a layout whose names are single tokens.
inline std::string expectedCache(const std::vector<BankLayout>& banks)
{
    // Records run depth first, each count ahead of the items it counts. A user bank Pads with
    // sub-bank Sub holding A and B gives PELL 0000, NBBK 01, BANK Pads, TYPE USER, NBSB 01, SBNK
    // Sub, NBPR 02, PRST A, PRST B.
    std::string bytes = record("PELL", "0000") + record("NBBK", count2(banks.size()));
    for (const BankLayout& bank : banks)
    {
        bytes += record("BANK", bank.name) + record("TYPE", bank.factory ? "FACTORY" : "USER")
                 + record("NBSB", count2(bank.subBanks.size()));
        for (const SubBankLayout& subBank : bank.subBanks)
        {
            bytes += record("SBNK", subBank.name) + record("NBPR", count2(subBank.presets.size()));
            for (const PresetLayout& preset : subBank.presets)
                bytes += record("PRST", preset.name);
        }
    }
    return bytes;
}

// The three callbacks share one list, so a test can check the order of notifications and how often
// each one came, not just that it happened.
class RecordingListener : public PresetTreeListener
{
public:
    void BankListChanged() override { calls.emplace_back("bank"); }
    void SubBankListChanged() override { calls.emplace_back("subbank"); }
    void PresetListChanged() override { calls.emplace_back("preset"); }
    std::vector<std::string> take()
    {
        // Swapping with an empty vector clears the list, so the next take() returns only what
        // arrived since this one.
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    std::vector<std::string> calls;
};

} // namespace store_test
