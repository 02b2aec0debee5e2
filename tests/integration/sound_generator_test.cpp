// The real cfxsound in its three modes, steered the way cfxplayer steers it: posted keep-alive,
// stop, reload and quit messages. Each test runs a private copy of the program in its own pack
// folder, with its own message folder, so that parallel tests never find each other's
// generator. Sound goes to OpenAL Soft's wave-file back end; the program is the test build of
// cfxsound, whose generator reports its fade state through a status file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/core/process.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "tests/sound/sound_test_support.h"

namespace {

constexpr const char* window_class = "Chromaflux Sound system window class";
constexpr const char* window_title = "Chromaflux Sound system window title";

struct Status {
    int state = -1, level = -1, playing = -1;
};

// The 72-byte settings record with the fields a test changes.
std::vector<uint8_t> settings_record(int32_t stay_running, int32_t enable_master,
                                     double volume = 0.5, int32_t channels = 2) {
    std::vector<uint8_t> record(72, 0);
    auto put32 = [&](size_t at, int32_t v) { std::memcpy(&record[at], &v, 4); };
    auto put64 = [&](size_t at, double v) { std::memcpy(&record[at], &v, 8); };
    put32(0, 1);
    put32(4, stay_running);
    put32(8, 1);
    put32(12, enable_master);
    put32(16, 1);
    put32(20, 1);
    put64(36, volume);
    put32(44, channels);
    put64(48, 1.0);
    put64(56, 1.0);
    return record;
}

class SoundGenerator : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(pack.path().empty());
        const auto run = pack.file("run");
        ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        program = pack.file("cfxsound");
        std::filesystem::copy_file(OBSERVED_SOUND_PLAYER, program);
        const auto conf = pack.file("alsoft.conf");
        std::ofstream(conf) << "[general]\ndrivers = wave\nsample-type = int16\n[wave]\nfile = "
                            << pack.file("out.wav") << "\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("CFXSOUND_TEST_STATUS_FILE", pack.file("status").c_str(), 1);
        write_bank(pack.path(), 0, make_sine_wav(22050, 22050, {441}));
    }
    void TearDown() override {
        if (generator.pid > 0) {
            kill(generator.pid, SIGKILL);
            wait_process(generator, 5000);
        }
        // A generator that a mode started on its own is no child of ours, and with its settings
        // asking it to stay it would run on forever after a failed test: it is ended too.
        for (int look = 0; look < 500; ++look) {
            WindowHandle left = find_window(window_class, window_title);
            if (!left) break;
            kill(pid_t(window_process(left)), SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        unsetenv("CFXSOUND_TEST_SILENCE_LIMIT_S");
    }

    void start_generator() {
        ASSERT_TRUE(start_process({program, "gen"}, &generator));
        ASSERT_TRUE(wait_for([&] { return find_window(window_class, window_title) != 0; }, 10000));
        window = find_window(window_class, window_title);
    }
    int run(const std::vector<std::string>& argv, uint32_t timeout_ms = 10000) {
        Process process;
        if (!start_process(argv, &process)) return -1;
        int code = -1;
        if (wait_process(process, timeout_ms, &code) != WaitResult::ended) {
            kill(process.pid, SIGKILL);
            wait_process(process, 5000);
            return -2;
        }
        return code;
    }
    int generator_exit(uint32_t timeout_ms) {
        int code = -1;
        if (wait_process(generator, timeout_ms, &code) != WaitResult::ended) return -2;
        generator.pid = -1;
        return code;
    }
    Status status() {
        Status s;
        auto bytes = read_file_bytes(pack.file("status"));
        std::istringstream(std::string(bytes.begin(), bytes.end())) >> s.state >> s.level >>
            s.playing;
        return s;
    }
    template <class Condition>
    static bool wait_for(Condition condition, int timeout_ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }
    void post(uint32_t message) { EXPECT_TRUE(post_message(window, message, 0, 0)); }

    TempFolder pack;
    std::string program;
    Process generator;
    WindowHandle window = 0;
};

}  // namespace

TEST_F(SoundGenerator, KeepAlivesFadeInAStopFadesOutAndQuitModeEndsIt) {
    start_generator();
    ASSERT_TRUE(wait_for([&] { return status().playing == 2; }, 5000));
    EXPECT_EQ(status().state, 0);
    EXPECT_EQ(status().level, 0);

    // A show's keep-alive every 100 ms: the level climbs through the fade to 100.
    int lowest_rising = 101;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2600);
    while (std::chrono::steady_clock::now() < until) {
        post(WM_APP + 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Status s = status();
        if (s.level > 0 && s.level < 100) lowest_rising = std::min(lowest_rising, s.level);
    }
    post(WM_APP + 2);
    ASSERT_TRUE(wait_for([&] { return status().level == 100; }, 2000));
    EXPECT_EQ(status().state, 2);
    EXPECT_LT(lowest_rising, 60);  // it went through the middle of the fade, not straight up

    // Stop: back to silence within about a second, through the levels in between.
    post(WM_APP + 3);
    bool saw_fading = wait_for([&] { return status().state == 3; }, 1000);
    EXPECT_TRUE(saw_fading);
    EXPECT_TRUE(wait_for([&] { return status().state == 0 && status().level == 0; }, 2500));
    EXPECT_EQ(status().playing, 2);  // silent, but still playing at level 0

    // Two words ask the running generator to end.
    EXPECT_EQ(run({program, "a", "b"}), 0);
    EXPECT_EQ(generator_exit(5000), 3);
    EXPECT_EQ(find_window(window_class, window_title), 0u);
}

TEST_F(SoundGenerator, SignalsEndItLikeAQuitMessage) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ASSERT_NO_FATAL_FAILURE(start_generator());
        ASSERT_GT(generator.pid, 0);
        kill(generator.pid, signal);
        EXPECT_EQ(generator_exit(5000), 3) << signal;
        EXPECT_EQ(find_window(window_class, window_title), 0u) << signal;
    }
}

TEST_F(SoundGenerator, WithoutStayRunningItEndsAfterItsSilence) {
    write_file_bytes(pack.file("cfxsoundcfg.bin"), settings_record(0, 1));
    setenv("CFXSOUND_TEST_SILENCE_LIMIT_S", "1", 1);
    start_generator();
    // Silence is timed from the end of a show, not from the start.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_EQ(wait_process(generator, 0), WaitResult::timed_out);
    post(WM_APP + 2);
    ASSERT_TRUE(wait_for([&] { return status().state == 1; }, 2000));
    post(WM_APP + 3);
    ASSERT_TRUE(wait_for([&] { return status().state == 0; }, 2500));
    // More than one whole second of silence ends it.
    EXPECT_EQ(generator_exit(5000), 3);
}

TEST_F(SoundGenerator, ReloadWithTheMasterSwitchOffStopsTheChannels) {
    start_generator();
    ASSERT_TRUE(wait_for([&] { return status().playing == 2; }, 5000));
    write_file_bytes(pack.file("cfxsoundcfg.bin"), settings_record(1, 0));
    post(WM_APP + 1);
    EXPECT_TRUE(wait_for([&] { return status().playing == 0; }, 3000));
    EXPECT_EQ(wait_process(generator, 200), WaitResult::timed_out);  // still running

    write_file_bytes(pack.file("cfxsoundcfg.bin"), settings_record(1, 1));
    post(WM_APP + 1);
    EXPECT_TRUE(wait_for([&] { return status().playing == 2; }, 3000));
    post(WM_APP + 4);
    EXPECT_EQ(generator_exit(5000), 3);
}

TEST_F(SoundGenerator, TheShippedProgramReadsNoTestVariable) {
    std::filesystem::copy_file(CFX_BINARY_DIR "/sound/cfxsound", program,
                               std::filesystem::copy_options::overwrite_existing);
    write_file_bytes(pack.file("cfxsoundcfg.bin"), settings_record(0, 1));
    setenv("CFXSOUND_TEST_SILENCE_LIMIT_S", "0", 1);
    start_generator();
    post(WM_APP + 2);
    post(WM_APP + 3);
    // A test build would have written its status and ended after its silence by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_FALSE(std::filesystem::exists(pack.file("status")));
    EXPECT_EQ(wait_process(generator, 0), WaitResult::timed_out);
    post(WM_APP + 4);
    EXPECT_EQ(generator_exit(5000), 3);
}

// Runs the program through the shell with its standard output and error into files of the
// pack; the exit code, or -1.
int run_captured(const std::string& command, const TempFolder& pack) {
    int status = std::system(
        (command + " >'" + pack.file("stdout") + "' 2>'" + pack.file("stderr") + "'").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string text_of(const std::string& path) {
    auto bytes = read_file_bytes(path);
    return {bytes.begin(), bytes.end()};
}

TEST_F(SoundGenerator, WithoutASoundDeviceItSaysSoOnceUnlessAskedForTheLibrariesReports) {
    // ALSA with an empty configuration knows no device, on any machine.
    write_file_bytes(pack.file("asound.conf"), {});
    setenv("ALSA_CONFIG_PATH", pack.file("asound.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "alsa", 1);
    struct Case {
        const char* what;
        std::string command;
        bool library_reports;
    } cases[] = {
        {"quiet", "'" + program + "' gen", false},
        {"-v", "'" + program + "' -v gen", true},
        {"CFXSOUND_VERBOSE=1", "CFXSOUND_VERBOSE=1 '" + program + "' gen", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_captured(c.command, pack), 2) << c.what;
        const std::string error = text_of(pack.file("stderr"));
        const std::string own = "cfxsound: exit 2: there is no sound device";
        EXPECT_NE(error.find(own), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find("ALSA lib") != std::string::npos, c.library_reports) << c.what;
        EXPECT_EQ(error.find("AL lib") != std::string::npos, c.library_reports) << c.what;
        if (!c.library_reports) {
            EXPECT_EQ(error.find('\n'), error.size() - 1) << error;  // one line
        }
    }
    unsetenv("ALSOFT_DRIVERS");
    unsetenv("ALSA_CONFIG_PATH");
}

TEST_F(SoundGenerator, HelpPrintsTheUsageAndDoesNothingElse) {
    EXPECT_EQ(run_captured("'" + program + "' --help", pack), 0);
    EXPECT_EQ(text_of(pack.file("stdout")).rfind("usage: cfxsound", 0), 0u);
    EXPECT_EQ(text_of(pack.file("stderr")), "");
    EXPECT_FALSE(std::filesystem::exists(pack.file("cfxsoundcfg.bin")));
    EXPECT_EQ(find_window(window_class, window_title), 0u);
}

TEST_F(SoundGenerator, AGeneratorNoPlayerCouldReachEndsAtOnce) {
    // The link folder open to others, as another user could have left it.
    const auto link = pack.file("run") + "/cfx9pack";
    ASSERT_EQ(mkdir(link.c_str(), 0700), 0);
    ASSERT_EQ(chmod(link.c_str(), 0755), 0);
    EXPECT_EQ(run_captured("timeout 10 '" + program + "' gen", pack), 1) << "124: it ran on";
    EXPECT_NE(text_of(pack.file("stderr")).find("cfxsound: exit 1: the message link folder"),
              std::string::npos)
        << text_of(pack.file("stderr"));
}

TEST_F(SoundGenerator, OneGeneratorPlaysForTheUserAndAnotherStartedAsItQuitsTakesOver) {
    start_generator();
    // A second one, as a player started it that looked before the first could be found, ends
    // at once; the first plays on and is the one found.
    EXPECT_EQ(run_captured("timeout 10 '" + program + "' gen", pack), 0) << "124: it ran on";
    EXPECT_EQ(text_of(pack.file("stderr")),
              "cfxsound: exit 0: another generator already plays for this user\n");
    EXPECT_EQ(wait_process(generator, 0), WaitResult::timed_out);
    EXPECT_EQ(find_window(window_class, window_title), window);

    // One started while the first is on its way out is not turned away by it.
    post(WM_APP + 4);
    Process successor;
    ASSERT_TRUE(start_process({program, "gen"}, &successor));
    EXPECT_EQ(generator_exit(5000), 3);
    EXPECT_TRUE(wait_for(
        [&] {
            return window_process(find_window(window_class, window_title)) ==
                   uint32_t(successor.pid);
        },
        5000));
    // The successor's own number: wait_process forgets it once the process is reaped, and a
    // signal to -1 would reach every process there is.
    const pid_t successor_pid = successor.pid;
    ASSERT_GT(successor_pid, 0);
    ASSERT_EQ(wait_process(successor, 0), WaitResult::timed_out) << "the successor ended";
    kill(successor_pid, SIGTERM);
    EXPECT_EQ(wait_process(successor, 5000), WaitResult::ended);
}

TEST_F(SoundGenerator, EveryEndOfTheGeneratorWritesItsCodeAndReason) {
    ASSERT_EQ(
        std::system(("'" + program + "' gen 2>'" + pack.file("generator_stderr") + "' &").c_str()),
        0);
    ASSERT_TRUE(wait_for([&] { return find_window(window_class, window_title) != 0; }, 10000));
    window = find_window(window_class, window_title);
    post(WM_APP + 4);
    ASSERT_TRUE(wait_for([&] { return find_window(window_class, window_title) == 0; }, 5000));
    EXPECT_TRUE(wait_for(
        [&] {
            return text_of(pack.file("generator_stderr")) == "cfxsound: exit 3: asked to quit\n";
        },
        5000))
        << text_of(pack.file("generator_stderr"));

    // A bank no decoder recognises: the line names its file.
    write_bank(pack.path(), 4, std::vector<uint8_t>(3000, 0x5A));
    EXPECT_EQ(run_captured("'" + program + "' gen", pack), 2);
    EXPECT_EQ(text_of(pack.file("stderr")), "cfxsound: exit 2: sample bank " +
                                                pack.file("datas.4") +
                                                " holds no sound that can be played\n");
}

TEST_F(SoundGenerator, SettingsChangeOverWithoutAClick) {
    write_file_bytes(pack.file("cfxsoundcfg.bin"), settings_record(1, 1));
    start_generator();
    auto watched_for = [&](int ms) {
        for (int waited = 0; waited < ms; waited += 50) {
            post(WM_APP + 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    watched_for(2500);
    ASSERT_EQ(status().level, 100);
    struct Change {
        const char* what;
        int32_t master;
        double volume;
        int32_t channels;
    } changes[] = {
        {"volume alone", 1, 0.9, 2},         {"channels and volume", 1, 0.7, 5},
        {"main switch off", 0, 0.7, 5},      {"main switch on", 1, 0.7, 5},
        {"back to two channels", 1, 0.7, 2},
    };
    for (const Change& c : changes) {
        write_file_bytes(pack.file("cfxsoundcfg.bin"),
                         settings_record(1, c.master, c.volume, c.channels));
        post(WM_APP + 1);
        watched_for(600);
        EXPECT_EQ(status().playing, c.master ? c.channels : 0) << c.what;
    }
    // What was written before the end, which cuts the sound off.
    const size_t written = size_t(std::filesystem::file_size(pack.file("out.wav")));
    post(WM_APP + 4);
    ASSERT_EQ(generator_exit(5000), 3);

    // The loudest a 441 Hz sine of 0.5 can step from one sample to the next at volume 0.9 of
    // the mix's headroom 0.3 is about 0.0085; a channel cut or restarted mid-wave steps by
    // up to its whole amplitude.
    Wav wav = read_wav(pack.file("out.wav"));
    ASSERT_EQ(wav.channels, 2);
    ASSERT_GT(wav.samples.size(), size_t(44100 * 2 * 4));
    const size_t before_end = std::min(wav.samples.size(), (written - 100) / 2);
    double largest_step = 0;
    size_t at = 0;
    for (size_t i = 2; i < before_end; ++i) {
        double step = std::fabs(wav.samples[i] - wav.samples[i - 2]);
        if (step > largest_step) {
            largest_step = step;
            at = i;
        }
    }
    EXPECT_LT(largest_step, 0.015)
        << "at " << double(at / 2) / 44100 << " s of " << double(before_end / 2) / 44100 << " s";
}

TEST_F(SoundGenerator, ExitCodesOfTheModes) {
    // Quit mode with no generator running does nothing and succeeds, without opening the
    // audio device (which would have made the wave back end's file).
    EXPECT_EQ(run({program, "x", "y", "z"}), 0);
    EXPECT_FALSE(std::filesystem::exists(pack.file("out.wav")));
    // A default settings file of 72 bytes is left behind by any mode.
    EXPECT_EQ(std::filesystem::file_size(pack.file("cfxsoundcfg.bin")), 72u);

    // A bank no decoder recognises: the channels cannot be set up.
    write_bank(pack.path(), 4, std::vector<uint8_t>(3000, 0x5A));
    EXPECT_EQ(run({program, "gen"}), 2);
    std::filesystem::remove(pack.file("datas.4"));

    // No audio device at all, with a bank to play.
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    EXPECT_EQ(run({program, "gen"}), 2);
    unsetenv("ALSOFT_DRIVERS");

    // Configuration mode starts a generator; with no display for its dialog it ends at once.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(run({program}), 1);
    EXPECT_NE(find_window(window_class, window_title), 0u);
    EXPECT_EQ(run({program, "stop", "now"}), 0);
    EXPECT_TRUE(wait_for([&] { return find_window(window_class, window_title) == 0; }, 5000));
}
