// The synth page's 25-key keyboard. Pressing and dragging over the keys plays
// one note at a time through the MIDI manager's on-screen note queue; the
// keys show the notes the player reports back (from the keyboard, the host or
// a controller), never the click itself. The lowest key is MIDI note
// 48 + 12 x the octave shift.
//
// Each key is a child component drawn from a film strip: a white key's frame
// tells its own state and those of the keys a semitone and a whole tone
// below, so a pressed key and its neighbours' shadows are pictures.
#pragma once

#include "Lumvane/midi/IMidiManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class IQuenvarInstrument;
class IQuenvarEditor;

class CKeyboard : public juce::Component, public IMidiManagerListener
{
public:
    static constexpr int kNumKeys = 25;
    static constexpr int kNumKeyImages = 13;
    static constexpr int kBaseNote = 48;
    static constexpr float kVelocity = 0.7f;

    // Kinds of createNote.
    enum Kind
    {
        whiteWithBlackLeft = 0, // D, E, G, A, B: 8 frames
        whiteAlone = 1,         // C, F and the top C: 3 frames
        black = 2,              // 2 frames
    };

    class CNote : public juce::Component
    {
    public:
        CNote(CKeyboard* keyboard, int offset, const juce::Image* image);

        int getOffset() const noexcept { return mOffset; }
        // The frame of the key's strip for the keyboard's note states.
        virtual int frame() const = 0;

        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;
        void paint(juce::Graphics&) override;

    protected:
        // The state of the note `semitones` away from this key.
        int state(int semitones) const;

        CKeyboard* mKeyboard;
        int mOffset;
        const juce::Image* mImage;
    };

    class C8Note : public CNote
    {
    public:
        using CNote::CNote;
        int frame() const override;
    };

    class C3Note : public CNote
    {
    public:
        using CNote::CNote;
        int frame() const override;
    };

    class CBlackNote : public CNote
    {
    public:
        using CNote::CNote;
        int frame() const override;
    };

    CKeyboard(IQuenvarInstrument* instrument, IQuenvarEditor* editor);
    ~CKeyboard() override;

    void midiActivity() override;
    void midiLearned(int param, int cc) override;
    void noteOnOff(int note, int on) override;
    void midiConfigChanged() override;

    int getKeyboardShift() const noexcept { return mShift; }
    void setKeyboardShift(int shift);
    int getBaseNote() const noexcept { return mBaseNote; }
    int getMouseNote() const noexcept { return mMouseNote; }
    // The displayed state of a MIDI note (1 sounding); 0 outside 0..127.
    int noteState(int note) const;

    // The key components in creation order: 15 white keys, then 10 black.
    CNote& key(int index) { return *mKeys[static_cast<size_t>(index)]; }
    // The key of a note offset 0..24.
    CNote* keyForOffset(int offset);

    // Plays the key at (x, y) in keyboard coordinates, releasing the one held.
    void mouseNoteOn(int x, int y);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    void createNote(int offset, int kind, int imageIndex, int x, int y);
    void sendNote(int note, bool on);

    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    int mMouseNote = -1;
    int mBaseNote = kBaseNote;
    int mShift = 0;
    std::array<int, 128> mNoteStates{};
    std::array<juce::Image, kNumKeyImages> mKeyImages;
    std::array<juce::Point<int>, kNumKeyImages> mKeySizes;
    std::vector<std::unique_ptr<CNote>> mKeys;
};
