// Linear interpolation in a table over [0, 1]: x <= 0 gives the first entry,
// x >= 1 the last.
#pragma once

class CInterpolationTable
{
public:
    virtual float image(float x) = 0;
    virtual void set_buffer(float* table, int taille);

protected:
    ~CInterpolationTable() = default;

    float* mTable = nullptr;
    int mTaille = 0;
};

class CInterpolationX : public virtual CInterpolationTable
{
public:
    float image(float x) override;
};
