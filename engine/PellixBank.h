#pragma once
// Banks and presets made from hardware patch dumps: a five-voice program (24 data
// bytes) or a vector program (82 data bytes read as one bit string) becomes one
// preset whose parameters are the texts the store writes to disk.

#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CPreset.h"

class Pellix;
class PluginSpecific;

// Data bytes of one program.
constexpr int kPellixOctetsHalcyn = 24;
constexpr int kPellixOctetsVantor = 82;

// A plane transform: rotation by an angle about a centre, with scaling.
struct Rotation
{
    float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f, m3 = 0.0f, m4 = 1.0f, m5 = 0.0f;

    void initRotation(double angle, double cx, double cy, double scale);
    void rotate(float x, float y, float& X, float& Y) const;
};

class CPellixPreset : public CPreset
{
public:
    CPellixPreset();
    ~CPellixPreset() override;

    // Fill the parameter list from one program's data bytes (24 or 82 of them).
    void ImportHalcynChunk(const unsigned char* data, Pellix* engine);
    void ImportVantorChunk(const unsigned char* data, Pellix* engine);

    // One entry "name" with the text "%d" of value.
    void AddParameter(int kind, const char* name, int value);
    // The entries of parameter `parameter` for the value value / divisor.
    void AddParameter(int parameter, int value, int divisor, Pellix* engine);
    // The entries of parameter `parameter` for x in the form of its kind: "%e" for a
    // float, "%d" of the truncated value for an integer, four encoded integers for an
    // encoded float; nothing for a number without a kind.
    void AddParameterValue(int parameter, float x);

    // Reads `count` bits (most significant first) from bit `position` of the 82 data
    // bytes into *value and returns the next position; bits past the data read as 0.
    static int extractBits(const unsigned char* data, int position, int count, int* value);

    // The voice name of a vector program (without trailing "_").
    const char* GetNomVoix() const { return mNomVoix; }

private:
    Rotation mRotation;
    char mNomVoix[9];
};

class CPellixBank : public CBank
{
public:
    explicit CPellixBank(PluginSpecific* identity);
    ~CPellixBank() override;

    // One preset into the sub-bank "Bank_<bankNumber>" (made when missing).
    void ImportHalcynChunk(int bankNumber, int presetNumber, const unsigned char* data, Pellix* engine);
    void ImportVantorChunk(int bankNumber, int presetNumber, const unsigned char* data, Pellix* engine);
    // Writes the bank and its presets to disk: 0 or -1.
    int EndImportSysex();

    int NombrePresets() const;

private:
    CSubBank* SousBanque(int bankNumber);
};

// Coarse-tune value of a five-voice program's 7-bit tune control (0..127).
float PellixCoarseTune(int value);
extern const int sHalcynChunkSwitchs[kPellixOctetsHalcyn];
extern const int sHalcynChunkControls[kPellixOctetsHalcyn];
