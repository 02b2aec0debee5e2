// The SuperCfg dialog's tables, and the dialog itself on SDL's headless driver with a pack of the
// test's own: what the controls show for a "supercfg.bin", what closing the dialog stores, and
// the title by info mode.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sdl/screen_windows.h"
#include "platform/ui/dialog.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"
#include "player/data/supercfg.h"
#include "player/dialogs/about_box.h"
#include "player/dialogs/supercfg_dialog.h"
#include "player/dialogs/supercfg_tables.h"
#include "player/display/display_state.h"
#include "player/display/info_text.h"
#include "player/resources/supercfg_templates.h"
#include "player/startup/startup_state.h"
#include "tests/unit/dialogs_test_support.h"

namespace {

// Checks the lookups that turn slider places into seconds, labels and movie numbers, then runs the
// SuperCfg dialog on a one-line "supercfg.bin". The fixture's open() writes that line, loads it
// into the shared record and creates the dialog from it. Moving a control changes the record at
// once, while the file stays as it was until a button leaves the dialog. The tests therefore look
// at the controls, the record and the file separately.
TEST(SuperCfgTables, EveryOfferedIntervalHasItsPlaceAndEveryOtherValueIsNever) {
    // Stops one short of the count because the last place means never and has no interval of its
    // own; it is checked at the end.
    for (int position = 0; position < change_time_count - 1; ++position) {
        EXPECT_EQ(change_position_of(change_times[position]), position) << position;
        EXPECT_EQ(change_time_at(position), change_times[position]);
    }
    // 11 falls between the offered 10 and 15, and 3601 is one past the longest interval. There is
    // no rounding to a neighbour: a value that is not offered goes to the last place.
    for (int32_t seconds : {-1, 45, 3601, 11, -2, INT_MIN, INT_MAX})
        EXPECT_EQ(change_position_of(seconds), change_time_count - 1) << seconds;
    // Together with the lookup above, this means 45 seconds does not survive a round trip: it
    // becomes the last place and comes back as -1.
    EXPECT_EQ(change_time_at(change_time_count - 1), -1);
}

// Places 0 to 15 are seconds, 16 to 31 are minutes and 32 is never. A place past the end takes the
// last label and a negative one takes the first.
TEST(SuperCfgTables, LabelsAreReadInsideTheTableWhateverThePosition) {
    struct Case {
        int position;
        const char* label;
    } cases[] = {
        {0, "each  0 sec"},       {9, "each  9 sec"},  {10, "each 10 sec"},    {15, "each 50 sec"},
        {16, "each  1 min"},      {24, "each  9 min"}, {25, "each 10 min"},    {31, "each 60 min"},
        {32, "  (never)"},        {33, "  (never)"},   {INT_MAX, "  (never)"}, {-1, "each  0 sec"},
        {INT_MIN, "each  0 sec"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(change_label_at(c.position), c.label) << c.position;
    // The times clamp in the same way as the labels, so a place outside the table still gives
    // seconds that agree with the text shown for it.
    EXPECT_EQ(change_time_at(-7), 0);
    EXPECT_EQ(change_time_at(99), -1);
    // The minutes labels name the seconds they stand for.
    for (int position = 16; position < 32; ++position)
        EXPECT_EQ(std::atoi(change_labels[position] + 5) * 60, change_times[position]) << position;
}

// The slider counts from 0, so 20 records give a maximum of 19. Zero and negative counts give 0,
// and INT_MIN is among them because taking one from it would overflow.
TEST(SuperCfgTables, MovieSliderOfAnyRecordHasAtLeastOnePlace) {
    struct Case {
        int32_t lastrec, maximum;
    } cases[] = {{1, 0}, {20, 19}, {0, 0}, {-5, 0}, {INT_MIN, 0}, {INT_MAX, INT_MAX - 1}};
    for (const Case& c : cases) {
        // A fresh copy of the default for each row, so nothing but the record count varies.
        SuperCfgRecord r = default_supercfg_record;
        r.Lastrec = c.lastrec;
        EXPECT_EQ(movie_slider_maximum(r), c.maximum) << c.lastrec;
    }
    // Labels count from 1. The label for INT_MAX is one more than an int can hold, so the addition
    // has to be done in a wider type.
    EXPECT_EQ(movie_label_at(4), "5");
    EXPECT_EQ(movie_label_at(INT_MAX), "2147483648");
}

// The http and https prefixes are dropped, and so is a slash at the end. Another scheme stays in
// the text, as the ftp row shows, though its last slash still goes.
TEST(AboutBox, SecondLineNamesVersionAndAddress) {
    EXPECT_EQ(about_line("1.0", "https://www.example.com/chromaflux9/"),
              "Version 1.0  www.example.com/chromaflux9");
    EXPECT_EQ(about_line("2.1", "http://pack.test"), "Version 2.1  pack.test");
    EXPECT_EQ(about_line("2.1", "ftp://pack.test/x/"), "Version 2.1  ftp://pack.test/x");
}

class SuperCfgDialog : public HeadlessDialogTest {
  protected:
    // The title and both info values belong to the whole process. They are set for every test here
    // so that the window title starts out as the show's title and not as an info text.
    void SetUp() override {
        HeadlessDialogTest::SetUp();
        startup::state().show_title = "Chromaflux 9 Lumivex Pack";
        data::state().live_info_mode = 0;
        display::state().info_fixed = false;
    }
    // The file must exist before load_supercfg, and the record must be loaded before the dialog is
    // created, since the controls take their first values from it.
    void open(const char* line) {
        write_file("supercfg.bin", line);
        ASSERT_TRUE(load_supercfg());
        dialog = create_dialog(&supercfg_dialog_template, 0, supercfg_procedure);
        ASSERT_NE(dialog, 0u);
    }
    // The top of the trackbar's range, which is the highest place counted from 0 and so one less
    // than the number of movies.
    int maximum(int id) const {
        return int(send_dlg_item_message(dialog, id, TBM_GETRANGEMAX, 0, 0));
    }
};

TEST_F(SuperCfgDialog, ShowsTheRecordAndEveryWayOutStoresWhatItShows) {
    // The interval and movie places are those expected right after opening; the stored line is
    // what the file must hold once the dialog has been left.
    struct Case {
        int close_with;
        const char* file;
        int interval_position;
        const char* interval_label;
        int movie_position, movie_maximum;
        bool once, random;
        const char* stored;  // after the movie slider went to position 4 (or its end)
    } cases[] = {
        {IDOK, "Format 2; Actrec 3, Lastrec 20, Seconds 45, Once 1, Playmode 0;", 32, "  (never)",
         2, 19, true, false, "Format 2; Actrec 5, Lastrec 20, Seconds -1, Once 1, Playmode 0;"},
        {IDCANCEL, "Format 2; Actrec 20, Lastrec 20, Seconds 600, Once 0, Playmode 1;", 25,
         "each 10 min", 19, 19, false, true,
         "Format 2; Actrec 5, Lastrec 20, Seconds 600, Once 0, Playmode 1;"},
        {IDCANCEL, "Format 2; Actrec 1, Lastrec 1, Seconds 0, Once 1, Playmode 1;", 0,
         "each  0 sec", 0, 0, true, true,
         "Format 2; Actrec 1, Lastrec 1, Seconds 0, Once 1, Playmode 1;"},
    };
    // In the first row 45 seconds is not offered, so the slider shows never and leaving stores -1,
    // although the interval was not touched. In the second, record 20 opens at place 19 and is
    // stored as 5 after the slide. In the third there is a single movie, so the slide to 4 stays
    // at 0 and Actrec remains 1.
    for (const Case& c : cases) {
        open(c.file);
        EXPECT_EQ(position(supercfg_interval_slider_id), c.interval_position) << c.file;
        EXPECT_EQ(text(supercfg_interval_label_id), c.interval_label) << c.file;
        EXPECT_EQ(position(supercfg_movie_slider_id), c.movie_position) << c.file;
        EXPECT_EQ(maximum(supercfg_movie_slider_id), c.movie_maximum) << c.file;
        EXPECT_EQ(text(supercfg_movie_label_id), std::to_string(c.movie_position + 1));
        EXPECT_EQ(is_dlg_button_checked(dialog, supercfg_once_id) == BST_CHECKED, c.once);
        EXPECT_EQ(is_dlg_button_checked(dialog, supercfg_random_chain_id) == BST_CHECKED, c.random);
        EXPECT_EQ(text(supercfg_once_id), "Once change Movie and");
        EXPECT_EQ(window_text(dialog), "Chromaflux 9 Lumivex Pack");
        slide(supercfg_movie_slider_id, 4);
        // The label is compared with the record instead of a fixed 5, because the one-movie row
        // cannot reach place 4.
        EXPECT_EQ(text(supercfg_movie_label_id), std::to_string(data::state().supercfg.Actrec));
        press(c.close_with);
        EXPECT_FALSE(is_window_visible(dialog));
        EXPECT_EQ(read_file("supercfg.bin"), c.stored) << c.file;
        // The next open() overwrites the handle and TearDown destroys the last window alone, so
        // each pass destroys its own.
        destroy_window(dialog);
    }
}

TEST_F(SuperCfgDialog, BoxesAndIntervalSliderChangeTheRecord) {
    open("Format 2; Actrec 2, Lastrec 5, Seconds 30, Once 1, Playmode 0;");
    struct Case {
        int slide_to;
        int32_t seconds;
        const char* label;
    } cases[] = {{16, 60, "each  1 min"}, {31, 3600, "each 60 min"}, {11, 15, "each 15 sec"}};
    for (const Case& c : cases) {
        slide(supercfg_interval_slider_id, c.slide_to);
        EXPECT_EQ(data::state().supercfg.Seconds, c.seconds);
        EXPECT_EQ(text(supercfg_interval_label_id), c.label);
    }
    // The click goes to the box itself, which changes its mark and then tells the dialog. press()
    // would send the dialog a command without the box having changed.
    send_message(get_dlg_item(dialog, supercfg_once_id), BM_CLICK, 0, 0);
    send_message(get_dlg_item(dialog, supercfg_random_chain_id), BM_CLICK, 0, 0);
    EXPECT_EQ(data::state().supercfg.Once, 0);
    EXPECT_EQ(data::state().supercfg.Playmode, 1);
    // Lastrec keeps its value while the interval and both boxes change the fields around it.
    EXPECT_EQ(data::state().supercfg.Lastrec, 5);
    // Nothing is written before the dialog is left.
    EXPECT_EQ(read_file("supercfg.bin"),
              "Format 2; Actrec 2, Lastrec 5, Seconds 30, Once 1, Playmode 0;");
}

TEST_F(SuperCfgDialog, ASaveThatFailsLeavesTheDialogUsable) {
    const std::string line = "Format 2; Actrec 2, Lastrec 5, Seconds 30, Once 1, Playmode 0;";
    open(line.c_str());
    // A folder in the file's place refuses the save for every user, root included, where a
    // read-only folder would not.
    std::filesystem::remove(path("supercfg.bin"));
    // The inner folder keeps the outer one from being empty, so a plain remove ahead of the write
    // could not clear it away either.
    std::filesystem::create_directories(path("supercfg.bin") + "/kept");
    // Makes Actrec 4 in memory, a value that the two presses below cannot get into the file.
    slide(supercfg_movie_slider_id, 3);
    press(IDOK);
    press(supercfg_audio_expert_id);
    EXPECT_TRUE(std::filesystem::is_directory(path("supercfg.bin")));
    // Still there and still working: once the file can be written again, the next way out
    // saves.
    slide(supercfg_movie_slider_id, 0);
    // The label follows the slider, which shows that the dialog still handles messages after the
    // failed saves.
    EXPECT_EQ(text(supercfg_movie_label_id), "1");
    // The folder has contents, so it takes remove_all to free the name for the file.
    std::filesystem::remove_all(path("supercfg.bin"));
    press(IDCANCEL);
    // The file holds the latest choice, 1, and neither the 2 it was opened with nor the 4 that
    // could not be saved.
    EXPECT_EQ(read_file("supercfg.bin"),
              "Format 2; Actrec 1, Lastrec 5, Seconds 30, Once 1, Playmode 0;");
}

TEST_F(SuperCfgDialog, WithTheInfoLineOnTheTitleShowsTheInfoText) {
    data::state().live_info_mode = 0;
    // The live info mode stays 0, so this flag alone is what puts the info text in the title in
    // place of the show's name.
    display::state().info_fixed = true;
    // Filled before open(), as the title is read straight after the dialog is created. The size
    // limits the copy to the buffer and leaves room for the ending zero.
    std::snprintf(display::state().info_text, info_text_size, "%s", "7");
    open("Format 2; Actrec 2, Lastrec 5, Seconds 30, Once 1, Playmode 0;");
    EXPECT_EQ(window_text(dialog), "7");
    // The flag outlives the fixture, so it is cleared for other tests in the process that do not
    // set it themselves.
    display::state().info_fixed = false;
}

}  // namespace
