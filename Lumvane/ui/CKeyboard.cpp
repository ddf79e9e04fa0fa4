/*
 * Lays out the keys and links them to the MIDI manager in two separate directions. Mouse events on
 * a key are converted to keyboard coordinates and end in mouseNoteOn, which sends note-on and
 * note-off and remembers the held note in mMouseNote. Notes reported through noteOnOff go into
 * mNoteStates, which each key reads through noteState to choose its frame when painted. Key
 * offsets count semitones from mBaseNote, so an octave shift changes the notes but not the layout.
 */
#include "Lumvane/ui/CKeyboard.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/WidgetSupport.h"

namespace layout = lumvane::ui::layout;

namespace {

// Indexes 0 to 11 are the semitones of an octave, and 12, through the default case, is the top C.
juce::Image keyImage(int index)
{
    switch (index)
    {
        case 0: return LUMVANE_IMAGE(note_c);
        case 1: return LUMVANE_IMAGE(note_cd);
        case 2: return LUMVANE_IMAGE(note_d);
        case 3: return LUMVANE_IMAGE(note_dd);
        case 4: return LUMVANE_IMAGE(note_e);
        case 5: return LUMVANE_IMAGE(note_f);
        case 6: return LUMVANE_IMAGE(note_fd);
        case 7: return LUMVANE_IMAGE(note_g);
        case 8: return LUMVANE_IMAGE(note_gd);
        case 9: return LUMVANE_IMAGE(note_a);
        case 10: return LUMVANE_IMAGE(note_ad);
        case 11: return LUMVANE_IMAGE(note_b);
        default: return LUMVANE_IMAGE(note_c_up);
    }
}

bool isBlackImage(int index)
{
    return index == 1 || index == 3 || index == 6 || index == 8 || index == 10;
}

} // namespace

// ---- keys ----------------------------------------------------------------------

CKeyboard::CNote::CNote(CKeyboard* keyboard, int offset, const juce::Image* image)
    : mKeyboard(keyboard),
      mOffset(offset),
      mImage(image)
{
    // Lets mouseNoteOn identify the key from the plain Component that getComponentAt returns.
    getProperties().set(lumvane::ui::kNoteIdProperty, offset);
}

int CKeyboard::CNote::state(int semitones) const
{
    return mKeyboard->noteState(mKeyboard->getBaseNote() + mOffset + semitones);
}

// Event positions are relative to the key, so its own position is added to get keyboard
// coordinates.
void CKeyboard::CNote::mouseDown(const juce::MouseEvent& e)
{
    mKeyboard->mouseNoteOn(getX() + e.x, getY() + e.y);
}

// JUCE keeps sending drags to the key where the press began, so the position may lie outside this
// key. The keyboard looks up the key now under the mouse.
void CKeyboard::CNote::mouseDrag(const juce::MouseEvent& e)
{
    mKeyboard->mouseNoteOn(getX() + e.x, getY() + e.y);
}

void CKeyboard::CNote::mouseUp(const juce::MouseEvent& e)
{
    mKeyboard->mouseUp(e);
}

void CKeyboard::CNote::paint(juce::Graphics& g)
{
    if (mImage == nullptr || !mImage->isValid())
        return;
    const int w = getWidth();
    const int h = getHeight();
    // Frames are stacked vertically, so frame 3 starts 3 * h down the strip.
    g.drawImage(*mImage, 0, 0, w, h, 0, frame() * h, w, h);
}

int CKeyboard::C8Note::frame() const
{
    // The three states, each 0 or 1, form a number from 0 to 7. With D and C held but not C sharp,
    // D shows 4 + 2 = 6.
    return 4 * state(0) + 2 * state(-2) + state(-1);
}

int CKeyboard::C3Note::frame() const
{
    // The lowest key has no neighbour on its left, so a note sounding below the keyboard must not
    // change its picture.
    if (mOffset == 0)
        return state(0);
    // 0 is up, 1 is down alone and 2 is down together with the key a semitone below, for example F
    // held with E.
    return state(0) == 0 ? 0 : state(0) + state(-1);
}

int CKeyboard::CBlackNote::frame() const
{
    return state(0);
}

// ---- keyboard ------------------------------------------------------------------

CKeyboard::CKeyboard(IQuenvarInstrument* instrument, IQuenvarEditor* editor)
    : mInstrument(instrument),
      mEditor(editor)
{
    for (int i = 0; i < kNumKeyImages; ++i)
    {
        mKeyImages[static_cast<size_t>(i)] = keyImage(i);
        // The width comes from the image, but the height comes from the layout because the image
        // holds several frames. Both arrays must be filled before createNote uses them.
        mKeySizes[static_cast<size_t>(i)] = {mKeyImages[static_cast<size_t>(i)].getWidth(),
                                             isBlackImage(i) ? layout::kBlackKeyHeight : layout::kWhiteKeyHeight};
    }
    if (auto* midi = mInstrument->getMidiManager())
        midi->addMidiManagerListener(this);

    // White keys side by side, then the black keys over them, placed from the
    // start of their octave.
    static constexpr int kWhiteOffsets[7] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr int kWhiteImages[7] = {0, 2, 4, 5, 7, 9, 11};
    int x = 0;
    int octaveStart[2] = {0, 0};
    for (int octave = 0; octave < 2; ++octave)
    {
        octaveStart[octave] = x;
        for (int i = 0; i < 7; ++i)
        {
            const int image = kWhiteImages[i];
            createNote(12 * octave + kWhiteOffsets[i], image == 0 || image == 5 ? whiteAlone : whiteWithBlackLeft,
                       image, x, 0);
            x += mKeySizes[static_cast<size_t>(image)].x;
        }
    }
    // x is now the right edge of the second octave, where the top C goes.
    createNote(24, whiteAlone, 12, x, 0);

    const auto w = [this](int image) { return mKeySizes[static_cast<size_t>(image)].x; };
    // Each black key is placed from the left edge of a white key: F sharp starts 18 pixels into F,
    // whose edge is the widths of C, D and E added to the octave start. Being added last, the
    // black keys are also found first by getComponentAt where they overlap white ones.
    for (int octave = 0; octave < 2; ++octave)
    {
        const int x0 = octaveStart[octave];
        const int base = 12 * octave;
        createNote(base + 1, black, 1, x0 + 18, 0);
        createNote(base + 3, black, 3, x0 + w(0) + 25, 0);
        createNote(base + 6, black, 6, x0 + w(0) + w(2) + w(4) + 18, 0);
        createNote(base + 8, black, 8, x0 + w(0) + w(2) + w(4) + w(5) + 22, 0);
        createNote(base + 10, black, 10, x0 + w(0) + w(2) + w(4) + w(5) + w(7) + 26, 0);
    }
}

CKeyboard::~CKeyboard()
{
    if (auto* midi = mInstrument->getMidiManager())
        midi->removeMidiManagerListener(this);
    mKeys.clear();
}

void CKeyboard::createNote(int offset, int kind, int imageIndex, int x, int y)
{
    // The key keeps this pointer, so the image array has to outlive the keys.
    const juce::Image* image = &mKeyImages[static_cast<size_t>(imageIndex)];
    std::unique_ptr<CNote> note;
    if (kind == whiteWithBlackLeft)
        note = std::make_unique<C8Note>(this, offset, image);
    else if (kind == whiteAlone)
        note = std::make_unique<C3Note>(this, offset, image);
    else
        note = std::make_unique<CBlackNote>(this, offset, image);
    const auto size = mKeySizes[static_cast<size_t>(imageIndex)];
    note->setBounds(x, y, size.x, size.y);
    addAndMakeVisible(*note);
    mKeys.push_back(std::move(note));
}

CKeyboard::CNote* CKeyboard::keyForOffset(int offset)
{
    // Creation order is not pitch order (offset 1 is at index 15), so the keys have to be
    // searched.
    for (auto& key : mKeys)
        if (key->getOffset() == offset)
            return key.get();
    return nullptr;
}

int CKeyboard::noteState(int note) const
{
    // Keys can ask for notes outside the MIDI range: with a shift of 6 the base note is 120 and
    // the upper keys pass 127.
    return note >= 0 && note < static_cast<int>(mNoteStates.size()) ? mNoteStates[static_cast<size_t>(note)] : 0;
}

void CKeyboard::setKeyboardShift(int shift)
{
    // A shift of 1 moves the lowest key to note 60. mMouseNote keeps its absolute number, so a
    // note held during the shift is still released correctly.
    mShift = shift;
    mBaseNote = kBaseNote + 12 * shift;
    repaint();
}

void CKeyboard::midiActivity() {}

void CKeyboard::midiLearned(int, int) {}

void CKeyboard::midiConfigChanged() {}

void CKeyboard::noteOnOff(int note, int on)
{
    // Note -1 clears all notes at once.
    if (note == -1)
        mNoteStates.fill(0);
    else if (note >= 0 && note < static_cast<int>(mNoteStates.size()))
        mNoteStates[static_cast<size_t>(note)] = on != 0 ? 1 : 0;
    else
        return;
    repaint();
}

void CKeyboard::sendNote(int note, bool on)
{
    if (auto* midi = mInstrument->getMidiManager())
        midi->guiNoteOnOff(note, on, kVelocity);
}

void CKeyboard::mouseNoteOn(int x, int y)
{
    int note = -1;
    if (juce::Component* hit = getComponentAt(x, y))
    {
        // A hit on the keyboard itself rather than a key falls back to -1, which counts as no
        // note.
        note = lumvane::ui::intProperty(*hit, lumvane::ui::kNoteIdProperty, -1);
        if (note >= 0)
            note += mBaseNote;
    }
    // Dragging within one key must not strike it again.
    if (note == mMouseNote)
        return;
    // The old note ends before the new one starts. Dragging off the keys gives -1, so the note
    // simply stops.
    if (mMouseNote >= 0)
        sendNote(mMouseNote, false);
    mMouseNote = note;
    if (note >= 0)
        sendNote(note, true);
}

void CKeyboard::mouseDown(const juce::MouseEvent& e)
{
    mouseNoteOn(e.x, e.y);
}

void CKeyboard::mouseDrag(const juce::MouseEvent& e)
{
    mouseNoteOn(e.x, e.y);
}

void CKeyboard::mouseUp(const juce::MouseEvent&)
{
    // Releases the note that was started, whatever key is under the mouse now.
    if (mMouseNote >= 0)
        sendNote(mMouseNote, false);
    mMouseNote = -1;
}

void CKeyboard::paint(juce::Graphics&) {}
