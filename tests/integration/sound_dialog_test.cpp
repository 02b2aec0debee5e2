// The sound configuration dialog end to end: cfxsound without words on an X server of its own
// (Xvfb with openbox), driven with xdotool at the places of template 1000 in dialog units, with
// the generator it starts playing into OpenAL Soft's wave-file back end. The program is the test
// build of cfxsound, whose dialog reports its controls and whose generator its level.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

#include "platform/core/process.h"
#include "platform/ui/dialog.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "sound/sound_dialog.h"
#include "tests/sound/sound_test_support.h"

namespace {

constexpr const char* window_class = "Chromaflux Sound system window class";
constexpr const char* window_title = "Chromaflux Sound system window title";

template <class Condition>
bool wait_for(Condition condition, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

std::string text_of(const std::string& path) {
    auto bytes = read_file_bytes(path);
    return {bytes.begin(), bytes.end()};
}

const ControlTemplate& control(int id) {
    for (int i = 0; i < sound_dialog_template.control_count; ++i) {
        if (sound_dialog_template.controls[i].id == id) return sound_dialog_template.controls[i];
    }
    throw std::out_of_range("no such control");
}

// The fields of the 72-byte record a test looks at.
struct Record {
    std::vector<uint8_t> bytes;
    uint32_t created_time() const { return u32(28); }
    double sound_volume() const { return f64(36); }
    uint32_t sound_channals() const { return u32(44); }
    uint32_t u32(size_t at) const {
        uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    }
    double f64(size_t at) const {
        double v;
        std::memcpy(&v, &bytes[at], 8);
        return v;
    }
};

class SoundDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(pack.path().empty());
        ASSERT_EQ(mkdir(pack.file("run").c_str(), 0700), 0);
        setenv("XDG_RUNTIME_DIR", pack.file("run").c_str(), 1);
        program = pack.file("cfxsound");
        std::filesystem::copy_file(OBSERVED_SOUND_PLAYER, program);
        std::ofstream(pack.file("alsoft.conf"))
            << "[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\n"
               "frequency = 44100\n[wave]\nfile = "
            << pack.file("out.wav") << "\n";
        setenv("ALSOFT_CONF", pack.file("alsoft.conf").c_str(), 1);
        setenv("CFXSOUND_TEST_STATUS_FILE", pack.file("status").c_str(), 1);
        write_bank(pack.path(), 0, make_sine_wav(44100, 44100, {441}));
        start_x();
    }
    void TearDown() override {
        for (Process* process : {&dialog, &second_dialog}) {
            if (process->pid <= 0) continue;
            kill(process->pid, SIGKILL);
            wait_process(*process, 5000);
        }
        // The generator the dialog started is no child of ours.
        for (int look = 0; look < 500; ++look) {
            WindowHandle left = find_window(window_class, window_title);
            if (!left) break;
            kill(pid_t(window_process(left)), SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (const char* server : {"wm.pid", "xvfb.pid"}) {
            pid_t pid = std::atoi(text_of(pack.file(server)).c_str());
            if (pid > 0) kill(pid, SIGTERM);
        }
        unsetenv("DISPLAY");
    }

    void start_x() {
        const std::string shell = "Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>'" +
                                  pack.file("display") + "' 2>/dev/null & echo $! >'" +
                                  pack.file("xvfb.pid") + "'";
        ASSERT_EQ(std::system(shell.c_str()), 0);
        ASSERT_TRUE(wait_for(
            [&] { return text_of(pack.file("display")).find('\n') != std::string::npos; }, 15000));
        std::string number = text_of(pack.file("display"));
        number.resize(number.find('\n'));
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // openbox runs its start-up command only once it manages windows.
        const std::string wm = "openbox --sm-disable --startup \"touch '" + pack.file("wm-ready") +
                               "'\" >/dev/null 2>&1 & echo $! >'" + pack.file("wm.pid") + "'";
        ASSERT_EQ(std::system(wm.c_str()), 0);
        ASSERT_TRUE(
            wait_for([&] { return std::filesystem::exists(pack.file("wm-ready")); }, 30000));
    }

    // Opens a dialog that reports to the file of that name, and waits until it reports its
    // controls.
    void open_dialog() { open_dialog(dialog, "dialog"); }
    void open_dialog(Process& process, const std::string& reports) {
        std::filesystem::remove(pack.file(reports));
        setenv("CFXSOUND_TEST_DIALOG_FILE", pack.file(reports).c_str(), 1);
        ASSERT_TRUE(start_process({program}, &process));
        ASSERT_TRUE(wait_for([&] { return report(reports).count("2017") == 1; }, 15000));
    }
    int dialog_exit() { return dialog_exit(dialog); }
    int dialog_exit(Process& process) {
        int code = -1;
        if (wait_process(process, 10000, &code) != WaitResult::ended) return -2;
        process.pid = -1;
        return code;
    }

    // A dialog's last report: the first word of each line, and the rest.
    std::map<std::string, std::string> report(const std::string& reports = "dialog") {
        std::map<std::string, std::string> lines;
        std::istringstream in(text_of(pack.file(reports)));
        std::string line;
        while (std::getline(in, line)) {
            size_t space = line.find(' ');
            if (space != std::string::npos) lines[line.substr(0, space)] = line.substr(space + 1);
        }
        return lines;
    }
    std::string value_label(int slider_id, const std::string& reports = "dialog") {
        std::string line = report(reports)[std::to_string(slider_id)];
        return line.substr(line.find(' ') + 1);
    }

    // The centre of a control on the screen: its template place in dialog units, in pixels by
    // the dialog's base units, from the dialog's client origin.
    void click(int id, const std::string& reports = "dialog") {
        std::istringstream origin(report(reports)["origin"]), units(report(reports)["units"]);
        int ox = 0, oy = 0, bx = 0, by = 0;
        origin >> ox >> oy;
        units >> bx >> by;
        const ControlTemplate& c = control(id);
        int x = ox + (c.x + c.width / 2) * bx / 4;
        int y = oy + (c.y + c.height / 2) * by / 8;
        // A synchronous move waits until the pointer has moved, so it starts from elsewhere: a
        // click where the last one was (OK of one dialog, then of the next) would wait in vain.
        xdotool("mousemove 0 0 mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                " click 1");
    }
    void xdotool(const std::string& arguments) {
        EXPECT_EQ(std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()), 0)
            << arguments;
    }
    // Puts a slider at a position with the keyboard: a click gives it the focus, Home takes it
    // to its minimum, then one Right a step.
    void move_slider(int id, int steps_from_minimum, const std::string& reports = "dialog") {
        click(id, reports);
        std::string keys = "key --delay 15 Home";
        for (int i = 0; i < steps_from_minimum; ++i)
            keys += " Right";
        xdotool(keys);
    }
    Record settings_file() { return Record{read_file_bytes(pack.file("cfxsoundcfg.bin"))}; }

    TempFolder pack;
    std::string program;
    Process dialog, second_dialog;
};

TEST_F(SoundDialog, DefaultSettingsOpenAsTheirLabelsSay) {
    open_dialog();
    auto lines = report();
    EXPECT_EQ(lines["2001"], "1");  // main switch on
    EXPECT_EQ(lines["2002"], "1");  // effects on
    EXPECT_EQ(value_label(2010), "50 %");
    EXPECT_EQ(value_label(2013), "2");
    EXPECT_EQ(value_label(2016), "1000");
    EXPECT_EQ(value_label(2017), "+0");
    // The discord slider's ends.
    click(2017);
    xdotool("key Home");
    EXPECT_TRUE(wait_for([&] { return value_label(2017) == "-500"; }, 3000)) << value_label(2017);
    xdotool("key End");
    EXPECT_TRUE(wait_for([&] { return value_label(2017) == "+1000"; }, 3000)) << value_label(2017);
    xdotool("key Escape");
    EXPECT_EQ(dialog_exit(), 0);
}

TEST_F(SoundDialog, AVolumeSavedWithOkOpensAgainAtTheSamePlace) {
    open_dialog();
    move_slider(2010, 29);
    ASSERT_TRUE(wait_for([&] { return value_label(2010) == "29 %"; }, 5000)) << value_label(2010);
    click(IDOK);
    EXPECT_EQ(dialog_exit(), 0);
    EXPECT_DOUBLE_EQ(settings_file().sound_volume(), 0.29);

    // 0.29 × 100 is just below 29: the place is the nearest position, not the truncated one.
    open_dialog();
    EXPECT_EQ(value_label(2010), "29 %");
    xdotool("key Escape");
    EXPECT_EQ(dialog_exit(), 0);
}

TEST_F(SoundDialog, CancelLeavesTheFileAsItWasAndDefaultsKeepItsStamp) {
    open_dialog();
    const std::vector<uint8_t> before = settings_file().bytes;
    ASSERT_EQ(before.size(), 72u);
    move_slider(2010, 80);
    move_slider(2013, 5);
    click(effects_box_id);
    ASSERT_TRUE(wait_for([&] { return report()["2002"] == "0"; }, 3000));
    xdotool("key Escape");
    EXPECT_EQ(dialog_exit(), 0);
    EXPECT_EQ(settings_file().bytes, before);

    // Defaults write the defaults at once, with the stamp of the file.
    auto edited = before;
    const uint32_t stamp = 123456;
    const double volume = 0.8;
    std::memcpy(&edited[28], &stamp, 4);
    std::memcpy(&edited[36], &volume, 8);
    write_file_bytes(pack.file("cfxsoundcfg.bin"), edited);
    open_dialog();
    EXPECT_EQ(value_label(2010), "80 %");
    click(defaults_button_id);
    ASSERT_TRUE(wait_for([&] { return value_label(2010) == "50 %"; }, 3000));
    xdotool("key Escape");  // Cancel: the defaults are saved already
    EXPECT_EQ(dialog_exit(), 0);
    EXPECT_EQ(settings_file().created_time(), stamp);
    EXPECT_EQ(settings_file().sound_volume(), 0.5);
}

// The left channel's level over the last `seconds` of what the generator wrote.
double recent_left_rms(const std::string& wav_path, double seconds) {
    Wav wav = read_wav(wav_path);
    if (wav.channels != 2 || wav.rate <= 0) return -1;
    size_t frames = wav.samples.size() / 2;
    size_t span = size_t(seconds * wav.rate);
    if (frames < span) return -1;
    return channel_rms(wav.samples, 0, frames - span, frames);
}

TEST_F(SoundDialog, AfterApplyTheRunningGeneratorPlaysAtTheNewVolume) {
    open_dialog();
    ASSERT_TRUE(wait_for([] { return find_window(window_class, window_title) != 0; }, 5000));
    WindowHandle generator = find_window(window_class, window_title);
    // Somebody watches, as a show would: keep-alives every 50 ms while the test waits.
    auto watched_for = [&](int ms) {
        for (int waited = 0; waited < ms; waited += 50) {
            post_message(generator, WM_APP + 2, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    watched_for(2500);  // faded in
    ASSERT_EQ(text_of(pack.file("status")).substr(0, 5), "2 100");
    watched_for(500);
    // A 0.5 sine, hard left on channel 0, at volume 0.5 of the mix's headroom 0.3.
    const double sine_rms = 0.3 * 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(recent_left_rms(pack.file("out.wav"), 0.3), 0.5 * sine_rms, 0.004);

    move_slider(2010, 20);
    ASSERT_TRUE(wait_for([&] { return value_label(2010) == "20 %"; }, 5000));
    click(apply_button_id);
    watched_for(1500);
    EXPECT_NEAR(recent_left_rms(pack.file("out.wav"), 0.3), 0.2 * sine_rms, 0.004);
    EXPECT_EQ(wait_process(dialog, 0), WaitResult::timed_out);  // Apply keeps the dialog open
    xdotool("key Escape");
    EXPECT_EQ(dialog_exit(), 0);
}

// A folder in the settings file's place refuses every save, for root too, where a read-only pack
// would not. A failed save goes unnoticed: OK still ends the dialog, Apply leaves it working, and
// what it shows is saved once the file can be written again.
TEST_F(SoundDialog, ASaveThatFailsLeavesTheDialogUsableAndLosesNothing) {
    const std::string file = pack.file("cfxsoundcfg.bin");
    auto block_the_file = [&] {
        std::filesystem::remove_all(file);
        std::filesystem::create_directories(file + "/kept");
    };
    open_dialog();
    block_the_file();
    move_slider(2010, 30);
    ASSERT_TRUE(wait_for([&] { return value_label(2010) == "30 %"; }, 5000)) << value_label(2010);
    click(apply_button_id);
    move_slider(2013, 3);
    EXPECT_TRUE(wait_for([&] { return value_label(2013) == "4"; }, 5000)) << value_label(2013);
    EXPECT_EQ(wait_process(dialog, 0), WaitResult::timed_out);
    EXPECT_TRUE(std::filesystem::is_directory(file + "/kept"));
    std::filesystem::remove_all(file);
    click(apply_button_id);
    ASSERT_TRUE(wait_for([&] { return settings_file().bytes.size() == 72; }, 5000));
    EXPECT_DOUBLE_EQ(settings_file().sound_volume(), 0.30);
    EXPECT_EQ(settings_file().sound_channals(), 4u);

    // OK with the file blocked ends the dialog as a saved OK does.
    block_the_file();
    click(IDOK);
    EXPECT_EQ(dialog_exit(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(file + "/kept"));

    // Opened with the file blocked from the start: the defaults, and OK ends it.
    open_dialog();
    EXPECT_EQ(value_label(2010), "50 %");
    click(IDOK);
    EXPECT_EQ(dialog_exit(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(file + "/kept"));
    // No half-written replacement is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(pack.path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// Two dialogs at once, each with a report of its own: both work, every save replaces the whole
// file (a reader never sees part of one), and the last OK has the last word.
TEST_F(SoundDialog, TwoDialogsAtOnceBothWorkAndTheLastOkWins) {
    open_dialog();
    open_dialog(second_dialog, "second");
    // Side by side, so that a click meant for one never lands on the other.
    xdotool("search --sync --all --onlyvisible --pid " + std::to_string(second_dialog.pid) +
            " --name 'CFX Sound Configure' windowmove 300 400");
    const std::string first_origin = report()["origin"];
    ASSERT_TRUE(wait_for([&] { return report("second")["origin"] != first_origin; }, 5000));

    std::atomic<bool> reading{true};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        while (reading) {
            const auto bytes = read_file_bytes(pack.file("cfxsoundcfg.bin"));
            if (bytes.size() != 72 || Record{bytes}.u32(0) != 1) ++torn;
            ++reads;
        }
    });
    for (int round = 0; round < 3; ++round) {
        move_slider(2010, 20 + round, "dialog");
        click(apply_button_id, "dialog");
        move_slider(2010, 70 + round, "second");
        click(apply_button_id, "second");
    }
    EXPECT_TRUE(wait_for([&] { return value_label(2010) == "22 %"; }, 5000)) << value_label(2010);
    EXPECT_TRUE(wait_for([&] { return value_label(2010, "second") == "72 %"; }, 5000))
        << value_label(2010, "second");
    click(IDOK, "second");
    EXPECT_EQ(dialog_exit(second_dialog), 0);
    EXPECT_DOUBLE_EQ(settings_file().sound_volume(), 0.72);
    EXPECT_EQ(wait_process(dialog, 0), WaitResult::timed_out);
    click(IDOK);
    EXPECT_EQ(dialog_exit(), 0);
    reading = false;
    reader.join();
    EXPECT_DOUBLE_EQ(settings_file().sound_volume(), 0.22);
    EXPECT_GT(reads, 100);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

}  // namespace
