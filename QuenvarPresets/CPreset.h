// In-memory records of one stored preset: CParam (a named parameter value,
// both as text), CAttribut (a name=value attribute), CPatch (a named list of
// parameters) and CPreset (a named preset with its parameters, attributes,
// folder number and place in the tree).
#pragma once

#include <vector>

class CParam
{
public:
    static constexpr int kTextSize = 255; // at most 254 characters and a terminator

    CParam();
    // Copies both texts when both hold at most 254 characters; else both stay empty.
    CParam(const char* id, const char* value);
    CParam(const CParam& other);
    CParam& operator=(const CParam& other);
    ~CParam();

    const char* GetID() const { return mId; }
    const char* GetValue() const { return mValue; }
    // -1 for null or a text over 254 characters (nothing changes).
    int SetID(const char* id);
    int SetValue(const char* value);

private:
    char* mId;
    char* mValue;
};

class CAttribut
{
public:
    CAttribut();
    CAttribut(const char* name, const char* value);
    CAttribut(const CAttribut& other);
    CAttribut& operator=(const CAttribut&) = delete;
    ~CAttribut();

    const char* GetAttr() const { return mName; }
    const char* GetValue() const { return mValue; }
    void SetAttr(const char* name);
    void SetValue(const char* value);

private:
    char* mName = nullptr;
    char* mValue = nullptr;
};

class CPatch
{
public:
    CPatch();
    CPatch(const CPatch& other);
    CPatch& operator=(const CPatch&) = delete;
    ~CPatch();

    int SetName(const char* name);
    const char* GetName() const { return mName; }
    // The patch takes ownership.
    void AddParam(CParam* param);
    int GetNbParams() const { return static_cast<int>(mParams.size()); }
    CParam* GetParamAt(int i) const;
    // Takes the entry out without deleting it.
    void RemoveParamAt(int i);
    // Empties the list without deleting the parameters.
    void ClearParams() { mParams.clear(); }

private:
    std::vector<CParam*> mParams;
    char* mName = nullptr;
};

class CPreset
{
public:
    static constexpr int kNameSize = 255;

    CPreset();
    // withParams false: no parameter list (the tree's presets keep names and places).
    explicit CPreset(bool withParams);
    // Deep copy of name, folder index, parameters and attributes; the copy's
    // location is -1/-1/-1.
    CPreset(const CPreset& other);
    CPreset& operator=(const CPreset&) = delete;
    virtual ~CPreset();

    const char* GetName() const { return mName; }
    // -1 for a name that is not a single token of 1 to 254 bytes from 33 to
    // 122 (the name stays); else 0.
    int SetName(const char* name);
    int SetFileName(const char*) { return 0; }

    // Folder number k of the preset's I<k> folder.
    int GetIndex() const { return mIndex; }
    void SetIndex(int index) { mIndex = index; }

    // The preset's own place, recorded when the All bank is filled.
    void SetLocation(int bank, int subBank, int preset);
    int GetLocationBank() const { return mLocationBank; }
    int GetLocationSubBank() const { return mLocationSubBank; }
    int GetLocationPreset() const { return mLocationPreset; }

    bool HasParamList() const { return mParams != nullptr; }
    // Appends when the preset has a parameter list (taking ownership); else
    // the parameter is left to the caller.
    void AddParam(CParam* param);
    int GetNbParams() const;
    CParam* GetParamAt(int i) const;
    void RemoveParamAt(int i);

    void AddAttribut(CAttribut* attribute);
    int GetNbAttributs() const { return static_cast<int>(mAttributs.size()); }
    CAttribut* GetAttributAt(int i) const;
    void RemoveAttributAt(int i);
    void CleanAttributs() { mAttributs.clear(); }
    int IsAttrExisting(const char* name) const;
    // "name=value": -1 without "="; an existing name keeps its first value.
    int ConsiderAttribut(const char* line);
    int SetAttrValue(const char* name, const char* value);

    // There is no patch list: nothing is added, the count is 0.
    void AddPatch(CPatch*) {}
    int GetNbPatchs() const { return 0; }
    CPatch* GetPatchAt(int) const { return nullptr; }
    void RemovePatchAt(int) {}

private:
    std::vector<CParam*>* mParams;
    std::vector<CAttribut*> mAttributs;
    int mIndex = -1;
    int mLocationBank = -1;
    int mLocationSubBank = -1;
    int mLocationPreset = -1;
    char mName[kNameSize];
};
