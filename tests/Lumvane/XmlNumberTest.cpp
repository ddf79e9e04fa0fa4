// The one reader of numbers in documents: hostile text reads as a bounded
// number or as no number, never as an overflow.
#include "common/CommaLocale.h"
#include "Lumvane/XmlSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

namespace xml = lumvane::xml;
using xml::NumberStatus;

constexpr auto kIntMin = std::numeric_limits<int>::min();
constexpr auto kIntMax = std::numeric_limits<int>::max();
// The largest finite double, used as a limit so that only a number too big for the type is out of
// range.
constexpr double kBig = std::numeric_limits<double>::max();

// Turns a status into words, so that a failed comparison prints a readable outcome instead of a
// bare enumerator value.
const char* name(NumberStatus status)
{
    switch (status)
    {
    case NumberStatus::kMissing: return "missing";
    case NumberStatus::kNotANumber: return "not a number";
    case NumberStatus::kOutOfRange: return "out of range";
    case NumberStatus::kInRange: return "in range";
    }
    // Reached only by a value outside the four enumerators. The switch has no default, which lets
    // a compiler warn when a new status is not handled.
    return "?";
}

// One text with its two expected readings, as an integer and as a real. The readings can differ:
// "1e3" is 1 as an integer, which stops at the e, but 1000 as a real. Values are expected for
// failures too: 0 for text that is no number, and the nearer limit for one out of range, so
// "2147483648" gives the largest int.
struct TextCase
{
    std::string text;
    NumberStatus integerStatus;
    // Sixty-four bits wide because the integer reader is also used with the limits of that type
    // further down.
    std::int64_t integer; // within int's range
    NumberStatus realStatus;
    double real; // within [-1e6, 1e6]
};

// Integers are read within int's range, reals within [-1e6, 1e6].
const TextCase kTexts[] = {
    {"5", NumberStatus::kInRange, 5, NumberStatus::kInRange, 5},
    {"  5", NumberStatus::kInRange, 5, NumberStatus::kInRange, 5},
    {"\t\n+5", NumberStatus::kInRange, 5, NumberStatus::kInRange, 5},
    {"5abc", NumberStatus::kInRange, 5, NumberStatus::kInRange, 5},
    {"5 6", NumberStatus::kInRange, 5, NumberStatus::kInRange, 5},
    {"-0", NumberStatus::kInRange, 0, NumberStatus::kInRange, 0},
    {"-0.0e5", NumberStatus::kInRange, 0, NumberStatus::kInRange, 0},
    {"0x10", NumberStatus::kInRange, 0, NumberStatus::kInRange, 0},
    {"1,5", NumberStatus::kInRange, 1, NumberStatus::kInRange, 1},
    {"2.9", NumberStatus::kInRange, 2, NumberStatus::kInRange, 2.9},
    {"-2.5e-1", NumberStatus::kInRange, -2, NumberStatus::kInRange, -0.25},
    {".5", NumberStatus::kNotANumber, 0, NumberStatus::kInRange, 0.5},
    {"5.", NumberStatus::kInRange, 5, NumberStatus::kInRange, 5},
    {"1e3", NumberStatus::kInRange, 1, NumberStatus::kInRange, 1000},
    {"1E+3", NumberStatus::kInRange, 1, NumberStatus::kInRange, 1000},
    {"1e", NumberStatus::kInRange, 1, NumberStatus::kInRange, 1},
    {"1e+", NumberStatus::kInRange, 1, NumberStatus::kInRange, 1},
    {"1.2.3", NumberStatus::kInRange, 1, NumberStatus::kInRange, 1.2},
    {"0.300000012", NumberStatus::kInRange, 0, NumberStatus::kInRange, 0.300000012},
    {"", NumberStatus::kNotANumber, 0, NumberStatus::kNotANumber, 0},
    {"   ", NumberStatus::kNotANumber, 0, NumberStatus::kNotANumber, 0},
    {"abc", NumberStatus::kNotANumber, 0, NumberStatus::kNotANumber, 0},
    {"-", NumberStatus::kNotANumber, 0, NumberStatus::kNotANumber, 0},
    {"+-5", NumberStatus::kNotANumber, 0, NumberStatus::kNotANumber, 0},
    {".", NumberStatus::kNotANumber, 0, NumberStatus::kNotANumber, 0},
    {"e5", NumberStatus::kNotANumber, 0, NumberStatus::kNotANumber, 0},
    {"NaN", NumberStatus::kNotANumber, 0, NumberStatus::kNotANumber, 0},
    {"nan", NumberStatus::kNotANumber, 0, NumberStatus::kNotANumber, 0},
    {"inf", NumberStatus::kNotANumber, 0, NumberStatus::kNotANumber, 0},
    {"-Infinity", NumberStatus::kNotANumber, 0, NumberStatus::kNotANumber, 0},
    // Beyond every range, however long.
    {"1e9999999999", NumberStatus::kInRange, 1, NumberStatus::kOutOfRange, 1e6},
    {"-1e9999999999999999999999", NumberStatus::kInRange, -1, NumberStatus::kOutOfRange, -1e6},
    {"1e-9999999999", NumberStatus::kInRange, 1, NumberStatus::kInRange, 0},
    {"0e9999999999", NumberStatus::kInRange, 0, NumberStatus::kInRange, 0},
    {"0.0000000000000000000001e9999999999", NumberStatus::kInRange, 0, NumberStatus::kOutOfRange, 1e6},
    {"1e400", NumberStatus::kInRange, 1, NumberStatus::kOutOfRange, 1e6},
    {"2147483647", NumberStatus::kInRange, kIntMax, NumberStatus::kOutOfRange, 1e6},
    {"2147483648", NumberStatus::kOutOfRange, kIntMax, NumberStatus::kOutOfRange, 1e6},
    {"-2147483648", NumberStatus::kInRange, kIntMin, NumberStatus::kOutOfRange, -1e6},
    {"-2147483649", NumberStatus::kOutOfRange, kIntMin, NumberStatus::kOutOfRange, -1e6},
    {"4294967297", NumberStatus::kOutOfRange, kIntMax, NumberStatus::kOutOfRange, 1e6},
    {"99999999999999999999999999999", NumberStatus::kOutOfRange, kIntMax, NumberStatus::kOutOfRange, 1e6},
    {"-99999999999999999999999999999", NumberStatus::kOutOfRange, kIntMin, NumberStatus::kOutOfRange, -1e6},
    {"000000000000000000000000000000000007", NumberStatus::kInRange, 7, NumberStatus::kInRange, 7},
};

// Reads every text of the table both ways. The text is repeated in the failure messages because
// one loop covers the whole table.
TEST(XmlNumberText, HostileTextsReadAsBoundedNumbersOrNone)
{
    for (const TextCase& c : kTexts)
    {
        const auto integer = xml::parseInteger(c.text, kIntMin, kIntMax);
        EXPECT_STREQ(name(integer.status), name(c.integerStatus)) << "integer '" << c.text << "'";
        // The value is compared whatever the status is, so a caller that ignores the status still
        // gets a number inside the limits or 0.
        EXPECT_EQ(integer.value, c.integer) << "integer '" << c.text << "'";
        const auto real = xml::parseReal(c.text, -1e6, 1e6);
        EXPECT_STREQ(name(real.status), name(c.realStatus)) << "real '" << c.text << "'";
        EXPECT_DOUBLE_EQ(real.value, c.real) << "real '" << c.text << "'";
        // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign needs a check of its own. "-0"
        // and "-0.0e5" are the texts that could bring a negative zero.
        EXPECT_FALSE(std::signbit(real.value) && real.value == 0.0) << "'" << c.text << "' reads -0";
    }
}

// The 64-bit limits must be read exactly, while one step beyond them must be reported and not wrap
// round. The last two texts weigh digits against exponent: a 1 at the 401st decimal place times
// 1e401 is 1, and a 1 followed by 300 zeros is 1e300 with no exponent written.
TEST(XmlNumberText, LimitsOfTheTypesAreExact)
{
    EXPECT_EQ(xml::parseInteger("9223372036854775807", INT64_MIN, INT64_MAX).value, INT64_MAX);
    EXPECT_EQ(xml::parseInteger("-9223372036854775808", INT64_MIN, INT64_MAX).value, INT64_MIN);
    EXPECT_EQ(xml::parseInteger("9223372036854775808", INT64_MIN, INT64_MAX).status, NumberStatus::kOutOfRange);
    EXPECT_EQ(xml::parseInteger("-9223372036854775809", INT64_MIN, INT64_MAX).status, NumberStatus::kOutOfRange);
    // This text rounds to the largest double, so it is still in range and the comparison can be
    // exact.
    EXPECT_EQ(xml::parseReal("1.7976931348623157e308", -kBig, kBig).value, kBig);
    EXPECT_EQ(xml::parseReal("1.8e308", -kBig, kBig).status, NumberStatus::kOutOfRange);
    // An ordinary conversion would overflow to minus infinity here; the reader answers the lower
    // limit instead.
    EXPECT_EQ(xml::parseReal("-1.8e308", -kBig, kBig).value, -kBig);
    // A long run of digits is read to the nearest double, not cut.
    EXPECT_EQ(xml::parseReal("0." + std::string(400, '0') + "1e401", -kBig, kBig).value, 1.0);
    EXPECT_EQ(xml::parseReal("1" + std::string(300, '0'), -kBig, kBig).value, 1e300);
}

TEST(XmlNumberText, ACommaLocaleChangesNothing)
{
    // Declared before the locale object that receives it, so it is destroyed after that object.
    testing_support::TempFolders folders;
    const testing_support::CommaLocale comma(folders, LC_NUMERIC);
    // Without an active comma locale the checks below would pass and prove nothing, so its absence
    // counts as a failure.
    EXPECT_TRUE(comma.active()) << "no comma locale could be made";
    EXPECT_DOUBLE_EQ(xml::parseReal("0.25", -1, 1).value, 0.25);
    // The comma ends the number even where the locale uses it as the decimal sign, so only the 0
    // before it is read.
    EXPECT_DOUBLE_EQ(xml::parseReal("0,25", -1, 1).value, 0.0);
    EXPECT_EQ(xml::parseInteger("1,5", 0, 9).value, 1);
}

// Attributes: missing, not a number, out of range, each with its own answer.
TEST(XmlNumberAttributes, EachOutcomeReadsAsItsRuleSays)
{
    // One element carries a text for each outcome; the missing case uses a name that is never set.
    juce::XmlElement e("e");
    e.setAttribute("five", "5");
    e.setAttribute("word", "oops");
    e.setAttribute("huge", "1e9999999999");
    e.setAttribute("wide", "4294967297");
    e.setAttribute("low", "-3");
    e.setAttribute("half", "0.5");

    // The argument after the name is the fallback, followed by the lowest and highest accepted
    // value. A fallback of -1 lies outside 0 to 16, so it cannot be mistaken for a number that was
    // read.
    EXPECT_EQ(xml::readInt(e, "five", -1, 0, 16), 5);
    EXPECT_EQ(xml::readInt(e, "absent", -1, 0, 16), -1);
    EXPECT_EQ(xml::readInt(e, "word", -1, 0, 16), 0) << "text that is no number reads 0";
    EXPECT_EQ(xml::readInt(e, "word", -1, 1, 16), -1) << "unless 0 is out of range";
    // Clamping applies to the 0 that stands for unreadable text as well, and moves it up to the
    // lower limit 1.
    EXPECT_EQ(xml::readInt(e, "word", -1, 1, 16, xml::OutOfRange::kClamp), 1);
    // 4294967297 is 2 to the power 32 plus 1. Cut down to 32 bits it would turn into a plausible
    // 1, so the range must be checked before narrowing.
    EXPECT_EQ(xml::readInt(e, "wide", -1, kIntMin, kIntMax), -1);
    EXPECT_EQ(xml::readInt(e, "wide", -1, kIntMin, kIntMax, xml::OutOfRange::kClamp), kIntMax);
    // -3 is below the range: by default the fallback 7 is answered, and with clamping the lower
    // limit 0.
    EXPECT_EQ(xml::readInt(e, "low", 7, 0, 16), 7);
    EXPECT_EQ(xml::readInt(e, "low", 7, 0, 16, xml::OutOfRange::kClamp), 0);
    EXPECT_EQ(xml::readInt(e, "huge", -1, 0, 16), 1) << "as an integer only its first digit is a number";

    EXPECT_DOUBLE_EQ(xml::readDouble(e, "half", -1, 0, 1), 0.5);
    // The same text that reads 1 as an integer is far above the range as a real, because here the
    // exponent counts.
    EXPECT_DOUBLE_EQ(xml::readDouble(e, "huge", -1, 0, 1), -1);
    EXPECT_DOUBLE_EQ(xml::readDouble(e, "huge", -1, 0, 1, xml::OutOfRange::kClamp), 1);
    EXPECT_DOUBLE_EQ(xml::readDouble(e, "absent", 0.25, 0, 1), 0.25);
    EXPECT_FLOAT_EQ(xml::readFloat(e, "half", -1.f, 0.f, 1.f), 0.5f);
    // Even with the whole finite float range allowed, the huge number must give the fallback, or
    // the largest float when clamped, and never infinity.
    EXPECT_FLOAT_EQ(xml::readFloat(e, "huge", -1.f, -std::numeric_limits<float>::max(),
                                   std::numeric_limits<float>::max()), -1.f);
    EXPECT_FLOAT_EQ(xml::readFloat(e, "huge", -1.f, -std::numeric_limits<float>::max(),
                                   std::numeric_limits<float>::max(), xml::OutOfRange::kClamp),
                    std::numeric_limits<float>::max());

    // The attribute readers return the status along with the value, so a caller can tell a missing
    // attribute from a bad one, which the readers with a fallback hide.
    const auto full = xml::intAttribute(e, "absent", 0, 16);
    EXPECT_EQ(full.status, NumberStatus::kMissing);
    EXPECT_EQ(xml::intAttribute(e, "wide", 0, 16).status, NumberStatus::kOutOfRange);
    EXPECT_EQ(xml::floatAttribute(e, "word", 0.f, 1.f).status, NumberStatus::kNotANumber);
}

} // namespace
