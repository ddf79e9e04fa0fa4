// The editor's embedded images: name, pixel size, frame count (filmstrips
// stack their frames vertically, frame 0 at the top) and PNG colour type.
// BinaryBitmap.h declares one data pointer and byte length per entry; the image
// generator (tools/imagegen) draws every entry to this table.
#pragma once

namespace lumvane::ui {

// The colour column of the LUMVANE_UI_IMAGES table, which is a list macro: whoever expands it
// supplies X and gets name, width, height, frames and colour for one image at a time. The colour
// arrives as a bare token such as rgba, so an expansion that needs the value has to qualify it
// with PngColour, and renaming an enumerator means changing the rows too. Height covers the whole
// strip, not one frame: tb_knob_tune is 1088 high with 64 frames, so a frame is 1088 / 64 = 17
// high, the height of its toolbar box in Layout.h.
enum class PngColour
{
    // There is no alpha channel, so such an image hides whatever is painted behind it. That suits
    // the rectangular toolbar buttons and the splash picture; an image with a window or lamp
    // cut-out cannot use it. Among the anim images only anim2_5 has this form, so the group must
    // not be handled as if it shared one colour type.
    rgb,       // colour type 2
    // Colour with alpha, needed wherever a component behind the image has to show through or the
    // outline is not a rectangle. Filmstrips in the table use it as well. Frame n of a strip
    // starts at n times the frame height: poty_01 has frames of 2496 / 64 = 39 rows, so its centre
    // frame 31 begins at row 31 * 39 = 1209.
    rgba,      // colour type 6
    // One grey sample plus alpha, used by synth_zorvane alone; the six other synth images have the
    // same 125 x 174 size but are rgba. Code that checks or reads raw pixels must take the type
    // from the row and not from a neighbour.
    greyAlpha, // colour type 4
};

} // namespace lumvane::ui

// X(name, width, height, frames, colour)
#define LUMVANE_UI_IMAGES(X)                  \
    X(fond, 700, 700, 1, rgba)                \
    X(anim2_5, 700, 700, 1, rgb)              \
    X(anim1_6, 700, 700, 1, rgba)             \
    X(anim1_0, 700, 700, 1, rgba)             \
    X(anim1_1, 700, 700, 1, rgba)             \
    X(anim1_2, 700, 700, 1, rgba)             \
    X(anim1_3, 700, 700, 1, rgba)             \
    X(anim1_4, 700, 700, 1, rgba)             \
    X(anim1_5, 700, 700, 1, rgba)             \
    X(anim2_0, 700, 700, 1, rgba)             \
    X(anim2_1, 700, 700, 1, rgba)             \
    X(anim2_2, 700, 700, 1, rgba)             \
    X(anim2_3, 700, 700, 1, rgba)             \
    X(anim2_4, 700, 700, 1, rgba)             \
    X(tb_fond, 700, 24, 1, rgba)              \
    X(tb_save_up, 30, 22, 1, rgb)             \
    X(tb_save_down, 30, 22, 1, rgb)           \
    X(tb_save_disable, 30, 22, 1, rgb)        \
    X(tb_saveas_up, 30, 22, 1, rgb)           \
    X(tb_saveas_down, 30, 22, 1, rgb)         \
    X(tb_delete_up, 30, 22, 1, rgb)           \
    X(tb_delete_down, 30, 22, 1, rgb)         \
    X(tb_delete_disable, 30, 22, 1, rgb)      \
    X(tb_import_up, 30, 22, 1, rgb)           \
    X(tb_import_down, 30, 22, 1, rgb)         \
    X(tb_export_up, 30, 22, 1, rgb)           \
    X(tb_export_down, 30, 22, 1, rgb)         \
    X(tb_up_up, 15, 9, 1, rgb)                \
    X(tb_up_down, 15, 9, 1, rgb)              \
    X(tb_down_up, 15, 9, 1, rgb)              \
    X(tb_down_down, 15, 9, 1, rgb)            \
    X(tb_page1_up, 36, 20, 1, rgb)            \
    X(tb_page1_down, 36, 20, 1, rgb)          \
    X(tb_page2_up, 36, 20, 1, rgb)            \
    X(tb_page2_down, 36, 20, 1, rgb)          \
    X(tb_page3_up, 36, 20, 1, rgb)            \
    X(tb_page3_down, 36, 20, 1, rgb)          \
    X(tb_midi_led, 10, 20, 2, rgba)           \
    X(tb_knob_tune, 19, 1088, 64, rgba)       \
    X(logo, 96, 22, 1, rgba)                  \
    X(poty_01, 43, 2496, 64, rgba)            \
    X(poty_02, 44, 2496, 64, rgba)            \
    X(poty_03, 46, 2496, 64, rgba)            \
    X(poty_06, 47, 2496, 64, rgba)            \
    X(poty_07, 47, 2496, 64, rgba)            \
    X(poty_08, 48, 2496, 64, rgba)            \
    X(poty_09, 51, 2496, 64, rgba)            \
    X(poty_10, 46, 2496, 64, rgba)            \
    X(poty_11, 48, 2496, 64, rgba)            \
    X(molette_01, 36, 5184, 64, rgba)         \
    X(molette_02, 36, 5184, 64, rgba)         \
    X(swish_09_up, 33, 14, 1, rgba)           \
    X(swish_09_down, 33, 14, 1, rgba)         \
    X(swish_10_up, 33, 14, 1, rgba)           \
    X(swish_10_down, 33, 14, 1, rgba)         \
    X(slider, 42, 19, 1, rgba)                \
    X(swish_01_up, 35, 13, 1, rgba)           \
    X(swish_01_down, 35, 13, 1, rgba)         \
    X(swish_02_up, 35, 13, 1, rgba)           \
    X(swish_02_down, 35, 13, 1, rgba)         \
    X(swish_03_up, 35, 13, 1, rgba)           \
    X(swish_03_down, 35, 13, 1, rgba)         \
    X(swish_04_up, 35, 13, 1, rgba)           \
    X(swish_04_down, 35, 13, 1, rgba)         \
    X(note_c, 33, 510, 3, rgba)               \
    X(note_cd, 20, 206, 2, rgba)              \
    X(note_d, 32, 1360, 8, rgba)              \
    X(note_dd, 20, 206, 2, rgba)              \
    X(note_e, 33, 1360, 8, rgba)              \
    X(note_f, 32, 510, 3, rgba)               \
    X(note_fd, 18, 206, 2, rgba)              \
    X(note_g, 32, 1360, 8, rgba)              \
    X(note_gd, 19, 206, 2, rgba)              \
    X(note_a, 33, 1360, 8, rgba)              \
    X(note_ad, 19, 206, 2, rgba)              \
    X(note_b, 32, 1360, 8, rgba)              \
    X(note_c_up, 33, 510, 3, rgba)            \
    X(synth_ambrel, 125, 174, 1, rgba)        \
    X(synth_cindral, 125, 174, 1, rgba)       \
    X(synth_seltane, 125, 174, 1, rgba)       \
    X(synth_dastrel, 125, 174, 1, rgba)       \
    X(synth_vantor, 125, 174, 1, rgba)        \
    X(synth_halcyn, 125, 174, 1, rgba)        \
    X(synth_zorvane, 125, 174, 1, greyAlpha)  \
    X(logo_quenvar, 196, 100, 1, rgba)        \
    X(logo_app, 323, 47, 1, rgba)             \
    X(about_rect, 47, 20, 1, rgba)            \
    X(about_button_off, 43, 16, 1, rgba)      \
    X(about_button_on, 43, 16, 1, rgba)       \
    X(close_button, 12, 12, 1, rgba)          \
    X(splash, 472, 265, 1, rgb)               \
    X(tmo32splash, 500, 140, 1, rgba)
