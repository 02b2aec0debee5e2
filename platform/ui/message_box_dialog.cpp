#include "platform/ui/message_box_dialog.h"

#include <algorithm>
#include <memory>

#include "platform/gdi/classic_draw.h"
#include "platform/ui/ui_scale.h"
#include "platform/ui/ui_state.h"

namespace {

// The box's measures in dialog units.
constexpr int margin = 7;                         // around what the box holds
constexpr int icon_width = 22, icon_height = 21;  // room for 32 pixels at 96 dpi, any font
constexpr int icon_gap = 7;                       // between the sign and the text
constexpr int line_height = 8;                    // one line of the dialog font
constexpr int button_gap = 9;                     // above OK
constexpr int button_width = 50, button_height = 14;
// Room beside the caption for the window manager's buttons.
constexpr int caption_room = 72;

// The widest a line of the text may be, in pixels at 96 dpi.
constexpr int widest_line = 420;

// Pixels of the dialog font into dialog units, rounded up so that the text has room.
int units_across(int pixels, int base_x) {
    return (pixels * 4 + base_x - 1) / base_x;
}

struct Measure {
    double scale = dialog_scale();
    const TextFont* font = dialog_font_for(scale);
    std::unique_ptr<DeviceContext> dc = create_compatible_dc(nullptr);
    int width(const std::string& text) const { return dc ? text_width(dc.get(), text, font) : 0; }
};

// "&" marks a mnemonic in the controls' text; the box shows it as it is.
std::string doubled_marks(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// Breaks one line at spaces so that each piece fits the width; a word wider than that stays whole.
void wrap_line(const std::string& line, const Measure& measure, int width,
               std::vector<std::string>* lines) {
    std::string current;
    size_t at = 0;
    while (at <= line.size()) {
        size_t space = line.find(' ', at);
        if (space == std::string::npos) space = line.size();
        std::string word = line.substr(at, space - at);
        std::string longer = current;
        if (!longer.empty()) longer += ' ';
        longer += word;
        if (!current.empty() && measure.width(doubled_marks(longer)) > width) {
            lines->push_back(current);
            current = word;
        } else {
            current = longer;
        }
        at = space + 1;
    }
    lines->push_back(current);
}

intptr_t message_box_procedure(WindowHandle box, uint32_t message, WParam wparam, LParam) {
    switch (message) {
        case WM_INITDIALOG:
            return 1;  // the focus on OK
        case WM_COMMAND:
            // Esc and the close box answer as OK does: there is nothing else to answer.
            if (low_word(wparam) == IDOK || low_word(wparam) == IDCANCEL) {
                end_dialog(box, IDOK);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace

std::vector<std::string> message_box_lines(const std::string& text) {
    Measure measure;
    std::vector<std::string> lines;
    std::string rest = text;
    if (!rest.empty() && rest.back() == '\n') rest.pop_back();
    size_t at = 0;
    for (;;) {
        size_t end = rest.find('\n', at);
        std::string line = rest.substr(at, end == std::string::npos ? end : end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        wrap_line(line, measure, scaled(widest_line, measure.scale), &lines);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

void make_message_box_template(const std::string& text, const std::string& caption,
                               const std::string& icon, MessageBoxTemplate* box) {
    Measure measure;
    int base_x = 0;
    base_units_at(measure.scale, &base_x, nullptr);
    box->caption = caption;
    box->icon = icon;
    box->lines.clear();
    int text_width = 0;
    for (const std::string& line : message_box_lines(text)) {
        box->lines.push_back(doubled_marks(line));
        text_width = std::max(text_width, units_across(measure.width(box->lines.back()), base_x));
    }
    const int text_height = int(box->lines.size()) * line_height;
    const bool with_icon = !icon.empty();
    const int text_left = with_icon ? margin + icon_width + icon_gap : margin;
    // A short text stands level with the icon's middle; a long one starts level with its top.
    const int text_top = margin + (with_icon ? std::max(0, (icon_height - text_height) / 2) : 0);
    const int button_top =
        std::max(with_icon ? margin + icon_height : 0, text_top + text_height) + button_gap;
    int width = std::max({text_left + text_width + margin, button_width + 2 * margin,
                          units_across(measure.width(caption), base_x) + caption_room});
    width += (width - button_width) % 2;  // OK in the very middle
    const int height = button_top + button_height + margin;

    box->controls.clear();
    if (with_icon)
        box->controls.push_back({message_box_icon_id, ControlKind::static_text, box->icon.c_str(),
                                 margin, margin, icon_width, icon_height, WS_VISIBLE | SS_ICON});
    for (size_t i = 0; i < box->lines.size(); ++i)
        box->controls.push_back({message_box_first_line_id + int(i), ControlKind::static_text,
                                 box->lines[i].c_str(), text_left, text_top + int(i) * line_height,
                                 text_width, line_height, WS_VISIBLE | SS_LEFT});
    box->controls.push_back({IDOK, ControlKind::button, "OK", (width - button_width) / 2,
                             button_top, button_width, button_height,
                             WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON});
    box->dialog = DialogTemplate{};
    box->dialog.title = box->caption.c_str();
    box->dialog.width = width;
    box->dialog.height = height;
    box->dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    box->dialog.controls = box->controls.data();
    box->dialog.control_count = int(box->controls.size());
}

WindowHandle create_message_box(const MessageBoxTemplate& box) {
    WindowHandle window = create_dialog(&box.dialog, 0, message_box_procedure);
    if (window) show_window(window, SW_SHOW);
    return window;
}

int run_message_box(const std::string& text, const std::string& caption, const std::string& icon) {
    if (!open_screen()) return 0;
    MessageBoxTemplate box;
    make_message_box_template(text, caption, icon, &box);
    return dialog_box(&box.dialog, 0, message_box_procedure) == IDOK ? IDOK : 0;
}
