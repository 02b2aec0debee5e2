#pragma once
// Dialog templates 1006, the SuperCfg dialog, and 104, the About box, in dialog units.

#include "platform/ui/dialog.h"

extern const DialogTemplate supercfg_dialog_template;
extern const DialogTemplate about_box_template;

// The ids of their controls that the programs and tests speak of.
constexpr int supercfg_audio_expert_id = 2055;
constexpr int supercfg_video_expert_id = 2057;
constexpr int supercfg_preview_id = 2058;
constexpr int supercfg_random_chain_id = 2061;
constexpr int supercfg_interval_slider_id = 2062;
constexpr int supercfg_interval_label_id = 2064;
constexpr int supercfg_movie_slider_id = 2065;
constexpr int supercfg_movie_label_id = 2066;
constexpr int supercfg_movie_caption_id = 2067;
constexpr int supercfg_once_id = 2068;
constexpr int about_title_id = 1001;
constexpr int about_line_id = 1002;
constexpr int about_ok_id = 1003;
