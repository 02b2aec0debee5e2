#pragma once
// The message box as a dialog of this layer: its icon at the left (the stop sign of errors), the
// text beside it, line by line, and OK centred below; its size follows the text and the dialog
// scale.

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

// The ids of the box's controls; the text's lines follow the first line's id in order.
constexpr int message_box_icon_id = 20;
constexpr int message_box_first_line_id = 100;

// The box's template and the strings it points to.
struct MessageBoxTemplate {
    MessageBoxTemplate() = default;
    // The dialog and its controls point into the strings above them, so a copy would point into
    // its source.
    MessageBoxTemplate(const MessageBoxTemplate&) = delete;
    MessageBoxTemplate& operator=(const MessageBoxTemplate&) = delete;

    std::string caption;
    std::string icon;
    std::vector<std::string> lines;  // as the controls show them (an "&" doubled)
    std::vector<ControlTemplate> controls;
    DialogTemplate dialog;
};

// The text in lines: broken at its newlines (a last one ends the text rather than starting an
// empty line) and, where a line is wider than the box may be, at spaces.
std::vector<std::string> message_box_lines(const std::string& text);

// The template for the text and caption at the dialog scale in force, with the system icon named
// (controls.h; none for an empty name). Kept alive while the box is up, as its controls point
// into it.
void make_message_box_template(const std::string& text, const std::string& caption,
                               const std::string& icon, MessageBoxTemplate* box);

// Makes the box shown and modeless, for a caller with a loop of its own; 0 when it cannot be
// made. The template must outlive the box.
WindowHandle create_message_box(const MessageBoxTemplate& box);
// Shows the box modally on this process's screen; IDOK once it is dismissed, 0 when it cannot be
// shown.
int run_message_box(const std::string& text, const std::string& caption, const std::string& icon);
