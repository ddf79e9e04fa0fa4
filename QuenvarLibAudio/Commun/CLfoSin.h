// Per-sample sine oscillator with its own one-turn sine table and an exponential
// output map (4 to the power depth x value). No buffers, no connections: the owner
// calls GestionLfo once per sample and reads the value.
#pragma once

class CLfoSin
{
public:
    static constexpr int kTailleTable = 8192;

    CLfoSin() = default;
    // Releases the tables if the owner has not called Fin.
    ~CLfoSin() { Fin(); }
    CLfoSin(const CLfoSin&) = delete;
    CLfoSin& operator=(const CLfoSin&) = delete;

    // Allocates and fills both tables; 1 when an allocation fails (nothing kept).
    int Init(float freqEch);
    void ChgtFreq(float freqEch);
    void SetRate(float rate, float);
    float GestionLfo();
    float SortieLfoPuissance(float depth) const;
    void Fin();

    float Valeur() const { return mValeur; }
    float Phase() const { return static_cast<float>(mPhase); }
    float Rate() const { return mRate; }
    bool Pret() const { return mTableSinus != nullptr; }

private:
    float mFreqEch = 44100.0f;
    float mPas = 1.0f / 44100.0f;
    float mRate = 0.1f;
    // Accumulated in double: at low rates a float phase would round each step and
    // miss the rate by percents.
    double mPhase = 0.0;
    float mValeur = 0.0f;
    float* mTableSinus = nullptr;    // kTailleTable + 1 entries
    float* mTablePuissance = nullptr; // kTailleTable entries
};
