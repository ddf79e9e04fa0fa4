// The arithmetic of the filter's non-linear ladder, written once for a scalar (one
// filter) and for GCC vectors of doubles (one filter per lane). A lane goes through
// the same IEEE operations in the same order as the scalar form, so that the results
// are equal bit for bit; nothing here may be contracted into fused multiply-adds.
//
// Included by each file that builds the kernel for one instruction set: everything
// is in an unnamed namespace, so that no definition is shared between files built
// with different instruction sets. Includes nothing that defines inline functions.
#pragma once

#include "QuenvarLibAudio/Commun/CFiltrageLadder.h"
#include "QuenvarLibAudio/Commun/VecteursDouble.h"

namespace {
namespace noyau_ladder {

using namespace vecteurs_double;

// Fifth-order polynomial of e^a; 1/6, 1/24 and 1/120 are taken in single precision.
template <class T>
__attribute__((always_inline)) inline T ExpPolynome(T a)
{
    constexpr double k6 = static_cast<double>(1.0f / 6.0f);
    constexpr double k24 = static_cast<double>(1.0f / 24.0f);
    constexpr double k120 = static_cast<double>(1.0f / 120.0f);
    const T a2 = a * a;
    const T a3 = a2 * a;
    return 1.0 + a + a2 * 0.5 + a3 * k6 + a2 * a2 * k24 + a3 * a2 * k120;
}

// tanh(v / 40000) through the polynomial exponential.
template <class T>
__attribute__((always_inline)) inline T TanhThermique(T v)
{
    return 1.0 - 2.0 / (ExpPolynome(0.00005 * v) + 1.0);
}

// Soft saturation: linear up to seuil, then a cubic that reaches +-1 at
// seuil + 1.5 (1 - seuil).
__attribute__((always_inline)) inline double Sature(double o, double seuil, double unMoinsSeuil, double inverse)
{
    const double ao = Abs(o);
    if (ao <= seuil)
        return o;
    const double t = (ao - seuil) * inverse;
    const double w = t < 1.0 ? 1.5 * t - 0.5 * t * t * t : 1.0;
    const double s = seuil + unMoinsSeuil * w;
    return o < 0.0 ? -s : s;
}

template <class V, class M = typename STraits<V>::Masque>
__attribute__((always_inline)) inline V Sature(V o, V seuil, V unMoinsSeuil, V inverse)
{
    const V un = Diffuse<V>(1.0);
    const V zero = Diffuse<V>(0.0);
    const V ao = Abs(o);
    const V t = (ao - seuil) * inverse;
    const V w = Choisit(t < un, 1.5 * t - 0.5 * t * t * t, un);
    const V s = seuil + unMoinsSeuil * w;
    return Choisit(ao <= seuil, o, Choisit(o < zero, -s, s));
}

// Ladder coefficients of one sample from its cutoff f (Hz, before the limits):
// the stage gain (rounded to single precision) and the feedback factor r C(f).
// c holds c4, c3, c2, c1, c0 of the resonance compensation.
template <class T>
__attribute__((always_inline)) inline void CoefficientsLadder(T f, T limite, const T (&c)[5], double unSurFreqEch, T unSurDoubleFreqEch,
                                                              T echelle, T resonance, T& gain, T& retour)
{
    const T dix = Diffuse<T>(10.0);
    f = Choisit(f > limite, limite, f);
    f = Choisit(f < dix, dix, f);
    const T compensation = (((c[0] * f + c[1]) * f + c[2]) * f + c[3]) * f + c[4];
    const T n = f * unSurFreqEch;
    const T accord = ((1.873 * n + 0.4955) * n - 0.649) * n + 0.9988;
    constexpr double kPi = 3.14159265358979323846;
    gain = ArrondiFloat((1.0 - ExpPolynome(-2.0 * kPi * accord * f * unSurDoubleFreqEch)) * echelle);
    retour = resonance * compensation;
}

// Steps every lane of b through one block: two sub-steps per sample, each through
// the four stages, then the 11-tap decimator over the sub-step history. nbPaquets
// groups of kVoies lanes from lane 0 are computed. With ParEchantillon the stage
// gain and the feedback factor of every sample are drawn from its cutoff row;
// otherwise they are the lanes' block values. The history is written from
// position 0; after the block the next position is 64 mod 11 = 9.
//
// The stages run one after another over all groups, so that the long dependency
// chain of each lane overlaps with those of the other lanes.
template <class T, bool ParEchantillon, int L>
__attribute__((always_inline)) inline void BlocLadder(SBlocsLadder<L>& b, int nbPaquets, double unSurFreqEch)
{
    constexpr int W = STraits<T>::kVoies;
    constexpr int H = SBlocsLadder<L>::kHistorique;
    int index = 0;
    alignas(32) double gainEchantillon[L];
    alignas(32) double retourEchantillon[L];
    const double* gain = ParEchantillon ? gainEchantillon : b.gain;
    const double* retour = ParEchantillon ? retourEchantillon : b.retour;
    for (int j = 0; j < SBlocsLadder<L>::kEchantillons; ++j)
    {
        if constexpr (ParEchantillon)
            for (int p = 0; p < nbPaquets; ++p)
            {
                const int o = p * W;
                const T c[5] = {Lit<T>(&b.compensation[0][o]), Lit<T>(&b.compensation[1][o]), Lit<T>(&b.compensation[2][o]),
                                Lit<T>(&b.compensation[3][o]), Lit<T>(&b.compensation[4][o])};
                T g, r;
                CoefficientsLadder(Lit<T>(&b.cutoff[j][o]), Lit<T>(&b.limite[o]), c, unSurFreqEch, Lit<T>(&b.unSurDoubleFreqEch[o]),
                                   Lit<T>(&b.echelleThermique[o]), Lit<T>(&b.resonance[o]), g, r);
                Ecrit(&gainEchantillon[o], g);
                Ecrit(&retourEchantillon[o], r);
            }
        for (int sousPas = 0; sousPas < 2; ++sousPas)
        {
            // The ladder input of every lane, then its first stage.
            double tanhEntree[L];
            for (int p = 0; p < nbPaquets; ++p)
            {
                const int o = p * W;
                const T a = Lit<T>(&b.entree[j][o]) - Lit<T>(&retour[o]) * Lit<T>(&b.retourLadder[o]);
                Ecrit(&tanhEntree[o], TanhThermique(a));
            }
            for (int p = 0; p < nbPaquets; ++p)
            {
                const int o = p * W;
                const T g = Lit<T>(&gain[o]);
                const T s = Lit<T>(&b.etage[0][o]) + g * (Lit<T>(&tanhEntree[o]) - Lit<T>(&b.tanhEtage[0][o]));
                Ecrit(&b.etage[0][o], s);
                Ecrit(&b.tanhEtage[0][o], TanhThermique(s));
            }
            for (int e = 1; e < 3; ++e)
                for (int p = 0; p < nbPaquets; ++p)
                {
                    const int o = p * W;
                    const T g = Lit<T>(&gain[o]);
                    const T s = Lit<T>(&b.etage[e][o]) + g * (Lit<T>(&b.tanhEtage[e - 1][o]) - Lit<T>(&b.tanhEtage[e][o]));
                    Ecrit(&b.etage[e][o], s);
                    Ecrit(&b.tanhEtage[e][o], TanhThermique(s));
                }
            for (int p = 0; p < nbPaquets; ++p)
            {
                const int o = p * W;
                const T g = Lit<T>(&gain[o]);
                const T s4 = Lit<T>(&b.etage[3][o]) + g * (Lit<T>(&b.tanhEtage[2][o]) - Lit<T>(&b.tanhEtage[3][o]));
                Ecrit(&b.etage[3][o], s4);
                Ecrit(&b.tanhEtage[3][o], TanhThermique(s4));
                const T sortie = 0.5 * (s4 + Lit<T>(&b.etage4Precedent[o]));
                Ecrit(&b.etage4Precedent[o], s4);
                const T y = Sature(sortie, Lit<T>(&b.seuil[sousPas][o]), Lit<T>(&b.unMoinsSeuil[sousPas][o]),
                                   Lit<T>(&b.inverse[sousPas][o]));
                Ecrit(&b.retourLadder[o], y);
                Ecrit(&b.historique[index][o], y);
            }
            index = index == H - 1 ? 0 : index + 1;
        }

        // Decimator over the 11 newest sub-steps, oldest first. Its taps 1, 3, 7 and 9
        // are 0 and the history holds only finite values (the saturation bounds them),
        // so leaving those products out changes no bit of the sum.
        int k[H];
        for (int t = 0, i = index; t < H; ++t, i = i == H - 1 ? 0 : i + 1)
            k[t] = i;
        for (int p = 0; p < nbPaquets; ++p)
        {
            const int o = p * W;
            T h = Diffuse<T>(0.0);
            h += 0.111 * Lit<T>(&b.historique[k[0]][o]);
            h += -0.1032 * Lit<T>(&b.historique[k[2]][o]);
            h += 0.3172 * Lit<T>(&b.historique[k[4]][o]);
            h += 0.5 * Lit<T>(&b.historique[k[5]][o]);
            h += 0.3172 * Lit<T>(&b.historique[k[6]][o]);
            h += -0.1032 * Lit<T>(&b.historique[k[8]][o]);
            h += 0.111 * Lit<T>(&b.historique[k[10]][o]);
            Ecrit(&b.sortie[j][o], h * Lit<T>(&b.echelle[o]));
        }
    }
}

} // namespace noyau_ladder
} // namespace
