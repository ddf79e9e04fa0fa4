#include "QuenvarLibAudio/Commun/Circular_Buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Circular_BufferTest, WhenFullTheNextWriteCopiesTheWindowBack)
{
    float stockage[65];
    Circular_Buffer<float> fenetre(stockage, 33, 65, 0.0f);
    EXPECT_EQ(fenetre.indexNewest(), 32);
    for (int i = 1; i <= 32; ++i)
        fenetre.next(static_cast<float>(i));
    EXPECT_EQ(fenetre.indexNewest(), 64);
    fenetre.next(33.0f); // the 33rd write: the newest 32 samples move to the start first
    EXPECT_EQ(fenetre.indexNewest(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(stockage[i], static_cast<float>(i + 1)) << i;
    EXPECT_EQ(stockage[32], 33.0f);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(fenetre.newest()[-i], static_cast<float>(33 - i));

    fenetre.clear(-1.0f);
    EXPECT_EQ(fenetre.indexNewest(), 32);
    EXPECT_EQ(stockage[0], -1.0f);
    EXPECT_EQ(stockage[32], -1.0f);
}

TEST(Circular_BufferTest, TheWindowAlwaysHoldsTheNewestSamplesInOrder)
{
    float stockage[10];
    Circular_Buffer<float> fenetre(stockage, 4, 10, 0.0f);
    for (int n = 1; n <= 100; ++n)
    {
        fenetre.next(static_cast<float>(n));
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(fenetre.newest()[-i], n - i > 0 ? static_cast<float>(n - i) : 0.0f) << n << " " << i;
    }
}

// keep 4, window 8, capacity 16 unless a case says otherwise
struct CasBloc
{
    const char* nom;
    int dejaStockes; // samples 100, 101 ... written before the block (count = 4 + this)
    int n;           // block samples 0, 1, 2 ...
    std::vector<float> attendu;
};

class Circular_Buffer_FloatBlocTest : public ::testing::TestWithParam<CasBloc>
{
};

TEST_P(Circular_Buffer_FloatBlocTest, BlockWritesRefillTheStorage)
{
    const CasBloc& cas = GetParam();
    float stockage[16];
    Circular_Buffer_Float fenetre(stockage, 4, 8, 16, -1.0f);
    std::vector<float> avant;
    for (int i = 0; i < cas.dejaStockes; ++i)
    {
        avant.push_back(100.0f + static_cast<float>(i));
        fenetre.next_n(&avant.back(), 1);
    }
    std::vector<float> bloc;
    for (int i = 0; i < cas.n; ++i)
        bloc.push_back(static_cast<float>(i));
    fenetre.next_n(bloc.data(), cas.n);
    const std::vector<float> stocke(fenetre.storage(), fenetre.storage() + fenetre.count());
    EXPECT_EQ(stocke, cas.attendu);
    EXPECT_EQ(fenetre.newest(), fenetre.storage() + (fenetre.count() - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Circular_Buffer_FloatBlocTest,
    ::testing::Values(
        // a block as long as the window replaces the whole window
        CasBloc{"window", 3, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        CasBloc{"longer", 3, 10, {2, 3, 4, 5, 6, 7, 8, 9}},
        // it fits: appended
        CasBloc{"fits", 2, 5, {-1, -1, -1, -1, 100, 101, 0, 1, 2, 3, 4}},
        CasBloc{"exactly", 7, 5, {-1, -1, -1, -1, 100, 101, 102, 103, 104, 105, 106, 0, 1, 2, 3, 4}},
        // room 3 (= keep - 1), t = 0: the whole block restarts the storage
        CasBloc{"t0", 9, 5, {0, 1, 2, 3, 4}},
        // room 4, t = 1: the block from index 1 on
        CasBloc{"t1", 8, 7, {1, 2, 3, 4, 5, 6}},
        // room 1, t = -2: the newest 2 stored samples, then the block
        CasBloc{"tneg", 11, 5, {109, 110, 0, 1, 2, 3, 4}},
        // full, t = -3
        CasBloc{"full", 12, 7, {109, 110, 111, 0, 1, 2, 3, 4, 5, 6}}),
    [](const ::testing::TestParamInfo<CasBloc>& info) { return std::string(info.param.nom); });

TEST(Circular_Buffer_FloatTest, KeptSamplesAreHeldToWhatFitsBesideTheBlock)
{
    float stockage[8];
    Circular_Buffer_Float fenetre(stockage, 8, 8, 8, 0.0f); // full after clear: room 0
    const float bloc[5] = {1, 2, 3, 4, 5};
    stockage[5] = 50.0f;
    stockage[6] = 60.0f;
    stockage[7] = 70.0f;
    fenetre.next_n(bloc, 5); // would keep 7: only 3 fit
    ASSERT_EQ(fenetre.count(), 8);
    const float attendu[8] = {50, 60, 70, 1, 2, 3, 4, 5};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(stockage[i], attendu[i]) << i;
}

TEST(Circular_Buffer_FloatTest, NextAllFillsTheWindowInItsThreeCases)
{
    float stockage[16];
    Circular_Buffer_Float fenetre(stockage, 4, 8, 16, 0.0f);
    // below the window: up to the window
    fenetre.next_all(1.0f);
    EXPECT_EQ(fenetre.count(), 8);
    EXPECT_EQ(stockage[4], 1.0f);
    EXPECT_EQ(stockage[7], 1.0f);
    // room 8 > window - keep: window - keep + 1 = 5 more
    fenetre.next_all(2.0f);
    EXPECT_EQ(fenetre.count(), 13);
    EXPECT_EQ(stockage[12], 2.0f);
    // room 3: copy the newest keep - 1 back, then up to the window
    fenetre.next_all(3.0f);
    EXPECT_EQ(fenetre.count(), 8);
    const float attendu[8] = {2, 2, 2, 3, 3, 3, 3, 3};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(stockage[i], attendu[i]) << i;
}

TEST(Circular_Buffer_FloatTest, ClearFillAndChangeTarget)
{
    float a[16], b[12];
    for (float& v : a)
        v = 9.0f;
    Circular_Buffer_Float fenetre(a, 4, 8, 16, 0.5f);
    EXPECT_EQ(fenetre.count(), 4);
    EXPECT_EQ(a[3], 0.5f);
    EXPECT_EQ(a[4], 9.0f);
    fenetre.fill(0.25f);
    EXPECT_EQ(fenetre.count(), 8);
    EXPECT_EQ(a[7], 0.25f);
    fenetre.copier_garde();
    EXPECT_EQ(fenetre.count(), 3);
    fenetre.change_target(b, 3, 6, 12, -2.0f);
    EXPECT_EQ(fenetre.storage(), b);
    EXPECT_EQ(fenetre.count(), 3);
    EXPECT_EQ(b[2], -2.0f);
    EXPECT_EQ(fenetre.window(), 6);
}

} // namespace
