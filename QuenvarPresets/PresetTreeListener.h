// Told by the preset tree, synchronously, when one of its lists changed.
#pragma once

class PresetTreeListener
{
public:
    virtual void BankListChanged() = 0;
    virtual void SubBankListChanged() = 0;
    virtual void PresetListChanged() = 0;

protected:
    ~PresetTreeListener() = default;
};
