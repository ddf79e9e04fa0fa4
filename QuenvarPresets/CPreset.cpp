/*
 * Builds, copies, edits and frees the in-memory records of a preset. A parameter's texts sit in
 * two fixed buffers, while attribute and patch texts are heap copies that may be null. Patches and
 * presets hold raw pointers to their entries: adding hands ownership over, copying a container
 * clones its entries, and the destructor deletes those still listed. Taking an entry out of a list
 * only drops the pointer, so a caller must fetch it first to be able to delete it. Indexed access
 * outside the range gives null or does nothing.
 */
#include "QuenvarPresets/CPreset.h"

#include "QuenvarPresets/CCPFileIO.h"

#include <cstring>
#include <string>

namespace {

// Returns null for null, so an unset text stays unset in a copy; otherwise a new[] array that the
// caller must free with delete[].
char* duplicate(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Leaves room for the terminator in a 255-byte buffer: 254 characters fit, 255 do not.
bool fitsParamText(const char* text)
{
    return text != nullptr && std::strlen(text) < static_cast<std::size_t>(CParam::kTextSize);
}

} // namespace

// CParam

CParam::CParam() : mId(new char[kTextSize]()), mValue(new char[kTextSize]()) {}

CParam::CParam(const char* id, const char* value) : CParam()
{
    // Both texts are checked before either is copied, so a good id is never stored beside a
    // refused value.
    if (fitsParamText(id) && fitsParamText(value))
    {
        std::strcpy(mId, id);
        std::strcpy(mValue, value);
    }
}

CParam::CParam(const CParam& other) : CParam()
{
    std::memcpy(mId, other.mId, kTextSize);
    std::memcpy(mValue, other.mValue, kTextSize);
}

// The buffers have the same fixed size in every CParam, so the bytes are copied in place, and
// pointers got earlier from GetID or GetValue stay valid and show the new text.
CParam& CParam::operator=(const CParam& other)
{
    if (this != &other)
    {
        std::memcpy(mId, other.mId, kTextSize);
        std::memcpy(mValue, other.mValue, kTextSize);
    }
    return *this;
}

CParam::~CParam()
{
    delete[] mId;
    delete[] mValue;
}

int CParam::SetID(const char* id)
{
    if (!fitsParamText(id))
        return -1;
    std::strcpy(mId, id);
    return 0;
}

int CParam::SetValue(const char* value)
{
    if (!fitsParamText(value))
        return -1;
    std::strcpy(mValue, value);
    return 0;
}

// CAttribut

CAttribut::CAttribut() = default;

CAttribut::CAttribut(const char* name, const char* value) : mName(duplicate(name)), mValue(duplicate(value)) {}

CAttribut::CAttribut(const CAttribut& other) : mName(duplicate(other.mName)), mValue(duplicate(other.mValue)) {}

CAttribut::~CAttribut()
{
    delete[] mName;
    delete[] mValue;
}

void CAttribut::SetAttr(const char* name)
{
    // Copying before freeing lets name point at the present mName, as when GetAttr's result is
    // passed back.
    char* copy = duplicate(name);
    delete[] mName;
    mName = copy;
}

void CAttribut::SetValue(const char* value)
{
    char* copy = duplicate(value);
    delete[] mValue;
    mValue = copy;
}

// CPatch

CPatch::CPatch() = default;

CPatch::CPatch(const CPatch& other) : mName(duplicate(other.mName))
{
    mParams.reserve(other.mParams.size());
    for (const CParam* param : other.mParams)
        mParams.push_back(new CParam(*param));
}

CPatch::~CPatch()
{
    delete[] mName;
    for (CParam* param : mParams)
        delete param;
}

int CPatch::SetName(const char* name)
{
    if (name == nullptr)
        return -1;
    char* copy = duplicate(name);
    delete[] mName;
    mName = copy;
    return 0;
}

void CPatch::AddParam(CParam* param)
{
    if (param != nullptr)
        mParams.push_back(param);
}

CParam* CPatch::GetParamAt(int i) const
{
    if (i < 0 || i >= GetNbParams())
        return nullptr;
    return mParams[static_cast<std::size_t>(i)];
}

void CPatch::RemoveParamAt(int i)
{
    if (i >= 0 && i < GetNbParams())
        mParams.erase(mParams.begin() + i);
}

// CPreset

CPreset::CPreset() : CPreset(true) {}

CPreset::CPreset(bool withParams) : mParams(withParams ? new std::vector<CParam*>() : nullptr)
{
    std::strcpy(mName, "Preset?");
}

// The copy gets a parameter list even when other has none, so HasParamList can differ between the
// two.
CPreset::CPreset(const CPreset& other) : mParams(new std::vector<CParam*>()), mIndex(other.mIndex)
{
    std::memcpy(mName, other.mName, kNameSize);
    if (other.mParams != nullptr)
    {
        mParams->reserve(other.mParams->size());
        for (const CParam* param : *other.mParams)
            mParams->push_back(new CParam(*param));
    }
    mAttributs.reserve(other.mAttributs.size());
    for (const CAttribut* attribute : other.mAttributs)
        mAttributs.push_back(new CAttribut(*attribute));
}

CPreset::~CPreset()
{
    for (CAttribut* attribute : mAttributs)
        delete attribute;
    if (mParams != nullptr)
    {
        for (CParam* param : *mParams)
            delete param;
        delete mParams;
    }
}

int CPreset::SetName(const char* name)
{
    if (!CCPFileIO::IsToken(name))
        return -1;
    std::strcpy(mName, name);
    return 0;
}

void CPreset::SetLocation(int bank, int subBank, int preset)
{
    mLocationBank = bank;
    mLocationSubBank = subBank;
    mLocationPreset = preset;
}

void CPreset::AddParam(CParam* param)
{
    if (mParams != nullptr && param != nullptr)
        mParams->push_back(param);
}

// Counts a missing list as 0, so the range checks in GetParamAt and RemoveParamAt also keep them
// from dereferencing a null list.
int CPreset::GetNbParams() const
{
    return mParams == nullptr ? 0 : static_cast<int>(mParams->size());
}

CParam* CPreset::GetParamAt(int i) const
{
    if (i < 0 || i >= GetNbParams())
        return nullptr;
    return (*mParams)[static_cast<std::size_t>(i)];
}

void CPreset::RemoveParamAt(int i)
{
    if (i >= 0 && i < GetNbParams())
        mParams->erase(mParams->begin() + i);
}

void CPreset::AddAttribut(CAttribut* attribute)
{
    if (attribute != nullptr)
        mAttributs.push_back(attribute);
}

CAttribut* CPreset::GetAttributAt(int i) const
{
    if (i < 0 || i >= GetNbAttributs())
        return nullptr;
    return mAttributs[static_cast<std::size_t>(i)];
}

void CPreset::RemoveAttributAt(int i)
{
    if (i >= 0 && i < GetNbAttributs())
        mAttributs.erase(mAttributs.begin() + i);
}

int CPreset::IsAttrExisting(const char* name) const
{
    if (name == nullptr)
        return 0;
    for (const CAttribut* attribute : mAttributs)
    {
        if (attribute->GetAttr() != nullptr && std::strcmp(attribute->GetAttr(), name) == 0)
            return 1;
    }
    return 0;
}

int CPreset::ConsiderAttribut(const char* line)
{
    if (line == nullptr)
        return -1;
    const char* equals = std::strchr(line, '=');
    if (equals == nullptr)
        return -1;
    // The split is at the first equals sign: "gain=3=4" gives the name "gain" and the value "3=4",
    // and "gain=" gives an empty value, not a null one.
    const std::string name(line, static_cast<std::size_t>(equals - line));
    if (IsAttrExisting(name.c_str()))
        return 0;
    mAttributs.push_back(new CAttribut(name.c_str(), equals + 1));
    return 0;
}

// Overwrites the first attribute of that name or appends a new one, unlike ConsiderAttribut, which
// keeps the existing value. A null name changes nothing and still returns 0.
int CPreset::SetAttrValue(const char* name, const char* value)
{
    if (name == nullptr)
        return 0;
    for (CAttribut* attribute : mAttributs)
    {
        if (attribute->GetAttr() != nullptr && std::strcmp(attribute->GetAttr(), name) == 0)
        {
            attribute->SetValue(value);
            return 0;
        }
    }
    mAttributs.push_back(new CAttribut(name, value));
    return 0;
}
