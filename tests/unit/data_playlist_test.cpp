/*
 * Checks how the playlist is parsed, how its item index rotates inside the file, and when the show
 * moves to another movie. The files supply movie numbers, styles, widths and item lists, which a
 * load puts into the shared state. Movie changes use the same state together with start mode,
 * requests from the user and a virtual clock that tests move by hand. The fixture resets all these
 * before each test, since flags left from an earlier show would alter the next change. File
 * contents are compared whole, because a reading may rewrite one short index field and nothing
 * else.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "common/millisecond_clock.h"
#include "platform/core/clock.h"
#include "player/data/data_state.h"
#include "player/data/playlist.h"
#include "player/data/settings.h"
#include "player/data/supercfg.h"
#include "player/startup/startup_state.h"
#include "tests/unit/data_test_pack.h"

namespace {

constexpr const char* playlist_file = "playlist.bin";
constexpr const char* supercfg_file = "supercfg.bin";

// The parameter fills the three characters behind "ti" in the first entry, so a test can state the
// file expected after a rotation. The third entry has its keys in another order, with "ti" ahead
// of "ta".
std::string three_movies(const std::string& ti_of_first = "  1") {
    return "Format 2\r\n"
           "No 1 en 1 as 3 mp 1 dx 0 ta 5,9,12; ti" +
           ti_of_first +
           "\r\n"
           "No 2 en 1 as 7 mp 4 dx 640 ta 2; ti  0\r\n"
           "No 3 ti  0 ta 8,1; dx 320 mp 2 as 21 en 1\r\n";
}

// For a count of 3 this gives "0,3,6;". Values are three times their index, so a mix-up of index
// and value shows up from index 1 on.
std::string numbers(int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + std::to_string(i * 3);
    return list + ";";
}

int read_decimal_field(const std::string& file, size_t at) {
    // stoi passes over leading blanks and accepts a minus sign, so "  7" reads as 7 and "-24" as
    // -24.
    return std::stoi(file.substr(at, 3));
}

class DataPlaylistTest : public DataPackTest {
  protected:
    void SetUp() override {
        DataPackTest::SetUp();
        // The clock has to be installed before anything reads the time. It starts at 5,000,000
        // microseconds, which the code under test sees as 5000 ms.
        clock.install();
        data::state().settings = start_settings();
        data::state().supercfg = {2, 1, 1, 30, 1, 0};
        startup::state().start_mode = StartMode::SaverShow;
        startup::state().test_show = false;
        startup::state().test_item = 0;
        startup::state().preview_width = 0;
        startup::state().movie_step_request = 0;
        startup::state().movie_change_request = false;
        // Both flags carry the progress of the Once step from one check to the next, so a new show
        // has to begin with them cleared.
        data::state().once_done = false;
        data::state().skip_next_advance = false;
        data::state().movie_start_time = 0;
        data::state().show_test_item = nullptr;
    }
    // Sets the state and saves it as well, because loading a playlist entry reads the
    // configuration file again.
    void write_supercfg(int actrec, int lastrec, int seconds, int once, int playmode) {
        data::state().supercfg = {2, actrec, lastrec, seconds, once, playmode};
        ASSERT_TRUE(save_supercfg());
    }
    VirtualClock clock{5000000};
};

}  // namespace

TEST_F(DataPlaylistTest, SaverStartMovesTheRotationOnWindowedShowDoesNot) {
    write_file(playlist_file, three_movies());
    write_supercfg(1, 3, 30, 1, 0);
    // With false the entry is read but the file is left alone: ti 1 picks the item 9 out of 5,9,12
    // and stays 1.
    ASSERT_TRUE(load_playlist_entry(false));
    EXPECT_EQ(data::state().settings.transform_library, 9);
    EXPECT_EQ(read_file(playlist_file), three_movies());
    EXPECT_EQ(data::state().movie_number, 1);
    EXPECT_EQ(data::state().movie_style, 3);
    EXPECT_EQ(data::state().movie_width, 0);
    EXPECT_EQ(data::state().movie_start_time, 5000u);

    // With true the stored index is used first and moved on afterwards: this load still shows 9
    // and writes 2, and the next shows 12 and wraps to 0.
    ASSERT_TRUE(load_playlist_entry(true));
    EXPECT_EQ(data::state().settings.transform_library, 9);
    EXPECT_EQ(read_file(playlist_file), three_movies("  2"));
    ASSERT_TRUE(load_playlist_entry(true));
    EXPECT_EQ(data::state().settings.transform_library, 12);
    EXPECT_EQ(read_file(playlist_file), three_movies("  0"));

    write_supercfg(3, 3, 30, 1, 0);
    // Actrec 3 selects the entry "No 3", whose movie file is number 2. The entry number and the
    // movie number are separate values.
    ASSERT_TRUE(load_playlist_entry(true));
    EXPECT_EQ(data::state().movie_number, 2);
    EXPECT_EQ(data::state().movie_style, 21);
    EXPECT_EQ(data::state().movie_width, 320);
    EXPECT_EQ(data::state().settings.transform_library, 8);
    EXPECT_EQ(data::state().playlist_item_count, 2);
}

TEST_F(DataPlaylistTest, IndexIsTakenModuloTheList) {
    // With three items, 7 becomes index 1, which picks 9 and writes 2. A negative index counts
    // from the end: -10 becomes 2, which picks 12 and writes 0.
    const struct {
        const char* ti;
        int32_t item;
        const char* written;
    } cases[] = {
        {"  7", 9, "  2"},  {"  0", 5, "  1"}, {" -1", 12, "  0"},
        {"-10", 12, "  0"}, {"999", 5, "  1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ti);
        write_file(playlist_file, three_movies(c.ti));
        PlaylistEntry e;
        ASSERT_TRUE(read_playlist(1, true, &e));
        EXPECT_EQ(data::state().playlist_items[e.index], c.item);
        EXPECT_EQ(read_file(playlist_file), three_movies(c.written));
    }
}

TEST_F(DataPlaylistTest, LongListsRotateWithoutOverrunningTheField) {
    // Both lists have indexes of 1000 and above, which do not fit into three characters.
    for (int count : {1001, 1024}) {
        SCOPED_TRACE(count);
        const std::string head = "Format 2 No 1 en 1 as 1 mp 1 dx 0 ta " + numbers(count) + " ti";
        const std::string tail = "\nNo 2 en 1 as 1 mp 1 dx 0 ta 1; ti  0\n";
        write_file(playlist_file, head + "997" + tail);
        // Starting at 997, 40 shows cross 1000 and also the end of the list: the longer one has 27
        // items left before it wraps to 0.
        int expected = 997;
        for (int show = 0; show < 40; ++show) {
            PlaylistEntry e;
            ASSERT_TRUE(read_playlist(1, true, &e));
            ASSERT_EQ(e.index, expected);
            EXPECT_EQ(data::state().playlist_items[e.index], expected * 3);
            expected = (expected + 1) % count;
            const std::string file = read_file(playlist_file);
            ASSERT_EQ(file.size(), head.size() + 3 + tail.size());
            ASSERT_EQ(file.substr(0, head.size()), head);
            ASSERT_EQ(file.substr(head.size() + 3), tail);
            // From 1000 on the index is stored minus the count: in a list of 1024, 1000 is written
            // as -24, and the modulo on the next reading turns that back into 1000. In a list of
            // 1001 it becomes -1.
            ASSERT_EQ(read_decimal_field(file, head.size()),
                      expected < 1000 ? expected : expected - count);
        }
    }
}

TEST_F(DataPlaylistTest, TooManyItemsOrABrokenListFail) {
    const std::string entry = "Format 2 No 1 en 1 as 1 mp 1 dx 0 ti  0 ta ";
    PlaylistEntry e;
    // The limit is 1024 items. One more makes the whole reading fail instead of cutting the list
    // short.
    write_file(playlist_file, entry + numbers(1025));
    EXPECT_FALSE(read_playlist(1, false, &e));
    write_file(playlist_file, entry + numbers(1024));
    EXPECT_TRUE(read_playlist(1, false, &e));
    EXPECT_EQ(data::state().playlist_item_count, 1024);
    write_file(playlist_file, entry + "1,2,3");  // no ";"
    EXPECT_FALSE(read_playlist(1, false, &e));
}

TEST_F(DataPlaylistTest, EntriesThatFail) {
    // The texts with a missing key hold a single entry, because a key can also be found in an
    // entry further on. "No 11" in the third text must not be taken for entry 1.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no Format", "No 1 en 1 as 1 mp 1 dx 0 ta 1; ti  0"},
        {"Format 3", "Format 3 No 1 en 1 as 1 mp 1 dx 0 ta 1; ti  0"},
        {"no entry", "Format 2 No 2 en 1 as 1 mp 1 dx 0 ta 1; ti  0 No 11 en 1"},
        {"no en", "Format 2 No 1 as 1 mp 1 dx 0 ta 1; ti  0"},
        {"no as", "Format 2 No 1 en 1 mp 1 dx 0 ta 1; ti  0"},
        {"no mp", "Format 2 No 1 en 1 as 1 dx 0 ta 1; ti  0"},
        {"no dx", "Format 2 No 1 en 1 as 1 mp 1 ta 1; ti  0"},
        {"no ta", "Format 2 No 1 en 1 as 1 mp 1 dx 0 ti  0"},
        {"no ti", "Format 2 No 1 en 1 as 1 mp 1 dx 0 ta 1;"},
        {"en 2", "Format 2 No 1 en 2 as 1 mp 1 dx 0 ta 1; ti  0"},
        {"as 0", "Format 2 No 1 en 1 as 0 mp 1 dx 0 ta 1; ti  0"},
        {"mp 0", "Format 2 No 1 en 1 as 1 mp 0 dx 0 ta 1; ti  0"},
        {"dx -1", "Format 2 No 1 en 1 as 1 mp 1 dx -1 ta 1; ti  0"},
        {"en 0", "Format 2 No 1 en 0 as 1 mp 1 dx 0 ta 1; ti  0"},
        {"empty", ""},
    };
    write_supercfg(1, 1, 30, 1, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A good entry is loaded before each bad one. Its values 4, 6, 8 and 44 differ from those
        // in the bad texts, so a value that slipped through would be noticed.
        write_file(playlist_file, "Format 2 No 1 en 1 as 4 mp 6 dx 8 ta 33,44; ti  1");
        ASSERT_TRUE(load_playlist_entry(false));
        write_file(playlist_file, c.text);
        EXPECT_FALSE(load_playlist_entry(false));
        // The show goes on with what it had.
        EXPECT_EQ(data::state().movie_style, 4);
        EXPECT_EQ(data::state().movie_number, 6);
        EXPECT_EQ(data::state().movie_width, 8);
        EXPECT_EQ(data::state().settings.transform_library, 44);
        // Just the list checks are skipped for this case; the four values checked above have to
        // stand here as well.
        if (c.text.find("en 0") != std::string::npos) continue;  // a valid entry, not shown
        EXPECT_EQ(data::state().playlist_item_count, 2);
        EXPECT_EQ(data::state().playlist_items[1], 44);
    }
    std::filesystem::remove(path(playlist_file));
    EXPECT_FALSE(load_playlist_entry(false));
    write_file(playlist_file, "Format 2 No 1 en 1 as 4 mp 6 dx 8 ta 33,44; ti  1");
    // The playlist is good again, so the failure comes from the configuration, where Actrec 2 lies
    // beyond Lastrec 1.
    write_file(supercfg_file, "Format 2; Actrec 2, Lastrec 1, Seconds 30, Once 1, Playmode 0;");
    EXPECT_FALSE(load_playlist_entry(false));
}

TEST_F(DataPlaylistTest, ParsingOddities) {
    // The expected entry lists its values in the order en, as, mp, dx, ti. In the first case ti 1
    // is therefore the last number, although it comes first in the text.
    const struct {
        const char* what;
        std::string text;
        PlaylistEntry entry;
        std::vector<int32_t> items;
    } cases[] = {
        {"keys in any order, blanks and signs",
         "Format\t 2 No 1 ti  1 dx +5 ta -3 , 4 ,\n7 ; mp 2 as 6 en 1",
         {1, 6, 2, 5, 1},
         {-3, 4, 7}},
        {"other No values are passed over",
         "Format 2 No 11 en 1 as 9 mp 9 dx 9 ta 9; ti  0 No 1 en 1 as 2 mp 3 dx 4 ta 6; ti  0",
         {1, 2, 3, 4, 0},
         {6}},
        {"a comma behind the list's ; belongs to what follows",
         "Format 2 No 1 en 1 as 1 mp 1 dx 0 ta 5; ti  0 No 2 ta 1,2; ti  0",
         {1, 1, 1, 0, 0},
         {5}},
        {"a key missing from an entry is taken from one behind it",
         "Format 2 No 1 en 1 as 1 mp 1 ta 5; ti  0 No 2 en 1 as 1 mp 1 dx 77 ta 1; ti  0",
         {1, 1, 1, 77, 0},
         {5}},
        {"only the first Format counts",
         "Format 2 No 1 en 1 as 1 mp 1 dx 0 ta 5; ti  0 Format 3",
         {1, 1, 1, 0, 0},
         {5}},
        {"a list item without digits is 0",
         "Format 2 No 1 en 1 as 1 mp 1 dx 0 ta x,5; ti  1",
         {1, 1, 1, 0, 1},
         {0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(playlist_file, c.text);
        PlaylistEntry e{};
        ASSERT_TRUE(read_playlist(1, false, &e));
        EXPECT_EQ(bytes_of(e), bytes_of(c.entry));
        // An ASSERT, because the loop below would otherwise compare list places that this reading
        // did not fill.
        ASSERT_EQ(data::state().playlist_item_count, int32_t(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(data::state().playlist_items[i], c.items[i]);
    }
}

TEST_F(DataPlaylistTest, IndexFieldsThatCannotTakeThreeCharactersStayAsTheyAre) {
    // The index is still read, so the load succeeds; just the rewriting is left out. Putting "  0"
    // over the first three digits of "1001" would leave "  01", which reads as 1, and over " 1;"
    // it would erase the semicolon.
    for (const std::string& text : {
             std::string("Format 2 No 1 en 1 as 1 mp 1 dx 0 ta 5,6; ti 1"),  // file ends
             std::string("Format 2 No 1 en 1 as 1 mp 1 dx 0 ta 5,6; ti1"),
             std::string("Format 2 No 1 en 1 as 1 mp 1 dx 0 ta 5,6; ti 1;\n"),  // " 1;"
             std::string("Format 2 No 1 en 1 as 1 mp 1 dx 0 ta 5,6; ti1001 "),  // four digits
             std::string("Format 2 No 1 en 1 as 1 mp 1 dx 0 ta 5,6; ti   "),    // no digit
         }) {
        SCOPED_TRACE(text);
        write_file(playlist_file, text);
        PlaylistEntry e;
        ASSERT_TRUE(read_playlist(1, true, &e));
        EXPECT_EQ(read_file(playlist_file), text);
    }
}

TEST_F(DataPlaylistTest, TestShowUsesItsItemAndShowsIt) {
    write_file(playlist_file, three_movies());
    write_supercfg(1, 3, 30, 1, 0);
    startup::state().test_show = true;
    startup::state().test_item = 42;
    // A lambda without captures can become a plain function pointer, and it can reach this
    // variable because it is static.
    static int32_t shown = -1;
    data::state().show_test_item = [](int32_t item) { shown = item; };
    ASSERT_TRUE(load_playlist_entry(false));
    // The playlist would have given 9. The test item replaces just the library item, while the
    // style still comes from the entry.
    EXPECT_EQ(data::state().settings.transform_library, 42);
    EXPECT_EQ(shown, 42);
    EXPECT_EQ(data::state().movie_style, 3);
}

TEST_F(DataPlaylistTest, NeverChangingMoviesDoNotRotateTheirItems) {
    write_file(playlist_file, three_movies());
    // With Seconds -1 and Once 0 the show stays on one movie, so its items do not rotate even when
    // the load asks for it. Turning Once on brings the rotation back.
    write_supercfg(1, 3, -1, 0, 0);
    ASSERT_TRUE(load_playlist_entry(true));
    EXPECT_EQ(read_file(playlist_file), three_movies());
    write_supercfg(1, 3, -1, 1, 0);
    ASSERT_TRUE(load_playlist_entry(true));
    EXPECT_EQ(read_file(playlist_file), three_movies("  2"));
}

// Movie changes

TEST_F(DataPlaylistTest, SequentialOrderAndArrowsWrap) {
    // Movie 4 is the last, so moving on wraps to 1, and a step of -1 from there wraps back to 4.
    write_supercfg(4, 4, 30, 0, 0);
    advance_movie();
    EXPECT_EQ(data::state().supercfg.Actrec, 1);
    startup::state().movie_step_request = -1;
    advance_movie();
    EXPECT_EQ(data::state().supercfg.Actrec, 4);
    // A step request counts once and is cleared when used; otherwise the following advance would
    // go backwards again.
    EXPECT_EQ(startup::state().movie_step_request, 0);
    startup::state().movie_step_request = +1;
    EXPECT_TRUE(movie_change_due());
    EXPECT_EQ(data::state().supercfg.Actrec, 1);
    // Reading the file back overwrites the state, so the next check sees what was saved and not
    // what was in memory.
    ASSERT_TRUE(load_supercfg());  // every change is saved
    EXPECT_EQ(data::state().supercfg.Actrec, 1);
}

TEST_F(DataPlaylistTest, RandomOrderNeverRepeatsTheCurrentMovie) {
    write_supercfg(1, 2, 30, 0, 1);
    for (int i = 0; i < 20; ++i) {
        const int32_t before = data::state().supercfg.Actrec;
        advance_movie();
        // With two movies the one that is not current is the sole choice: 3 - 1 = 2 and 3 - 2 = 1.
        EXPECT_EQ(data::state().supercfg.Actrec, 3 - before);
    }
    write_supercfg(3, 5, 30, 0, 1);
    std::set<int32_t> seen;
    // Four movies are open to each draw, so 300 draws are plenty to meet all five; a smaller
    // number would make the last check less dependable.
    for (int i = 0; i < 300; ++i) {
        const int32_t before = data::state().supercfg.Actrec;
        advance_movie();
        ASSERT_NE(data::state().supercfg.Actrec, before);
        ASSERT_GE(data::state().supercfg.Actrec, 1);
        ASSERT_LE(data::state().supercfg.Actrec, 5);
        seen.insert(data::state().supercfg.Actrec);
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(DataPlaylistTest, OnlyScreenSaversAndLargePreviewsChangeMovies) {
    // An interval of 0 makes a change due at once, so a false result below comes from the start
    // mode, the test show or the preview width.
    write_supercfg(1, 3, 0, 0, 0);
    // A preview counts as large from a width of 400, and the rows with 399 and 400 pin both sides
    // of that limit.
    const struct {
        StartMode mode;
        bool test;
        int32_t width;
        bool changes;
    } cases[] = {
        {StartMode::SaverShow, false, 0, true},     {StartMode::SaverShow, true, 0, false},
        {StartMode::WindowedShow, false, 0, false}, {StartMode::Preview, false, 399, false},
        {StartMode::Preview, false, 400, true},     {StartMode::ConfigureDialog, false, 800, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode) * 1000 + c.width + c.test);
        startup::state().start_mode = c.mode;
        startup::state().test_show = c.test;
        startup::state().preview_width = c.width;
        startup::state().movie_change_request = true;
        EXPECT_EQ(movie_change_due(), c.changes);
        // The request is used up even where changes are not permitted, so it cannot take effect
        // later.
        EXPECT_FALSE(startup::state().movie_change_request);
        startup::state().movie_step_request = 1;
        const int32_t before = data::state().supercfg.Actrec;
        EXPECT_EQ(movie_change_due(), c.changes);
        EXPECT_EQ(data::state().supercfg.Actrec != before, c.changes);
    }
}

TEST_F(DataPlaylistTest, ChangeRequestLoadsTheSameMovieAndOneMovieNeverChanges) {
    write_supercfg(2, 3, 0, 1, 0);
    // A change request means loading again, not moving on: the result is true while Actrec stays
    // 2.
    startup::state().movie_change_request = true;
    EXPECT_TRUE(movie_change_due());
    EXPECT_EQ(data::state().supercfg.Actrec, 2);
    // With a single movie there is nothing to change to, so the step request and the interval of 0
    // both have no effect.
    write_supercfg(1, 1, 0, 1, 0);
    startup::state().movie_step_request = 1;
    EXPECT_FALSE(movie_change_due());
    EXPECT_EQ(data::state().supercfg.Actrec, 1);
}

TEST_F(DataPlaylistTest, OnceAdvancesAtTheFirstFrameAndTheIntervalLoadsIt) {
    write_supercfg(1, 3, 30, 1, 0);
    // The start equals the clock's present time, so no part of the interval has passed at the
    // first check.
    data::state().movie_start_time = 5000;
    EXPECT_FALSE(movie_change_due());  // advanced and saved, the old movie stays on screen
    EXPECT_EQ(data::state().supercfg.Actrec, 2);
    ASSERT_TRUE(load_supercfg());
    EXPECT_EQ(data::state().supercfg.Actrec, 2);
    // One millisecond short of the 30 seconds there is still no change; the next advance reaches
    // exactly 30000 ms, which is enough.
    clock.advance_ms(29999);
    EXPECT_FALSE(movie_change_due());
    clock.advance_ms(1);
    EXPECT_TRUE(movie_change_due());  // loads movie 2 without moving on again
    EXPECT_EQ(data::state().supercfg.Actrec, 2);
    // No entry is loaded in this test, so it sets the start time that a load would record: 5000 +
    // 30000. The Once step is over by then, so this interval moves on to movie 3.
    data::state().movie_start_time = 35000;
    clock.advance_ms(30000);
    EXPECT_TRUE(movie_change_due());
    EXPECT_EQ(data::state().supercfg.Actrec, 3);
}

TEST_F(DataPlaylistTest, IntervalsNeverAndZeroAndClockBeforeTheStart) {
    // Seconds -1 means that no interval runs out, however far the clock moves.
    write_supercfg(1, 3, -1, 1, 0);
    data::state().movie_start_time = 5000;
    clock.advance_ms(1000000);
    EXPECT_FALSE(movie_change_due());  // the Once step still happens
    EXPECT_EQ(data::state().supercfg.Actrec, 2);
    EXPECT_FALSE(movie_change_due());
    EXPECT_EQ(data::state().supercfg.Actrec, 2);

    // A skip left over from the Once step would swallow one of the two moves below and end at
    // movie 2 instead of 3.
    data::state().once_done = data::state().skip_next_advance = false;  // a new show
    write_supercfg(1, 3, 0, 0, 0);
    EXPECT_TRUE(movie_change_due());
    EXPECT_TRUE(movie_change_due());
    EXPECT_EQ(data::state().supercfg.Actrec, 3);

    write_supercfg(1, 3, 5, 0, 0);
    data::state().movie_start_time =
        clock_ms() + 100000;  // a start "after" now counts as no time passed
    EXPECT_FALSE(movie_change_due());
}

TEST_F(DataPlaylistTest, MangledFilesNeverGrowOrChangeMoreThanOneIndexField) {
    // Every cut of a good file, then random damage; a reading may rewrite three characters of
    // one index field and nothing else.
    const std::string good = three_movies();
    std::vector<std::string> texts;
    // Counting up to and including the full size adds the empty file, each cut and the undamaged
    // text.
    for (size_t n = 0; n <= good.size(); ++n)
        texts.push_back(good.substr(0, n));
    // A fixed seed repeats the same damage in each run. The standard lays down the engine's
    // numbers, and plain remainders are used because the library's distributions may differ
    // between platforms.
    std::mt19937 random(12345);
    const char alphabet[] = "0123456789 -+,;tiNoFormatenasmpdx\n";
    for (int i = 0; i < 1500; ++i) {
        std::string text = good;
        // Counting down from 0 to 3 to zero gives one to four edits.
        for (int k = int(random() % 4); k >= 0; --k) {
            size_t at = random() % text.size();
            switch (random() % 3) {
                case 0:
                    // One is taken off the size to leave out the terminating zero of the array.
                    text[at] = alphabet[random() % (sizeof alphabet - 1)];
                    break;
                case 1:
                    // An erase that reaches past the end is cut off there, so it is valid at the
                    // last character too.
                    text.erase(at, 1 + random() % 3);
                    break;
                default:
                    text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
            }
            // The next edit takes a remainder by the text's size, which must not be zero.
            if (text.empty()) text = "ti";
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        write_file(playlist_file, text);
        PlaylistEntry e;
        // The length picks entry 1, 2 or 3. The result is ignored because damaged text may be read
        // or refused; what counts is the file afterwards.
        read_playlist(int32_t(text.size() % 3) + 1, true, &e);
        const std::string after = read_file(playlist_file);
        ASSERT_EQ(after.size(), text.size()) << text;
        // The equal part at the front and the equal part at the back are stripped, which leaves
        // the changed range from first up to, but not including, last.
        size_t first = 0;
        while (first < text.size() && text[first] == after[first])
            ++first;
        size_t last = text.size();
        // Stopping at first keeps the range from turning negative, and an unchanged file ends with
        // last equal to first.
        while (last > first && text[last - 1] == after[last - 1])
            --last;
        if (last > first) {
            // The change lies inside the three characters behind one "ti".
            bool inside_a_field = false;
            for (size_t ti = text.find("ti"); ti != std::string::npos;
                 ti = text.find("ti", ti + 1)) {
                // With "ti" at 50 the field covers 52 to 54, so first has to be at least 52 and
                // last at most 55. The search tries each "ti", since damage can create more of
                // them.
                if (first >= ti + 2 && last <= ti + 5) inside_a_field = true;
            }
            ASSERT_TRUE(inside_a_field) << text << "\n" << after;
        }
        // The count has to stay within the list's bounds after a failed reading as well.
        ASSERT_GE(data::state().playlist_item_count, 0);
        ASSERT_LE(data::state().playlist_item_count, max_playlist_items);
    }
}
