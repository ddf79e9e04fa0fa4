/*
 * Checks the property-list functions on reference counting, dictionary lookup, number conversion
 * and the binary form that CFPropertyListCreateData writes and CFPropertyListCreateWithData reads.
 * Objects are released by hand: what a create call returns needs a matching CFRelease, while a
 * value fetched from a dictionary is borrowed. dataOf and bytesOf carry raw bytes between
 * std::string and CFDataRef, and sampleState supplies the dictionary that one test round-trips and
 * another damages. Several damaged inputs are spelled out byte by byte, so a change to the binary
 * layout has to be mirrored here.
 */
#include "platform/cf/PropertyList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Released
{
    void operator()(CFTypeRef object) const { CFRelease(object); }
};

// The size comes from the string, not from a terminator, so zero bytes survive. The caller
// releases the result.
CFDataRef dataOf(const std::string& bytes)
{
    return CFDataCreate(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
}

std::string bytesOf(CFDataRef data)
{
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<std::size_t>(CFDataGetLength(data)));
}

// Mixes an integer, a byte blob, a non-ASCII string and a nested dictionary holding a double, so
// one round trip covers these value types. The caller releases the result.
CFMutableDictionaryRef sampleState()
{
    CFMutableDictionaryRef d = CFDictionaryCreateMutable();
    const std::int32_t version = 0;
    const double rate = 48000.5;
    CFNumberRef v = CFNumberCreate(kCFNumberSInt32Type, &version);
    CFNumberRef r = CFNumberCreate(kCFNumberFloat64Type, &rate);
    // The explicit 4 keeps the embedded zero; without it the string would end after two bytes.
    CFDataRef blob = dataOf(std::string("\xAF\xBB\0\x01", 4));
    CFStringRef name = CFStringCreateWithCString("Untitled é");
    CFMutableDictionaryRef inner = CFDictionaryCreateMutable();
    CFDictionarySetValue(inner, CFSTR("rate"), r);
    CFDictionarySetValue(d, CFSTR("version"), v);
    CFDictionarySetValue(d, CFSTR("jucePluginState"), blob);
    CFDictionarySetValue(d, CFSTR("name"), name);
    CFDictionarySetValue(d, CFSTR("inner"), inner);
    // The dictionaries hold their own references by now, so the local ones can go.
    for (CFTypeRef o : {CFTypeRef(v), CFTypeRef(r), CFTypeRef(blob), CFTypeRef(name), CFTypeRef(inner)})
        CFRelease(o);
    return d;
}

TEST(PropertyList, DictionaryRetainsValuesAndReplacesEqualKeys)
{
    CFMutableDictionaryRef d = CFDictionaryCreateMutable();
    CFDataRef first = dataOf("one");
    CFDataRef second = dataOf("two");
    CFStringRef key = CFStringCreateWithCString("jucePluginState");

    CFDictionarySetValue(d, key, first);
    // One reference from the create call, one from the dictionary.
    EXPECT_EQ(CFGetRetainCount(first), 2);
    // An equal key made elsewhere (here the constant string) finds the same entry.
    CFDictionarySetValue(d, CFSTR("jucePluginState"), second);
    EXPECT_EQ(CFDictionaryGetCount(d), 1);
    // Replacing a value gives up the dictionary's reference to the old one.
    EXPECT_EQ(CFGetRetainCount(first), 1);
    EXPECT_EQ(CFDictionaryGetValue(d, key), second);
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("absent")), nullptr);

    CFDictionaryRemoveValue(d, key);
    EXPECT_EQ(CFDictionaryGetCount(d), 0);
    EXPECT_EQ(CFGetRetainCount(second), 1);
    for (CFTypeRef o : {CFTypeRef(d), CFTypeRef(first), CFTypeRef(second), CFTypeRef(key)})
        CFRelease(o);
}

// Large dictionaries find their keys through an index: growing, replacing and
// removing keep it in step with the entries and their order.
TEST(PropertyList, LargeDictionariesKeepOrderAndFindEveryKey)
{
    CFMutableDictionaryRef d = CFDictionaryCreateMutable();
    const auto key = [](int i) { return CFStringCreateWithCString(("k" + std::to_string(i)).c_str()); };
    const auto number = [](std::int64_t v) { return CFNumberCreate(kCFNumberSInt64Type, &v); };
    // Answers -1 for an absent key, which is unambiguous because the stored numbers are not
    // negative. The number is borrowed from the dictionary and so is not released.
    const auto valueOf = [&](int i) {
        CFStringRef k = key(i);
        std::int64_t v = -1;
        CFNumberRef n = CFDictionaryGetValue(d, k);
        CFRelease(k);
        return n != nullptr && CFNumberGetValue(n, kCFNumberSInt64Type, &v) ? v : -1;
    };
    const auto set = [&](int i, std::int64_t v) {
        CFStringRef k = key(i);
        CFNumberRef n = number(v);
        CFDictionarySetValue(d, k, n);
        CFRelease(k);
        CFRelease(n);
    };
    const auto remove = [&](int i) {
        CFStringRef k = key(i);
        CFDictionaryRemoveValue(d, k);
        CFRelease(k);
    };
    for (int i = 0; i < 100; ++i)
        set(i, i);
    for (int i = 0; i < 100; i += 3)
        set(i, 1000 + i); // replaced in place
    for (int i = 1; i < 100; i += 3)
        remove(i);
    // The removal loop hits 1, 4, up to 97, which is 33 keys, so 100 - 33 = 67 remain.
    ASSERT_EQ(CFDictionaryGetCount(d), 67);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(valueOf(i), i % 3 == 1 ? -1 : i % 3 == 0 ? 1000 + i : i) << i;
    // Insertion order without the removed keys; a key added again comes last.
    set(1, 7);
    std::vector<std::string> order;
    for (CFIndex i = 0; i < CFDictionaryGetCount(d); ++i)
        order.push_back(CFStringGetCStringPtr(LvCFDictionaryGetKeyAtIndex(d, i)));
    ASSERT_EQ(order.size(), 68u);
    EXPECT_EQ(order[0], "k0");
    EXPECT_EQ(order[1], "k2");
    EXPECT_EQ(order[2], "k3");
    EXPECT_EQ(order.back(), "k1");
    // Shrunk back to a few entries, then grown again.
    for (int i = 0; i < 100; ++i)
        if (i != 5)
            remove(i);
    // Some of these keys, such as k4, were already gone, so removing an absent key must leave the
    // count alone.
    EXPECT_EQ(CFDictionaryGetCount(d), 1);
    EXPECT_EQ(valueOf(5), 5);
    for (int i = 200; i < 240; ++i)
        set(i, i);
    EXPECT_EQ(valueOf(5), 5);
    EXPECT_EQ(valueOf(239), 239);
    // k1 came back with the value 7 above and was removed again by the shrinking loop.
    EXPECT_EQ(valueOf(1), -1);

    // Read back from its serialised form, where a duplicate key is refused.
    CFDataRef bytes = CFPropertyListCreateData(d);
    CFPropertyListRef back = CFPropertyListCreateWithData(bytes, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(CFEqual(d, back));
    // Overwrites the key k201 with k200. Both take 8 bytes, a four-byte little-endian length of 4
    // and then the text, so the lengths and the entry count stay valid and the repeated key is the
    // reason for refusal. With k5 and k200 to k239 there are 41 entries here, against two in the
    // hand-written duplicate case further down.
    std::string doubled = bytesOf(bytes);
    const std::string k200 = std::string("\x04\0\0\0k200", 8);
    const std::string k201 = std::string("\x04\0\0\0k201", 8);
    doubled.replace(doubled.find(k201), k201.size(), k200);
    CFDataRef damaged = dataOf(doubled);
    const char* why = nullptr;
    EXPECT_EQ(CFPropertyListCreateWithData(damaged, &why), nullptr);
    EXPECT_STREQ(why, "duplicate key");
    for (CFTypeRef o : {CFTypeRef(d), CFTypeRef(bytes), back, CFTypeRef(damaged)})
        CFRelease(o);
}

TEST(PropertyList, AccessorsAnswerNothingForOtherTypes)
{
    CFStringRef s = CFStringCreateWithCString("text");
    EXPECT_EQ(CFGetTypeID(s), CFStringGetTypeID());
    EXPECT_EQ(CFDataGetLength(s), 0);
    EXPECT_EQ(CFDataGetBytePtr(s), nullptr);
    std::int32_t n = 7;
    EXPECT_FALSE(CFNumberGetValue(s, kCFNumberSInt32Type, &n));
    // A refused conversion leaves the output variable untouched.
    EXPECT_EQ(n, 7);
    EXPECT_EQ(CFDictionaryGetValue(s, CFSTR("x")), nullptr);
    EXPECT_EQ(CFGetTypeID(nullptr), 0u);
    char small[4];
    // "text" needs five bytes with its terminator, so four are refused and five are just enough.
    EXPECT_FALSE(CFStringGetCString(s, small, sizeof small));
    char fits[5];
    EXPECT_TRUE(CFStringGetCString(s, fits, sizeof fits));
    EXPECT_STREQ(fits, "text");
    CFRelease(s);
}

TEST(PropertyList, NumbersConvertBetweenTypes)
{
    const double value = -2.75;
    CFNumberRef n = CFNumberCreate(kCFNumberFloat64Type, &value);
    std::int32_t asInt = 0;
    float asFloat = 0;
    ASSERT_TRUE(CFNumberGetValue(n, kCFNumberSInt32Type, &asInt));
    ASSERT_TRUE(CFNumberGetValue(n, kCFNumberFloat32Type, &asFloat));
    // Conversion to an integer cuts towards zero: -2.75 gives -2, not -3.
    EXPECT_EQ(asInt, -2);
    EXPECT_FLOAT_EQ(asFloat, -2.75f);
    CFRelease(n);
}

TEST(PropertyList, SerialisedFormRoundTrips)
{
    CFMutableDictionaryRef d = sampleState();
    CFDataRef bytes = CFPropertyListCreateData(d);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytesOf(bytes).substr(0, 5), std::string("LVPL\x01"));
    // Starts non-null so that the null check below proves a successful read clears it.
    const char* error = "unset";
    CFPropertyListRef back = CFPropertyListCreateWithData(bytes, &error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(error, nullptr);
    EXPECT_TRUE(CFEqual(d, back));
    EXPECT_EQ(bytesOf(CFDictionaryGetValue(back, CFSTR("jucePluginState"))), std::string("\xAF\xBB\0\x01", 4));
    for (CFTypeRef o : {CFTypeRef(d), CFTypeRef(bytes), back})
        CFRelease(o);
}

TEST(PropertyList, DamagedDataIsRefusedWithAReason)
{
    CFMutableDictionaryRef d = sampleState();
    CFDataRef good = CFPropertyListCreateData(d);
    const std::string valid = bytesOf(good);
    CFRelease(good);
    CFRelease(d);

    // Each round opens a one-entry dictionary in ten bytes: the tag M, a count of 1, a key length
    // of 1 and the key k. Forty rounds put the final number forty levels deep.
    std::string nested = std::string("LVPL\x01", 5);
    for (int i = 0; i < 40; ++i)
        nested += std::string("M\x01\0\0\0\x01\0\0\0k", 10);
    nested += std::string("I\0\0\0\0\0\0\0\0", 9);

    // The literals with zero bytes carry explicit sizes, or they would be cut at the first zero.
    // The duplicate key case is 30 bytes: 5 of header, 5 for the tag and count, then two entries
    // of 10, each a key length, k, the tag S and a zero length.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"wrong magic", "LVPX" + valid.substr(4)},
        {"future version", "LVPL\x02" + valid.substr(5)},
        {"truncated", valid.substr(0, valid.size() - 3)},
        {"trailing bytes", valid + "x"},
        {"unknown tag", std::string("LVPL\x01Z", 6)},
        {"length past the end", std::string("LVPL\x01S\xFF\xFF\xFF\x7F", 10)},
        {"huge entry count", std::string("LVPL\x01M\xFF\xFF\xFF\xFF", 10)},
        {"NUL in a string", std::string("LVPL\x01S\x02\0\0\0a\0", 12)},
        {"nested too deeply", nested},
        {"duplicate key", std::string("LVPL\x01M\x02\0\0\0\x01\0\0\0kS\0\0\0\0\x01\0\0\0kS\0\0\0\0", 30)},
    };
    for (const auto& [name, bytes] : cases)
    {
        CFDataRef data = dataOf(bytes);
        const char* error = nullptr;
        CFPropertyListRef list = CFPropertyListCreateWithData(data, &error);
        EXPECT_EQ(list, nullptr) << name;
        EXPECT_NE(error, nullptr) << name;
        // EXPECT_EQ does not end the test, so a list accepted by mistake is still released.
        if (list != nullptr)
            CFRelease(list);
        CFRelease(data);
    }
}

} // namespace
