// A small reference-counted property list: dictionaries (string keys, insertion
// order kept), data, strings and numbers. The audio-unit layer uses it for the
// class-info state; hosts save it to files with CFPropertyListCreateData.
//
// Objects start with a retain count of 1 and are freed when CFRelease brings
// the count to 0. Strings made with CFSTR are immortal.
#pragma once

#include <cstddef>
#include <cstdint>

struct LvCFObject;

typedef const LvCFObject* CFTypeRef;
typedef CFTypeRef CFPropertyListRef;
typedef CFTypeRef CFStringRef;
typedef CFTypeRef CFDataRef;
typedef CFTypeRef CFNumberRef;
typedef CFTypeRef CFDictionaryRef;
typedef LvCFObject* CFMutableDictionaryRef;
typedef long CFIndex;
typedef unsigned long CFTypeID;

enum : CFTypeID
{
    kLvCFTypeString = 1,
    kLvCFTypeData = 2,
    kLvCFTypeNumber = 3,
    kLvCFTypeDictionary = 4
};

enum CFNumberType
{
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6
};

extern "C" {

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
// 0 for a null object.
CFTypeID CFGetTypeID(CFTypeRef object);

inline CFTypeID CFStringGetTypeID() { return kLvCFTypeString; }
inline CFTypeID CFDataGetTypeID() { return kLvCFTypeData; }
inline CFTypeID CFNumberGetTypeID() { return kLvCFTypeNumber; }
inline CFTypeID CFDictionaryGetTypeID() { return kLvCFTypeDictionary; }

// Strings hold UTF-8 text without NUL bytes.
CFStringRef CFStringCreateWithCString(const char* utf8);
CFStringRef CFStringCreateWithBytes(const char* utf8, CFIndex length);
// The text of a string (null for anything else); valid while the string lives.
const char* CFStringGetCStringPtr(CFStringRef string);
CFIndex CFStringGetLength(CFStringRef string);
// Copies the text with its NUL into buffer; false when it does not fit.
bool CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize);
// The interned, never released string for a literal (see CFSTR).
CFStringRef LvCFConstantString(const char* utf8);

CFDataRef CFDataCreate(const std::uint8_t* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
const std::uint8_t* CFDataGetBytePtr(CFDataRef data);

CFNumberRef CFNumberCreate(CFNumberType type, const void* value);
// Converts to the asked type; false for anything that is not a number.
bool CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

CFMutableDictionaryRef CFDictionaryCreateMutable();
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// Retains key and value; replaces (and releases) an existing value for an equal key.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, CFStringRef key, CFTypeRef value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, CFStringRef key);
// Not retained for the caller; null when absent.
CFTypeRef CFDictionaryGetValue(CFDictionaryRef dictionary, CFStringRef key);
CFStringRef LvCFDictionaryGetKeyAtIndex(CFDictionaryRef dictionary, CFIndex index);
CFTypeRef LvCFDictionaryGetValueAtIndex(CFDictionaryRef dictionary, CFIndex index);

// Serialised form for files: "LVPL", a version byte, then one tagged value.
// Creating from data answers null (with a reason in *error when given) for
// anything malformed, truncated, too deeply nested or with trailing bytes.
CFDataRef CFPropertyListCreateData(CFPropertyListRef list);
CFPropertyListRef CFPropertyListCreateWithData(CFDataRef data, const char** error);

// Deep comparison of two property lists.
bool CFEqual(CFTypeRef a, CFTypeRef b);

} // extern "C"

#define CFSTR(literal) LvCFConstantString("" literal "")
