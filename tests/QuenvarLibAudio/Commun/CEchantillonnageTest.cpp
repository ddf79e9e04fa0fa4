/*
 * Checks a resampler that doubles and halves the sample rate with one symmetric 66-tap filter.
 * Each direction keeps its own window of past input: 33 samples when going up, 66 when going down.
 * Constants and impulses show when a window is full and which tap each sample meets. The length
 * passed to either method counts samples at the lower rate.
 */
#include "QuenvarLibAudio/Commun/CEchantillonnage.h"

#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CEchantillonnageTest, TheFilterIsSymmetricAndItsPhasesSumToHalfItsGain)
{
    double somme = 0.0, pairs = 0.0, impairs = 0.0;
    // Symmetry pairs each even tap i with the odd tap 65 - i, so both phases have the same sum.
    // Equal sums keep a constant from rippling between the two samples of an up-sampled pair.
    for (int i = 0; i < CEchantillonnage::kNbCoefficients; ++i)
    {
        EXPECT_EQ(CEchantillonnage::sCoefficients[i], CEchantillonnage::sCoefficients[65 - i]) << i;
        somme += CEchantillonnage::sCoefficients[i];
        (i % 2 == 0 ? pairs : impairs) += CEchantillonnage::sCoefficients[i];
    }
    EXPECT_NEAR(somme, 1.0063, 1e-4);
    EXPECT_NEAR(pairs, 0.50316, 1e-5);
    EXPECT_NEAR(impairs, 0.50316, 1e-5);
    EXPECT_EQ(CEchantillonnage::sCoefficients[32], 0.4044649f);
    EXPECT_EQ(CEchantillonnage::sCoefficients[0], -0.00040438585f);
}

TEST(CEchantillonnageTest, ConstantsComeOutWithTheFilterDcGainOnceTheWindowIsFull)
{
    const double gainDc = [] {
        double s = 0.0;
        for (float c : CEchantillonnage::sCoefficients)
            s += c;
        return s;
    }();
    CEchantillonnage r;
    std::vector<float> uns(200, 1.0f), sortie(200, 0.0f);

    // down: 66 inputs fill window B, 33 outputs
    r.sous_ech2_buffer(uns.data(), sortie.data(), 40);
    const float* c = CEchantillonnage::sCoefficients;
    // Output 31 has seen 64 inputs, two short of a full window; output 32 is the first with all
    // 66.
    EXPECT_NEAR(sortie[31], gainDc - c[64] - c[65], 1e-5); // the two oldest taps still see the cleared window
    for (int k = 32; k < 40; ++k)
        EXPECT_NEAR(sortie[k], gainDc, 1e-5) << k;

    // up: 33 inputs fill window A; the pair of input k reads inputs up to k - 1
    r.sur_ech2_buffer(uns.data(), sortie.data(), 40);
    // Pair 32 has seen 32 of its 33 inputs, so each phase lacks its last tap. The factor 2 makes
    // up for each phase holding half the gain.
    EXPECT_NEAR(sortie[2 * 32], 2.0 * (0.50316 - c[64]), 1e-4);
    EXPECT_NEAR(sortie[2 * 32 + 1], 2.0 * (0.50316 - c[65]), 1e-4);
    for (int k = 33; k < 40; ++k)
    {
        EXPECT_NEAR(sortie[2 * k], gainDc, 1e-5) << k;
        EXPECT_NEAR(sortie[2 * k + 1], gainDc, 1e-5) << k;
    }
}

TEST(CEchantillonnageTest, AfterResetTheFirstUpSampledPairIsSilent)
{
    CEchantillonnage r;
    std::vector<float> entree(8, 0.7f), sortie(16, -1.0f);
    r.sur_ech2_buffer(entree.data(), sortie.data(), 8);
    // Shows that the window held signal before raz, so the zeros below come from the reset.
    EXPECT_NE(sortie[14], 0.0f);
    r.raz();
    r.sur_ech2_buffer(entree.data(), sortie.data(), 1);
    EXPECT_EQ(sortie[0], 0.0f);
    EXPECT_EQ(sortie[1], 0.0f);
}

TEST(CEchantillonnageTest, AnImpulseGivesTheFilterTapsAtBothRates)
{
    CEchantillonnage haut;
    std::vector<float> impulsion(40, 0.0f), sortie(80, 0.0f);
    impulsion[0] = 1.0f;
    haut.sur_ech2_buffer(impulsion.data(), sortie.data(), 40);
    EXPECT_EQ(sortie[0], 0.0f);
    EXPECT_EQ(sortie[1], 0.0f);
    // The impulse is first heard in pair 1 and moves two taps per pair, so 33 pairs read out all
    // 66 taps.
    for (int j = 0; j < 33; ++j)
    {
        EXPECT_FLOAT_EQ(sortie[2 * (j + 1)], 2.0f * CEchantillonnage::sCoefficients[2 * j]) << j;
        EXPECT_FLOAT_EQ(sortie[2 * (j + 1) + 1], 2.0f * CEchantillonnage::sCoefficients[2 * j + 1]) << j;
    }

    // down: an impulse on an even input reaches the odd taps, on an odd input the even taps
    for (int decalage = 0; decalage < 2; ++decalage)
    {
        CEchantillonnage bas;
        std::vector<float> x(80, 0.0f), y(40, 0.0f);
        x[static_cast<std::size_t>(decalage)] = 1.0f;
        bas.sous_ech2_buffer(x.data(), y.data(), 40);
        // Output k takes in inputs 2k and 2k + 1, and the newer one meets tap 0. An impulse at
        // input 0 therefore starts at tap 1, and one at input 1 starts at tap 0.
        for (int k = 0; k < 33; ++k)
            EXPECT_EQ(y[static_cast<std::size_t>(k)], CEchantillonnage::sCoefficients[2 * k + 1 - decalage]) << k;
        EXPECT_EQ(y[33], 0.0f);
    }
}

TEST(CEchantillonnageTest, ResamplingAllocatesNothing)
{
    CEchantillonnage r;
    float haut[64] = {}, bas[32] = {};
    testing_support::AllocationScope scope;
    for (int b = 0; b < 100; ++b)
    {
        r.sur_ech2_buffer(bas, haut, 32);
        r.sous_ech2_buffer(haut, bas, 32);
    }
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
