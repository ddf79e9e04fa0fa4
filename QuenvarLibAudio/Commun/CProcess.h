// Base of processors that turn one sample into one sample: the replacing and
// accumulating block loops around the two operations a derived class provides.
#pragma once

class CProcess
{
public:
    // Calls beginBlock() once, then output[i] = processSample(input[i]) for i < n.
    void processReplacing(const float* input, float* output, long n);
    // Calls beginBlock() once, then output[i] += processSample(input[i]) for i < n.
    void processAccumulating(const float* input, float* output, long n);

    // Called once at the start of every block call; the result is ignored.
    virtual long beginBlock() = 0;
    // The output sample for one input sample.
    virtual float processSample(float input) = 0;

protected:
    CProcess() = default;
    // Not deleted through the base.
    ~CProcess() = default;
};
