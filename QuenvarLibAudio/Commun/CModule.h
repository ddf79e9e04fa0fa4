// Empty common base of the table oscillator, the envelopes and the noise source.
#pragma once

class CModule
{
public:
    CModule() {}
    ~CModule() {}
};
