/*
 * Runs a derived processor over a block: beginBlock() first, then processSample() once per input
 * sample, in order.
 */
#include "QuenvarLibAudio/Commun/CProcess.h"

void CProcess::processReplacing(const float* input, float* output, long n)
{
    beginBlock();
    for (long i = 0; i < n; ++i)
        output[i] = processSample(input[i]);
}

void CProcess::processAccumulating(const float* input, float* output, long n)
{
    beginBlock();
    for (long i = 0; i < n; ++i)
        output[i] += processSample(input[i]);
}
