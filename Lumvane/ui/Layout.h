// Geometry of the editor: where every panel and control sits, in the
// coordinates of its parent. The image generator (tools/imagegen) draws the
// page, toolbar and control images from the same constants, so the transparent
// windows and lamp cut-outs of the images line up with the components placed
// behind them.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumvane::ui::layout {

struct Box
{
    int x, y, w, h;

    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
    constexpr Box translated(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
    juce::Rectangle<int> rect() const { return {x, y, w, h}; }
};

// ---- Editor window and pages -------------------------------------------------
constexpr int kEditorWidth = 700;
constexpr int kFullPageHeight = 700;   // page 2: browser and control panel
constexpr int kSynthPageHeight = 400;  // page 0: control panel only
constexpr int kPresetPageHeight = 360; // page 1: browser only

constexpr Box kToolbar{0, 0, 700, 24};
constexpr Box kPresetPanel{0, 30, 700, 330};
constexpr int kControlPanelWidth = 700;
constexpr int kControlPanelHeight = 340;
constexpr int kControlPanelYFull = 360;
constexpr int kControlPanelYSynth = 50;

// ---- Toolbar (toolbar coordinates) -------------------------------------------
constexpr Box kToolbarSave{3, 1, 30, 22};
constexpr Box kToolbarSaveAs{34, 1, 30, 22};
constexpr Box kToolbarDelete{66, 1, 30, 22};
constexpr Box kToolbarName{107, 4, 120, 15};
constexpr Box kToolbarInstrument{233, 4, 61, 15};
constexpr Box kToolbarType{295, 4, 55, 15};
constexpr Box kToolbarPrevious{355, 3, 15, 9};
constexpr Box kToolbarNext{355, 11, 15, 9};
constexpr Box kToolbarExport{381, 1, 30, 22};
constexpr Box kToolbarImport{412, 1, 30, 22};
constexpr Box kToolbarChannel{472, 4, 25, 15};
constexpr Box kToolbarMidiLamp{503, 7, 10, 10};
constexpr Box kToolbarTuneKnob{552, 2, 19, 17};
constexpr Box kToolbarPage1{588, 2, 36, 20};
constexpr Box kToolbarPage2{626, 2, 36, 20};
constexpr Box kToolbarPage3{663, 2, 36, 20};
// The dark display windows of the toolbar image behind the white labels.
constexpr Box kToolbarPresetDisplay{104, 3, 249, 18};
constexpr Box kToolbarChannelDisplay{469, 3, 31, 18};

// ---- Preset browser panel (panel coordinates; the panel sits at y 30) --------
constexpr Box kPresetLcdFill{40, 25, 720, 280};
constexpr Box kFilterColumn{55, 38, 125, 240};
constexpr Box kEntryCount{55, 276, 125, 12};
constexpr Box kPresetList{190, 38, 320, 240};
constexpr Box kPresetEditor{190, 38, 320, 240};
constexpr Box kIdCard{515, 38, 130, 220};
constexpr Box kEditButton{550, 263, 50, 15};
// The transparent LCD window of the page images, in editor coordinates on the
// full and preset pages: every child of the browser panel lies inside it and
// it lies inside the LCD fill.
constexpr Box kLcdWindow{46, 60, 608, 266};
constexpr int kLcdWindowCorner = 3;

// ---- Control panel (control-panel coordinates) --------------------------------
constexpr Box kPadPanel{0, 0, 700, 150};
constexpr Box kKeyboard{155, 163, 624, 170};
constexpr Box kOctaveDown{60, 118, 33, 14};
constexpr Box kOctaveUp{95, 118, 33, 14};
constexpr int kLogoX = 559;
constexpr int kLogoY = 113;
// The lamp a CLightButton paints behind its image's transparent window.
constexpr Box kLightButtonLamp{4, 3, 24, 9};

struct KnobPlace
{
    int parameter;
    int x, y;
};
// In the control panel's creation order; the strips come from the images
// poty_01, 02, 03, 06, 07, 08, 09, 10, 11, molette_01, molette_02.
constexpr KnobPlace kKnobs[] = {
    {0, 72, 61},   {1, 154, 61},  {2, 196, 61},  {11, 332, 61}, {12, 375, 61}, {13, 417, 61},
    {14, 460, 61}, {9, 239, 61},  {10, 281, 61}, {16, 64, 198}, {15, 103, 198},
};
constexpr int kKnobFrames = 64;
// Frame of a knob or wheel at value v (0..1): 0.5 shows the centre frame 31.
constexpr int knobFrame(float value) { return static_cast<int>(value * 63.0f); }
constexpr int kKnobCentreFrame = 31;

// ---- Snapshot pads (pad-panel coordinates) -------------------------------------
constexpr int kPadLeft[] = {517, 552, 587, 622};
constexpr int kPadTop = 74;
constexpr int kPadWidth = 35;
constexpr int kPadHeight = 13;
// The lamp a pad paints behind its image's transparent window.
constexpr Box kPadLamp{9, 4, 17, 7};

// ---- On-screen keyboard (keyboard coordinates) ---------------------------------
constexpr int kWhiteKeyHeight = 170;
constexpr int kBlackKeyHeight = 103;
// Image widths by key image index (C, C#, D, D#, E, F, F#, G, G#, A, A#, B, top C).
constexpr int kKeyWidth[13] = {33, 20, 32, 20, 33, 32, 18, 32, 19, 33, 19, 32, 33};
constexpr int kKeyFrames[13] = {3, 2, 8, 2, 8, 3, 2, 8, 2, 8, 2, 8, 3};
constexpr int kWhiteKeyX[15] = {0, 33, 65, 98, 130, 162, 195, 227, 260, 292, 325, 357, 389, 422, 454};
constexpr int kBlackKeyX[10] = {18, 58, 116, 152, 188, 245, 285, 343, 379, 415};
constexpr int kKeyboardKeysWidth = 487;

// ---- Pop-ups ------------------------------------------------------------------
constexpr int kMidiPopupSingleWidth = 130;
constexpr int kMidiPopupDoubleWidth = 270;
constexpr int kMidiPopupHeight = 100;

// ---- About panel (about-panel coordinates) -------------------------------------
constexpr int kAboutWidth = 739;
constexpr int kAboutHeight = 205;
constexpr int kAboutMakerLogoX = 500, kAboutMakerLogoY = 55;
constexpr int kAboutProductLogoX = 29, kAboutProductLogoY = 9;
constexpr int kAboutFrameX = 230;
constexpr int kAboutFrameY[] = {62, 81, 123, 142};
// The rows framed above: the skin selector and the three option toggles.
constexpr int kAboutRowY[] = {63, 82, 124, 143};
constexpr int kAboutRowHeight = 16;
constexpr Box kAboutSkinSelect{232, 63, 41, 16};
constexpr int kAboutToggleX = 231;
constexpr int kAboutLabelX = 50;
constexpr int kAboutLabelWidth = 200;
constexpr int kAboutPopupTitleY = 101;
constexpr Box kAboutCredits{305, 65, 200, 110};
// The close cross's top-right corner.
constexpr int kAboutCloseRight = 700;
constexpr int kAboutCloseTop = 15;

// ---- Splash screens -------------------------------------------------------------
constexpr int kSplashWidth = 472;
constexpr int kSplashHeight = 265;
// The progress line, drawn in black on the light band of the splash image.
constexpr Box kSplashText{253, 175, 250, 19};
constexpr int kConnectSplashWidth = 500;
constexpr int kConnectSplashHeight = 140;

} // namespace lumvane::ui::layout
