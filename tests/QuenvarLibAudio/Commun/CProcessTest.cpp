/*
 * Checks the two block loops of CProcess, accumulating and replacing, through a subclass that
 * doubles each sample and counts the calls it receives. Each case runs one loop over the first n
 * of 8 samples and verifies the call counts, the written values and the untouched tail.
 */
#include "QuenvarLibAudio/Commun/CProcess.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

class CDouble : public CProcess
{
public:
    long beginBlock() override
    {
        ++mDebuts;
        return 0;
    }
    float processSample(float x) override
    {
        ++mEchantillons;
        return 2.0f * x;
    }
    int mDebuts = 0;
    int mEchantillons = 0;
};

struct CasBoucle
{
    bool accumule;
    long n;
    float attendu; // for positions below n, from inputs and outputs of 1
};

void PrintTo(const CasBoucle& c, std::ostream* os)
{
    *os << (c.accumule ? "accumulating " : "replacing ") << c.n;
}

class CProcessTest : public ::testing::TestWithParam<CasBoucle>
{
};

TEST_P(CProcessTest, BlockLoopsCallBeginOnceAndProcessEverySample)
{
    const CasBoucle cas = GetParam();
    CDouble p;
    const std::vector<float> entree(8, 1.0f);
    std::vector<float> sortie(8, 1.0f);
    if (cas.accumule)
        p.processAccumulating(entree.data(), sortie.data(), cas.n);
    else
        p.processReplacing(entree.data(), sortie.data(), cas.n);
    EXPECT_EQ(p.mDebuts, 1);
    // A zero or negative n processes no sample, yet beginBlock is still called once.
    EXPECT_EQ(p.mEchantillons, cas.n > 0 ? cas.n : 0);
    for (long i = 0; i < 8; ++i)
        EXPECT_EQ(sortie[static_cast<std::size_t>(i)], i < cas.n ? cas.attendu : 1.0f) << i;
}

INSTANTIATE_TEST_SUITE_P(Boucles, CProcessTest,
                         ::testing::Values(CasBoucle{true, 8, 3.0f}, CasBoucle{false, 8, 2.0f}, CasBoucle{true, 5, 3.0f},
                                           CasBoucle{false, 3, 2.0f}, CasBoucle{false, 0, 0.0f},
                                           CasBoucle{true, 0, 0.0f}, CasBoucle{false, -4, 0.0f}));

} // namespace
