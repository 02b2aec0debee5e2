/*
 * Lays out two dialogs as constant data, the SuperCfg dialog and the About box, each as an array
 * of control rows followed by a template that takes it in. Controls that other code addresses
 * carry named ids from the header, and their empty texts leave room for what is set at run time.
 * The order of the rows is the Tab order.
 */
#include "player/resources/supercfg_templates.h"

#include <iterator>

namespace {

constexpr uint32_t shown = WS_VISIBLE | WS_TABSTOP;
constexpr uint32_t button = shown | BS_PUSHBUTTON;
// Without tick marks, unlike the sliders of the Configure dialog.
constexpr uint32_t slider = shown | TBS_NOTICKS;

using K = ControlKind;

// In Tab order. 2063, the interval slider's caption, is not on the dialog: the "Once" box's text
// reads on into the interval label instead.
const ControlTemplate supercfg_controls[] = {
    {1, K::button, "OK", 9, 9, 68, 15, shown | BS_DEFPUSHBUTTON},
    {supercfg_audio_expert_id, K::button, "Audio expert", 87, 9, 68, 15, button},
    {supercfg_video_expert_id, K::button, "Video expert", 165, 9, 68, 15, button},
    {IDC_STATIC, K::button, "", 9, 31, 225, 86, WS_VISIBLE | BS_GROUPBOX},
    {supercfg_once_id, K::button, "Once change Movie and", 18, 43, 95, 15, shown | BS_AUTOCHECKBOX},
    {supercfg_interval_label_id, K::static_text, "", 114, 43, 46, 15,
     WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE},
    {supercfg_random_chain_id, K::button, "Random Chain", 161, 43, 63, 15,
     shown | BS_AUTOCHECKBOX | BS_LEFTTEXT},
    {supercfg_interval_slider_id, K::trackbar, "", 13, 62, 217, 15, slider},
    {supercfg_movie_caption_id, K::static_text, "Movie Number", 18, 82, 51, 8,
     WS_VISIBLE | SS_LEFT},
    {supercfg_movie_label_id, K::static_text, "", 191, 82, 33, 8, WS_VISIBLE | SS_RIGHT},
    {supercfg_movie_slider_id, K::trackbar, "", 13, 94, 217, 15, slider},
    {supercfg_preview_id, K::button, "Preview Movie", 9, 127, 105, 15, button},
};

// The OK button has the id 1003 here, not 1 as in the dialog above, so a handler must look for
// that number. The ids 1001 and 1002 are also menu commands of the show window; they mean these
// labels only within this box.
const ControlTemplate about_controls[] = {
    {IDC_STATIC, K::button, "About", 7, 5, 167, 84, WS_VISIBLE | BS_GROUPBOX},
    {about_title_id, K::static_text, "", 24, 23, 135, 8, WS_VISIBLE | SS_CENTER},
    {about_line_id, K::static_text, "", 23, 42, 135, 8, WS_VISIBLE | SS_CENTER},
    {about_ok_id, K::button, "OK", 52, 61, 78, 14, shown | BS_DEFPUSHBUTTON},
};

}  // namespace

const DialogTemplate supercfg_dialog_template{
    "SuperCfg Dialog",
    0,
    0,
    243,
    153,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    "MS Sans Serif",
    8,
    supercfg_controls,
    int(std::size(supercfg_controls)),
};

// DS_CENTER places the box, so the zero position is not where it appears. The count comes from the
// array, so a new row needs no second edit, but it must fit into 182 by 98 units.
const DialogTemplate about_box_template{
    "",
    0,
    0,
    182,
    98,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT,
    "MS Sans Serif",
    8,
    about_controls,
    int(std::size(about_controls)),
};
