// Band-limited unit-step responses of the analog oscillator, oversampled.
//
// Entry i of a table is the response at (i - length/2) / os output samples from
// the step, rising from about 0 before it to about 1 after it. The tables are
// generated at build time (see Generation/GenerateurTables.cpp): each is the
// band-limited interpolation (Kaiser-windowed sinc) of a one-sample-per-output
// prototype whose 16 samples around the step set its shape.
#pragma once

inline constexpr int kOsCreneau44 = 512;
inline constexpr int kLongueurCreneau44 = 16384;
inline constexpr int kOsCreneau48 = 1024;
inline constexpr int kLongueurCreneau48 = 34950;  // entries used
inline constexpr int kTailleCreneau48 = 34952;    // entries stored
inline constexpr int kOsCreneau96 = 2048;
inline constexpr int kLongueurCreneau96 = 52688;

extern const float sCreneau44[kLongueurCreneau44];     // pulse and triangle edges, up to 44.1 kHz
extern const float sCreneauScie44[kLongueurCreneau44]; // saw resets, up to 44.1 kHz
extern const float sCreneau48[kTailleCreneau48];       // every edge above 44.1 kHz, up to 48 kHz
extern const float sCreneau96[kLongueurCreneau96];     // every edge above 48 kHz
