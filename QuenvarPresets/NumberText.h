// Numbers read from store text (tokens of the record files and chunk payloads):
// decimal digits saturated to a range, and floating point in the C locale
// saturated to the float range, whatever the process locale.
#pragma once

#include <cfloat>
#include <cmath>
#include <locale.h>

namespace number_text {

// The decimal digits from c on (none give 0), negated when negative, saturated to
// [minimum, maximum].
inline long long SaturatedDigits(const char* c, bool negative, long long minimum, long long maximum)
{
    long long value = 0;
    for (; *c >= '0' && *c <= '9'; ++c)
    {
        const int digit = *c - '0';
        if (!negative)
            value = value > (maximum - digit) / 10 ? maximum : value * 10 + digit;
        else
            value = value < (minimum + digit) / 10 ? minimum : value * 10 - digit;
    }
    return value;
}

inline locale_t CLocale()
{
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// strtod in the C locale.
inline double ParseDouble(const char* text, char** end)
{
    return ::strtod_l(text, end, CLocale());
}

// A finite value beyond the float range becomes an infinity of its sign.
inline float SaturatedFloat(double value)
{
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX))
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(value);
}

} // namespace number_text
