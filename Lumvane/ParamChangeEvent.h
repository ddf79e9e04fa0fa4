// A player parameter change handed to the user interface, and its listener.
#pragma once

struct ParamChangeEvent
{
    int mIndex = 0;     // player parameter
    float mValue = 0.f; // value 0..1
};

class ParamChangeListener
{
public:
    virtual void parameterChanged(ParamChangeEvent event) = 0;

protected:
    ~ParamChangeListener() = default;
};
