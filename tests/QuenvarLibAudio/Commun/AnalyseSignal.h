// Signal measurements shared by the synthesis, engine and player tests: power per
// frequency, pitch, levels.
#pragma once

#include "tools/common/Fft.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace analyse {

// In-place radix-2 FFT; the size must be a power of two.
inline void Fft(std::vector<std::complex<double>>& a) { signal_fft::fft(a); }

// Power per frequency bin (bins 0 .. n/2) of a Hann-windowed signal whose size is a power of two.
inline std::vector<double> PuissanceParBin(const std::vector<float>& x)
{
    const std::size_t n = x.size();
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = x[i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n)));
    Fft(a);
    std::vector<double> p(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k)
        p[k] = std::norm(a[k]);
    return p;
}

// Mean power per frequency bin over consecutive segments of `taille` samples (Welch, Hann windows).
inline std::vector<double> PuissanceMoyenneParBin(const std::vector<float>& x, std::size_t taille)
{
    std::vector<double> somme(taille / 2 + 1, 0.0);
    std::size_t segments = 0;
    for (std::size_t debut = 0; debut + taille <= x.size(); debut += taille, ++segments)
    {
        const std::vector<double> p = PuissanceParBin(std::vector<float>(x.begin() + static_cast<long>(debut), x.begin() + static_cast<long>(debut + taille)));
        for (std::size_t k = 0; k < p.size(); ++k)
            somme[k] += p[k];
    }
    for (double& v : somme)
        v /= static_cast<double>(segments);
    return somme;
}

// Energy away from the harmonics of f0 over energy at them, in dB. Bins within
// `tolerance` bins of a harmonic count as harmonic; those near 0 Hz count as neither.
inline double RapportRepliement(const std::vector<float>& x, double fs, double f0, double tolerance = 4.0)
{
    const std::vector<double> p = PuissanceParBin(x);
    const double largeurBin = fs / static_cast<double>(x.size());
    double harmoniques = 0.0;
    double reste = 0.0;
    for (std::size_t k = 1; k < p.size(); ++k)
    {
        const double f = static_cast<double>(k) * largeurBin;
        const double h = f / f0;
        const double ecart = std::fabs(h - std::round(h)) * f0;
        if (ecart > tolerance * largeurBin)
            reste += p[k];
        else if (std::round(h) >= 1.0)
            harmoniques += p[k];
    }
    return 10.0 * std::log10(reste / harmoniques);
}

// Mean frequency from the downward crossings of the mean level, interpolated
// between samples; 0 when fewer than two crossings are found.
inline double FrequenceParPassages(const std::vector<float>& x, double fs, bool descendant = true)
{
    double moyenne = 0.0;
    for (float v : x)
        moyenne += v;
    moyenne /= static_cast<double>(x.size());
    double premier = -1.0;
    double dernier = -1.0;
    int passages = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
    {
        const double a = x[i - 1] - moyenne;
        const double b = x[i] - moyenne;
        const bool passe = descendant ? (a > 0.0 && b <= 0.0) : (a < 0.0 && b >= 0.0);
        if (!passe)
            continue;
        const double t = static_cast<double>(i - 1) + a / (a - b);
        if (premier < 0.0)
            premier = t;
        dernier = t;
        ++passages;
    }
    if (passages < 2)
        return 0.0;
    return fs * (passages - 1) / (dernier - premier);
}

inline float Minimum(const std::vector<float>& x)
{
    float m = x.empty() ? 0.0f : x[0];
    for (float v : x)
        m = v < m ? v : m;
    return m;
}

inline float Maximum(const std::vector<float>& x)
{
    float m = x.empty() ? 0.0f : x[0];
    for (float v : x)
        m = v > m ? v : m;
    return m;
}

inline double Efficace(const std::vector<float>& x)
{
    double s = 0.0;
    for (float v : x)
        s += static_cast<double>(v) * v;
    return std::sqrt(s / static_cast<double>(x.size()));
}

// Period from the highest normalised autocorrelation between two lags.
inline double FrequenceParAutocorrelation(const std::vector<float>& x, double fs, int lagMin, int lagMax)
{
    double meilleur = -2.0;
    int lag = lagMin;
    const std::size_t n = x.size() - static_cast<std::size_t>(lagMax) - 1;
    std::vector<double> c(static_cast<std::size_t>(lagMax + 2), 0.0);
    for (int l = lagMin - 1; l <= lagMax + 1; ++l)
    {
        double s = 0.0, a = 0.0, b = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double u = x[i];
            const double w = x[i + static_cast<std::size_t>(l)];
            s += u * w;
            a += u * u;
            b += w * w;
        }
        c[static_cast<std::size_t>(l)] = s / std::sqrt(a * b + 1e-30);
    }
    for (int l = lagMin; l <= lagMax; ++l)
        if (c[static_cast<std::size_t>(l)] > meilleur)
        {
            meilleur = c[static_cast<std::size_t>(l)];
            lag = l;
        }
    // Parabolic refinement around the peak.
    const double y0 = c[static_cast<std::size_t>(lag - 1)], y1 = c[static_cast<std::size_t>(lag)],
                 y2 = c[static_cast<std::size_t>(lag + 1)];
    const double d = y0 - 2.0 * y1 + y2;
    const double decalage = d != 0.0 ? 0.5 * (y0 - y2) / d : 0.0;
    return fs / (lag + decalage);
}

} // namespace analyse
