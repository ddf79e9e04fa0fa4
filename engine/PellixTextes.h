#pragma once
// Display texts of the Pellix engine: the long parameter names and the value texts
// share one buffer, as the engine hands them out; a returned text stays valid until
// the next call on the same object.

#include "engine/PellixProgram.h"

#include <cstddef>

// Size of the shared text buffer: the longest long name (35 characters) and the
// longest display text fit with their terminators; longer results are cut.
constexpr int kPellixTailleTexte = 64;

class CPellixTexte
{
public:
    CPellixTexte();

    // Long name of a parameter number in the shared buffer; "" for one without.
    char* ParamName(int index);
    // Display text of a parameter's stored value in the shared buffer; "" for a
    // number without one.
    char* ParamToValue(const CPellixProgram& program, int index);

    // The display text into a caller buffer of `size` bytes (cut to fit).
    static void FormatValeur(const CPellixProgram& program, int index, char* text, std::size_t size);
    // A single blank, for every number.
    static void getParameterLabel(int index, char* label);
    // The empty text, for every number.
    static void getParameterDisplay(int index, char* text);

private:
    char mTexte[kPellixTailleTexte];
};
