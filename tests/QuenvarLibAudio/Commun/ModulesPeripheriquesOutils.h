// Small helpers shared by the tests of the self-contained library modules (their
// source block is CSourceBloc of ModulesTestOutils.h): a windowed amplitude
// estimate, and a check that no floating-point result underflowed (a state
// decaying into subnormals always raises the underflow flag on the way).
#pragma once

#include "ModulesTestOutils.h"

#include <cfenv>
#include <cmath>
#include <complex>
#include <vector>

namespace modules_test {

constexpr double kPi = 3.14159265358979323846;

// Amplitude of the component at freq Hz (Hann window, so that neighbouring
// components leak little).
inline double Amplitude(const std::vector<float>& x, double freq, double freqEch)
{
    std::complex<double> somme = 0.0;
    double poids = 0.0;
    const double n = static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / n);
        somme += w * static_cast<double>(x[i]) * std::polar(1.0, -2.0 * kPi * freq * static_cast<double>(i) / freqEch);
        poids += w;
    }
    return 2.0 * std::abs(somme) / poids;
}

// Clears the floating-point flags at construction; Propre() tells whether any
// result underflowed since.
class SansSousNormaux
{
public:
    SansSousNormaux() { std::feclearexcept(FE_ALL_EXCEPT); }
    bool Propre() const { return std::fetestexcept(FE_UNDERFLOW) == 0; }
};

} // namespace modules_test
