/*
 * Holds four kinds of value, strings, data, numbers and dictionaries, in one reference-counted
 * object type and converts trees of them to and from a tagged byte format. Create functions hand
 * the caller one reference, dictionaries retain what is put in them, and the last CFRelease frees
 * an object along with its hold on its children. Saving walks the tree recursively into a byte
 * string. Loading runs a bounds-checked cursor over the bytes and rebuilds the tree through the
 * same create functions. Reference counts are atomic, but dictionary contents have no lock, so
 * callers must not change one while another thread uses it.
 */
#include "platform/cf/PropertyList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One layout serves the four kinds, and the type, fixed at construction, decides which fields mean
// anything. The others keep their defaults, so code must check the type before reading a field.
struct LvCFObject
{
    explicit LvCFObject(CFTypeID t) : type(t) {}

    const CFTypeID type;
    // Mutable because CFRetain and CFRelease take const references yet must still count.
    mutable std::atomic<long> retainCount{1};
    // When set, CFRetain and CFRelease leave the object alone and its count stays at 1.
    bool immortal = false;

    std::string bytes;                                   // string text or data bytes
    // Selects the field that holds the number: integer when true, real when false.
    bool numberIsInteger = false;                        // number
    std::int64_t integer = 0;
    double real = 0.0;
    std::vector<std::pair<CFTypeRef, CFTypeRef>> entries; // dictionary, keys are strings
    // Position of each key's entry, kept once a dictionary has more than a few
    // entries, so that looking keys up (and reading a dictionary) stays linear
    // in its size. The views point into the key strings, which the dictionary
    // retains and which never change.
    std::unique_ptr<std::unordered_map<std::string_view, std::size_t>> positions;
};

namespace {

// Below this many entries a linear scan is used and no index is kept.
constexpr std::size_t kIndexedFrom = 16;
constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

LvCFObject* mutableObject(CFTypeRef object) { return const_cast<LvCFObject*>(object); }

bool isType(CFTypeRef object, CFTypeID type) { return object != nullptr && object->type == type; }

// Indexes the entries when there are enough of them (or `expected` will be).
void indexEntries(LvCFObject& dictionary, std::size_t expected = 0)
{
    // Rebuilds from scratch, so positions are right again after an erase has shifted entries.
    // Passing an expected size of 16 or more creates the index while the dictionary is still
    // empty, and appendEntry then fills it.
    const std::size_t size = std::max(expected, dictionary.entries.size());
    if (size < kIndexedFrom)
    {
        dictionary.positions.reset();
        return;
    }
    dictionary.positions = std::make_unique<std::unordered_map<std::string_view, std::size_t>>();
    dictionary.positions->reserve(size);
    for (std::size_t i = 0; i < dictionary.entries.size(); ++i)
        dictionary.positions->emplace(dictionary.entries[i].first->bytes, i);
}

// Adds an entry for a key the dictionary does not hold (neither is retained
// here); false when it holds an equal key.
bool appendEntry(LvCFObject& dictionary, CFStringRef key, CFTypeRef value)
{
    if (dictionary.positions != nullptr)
    {
        // One emplace both detects a duplicate and records the position. It runs before the entry
        // is pushed, so the current size is the index the new entry will get. The view refers to
        // this key object's own text, which is why the same object must be the one stored.
        if (!dictionary.positions->emplace(key->bytes, dictionary.entries.size()).second)
            return false;
    }
    else
        for (const auto& entry : dictionary.entries)
            if (entry.first->bytes == key->bytes)
                return false;
    dictionary.entries.emplace_back(key, value);
    // The sixteenth entry switches the dictionary from scanning to the index. After removals have
    // dropped the index, growing back to 16 builds it again.
    if (dictionary.positions == nullptr && dictionary.entries.size() == kIndexedFrom)
        indexEntries(dictionary);
    return true;
}

// Position of the entry whose key equals `key`, or kAbsent.
std::size_t findKey(const LvCFObject& dictionary, CFStringRef key)
{
    if (dictionary.positions != nullptr)
    {
        const auto found = dictionary.positions->find(key->bytes);
        return found != dictionary.positions->end() ? found->second : kAbsent;
    }
    // Comparing pointers first avoids a text comparison when the caller passes the stored key
    // itself, as happens with interned strings.
    for (std::size_t i = 0; i < dictionary.entries.size(); ++i)
        if (dictionary.entries[i].first == key || dictionary.entries[i].first->bytes == key->bytes)
            return i;
    return kAbsent;
}

} // namespace

extern "C" {

CFTypeRef CFRetain(CFTypeRef object)
{
    // Relaxed order is enough because the caller must already hold a reference, so the object
    // cannot disappear during the increment.
    if (object != nullptr && !object->immortal)
        object->retainCount.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void CFRelease(CFTypeRef object)
{
    if (object == nullptr || object->immortal)
        return;
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes writes by threads that released earlier visible before the
    // object is destroyed.
    if (object->retainCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Entries are empty for anything but a dictionary, so the loop needs no type check. A child is
    // freed here only if nobody else retains it.
    for (auto& entry : object->entries)
    {
        CFRelease(entry.first);
        CFRelease(entry.second);
    }
    delete object;
}

CFIndex CFGetRetainCount(CFTypeRef object)
{
    return object != nullptr ? object->retainCount.load(std::memory_order_relaxed) : 0;
}

CFTypeID CFGetTypeID(CFTypeRef object) { return object != nullptr ? object->type : 0; }

CFStringRef CFStringCreateWithBytes(const char* utf8, CFIndex length)
{
    if (utf8 == nullptr || length < 0)
        return nullptr;
    auto* s = new LvCFObject(kLvCFTypeString);
    s->bytes.assign(utf8, static_cast<std::size_t>(length));
    // Cuts the text at the first NUL to keep strings free of them: the four bytes a, b, NUL, c
    // become "ab". The bytes are not checked for being valid UTF-8.
    const auto nul = s->bytes.find('\0');
    if (nul != std::string::npos)
        s->bytes.resize(nul);
    return s;
}

CFStringRef CFStringCreateWithCString(const char* utf8)
{
    return utf8 != nullptr ? CFStringCreateWithBytes(utf8, static_cast<CFIndex>(std::strlen(utf8))) : nullptr;
}

const char* CFStringGetCStringPtr(CFStringRef string)
{
    return isType(string, kLvCFTypeString) ? string->bytes.c_str() : nullptr;
}

CFIndex CFStringGetLength(CFStringRef string)
{
    // Counts bytes, not characters: a two-byte UTF-8 letter counts as 2.
    return isType(string, kLvCFTypeString) ? static_cast<CFIndex>(string->bytes.size()) : 0;
}

bool CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize)
{
    if (!isType(string, kLvCFTypeString) || buffer == nullptr || bufferSize <= 0)
        return false;
    const auto& text = string->bytes;
    // The terminating NUL needs a byte too, so a four-byte text requires a buffer of at least 5.
    // On failure the buffer is left untouched.
    if (static_cast<CFIndex>(text.size()) >= bufferSize)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

CFStringRef LvCFConstantString(const char* utf8)
{
    static std::mutex lock;
    // The map is allocated once and never destroyed, so interned strings stay usable even while
    // static objects are being torn down at exit.
    static std::map<std::string, LvCFObject*>* interned = new std::map<std::string, LvCFObject*>();
    const std::lock_guard<std::mutex> guard(lock);
    // Lookup and creation happen under one lock, so two threads asking for the same text get the
    // same object, and it is already marked immortal when the lock is released.
    auto& slot = (*interned)[utf8];
    if (slot == nullptr)
    {
        slot = mutableObject(CFStringCreateWithCString(utf8));
        slot->immortal = true;
    }
    return slot;
}

CFDataRef CFDataCreate(const std::uint8_t* bytes, CFIndex length)
{
    // A null pointer is accepted with length 0 and gives an empty data object, not a null result.
    if (length < 0 || (bytes == nullptr && length > 0))
        return nullptr;
    auto* d = new LvCFObject(kLvCFTypeData);
    if (length > 0)
        d->bytes.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return d;
}

CFIndex CFDataGetLength(CFDataRef data)
{
    return isType(data, kLvCFTypeData) ? static_cast<CFIndex>(data->bytes.size()) : 0;
}

const std::uint8_t* CFDataGetBytePtr(CFDataRef data)
{
    return isType(data, kLvCFTypeData) ? reinterpret_cast<const std::uint8_t*>(data->bytes.data()) : nullptr;
}

CFNumberRef CFNumberCreate(CFNumberType type, const void* value)
{
    if (value == nullptr)
        return nullptr;
    // Two representations are enough: 32-bit integers widen to 64 bits and floats widen to double,
    // both without loss. The input is copied with memcpy, so it need not be aligned. An unknown
    // type deletes the new object and returns null.
    auto* n = new LvCFObject(kLvCFTypeNumber);
    switch (type)
    {
    case kCFNumberSInt32Type: { std::int32_t v; std::memcpy(&v, value, sizeof v); n->numberIsInteger = true; n->integer = v; break; }
    case kCFNumberSInt64Type: { std::int64_t v; std::memcpy(&v, value, sizeof v); n->numberIsInteger = true; n->integer = v; break; }
    case kCFNumberFloat32Type: { float v; std::memcpy(&v, value, sizeof v); n->real = v; break; }
    case kCFNumberFloat64Type: { double v; std::memcpy(&v, value, sizeof v); n->real = v; break; }
    default: delete n; return nullptr;
    }
    return n;
}

bool CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value)
{
    if (!isType(number, kLvCFTypeNumber) || value == nullptr)
        return false;
    const double real = number->numberIsInteger ? static_cast<double>(number->integer) : number->real;
    // Casting a double outside the 64-bit range is undefined, so finite values are first clamped
    // to plus or minus 9.2e18, just inside the limits. The cast then drops the fraction: 2.9 gives
    // 2, -2.9 gives -2 and 1e30 gives 9200000000000000000. NaN and infinities give 0.
    const std::int64_t integer = number->numberIsInteger ? number->integer
                                 : (std::isfinite(real) ? static_cast<std::int64_t>(std::fmax(std::fmin(real, 9.2e18), -9.2e18)) : 0);
    switch (type)
    {
    case kCFNumberSInt32Type: { const auto v = static_cast<std::int32_t>(integer); std::memcpy(value, &v, sizeof v); return true; }
    case kCFNumberSInt64Type: std::memcpy(value, &integer, sizeof integer); return true;
    case kCFNumberFloat32Type: { const auto v = static_cast<float>(real); std::memcpy(value, &v, sizeof v); return true; }
    case kCFNumberFloat64Type: std::memcpy(value, &real, sizeof real); return true;
    }
    return false;
}

CFMutableDictionaryRef CFDictionaryCreateMutable() { return new LvCFObject(kLvCFTypeDictionary); }

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary)
{
    return isType(dictionary, kLvCFTypeDictionary) ? static_cast<CFIndex>(dictionary->entries.size()) : 0;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, CFStringRef key, CFTypeRef value)
{
    if (!isType(dictionary, kLvCFTypeDictionary) || !isType(key, kLvCFTypeString) || value == nullptr)
        return;
    // Retained before the old value is released: if the same object is set again and the
    // dictionary holds its only reference, releasing first would free it.
    CFRetain(value);
    const std::size_t at = findKey(*dictionary, key);
    if (at != kAbsent)
    {
        // Replacing a value keeps the original key object and the entry's place in the order, so
        // the index stays valid.
        CFRelease(dictionary->entries[at].second);
        dictionary->entries[at].second = value;
        return;
    }
    // findKey has just shown that the key is absent, so the append cannot meet a duplicate and the
    // result needs no check.
    appendEntry(*dictionary, CFRetain(key), value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, CFStringRef key)
{
    if (!isType(dictionary, kLvCFTypeDictionary) || !isType(key, kLvCFTypeString))
        return;
    const std::size_t at = findKey(*dictionary, key);
    if (at == kAbsent)
        return;
    auto& entries = dictionary->entries;
    // The pair is copied out because erase destroys the slot, while both references must still be
    // released afterwards. Later entries move down by one, which keeps insertion order but changes
    // their indexes.
    const auto removed = entries[at];
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
    indexEntries(*dictionary); // before the key's text goes
    CFRelease(removed.first);
    CFRelease(removed.second);
}

CFTypeRef CFDictionaryGetValue(CFDictionaryRef dictionary, CFStringRef key)
{
    if (!isType(dictionary, kLvCFTypeDictionary) || !isType(key, kLvCFTypeString))
        return nullptr;
    const std::size_t at = findKey(*dictionary, key);
    return at != kAbsent ? dictionary->entries[at].second : nullptr;
}

CFStringRef LvCFDictionaryGetKeyAtIndex(CFDictionaryRef dictionary, CFIndex index)
{
    // The count is 0 for null or for another type, so this range check also rejects those.
    if (index < 0 || index >= CFDictionaryGetCount(dictionary))
        return nullptr;
    return dictionary->entries[static_cast<std::size_t>(index)].first;
}

CFTypeRef LvCFDictionaryGetValueAtIndex(CFDictionaryRef dictionary, CFIndex index)
{
    if (index < 0 || index >= CFDictionaryGetCount(dictionary))
        return nullptr;
    return dictionary->entries[static_cast<std::size_t>(index)].second;
}

} // extern "C"

namespace {

constexpr char kMagic[4] = {'L', 'V', 'P', 'L'};
constexpr std::uint8_t kVersion = 1;
// The root is at depth 0 and values down to depth 32 are accepted. Writer and reader share the
// limit, so nesting that can be saved can also be loaded.
constexpr int kMaxDepth = 32;

void putU32(std::string& out, std::uint32_t v)
{
    // Lowest byte first whatever the host's byte order: 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putU64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putBytes(std::string& out, const std::string& bytes)
{
    putU32(out, static_cast<std::uint32_t>(bytes.size()));
    out += bytes;
}

bool writeValue(std::string& out, CFTypeRef value, int depth)
{
    // The depth limit also stops the recursion for a dictionary that contains itself. On failure
    // the output holds a partial value, which the caller must discard.
    if (value == nullptr || depth > kMaxDepth)
        return false;
    switch (value->type)
    {
    case kLvCFTypeString: out.push_back('S'); putBytes(out, value->bytes); return true;
    case kLvCFTypeData: out.push_back('B'); putBytes(out, value->bytes); return true;
    case kLvCFTypeNumber:
        if (value->numberIsInteger)
        {
            out.push_back('I');
            putU64(out, static_cast<std::uint64_t>(value->integer));
        }
        else
        {
            out.push_back('F');
            // The bit pattern is stored unchanged, so negative zero and NaN survive a round trip.
            std::uint64_t bits;
            std::memcpy(&bits, &value->real, sizeof bits);
            putU64(out, bits);
        }
        return true;
    case kLvCFTypeDictionary:
        out.push_back('M');
        // Keys are written without a tag because they are always strings. A dictionary mapping "a"
        // to the integer 5 takes 19 bytes: tag 1, count 4, key length 4, key 1, value tag 1 and
        // number 8.
        putU32(out, static_cast<std::uint32_t>(value->entries.size()));
        for (const auto& entry : value->entries)
        {
            putBytes(out, entry.first->bytes);
            if (!writeValue(out, entry.second, depth + 1))
                return false;
        }
        return true;
    }
    return false;
}

// A cursor over bytes it does not own. The pointer and the remaining count must move together, and
// each read checks the count before touching memory.
struct Reader
{
    const std::uint8_t* p;
    std::size_t left;
    const char* error = nullptr;

    bool fail(const char* why)
    {
        // Keeps the first reason, so the specific cause survives when outer levels report their
        // own failure.
        if (error == nullptr)
            error = why;
        return false;
    }
    bool u8(std::uint8_t& v)
    {
        if (left < 1) return fail("truncated");
        v = *p++; --left;
        return true;
    }
    bool u32(std::uint32_t& v)
    {
        if (left < 4) return fail("truncated");
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
        p += 4; left -= 4;
        return true;
    }
    bool u64(std::uint64_t& v)
    {
        if (left < 8) return fail("truncated");
        v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        p += 8; left -= 8;
        return true;
    }
    bool bytes(std::string& out)
    {
        std::uint32_t n;
        if (!u32(n)) return false;
        // Checked before the copy, so a false length can neither read past the end nor cause a
        // huge allocation.
        if (n > left) return fail("length beyond the end");
        out.assign(reinterpret_cast<const char*>(p), n);
        p += n; left -= n;
        return true;
    }
};

// Returns a new reference, or null with the reason recorded in the reader. On failure whatever was
// built at this level is released before returning.
CFTypeRef readValue(Reader& in, int depth)
{
    if (depth > kMaxDepth)
    {
        in.fail("nested too deeply");
        return nullptr;
    }
    std::uint8_t tag;
    if (!in.u8(tag))
        return nullptr;
    switch (tag)
    {
    case 'S':
    case 'B':
    {
        std::string text;
        if (!in.bytes(text))
            return nullptr;
        if (tag == 'S')
        {
            // CFStringCreateWithBytes would silently cut the text at a NUL, so such input is
            // refused instead.
            if (text.find('\0') != std::string::npos) { in.fail("string holds a NUL"); return nullptr; }
            return CFStringCreateWithBytes(text.data(), static_cast<CFIndex>(text.size()));
        }
        return CFDataCreate(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<CFIndex>(text.size()));
    }
    case 'I':
    {
        std::uint64_t v;
        if (!in.u64(v)) return nullptr;
        const auto signedValue = static_cast<std::int64_t>(v);
        return CFNumberCreate(kCFNumberSInt64Type, &signedValue);
    }
    case 'F':
    {
        std::uint64_t bits;
        if (!in.u64(bits)) return nullptr;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return CFNumberCreate(kCFNumberFloat64Type, &v);
    }
    case 'M':
    {
        std::uint32_t count;
        if (!in.u32(count)) return nullptr;
        // An entry takes at least 5 bytes: 4 for the key length and 1 for the value's tag. With 12
        // bytes left at most 2 entries can follow, so a count of 3 is refused before anything is
        // allocated.
        if (count > in.left / 5) { in.fail("entry count beyond the end"); return nullptr; }
        CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable();
        // Room for what the count announces, within reason: a damaged count
        // in each of many nested dictionaries must not reserve the memory of
        // the whole input each.
        const std::size_t expected = std::min<std::size_t>(count, 65536);
        dictionary->entries.reserve(expected);
        indexEntries(*dictionary, expected);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::string keyText;
            if (!in.bytes(keyText) || keyText.find('\0') != std::string::npos)
            {
                in.fail("bad key");
                CFRelease(dictionary);
                return nullptr;
            }
            // The value is read before the key object is created, so if it fails only the
            // dictionary needs releasing.
            CFTypeRef value = readValue(in, depth + 1);
            if (value == nullptr)
            {
                CFRelease(dictionary);
                return nullptr;
            }
            CFStringRef key = CFStringCreateWithBytes(keyText.data(), static_cast<CFIndex>(keyText.size()));
            // On a duplicate the dictionary has taken neither reference, so both are released here
            // along with the dictionary.
            if (!appendEntry(*dictionary, key, value)) // the entry takes both references
            {
                in.fail("duplicate key");
                CFRelease(key);
                CFRelease(value);
                CFRelease(dictionary);
                return nullptr;
            }
        }
        return dictionary;
    }
    }
    in.fail("unknown value tag");
    return nullptr;
}

} // namespace

extern "C" {

CFDataRef CFPropertyListCreateData(CFPropertyListRef list)
{
    // The length is passed explicitly because the magic array has no terminating NUL.
    std::string out(kMagic, sizeof kMagic);
    out.push_back(static_cast<char>(kVersion));
    if (!writeValue(out, list, 0))
        return nullptr;
    return CFDataCreate(reinterpret_cast<const std::uint8_t*>(out.data()), static_cast<CFIndex>(out.size()));
}

CFPropertyListRef CFPropertyListCreateWithData(CFDataRef data, const char** error)
{
    const auto finish = [error](const char* why) -> CFPropertyListRef {
        if (error != nullptr)
            *error = why;
        return nullptr;
    };
    if (!isType(data, kLvCFTypeData))
        return finish("not data");
    Reader in{CFDataGetBytePtr(data), data->bytes.size()};
    // The length test comes first, so the comparison and the version byte read below stay inside
    // the data.
    if (in.left < sizeof kMagic + 1 || std::memcmp(in.p, kMagic, sizeof kMagic) != 0)
        return finish("not a property list");
    if (in.p[sizeof kMagic] != kVersion)
        return finish("unknown property list version");
    in.p += sizeof kMagic + 1;
    in.left -= sizeof kMagic + 1;
    CFTypeRef value = readValue(in, 0);
    if (value == nullptr)
        return finish(in.error != nullptr ? in.error : "malformed");
    // One value must use up the input exactly, so leftover bytes reject the whole list.
    if (in.left != 0)
    {
        CFRelease(value);
        return finish("trailing bytes");
    }
    if (error != nullptr)
        *error = nullptr;
    return value;
}

bool CFEqual(CFTypeRef a, CFTypeRef b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->type != b->type)
        return false;
    switch (a->type)
    {
    case kLvCFTypeString:
    case kLvCFTypeData: return a->bytes == b->bytes;
    case kLvCFTypeNumber:
        if (a->numberIsInteger && b->numberIsInteger)
            return a->integer == b->integer;
        // Mixed numbers are compared as doubles, so integer 1 equals real 1.0, while
        // 9007199254740993 equals real 9007199254740992 because the conversion rounds.
        return (a->numberIsInteger ? static_cast<double>(a->integer) : a->real)
               == (b->numberIsInteger ? static_cast<double>(b->integer) : b->real);
    case kLvCFTypeDictionary:
        if (a->entries.size() != b->entries.size())
            return false;
        // Order does not matter. Keys are unique and the counts match, so finding each of a's keys
        // in b with an equal value is enough. A missing key gives null, which never equals a
        // stored value.
        for (const auto& entry : a->entries)
            if (!CFEqual(entry.second, CFDictionaryGetValue(b, entry.first)))
                return false;
        return true;
    }
    return false;
}

} // extern "C"
