// Pieces shared by the envelope generators (the ADSR, the four-point envelope and
// the vector mixer's position envelope): reading a trigger input and bounding
// the loop settings.
#pragma once

// The gate a trigger sample gives: on above 0.4, off below 0.1, otherwise (NaN
// included) the gate as it was.
inline int GateDeclenchement(float t, int gate)
{
    if (t > 0.4f)
        gate = 1;
    else if (t < 0.1f)
        gate = 0;
    return gate;
}

// Truncates a loop setting to an int in [0, maximum]; NaN gives 0.
inline int BorneReglage(float x, int maximum)
{
    if (!(x >= 0.0f))
        return 0;
    if (x >= static_cast<float>(maximum))
        return maximum;
    return static_cast<int>(x);
}
