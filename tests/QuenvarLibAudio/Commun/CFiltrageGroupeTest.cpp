// Filters rendered as a group (FiltrageGroupe, the ladders side by side) against the
// same filters rendered one by one (Filtrage): the same bits, block after block.
#include "QuenvarLibAudio/Commun/CFiltrage.h"

#include "ModulesTestOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

using namespace modules_test;

namespace {

// Frequency modulation wired to a filter.
enum
{
    kSansModulation,
    kModulationAudio,        // a full block: coefficients every sample (type 4)
    kModulationAudioEtBloc,  // a full block and a control value: coefficients once per block
    kModulationNonDeclaree,  // an undeclared block, through the modulation decimator
    kModulationControleClavier // a control value the keyboard zones mark with calcul 2
};

struct SConfig
{
    int type;
    int mode;
    float cutoff;
    float resonance;
    int modulation;
    bool audio;
    bool modulationResonance;
};

const SConfig kConfigs[] = {
    {4, CFiltrage::kPasseBas, 2500.0f, 1.5f, kModulationAudio, true, false},
    {4, CFiltrage::kPasseBas, 900.0f, 3.9f, kModulationAudioEtBloc, true, true},
    {5, CFiltrage::kPasseBas, 3500.0f, 1.0f, kModulationAudio, true, false},
    {5, CFiltrage::kPasseBas, 400.0f, 4.5f, kModulationNonDeclaree, true, true},
    {4, CFiltrage::kPasseBas, 19000.0f, 0.2f, kModulationControleClavier, true, false},
    {4, CFiltrage::kPasseBas, 1200.0f, 3.6f, kSansModulation, false, false}, // self-oscillating, no input
    {4, CFiltrage::kPasseBas, 1200.0f, 2.0f, kSansModulation, false, false}, // no input: zeros
    {0, CFiltrage::kPasseBas, 1500.0f, 1.0f, kModulationAudio, true, false}, // no voicing: writes nothing
    {4, CFiltrage::kPasseHaut, 800.0f, 2.0f, kModulationAudio, true, false},
    {5, CFiltrage::kPasseBande, 1600.0f, 4.2f, kModulationAudioEtBloc, true, false},
    {4, CFiltrage::kCoupeBande, 3000.0f, 1.0f, kSansModulation, true, false},
    {5, CFiltrage::kPasseBas, 50.0f, 2.8f, kModulationAudioEtBloc, true, true},
    {4, CFiltrage::kPasseBas, 6000.0f, 0.0f, kModulationNonDeclaree, true, false},
};
constexpr int kNbConfigs = sizeof(kConfigs) / sizeof(kConfigs[0]);

// Two sets of identical filters on the same test-owned sources: one rendered filter
// by filter, the other as groups.
class CBancGroupe
{
public:
    // Filter i takes configuration configs[i % configs.size()] (every one when empty).
    explicit CBancGroupe(int nombre, std::vector<int> configs = {})
        : mGarde(44100.0f), mPool(NouveauPool()), mNombre(nombre), mConfigs(std::move(configs)), mSeuls(new CFiltrage[nombre]),
          mGroupe(new CFiltrage[nombre]), mTravail(static_cast<size_t>(nombre) * 64),
          mEspace(std::make_unique<CFiltrage::CEspaceGroupe>())
    {
        for (int i = 0; i < nombre; ++i)
        {
            Prepare(mSeuls[i], i);
            Prepare(mGroupe[i], i);
            mAdresses.push_back(&mGroupe[i]);
            mZones.push_back(&mTravail[static_cast<size_t>(i) * 64]);
        }
    }

    // The sources of block b: a sine and a noise for the audio, slow sweeps for the
    // modulations.
    void Sources(int b)
    {
        for (int j = 0; j < kTailleBloc; ++j)
        {
            const double t = static_cast<double>(b * kTailleBloc + j);
            mAudio.bloc[j] = 0.4f * static_cast<float>(std::sin(0.031 * t)) + 0.1f * Bruit();
            mModAudio.bloc[j] = static_cast<float>(std::sin(0.0007 * t));
            mModNonDeclaree.bloc[j] = 0.5f * static_cast<float>(std::sin(0.002 * t));
        }
        mControle.Remplit(0.3f * static_cast<float>(std::sin(0.05 * b)));
        mClavier.Remplit(0.2f);
        mResonanceMod.Remplit(0.1f + 0.05f * static_cast<float>(std::sin(0.1 * b)));
    }

    void Silence()
    {
        for (CSourceBloc* c : {&mAudio, &mModAudio, &mModNonDeclaree, &mControle, &mClavier, &mResonanceMod})
            c->Remplit(0.0f);
    }

    void Bloc()
    {
        for (int i = 0; i < mNombre; ++i)
            mSeuls[i].Filtrage(mTravailSeul);
        CFiltrage::FiltrageGroupe(mAdresses.data(), mZones.data(), mNombre, *mEspace);
    }

    // The same change on both sets.
    template <class F>
    void Change(int i, F f)
    {
        f(mSeuls[i]);
        f(mGroupe[i]);
    }

    void Compare(int b)
    {
        for (int i = 0; i < mNombre; ++i)
        {
            SCOPED_TRACE(testing::Message() << "block " << b << ", filter " << i << " (config " << i % kNbConfigs << ")");
            const CFiltrage& a = mSeuls[i];
            const CFiltrage& g = mGroupe[i];
            ASSERT_EQ(a.OnOff(), g.OnOff());
            if (a.OnOff())
            {
                ASSERT_EQ(std::memcmp(mSortiesSeules[i]->data, mSortiesGroupe[i]->data, sizeof(float) * kTailleBloc), 0);
            }
            double ea[CFiltrage::kNbEtats], eg[CFiltrage::kNbEtats];
            a.EtatsRecursifs(ea);
            g.EtatsRecursifs(eg);
            ASSERT_EQ(std::memcmp(ea, eg, sizeof ea), 0);
            ASSERT_TRUE(MemesBits(a.CutoffUtilise(), g.CutoffUtilise()));
            ASSERT_TRUE(MemesBits(a.ResonanceUtilisee(), g.ResonanceUtilisee()));
            ASSERT_TRUE(MemesBits(a.Resonance(), g.Resonance()));
            ASSERT_TRUE(MemesBits(a.Kick(), g.Kick()));
            ASSERT_EQ(a.GainLadder(), g.GainLadder());
        }
    }

    // The output of filter i in the grouped set.
    const float* SortieGroupe(int i) const { return mSortiesGroupe[i]->data; }
    CFiltrage& Groupe(int i) { return mGroupe[i]; }
    CFiltrage::CEspaceGroupe& Espace() { return *mEspace; }
    CFiltrage* const* Adresses() const { return mAdresses.data(); }
    float* const* Zones() const { return mZones.data(); }

private:
    static bool MemesBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    float Bruit()
    {
        mGraine = mGraine * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(mGraine)) * 4.656612873077393e-10f;
    }

    void Prepare(CFiltrage& f, int i)
    {
        const SConfig& c = kConfigs[mConfigs.empty() ? i % kNbConfigs : mConfigs[static_cast<size_t>(i) % mConfigs.size()]];
        f.Init(44100.0f, mPool.get());
        f.set_Type(c.type);
        f.SetFilterMode(c.mode);
        f.set_cutoff(c.cutoff * (1.0f + 0.01f * static_cast<float>(i)));
        f.set_resonnance(c.resonance);
        f.Bruit(0.2f, 0.001f);
        if (c.audio)
        {
            f.SetAdrBufferInput(CFiltrage::kEntreeAudio, &mAudio.handle, 1);
            f.SetAmount(1, 0.8f, CFiltrage::kEntreeAudio);
        }
        switch (c.modulation)
        {
        case kModulationAudio:
            f.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &mModAudio.handle, 2);
            f.SetAmount(2, 24.0f, CFiltrage::kEntreeFrequence);
            break;
        case kModulationAudioEtBloc:
            f.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &mControle.handle, 3);
            f.SetAmount(3, 12.0f, CFiltrage::kEntreeFrequence);
            f.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &mModAudio.handle, 2);
            f.SetAmount(2, 18.0f, CFiltrage::kEntreeFrequence);
            break;
        case kModulationNonDeclaree:
            f.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &mModNonDeclaree.handle, 4);
            f.SetAmount(4, 30.0f, CFiltrage::kEntreeFrequence);
            break;
        case kModulationControleClavier:
            f.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &mClavier.handle, 5);
            f.SetAmount(5, 48.0f, CFiltrage::kEntreeFrequence);
            break;
        default:
            break;
        }
        if (c.modulationResonance)
        {
            f.SetAdrBufferInput(CFiltrage::kEntreeResonance, &mResonanceMod.handle, 6);
            f.SetAmount(6, 1.0f, CFiltrage::kEntreeResonance);
        }
        (&f == &mSeuls[i] ? mSortiesSeules : mSortiesGroupe).push_back(f.GetAdrOutput());
        f.set_etat(kEtatMarche);
    }

    CGardeFreqEch mGarde;
    std::unique_ptr<CBufferPoolAudio> mPool;
    int mNombre;
    std::vector<int> mConfigs;
    std::unique_ptr<CFiltrage[]> mSeuls;
    std::unique_ptr<CFiltrage[]> mGroupe;
    std::vector<float> mTravail;
    float mTravailSeul[64] = {};
    std::unique_ptr<CFiltrage::CEspaceGroupe> mEspace;
    std::vector<CFiltrage*> mAdresses;
    std::vector<float*> mZones;
    std::vector<Buffer_Audio*> mSortiesSeules;
    std::vector<Buffer_Audio*> mSortiesGroupe;
    CSourceBloc mAudio{COMPLETE};
    CSourceBloc mModAudio{COMPLETE};
    CSourceBloc mModNonDeclaree{NON_DECLAREE};
    CSourceBloc mControle{MINIMALE};
    CSourceBloc mClavier{MINIMALE, 2};
    CSourceBloc mResonanceMod{MINIMALE};
    uint32_t mGraine = 1;
};

// Argument: whether the 256-bit kernel may run (where the processor has it).
class FiltrageGroupeTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { CFiltrage::AutoriseLadderAvx2(GetParam()); }
    void TearDown() override { CFiltrage::AutoriseLadderAvx2(true); }
};

// More filters than one group holds, of every mode, voicing and modulation, with
// stops, restarts and changes of mode, type and settings along the way.
TEST_P(FiltrageGroupeTest, GroupedBlocksEqualFilterByFilterBlocks)
{
    const int nombre = CFiltrage::kMaxGroupe + 9;
    CBancGroupe banc(nombre);
    for (int b = 0; b < 160; ++b)
    {
        if (b == 40)
            for (int i = 0; i < nombre; i += 5)
                banc.Change(i, [](CFiltrage& f) { f.set_etat(kEtatArret); });
        if (b == 60)
            for (int i = 0; i < nombre; i += 5)
                banc.Change(i, [](CFiltrage& f) { f.set_etat(kEtatMarche); });
        if (b == 80)
        {
            banc.Change(3, [](CFiltrage& f) { f.SetFilterMode(CFiltrage::kPasseHaut); });
            banc.Change(8, [](CFiltrage& f) { f.SetFilterMode(CFiltrage::kPasseBas); });
            banc.Change(14, [](CFiltrage& f) { f.set_Type(CFiltrage::kTypeVantor); });
            banc.Change(15, [](CFiltrage& f) { f.set_Type(CFiltrage::kTypeHalcyn); });
            banc.Change(20, [](CFiltrage& f) { f.set_resonnance(4.4f); });
            banc.Change(21, [](CFiltrage& f) { f.set_cutoff(2.0f); });
            banc.Change(22, [](CFiltrage& f) { f.set_tune(1.5f); });
        }
        if (b == 100)
            banc.Change(1, [](CFiltrage& f) { f.LibereAdrOutput(); });
        banc.Sources(b);
        banc.Bloc();
        banc.Compare(b);
        if (HasFatalFailure())
            return;
    }
}

// Every number of sounding ladders, so that the empty lanes of the last kernel step
// start at every lane (odd ones included: 1, 5, 9 ... ladders on the 256-bit kernel),
// and one past a full group.
TEST_P(FiltrageGroupeTest, AnyNumberOfLaddersEqualsFilterByFilter)
{
    const std::vector<int> ladders = {0, 1, 2, 3, 4, 5, 11, 12}; // low-pass ladders only
    for (int nombre = 1; nombre <= CFiltrage::kMaxGroupe + 1; ++nombre)
    {
        SCOPED_TRACE(testing::Message() << nombre << " ladders");
        CBancGroupe banc(nombre, ladders);
        for (int b = 0; b < 4; ++b)
        {
            banc.Sources(b);
            banc.Bloc();
            banc.Compare(b);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_P(FiltrageGroupeTest, GroupRendersWithoutAllocating)
{
    CBancGroupe banc(CFiltrage::kMaxGroupe);
    banc.Sources(0);
    testing_support::AllocationScope scope;
    for (int b = 0; b < 20; ++b)
        CFiltrage::FiltrageGroupe(banc.Adresses(), banc.Zones(), CFiltrage::kMaxGroupe, banc.Espace());
    EXPECT_EQ(scope.count(), 0u);
}

// A group fed silence for a long time settles to exact zeros, never to subnormals.
TEST_P(FiltrageGroupeTest, SilenceSettlesWithoutSubnormals)
{
    const int nombre = CFiltrage::kMaxGroupe;
    CBancGroupe banc(nombre);
    for (int b = 0; b < 50; ++b)
    {
        banc.Sources(b);
        banc.Bloc();
    }
    for (int i = 0; i < nombre; ++i)
        banc.Change(i, [](CFiltrage& f) { f.set_resonnance(1.0f); });
    banc.Silence();
    for (int b = 0; b < 1000; ++b)
        CFiltrage::FiltrageGroupe(banc.Adresses(), banc.Zones(), nombre, banc.Espace());
    for (int i = 0; i < nombre; ++i)
    {
        double e[CFiltrage::kNbEtats];
        banc.Groupe(i).EtatsRecursifs(e);
        for (double x : e)
            EXPECT_FALSE(EstSubnormal(x)) << "filter " << i;
        for (int j = 0; j < kTailleBloc; ++j)
            EXPECT_FALSE(EstSubnormal(banc.SortieGroupe(i)[j])) << "filter " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Noyaux, FiltrageGroupeTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Avx2WhereAvailable" : "Sse2"; });

} // namespace
