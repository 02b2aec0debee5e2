// The Configure dialog on SDL's headless driver, with a pack of the test's own: what the
// controls show for the settings, what moving them stores, the two sizes, the enabling by colour
// source and the Transform Library slider passing over disabled items.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/screen_windows.h"
#include "platform/ui/dialog.h"
#include "player/data/data_state.h"
#include "player/data/libraries.h"
#include "player/data/settings.h"
#include "player/dialogs/configure_dialog.h"
#include "tests/unit/data_test_pack.h"
#include "tests/unit/dialogs_test_support.h"

namespace {

// Drives the real Configure dialog with the messages its sliders and buttons would send, then
// compares what the controls show with the settings in memory and the files in the pack folder. A
// test puts its settings and library file in place first, calls open(), and works through slide()
// and press(). Moving a control updates the settings in memory, while the settings file is read
// back after the dialog is closed. Controls are addressed by number: 2013, 2023 and 2033, for
// example, are the contrast slider, its value and its caption.
constexpr size_t record_size = sizeof(SettingsRecord);

// Starts from the built-in item, so the items of a test library differ in nothing but their
// disable mark.
TransformRecord transform_item(bool disabled) {
    TransformRecord r = builtin_transform_item();
    r.disabled = disabled ? 1 : 0;
    return r;
}

class ConfigureDialog : public HeadlessDialogTest {
  protected:
    // The base class goes first because it empties the pack folder and points the data paths at
    // it. The settings belong to the whole process, so they are built afresh here; otherwise a
    // test would start from what the one before it left.
    void SetUp() override {
        HeadlessDialogTest::SetUp();
        data::state().settings = start_settings();
        reset_settings(false);
        data::state().settings.show_disabled_items = 0;
    }
    // Builds the library file as a four-byte format number followed by the records back to back,
    // so item i begins at 4 + i * sizeof(TransformRecord). The flags are given in item order.
    void write_transform_items(const std::vector<bool>& disabled) {
        std::string bytes;
        put_i32(bytes, 0, transform_library_format);
        for (bool d : disabled)
            bytes += bytes_of(transform_item(d));
        // Has to happen before open(), which loads the library.
        write_file("cfx9transformlib.bin", bytes);
    }
    // Opens the dialog as the program does, with the libraries loaded first.
    void open() {
        load_color_library();
        load_transform_library();
        // The handle is kept in the fixture, whose TearDown destroys a dialog that is still alive.
        // A failed assertion below leaves open() alone; the calling test goes on.
        dialog = create_configure_dialog();
        ASSERT_NE(dialog, 0u);
    }
    bool enabled(int id) const { return is_window_enabled(get_dlg_item(dialog, id)); }
    int width() const {
        Rect r;
        get_window_rect(dialog, &r);
        return r.width();
    }
    // Reads the file rather than the settings in memory, so it shows what was really written. A
    // failed read is recorded as a failure, but the caller still gets a record.
    SettingsRecord saved() const {
        SettingsRecord r{};
        EXPECT_TRUE(read_settings_file(&r));
        return r;
    }
};

TEST_F(ConfigureDialog, OpensSmallAndTheSizeButtonWidensIt) {
    data::state().settings.expert_mode = 0;
    open();
    int bx = 0, by = 0;
    dialog_base_units(&bx, &by);
    // The template is 482 dialog units wide, and a horizontal unit is a quarter of the base width.
    // With a base of 8 the full width is 964 pixels, and the small one is 0.35 of that, 337.4,
    // rounded to 337.
    const int full = int(std::lround(482.0 * bx / 4));
    EXPECT_EQ(width(), int(std::floor(0.35 * full + 0.5)));
    EXPECT_EQ(text(1010), "Expert Menu");
    press(1010);
    EXPECT_EQ(data::state().settings.expert_mode, 1);
    EXPECT_EQ(width(), full);
    EXPECT_EQ(text(1010), "Small  Menu");
    // The second press must bring back exactly the first width, so switching to and fro does not
    // let rounding errors build up.
    press(1010);
    EXPECT_EQ(width(), int(std::floor(0.35 * full + 0.5)));
}

TEST_F(ConfigureDialog, SlidersStoreAndLabelTheirSettings) {
    open();
    EXPECT_EQ(text(2033), "S-Contrast Correction");
    EXPECT_EQ(position(2018), 750);  // brightness 250 sits above the centre
    EXPECT_EQ(text(2028), "1.000");
    struct Case {
        int slider, to, label_id;
        const char* label;
        // A pointer to member lets one loop check a different field of the settings for each row.
        int32_t SettingsRecord::*setting;
        int32_t stored;
    };
    // The stored value is the position less the slider's offset: 15000 on the mix slider gives
    // 15000 - 10000 = 5000, shown as "500.0%". The rows run in order on one open dialog, so
    // contrast stands at 500 when the last row asks for -40 and has to travel to the low end.
    const Case cases[] = {
        {2013, 0, 2023, "-500%", &SettingsRecord::sp_contrast_level, -500},
        {2013, 1000, 2023, "500%", &SettingsRecord::sp_contrast_level, 500},
        {2016, 15000, 2026, "500.0%", &SettingsRecord::color_correct_level, 5000},
        {2045, 0, 2046, "A0", &SettingsRecord::random_power, 0},
        {2045, 1, 2046, "B0", &SettingsRecord::random_power, 1},
        {2014, 0, 2024, "0 msec", &SettingsRecord::sleep_index, 0},
        {2010, 9, 2020, "200 x 150", &SettingsRecord::screensize_index, 9},
        // Beyond the range the thumb stays at the end.
        {2013, -40, 2023, "-500%", &SettingsRecord::sp_contrast_level, -500},
    };
    for (const Case& c : cases) {
        slide(c.slider, c.to);
        EXPECT_EQ(text(c.label_id), c.label) << c.slider << " at " << c.to;
        EXPECT_EQ(data::state().settings.*c.setting, c.stored) << c.slider << " at " << c.to;
    }
}

TEST_F(ConfigureDialog, EachColourSourceEnablesItsControls) {
    open();
    const std::vector<int> random = {2042, 2043, 2045, 2046, 2047};
    const std::vector<int> library = {2044, 2015, 2025, 2035, 2019, 2029, 2039, 2016, 2026, 2036};
    const std::vector<int> transform = {2017, 2027, 2037};
    const std::vector<int> steps = {2013, 2023, 2033, 2018, 2028, 2038};
    const std::vector<int> always = {2010, 2014, 1, 1009, 1010, 2001, 2000};
    // One dialog goes through all four sources, so controls enabled by one source must be disabled
    // again by the next. Comparing with the condition checks both directions.
    for (int source = 0; source < 4; ++source) {
        slide(2012, source);
        EXPECT_EQ(text(2022), std::vector<std::string>({"Original", "Random Color", "Color Library",
                                                        "Transform Library"})[source]);
        for (int id : random)
            EXPECT_EQ(enabled(id), source == 1) << id << " source " << source;
        for (int id : library)
            EXPECT_EQ(enabled(id), source == 2) << id << " source " << source;
        for (int id : transform)
            EXPECT_EQ(enabled(id), source == 3) << id << " source " << source;
        for (int id : steps)
            EXPECT_EQ(enabled(id), source != 0) << id << " source " << source;
        for (int id : always)
            EXPECT_TRUE(enabled(id)) << id << " source " << source;
    }
}

TEST_F(ConfigureDialog, SettingsWithoutControlsReadZero) {
    data::state().settings.effects_level = 6;
    data::state().settings.renew_time_index = 3;
    data::state().settings.color_depth_index = 2;
    data::state().settings.show_depth_test = 1;
    data::state().settings.show_disabled_items = 1;
    open();
    // Contrast has nothing to do with the five fields below, yet after this one move they read 0:
    // values the dialog has no control for do not survive its use.
    slide(2013, 600);
    EXPECT_EQ(data::state().settings.effects_level, 0);
    EXPECT_EQ(data::state().settings.renew_time_index, 0);
    EXPECT_EQ(data::state().settings.color_depth_index, 0);
    EXPECT_EQ(data::state().settings.show_depth_test, 0);
    EXPECT_EQ(data::state().settings.show_disabled_items, 0);
}

TEST_F(ConfigureDialog, CancelSavesWhatTheControlsShowAndOkAlso) {
    for (int button : {IDCANCEL, IDOK}) {
        // Put back for the second pass, so the value saved by the first button cannot make the
        // second one pass.
        data::state().settings.sp_contrast_level = 0;
        open();
        slide(2013, 123);
        // Changed behind the dialog's back: the controls still tell.
        data::state().settings.sp_contrast_level = 77;
        // Position 123 stands for 123 - 500 = -377, and that is what both buttons must save.
        // Cancel does not discard changes, and the 77 in memory is overwritten by what the slider
        // shows.
        press(button);
        EXPECT_FALSE(is_window(dialog)) << button;
        EXPECT_EQ(saved().sp_contrast_level, 123 - 500) << button;
        // Closing leaves a quit message in the queue. Removing it here keeps the first pass's
        // message from being taken for the second's.
        Message quit;
        EXPECT_TRUE(peek_message(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) << button;
    }
}

TEST_F(ConfigureDialog, TransformSliderPassesOverDisabledItems) {
    // Items 0, 1, 4 and 5 can be chosen; 2 and 3 are disabled and lie between them.
    write_transform_items({false, false, true, true, false, false});
    data::state().settings.color_source_mode = 3;
    data::state().settings.transform_library = 1;
    open();
    EXPECT_EQ(position(2017), 1);
    // Going from 1 to 2 is a move upwards, so the slider runs on to 4, the next enabled item. From
    // 4, position 3 is a move downwards and ends at 1.
    slide(2017, 2);
    EXPECT_EQ(position(2017), 4);
    EXPECT_EQ(data::state().settings.transform_library, 4);
    EXPECT_EQ(text(2027), "4");
    // Moving back passes them over the other way.
    slide(2017, 3);
    EXPECT_EQ(position(2017), 1);
    EXPECT_EQ(text(2027), "1");
}

// The dialog has no box for the disable mark, so a disabled item that stays current keeps its
// mark in the file.
TEST_F(ConfigureDialog, AnItemsDisableMarkSurvivesTheDialog) {
    // With both items disabled there is no enabled one to move on to, so item 0 stays current.
    write_transform_items({true, true});
    data::state().settings.transform_library = 0;
    open();
    for (int i = 0; i < 3; ++i)
        slide(2013, 400 + i);
    const std::string bytes = read_file("cfx9transformlib.bin");
    // get_i32 does not check its bounds, so the size is asserted before the marks are read. The
    // second mark lies one whole record after the first.
    ASSERT_EQ(bytes.size(), 4 + 2 * sizeof(TransformRecord));
    EXPECT_EQ(get_i32(bytes, 4 + offsetof(TransformRecord, disabled)), 1);
    EXPECT_EQ(get_i32(bytes, 4 + sizeof(TransformRecord) + offsetof(TransformRecord, disabled)), 1);
}

TEST_F(ConfigureDialog, HandEditedValuesOpenWithTheNearestLabels) {
    data::state().settings.max_mouse_move = 7;
    data::state().settings.fullscrn_blt_mode = -3;
    data::state().settings.color_source_mode = 9;
    data::state().settings.random_power = -4;
    data::state().settings.sp_contrast_level = 4000;
    open();
    EXPECT_EQ(text(2000), "DON'T Wake Up by Mouse Move");
    EXPECT_EQ(text(2003), "Proportional Fullscreen Zoom");
    // Opening the dialog is enough to bring the settings into range: 7 becomes 2, -3 becomes 0 and
    // the colour source 9 becomes 3, with no control touched.
    EXPECT_EQ(data::state().settings.max_mouse_move, 2);
    EXPECT_EQ(data::state().settings.fullscrn_blt_mode, 0);
    EXPECT_EQ(text(2022), "Transform Library");
    EXPECT_EQ(data::state().settings.color_source_mode, 3);
    EXPECT_EQ(text(2046), "A0");
    EXPECT_EQ(text(2023), "500%");
}

TEST_F(ConfigureDialog, ResetAndNewRandom) {
    open();
    slide(2016, 3000);
    slide(2013, 100);
    // Reset is not the same as all zeros. Brightness goes back to 250, while the mix level goes to
    // 0, which is position 10000 on its slider.
    press(2053);
    EXPECT_EQ(data::state().settings.color_correct_level, 0);
    EXPECT_EQ(data::state().settings.sp_contrast_level, 0);
    EXPECT_EQ(data::state().settings.sp_brightness_level, 250);
    EXPECT_EQ(position(2016), 10000);
    EXPECT_EQ(text(2023), "0%");
    const int32_t seed = data::state().settings.random_seed;
    // press() sends the command straight to the dialog, so it works whether or not the button is
    // enabled. A new seed also switches the source to 1, moves the source slider there and enables
    // control 2043.
    press(2042);
    EXPECT_EQ(data::state().settings.color_source_mode, 1);
    EXPECT_NE(data::state().settings.random_seed, seed);
    EXPECT_EQ(position(2012), 1);
    EXPECT_TRUE(enabled(2043));
}

}  // namespace
