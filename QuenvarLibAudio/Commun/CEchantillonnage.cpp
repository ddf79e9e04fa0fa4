/*
 * Changes the sample rate by two in either direction with one FIR filter, computing just the
 * products that matter: no sums for dropped samples, none for inserted zeros. Each direction has
 * its own history, which carries over between calls, so a stream can be cut into blocks; raz
 * separates unrelated streams.
 */
#include "QuenvarLibAudio/Commun/CEchantillonnage.h"

// Since 65 - i flips parity, the even entries are the odd ones reversed, and each set sums to
// about 0.503.
const float CEchantillonnage::sCoefficients[kNbCoefficients] = {
    -0.00040438585f, -0.00072623097f, 4.836621e-05f,  0.0018582233f,  0.0024761222f,  0.0002955803f,
    -0.0021763898f,  -0.0008646075f,  0.0029942757f,  0.0029872467f,  -0.0024200452f, -0.0051312065f,
    0.0008269662f,   0.0072808154f,   0.0023785827f,  -0.00844812f,   -0.0070113307f, 0.007809811f,
    0.012682165f,    -0.0044060666f,  -0.018473614f,  -0.0025558416f, 0.023050603f,   0.013731488f,
    -0.024584645f,   -0.029801711f,   0.020474914f,   0.052394673f,   -0.0057261414f, -0.08823071f,
    -0.037463706f,   0.18583174f,     0.4044649f,
    // mirror of the above
    0.4044649f,      0.18583174f,     -0.037463706f,  -0.08823071f,   -0.0057261414f, 0.052394673f,
    0.020474914f,    -0.029801711f,   -0.024584645f,  0.013731488f,   0.023050603f,   -0.0025558416f,
    -0.018473614f,   -0.0044060666f,  0.012682165f,   0.007809811f,   -0.0070113307f, -0.00844812f,
    0.0023785827f,   0.0072808154f,   0.0008269662f,  -0.0051312065f, -0.0024200452f, 0.0029872467f,
    0.0029942757f,   -0.0008646075f,  -0.0021763898f, 0.0002955803f,  0.0024761222f,  0.0018582233f,
    4.836621e-05f,   -0.00072623097f, -0.00040438585f,
};

CEchantillonnage::CEchantillonnage()
    : mStockageA(), mFenetreA(mStockageA, kFenetreA, kCapaciteA, 0.0f), mStockageB(),
      mFenetreB(mStockageB, kFenetreB, kCapaciteB, 0.0f)
{
    raz();
}

void CEchantillonnage::raz()
{
    mFenetreA.clear(0.0f);
    mFenetreB.clear(0.0f);
}

void CEchantillonnage::sous_ech2_buffer(const float* input, float* output, int n)
{
    for (int k = 0; k < n; ++k)
    {
        // Both inputs enter the history before the one sum, which is what halves the rate.
        mFenetreB.next(input[2 * k]);
        mFenetreB.next(input[2 * k + 1]);
        const float* b = mFenetreB.newest();
        float somme = 0.0f;
        for (int i = 0; i < kNbCoefficients; ++i)
            somme += sCoefficients[i] * b[-i];
        output[k] = somme;
    }
}

void CEchantillonnage::sur_ech2_buffer(const float* input, float* output, int n)
{
    for (int k = 0; k < n; ++k)
    {
        const float* a = mFenetreA.newest();
        float pair = 0.0f;
        float impair = 0.0f;
        for (int j = 0; j < kFenetreA; ++j)
        {
            // Even coefficients make the first output of the pair and odd ones the second, as if
            // zeros stood between the inputs.
            pair += sCoefficients[2 * j] * a[-j];
            impair += sCoefficients[2 * j + 1] * a[-j];
        }
        // Each half set sums to about 0.5, so doubling restores the input's level.
        output[2 * k] = 2.0f * pair;
        output[2 * k + 1] = 2.0f * impair;
        // Pushed after the sums; moving it before them would make the output two samples earlier.
        mFenetreA.next(input[k]);
    }
}
