#pragma once
// What the Pellix engine object asks of its sound generator: the synthesizer core
// with its parameter facade. The engine object keeps the program record, the MIDI
// queue, the presets and the MIDI learn; everything that makes or shapes sound goes
// through this interface.
//
// Threads: Init and Fin come from construction and destruction; every other call
// is made while the engine holds its program guard, from the message thread
// (whole programs, rate changes, single changes) or from the render thread
// (notes, rendering, MIDI controllers, changes kept from a busy moment). Nothing
// here may allocate after Init, wait, or do file I/O.

#include "engine/PellixProgram.h"

class IPellixSon
{
public:
    virtual ~IPellixSon() = default;

    // Prepares the generator at 44.1 kHz; called once before any rendering.
    virtual void Init() = 0;
    // Releases what Init made; called once from the engine's destructor.
    virtual void Fin() = 0;
    // A new sample rate in Hz.
    virtual void ChgtFreq(float rate) = 0;
    // Silences every voice and effect line before a preset's values are applied.
    virtual void ReStart() = 0;
    // Stops every voice at once.
    virtual void AllNoteOff() = 0;

    // Queues one note event for the next block: kind 3 a note on, any other kind a
    // note off; a note off for note -1 stops every voice. The generator takes at most
    // a fixed number of events between two rendered blocks; false means it cannot
    // take this one now, and the engine offers it again at its next step.
    virtual bool NoteOnOff(int kind, int note, int velocity) = 0;

    // Delivers up to *count samples to both channels, overwriting them, or adding to
    // them when `add` is true. Renders at most one block per call (when it holds
    // fewer samples than asked); *count becomes the number delivered, *more is 1
    // when samples remain held.
    virtual void SortieEchantillons(float* left, float* right, long* count, long* more, bool add) = 0;

    // Turns parameter `index` (0..192, 194..204 or 216) into the generator's terms,
    // right after the engine stored it. `value` is the value to apply: the stored one,
    // except for the wave-table positions (5, 8, 11, 14), stored quantised and applied
    // as limited to [0, 1]; a matrix mask (194..204) arrives as a float. The record
    // holds every stored value (combined settings read the others from it); `tempo` is
    // the engine's current tempo in beats per minute. A NaN never reaches this call;
    // values that become table indexes or integers must still be limited here.
    virtual void AppliqueParametre(int index, float value, const CPellixProgram& record, float tempo) = 0;
};
