// Registration entry points of the parameter-change dispatcher for the user
// interface (message thread; the first registration creates the dispatcher).
#pragma once

class ParamChangeListener;

class CFullPlugin
{
public:
    static void addParamChangeListener(ParamChangeListener* listener);
    static void removeParamChangeListener(ParamChangeListener* listener);
};
