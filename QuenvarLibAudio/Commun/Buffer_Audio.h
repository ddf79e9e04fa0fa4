// The 32-sample block and the handle through which a module publishes one output.
//
// A producer keeps one Buffer_Audio per output; consumers keep the handle's
// address and read its block in place, once per block.
#pragma once

// Samples per block. Every per-block loop of the library runs exactly this many.
constexpr int kTailleBloc = 32;

// Values of Buffer_Audio::utilisation.
constexpr int NON_DECLAREE = 0; // not declared
constexpr int COMPLETE = 1;     // all 32 samples carry the signal
constexpr int MINIMALE = 2;     // only sample 0 carries the value, held for the block

// Start and stop codes sent to the sounding modules of a voice.
constexpr int kEtatMarche = 16;
constexpr int kEtatArret = 18;

struct Buffer_Audio
{
    float* data = nullptr; // the output's block; left in place when the block goes back
    int utilisation = 0;   // NON_DECLAREE, COMPLETE or MINIMALE
    int calcul = 0;        // how consumers take the signal (set by the keyboard zones)
    float bas = 0.0f;      // lower bound of the signal
    float haut = 1.0f;     // upper bound of the signal

    // Back to the constructed state.
    void Vide()
    {
        data = nullptr;
        utilisation = 0;
        calcul = 0;
        bas = 0.0f;
        haut = 1.0f;
    }
};
