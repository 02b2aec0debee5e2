// The audio adapter on a loopback device: what is rendered is exactly what would be played.

#include <gtest/gtest.h>
#include <sndfile.h>

#include "sound/audio/audio_device.h"
#include "sound/audio/memory_file.h"
#include "sound/audio/output_sound.h"
#include "sound/audio/sample_source.h"
#include "tests/sound/sound_test_support.h"

namespace {

// Plays generated sounds into a loopback device and measures the samples that come out, so the
// volume, pan, pitch, looping and position of a sound are checked without hardware. Bytes go
// through a memory file to a decoded sample source, and from there to a sound on the device; each
// render call then yields the next stretch of the mix. The AudioDecoding tests look at the source
// step: which files are accepted, with what length, rate and level, and what happens to cut or
// damaged ones. Positions and lengths are counted in frames, not in samples or seconds.
constexpr int rate = 44100;

// Takes file bytes all the way to a sound that is ready but not yet playing. The result can be
// null, and each test asserts on it before use.
std::shared_ptr<OutputSound> sound_of(const std::shared_ptr<AudioDevice>& device,
                                      const std::vector<uint8_t>& bytes) {
    auto source = open_sample_source(create_memory_file(bytes.data(), int64_t(bytes.size())));
    return open_sound(device, source);
}

// Two floats per frame, left then right. Successive calls continue the same mix, so a test moves
// time forward by rendering; a failed render is recorded but the zeroed buffer is still returned.
std::vector<float> render(AudioDevice& device, int frames) {
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_TRUE(device.render(out.data(), frames));
    return out;
}

// Each test gets a device of its own, so no sound left by another test can reach its mix. The
// fatal assertion in SetUp keeps the test body from running without a device.
class AudioAdapter : public ::testing::Test {
  protected:
    void SetUp() override {
        device = open_loopback_device(rate);
        ASSERT_NE(device, nullptr);
    }
    std::shared_ptr<AudioDevice> device;
};

}  // namespace

TEST_F(AudioAdapter, VolumeIsLinearAmplitudeAndPanIsABalance) {
    // A mono 441 Hz sine at amplitude 0.5 has an RMS of 0.3536 on each side at full gain.
    struct Case {
        // Pan lowers only the side it moves away from and leaves the other at full gain. With
        // volume 0.5 and pan -0.25, the left is 0.3536 × 0.5 = 0.1768 and the right is 0.1768 ×
        // 0.75 = 0.1326.
        float volume, pan, left, right;
    } cases[] = {
        {1.0f, 0.0f, 0.3536f, 0.3536f},   {0.5f, 0.0f, 0.1768f, 0.1768f},
        {0.0f, 0.0f, 0.0f, 0.0f},         {1.0f, -1.0f, 0.3536f, 0.0f},
        {1.0f, 1.0f, 0.0f, 0.3536f},      {1.0f, 0.5f, 0.1768f, 0.3536f},
        {0.5f, -0.25f, 0.1768f, 0.1326f},
    };
    auto wav = make_sine_wav(rate, rate, {441});
    for (const Case& c : cases) {
        // The sound lives for one pass of the loop; if it outlived the pass, its tone would be
        // mixed into the next case.
        auto sound = sound_of(device, wav);
        ASSERT_NE(sound, nullptr);
        sound->set_volume(c.volume);
        sound->set_pan(c.pan);
        sound->play();
        auto out = render(*device, rate / 2);
        EXPECT_NEAR(channel_rms(out, 0), c.left, 0.002) << c.volume << " " << c.pan;
        EXPECT_NEAR(channel_rms(out, 1), c.right, 0.002) << c.volume << " " << c.pan;
    }
}

TEST_F(AudioAdapter, StereoFileKeepsItsSidesApart) {
    auto sound = sound_of(device, make_sine_wav(rate, rate, {441, 0}));
    ASSERT_NE(sound, nullptr);
    sound->play();
    auto out = render(*device, rate / 4);
    EXPECT_NEAR(channel_rms(out, 0), 0.3536, 0.002);
    // Exactly zero, not merely near it: nothing of the left channel may leak into the silent one.
    EXPECT_EQ(channel_rms(out, 1), 0.0);
}

TEST_F(AudioAdapter, PitchShiftChangesPitchAndSpeed) {
    for (float pitch : {0.5f, 1.0f, 1.5f, 2.0f, 3.0f}) {
        auto sound = sound_of(device, make_sine_wav(rate, rate, {441}));
        ASSERT_NE(sound, nullptr);
        sound->set_pitch_shift(pitch);
        // The test value 3 is above the limit, so it must read back as 2 and sound at 882 Hz, not
        // 1323 Hz.
        float expected = std::min(pitch, 2.0f);  // clamped to 0.5 … 2
        EXPECT_EQ(sound->get_pitch_shift(), expected);
        sound->play();
        // A quarter second is short enough for the highest pitch: at 2 it uses 22050 of the
        // sound's 44100 frames, so the tone never runs out while it is measured. The 1100 frames
        // allowed on the position below are about 25 ms.
        auto out = render(*device, rate / 4);
        EXPECT_NEAR(tone_frequency(out, 0, rate), 441 * expected, 1.0) << pitch;
        EXPECT_NEAR(tone_frequency(out, 1, rate), 441 * expected, 1.0) << pitch;
        // Twice the pitch uses up the sound twice as fast.
        EXPECT_NEAR(sound->get_position(), rate / 4 * expected, 1100) << pitch;
    }
}

TEST_F(AudioAdapter, RepeatLoopsPastTheEndAndWithoutItTheSoundEnds) {
    const int frames = rate / 10;
    for (bool repeat : {false, true}) {
        auto sound = sound_of(device, make_sine_wav(rate, frames, {441}));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->get_length(), frames);
        sound->set_repeat(repeat);
        sound->play();
        // Five times the sound's length is rendered, and the tail is the last fifth, frames 17640
        // to 22050. Only a looping sound can still be heard there.
        auto out = render(*device, frames * 5);
        double tail = channel_rms(out, 0, size_t(frames) * 4, size_t(frames) * 5);
        // The 10 ms windows below hold 441 frames, or 4.41 periods of the 100-frame tone, so their
        // RMS varies with phase by up to about 0.0034 even without a gap; the tolerance has to be
        // wider than that. Ten windows fill one 4410-frame pass exactly, so each seam falls on a
        // window's edge.
        if (repeat) {
            EXPECT_NEAR(tail, 0.3536, 0.002);
            EXPECT_TRUE(sound->is_playing());
            // No gap at the seams: every 10 ms window carries the full tone.
            for (int w = 0; w < 50; ++w)
                EXPECT_NEAR(channel_rms(out, 0, size_t(w) * 441, size_t(w + 1) * 441), 0.3536,
                            0.005)
                    << w;
        } else {
            EXPECT_EQ(tail, 0.0);
            EXPECT_FALSE(sound->is_playing());
        }
    }
}

TEST_F(AudioAdapter, StopPausesAndPlayGoesOnFromThere) {
    auto sound = sound_of(device, make_sine_wav(rate, rate, {441}));
    ASSERT_NE(sound, nullptr);
    sound->play();
    render(*device, 4410);
    sound->stop();
    int paused_at = sound->get_position();
    EXPECT_GT(paused_at, 0);
    // Time goes on for the device while the sound is stopped: the output must be silent and the
    // position must not move.
    auto silent = render(*device, 4410);
    EXPECT_EQ(channel_rms(silent, 0), 0.0);
    EXPECT_EQ(sound->get_position(), paused_at);
    EXPECT_FALSE(sound->is_playing());
    sound->play();
    render(*device, 4410);
    // With a pause near frame 4410, going on from there ends near 8820, while starting over would
    // end near 4410, far outside the tolerance.
    EXPECT_NEAR(sound->get_position(), paused_at + 4410, 1100);
}

TEST_F(AudioAdapter, PositionIsInFramesAndClampedIntoTheSound) {
    const int frames = rate;
    auto sound = sound_of(device, make_sine_wav(rate, frames, {441}));
    ASSERT_NE(sound, nullptr);
    // Set before the first play, the position is where playing starts.
    sound->set_position(frames - rate / 10);
    // Playing starts at frame 39690, so 4410 frames remain and the 8820 rendered below run past
    // the end. The two RMS windows stay 1100 frames clear of that end on either side.
    sound->play();
    auto out = render(*device, rate / 5);
    // The mixer fades a start from inside the sound in over its first 50 ms.
    EXPECT_NEAR(channel_rms(out, 0, 2400, rate / 10 - 1100), 0.3536, 0.005);
    EXPECT_EQ(channel_rms(out, 0, rate / 10 + 1100), 0.0);  // ran off the end
    EXPECT_FALSE(sound->is_playing());
    EXPECT_EQ(sound->get_position(), 0);  // played to its end: back at the start
    sound->set_position(frames + 1000);
    // Frames count from 0, so the last valid position of a 44100-frame sound is 44099; the length
    // itself is already out of range.
    EXPECT_EQ(sound->get_position(), frames - 1);
    sound->set_position(-5);
    EXPECT_EQ(sound->get_position(), 0);
    sound->set_position(1234);
    // Before playing resumes, the position reads back exactly as set; the tolerance is needed only
    // once rendering has moved it.
    EXPECT_EQ(sound->get_position(), 1234);
    sound->play();
    render(*device, 100);
    EXPECT_NEAR(sound->get_position(), 1334, 1100);
}

TEST(AudioDecoding, RealFilesDecodeAndForeignContentIsRefused) {
    const std::filesystem::path dir = CFX_TESTDATA_DIR "/audio";
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    int decoded = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        auto bytes = read_file_bytes(entry.path());
        auto source = open_sample_source(create_memory_file(bytes.data(), int64_t(bytes.size())));
        // An Ogg stream wrapped in a WAV header is a kind no decoder here reads.
        if (entry.path().filename() == "scratch01.ogg") {
            // The one file in the tree that must be refused; any other regular file that fails to
            // open fails the test.
            EXPECT_EQ(source, nullptr);
            continue;
        }
        ASSERT_NE(source, nullptr) << entry.path();
        EXPECT_GT(source->frames, 0) << entry.path();
        ++decoded;
    }
    // A lower bound on the count, so that a nearly empty test folder cannot pass by giving the
    // loop nothing to check.
    EXPECT_GE(decoded, 20);

    // Facts about each file as stored. The rates differ from the device's 44100, so they also show
    // that a source keeps the file's own rate and frame count and is not resampled when opened.
    struct Known {
        const char* file;
        int channels, rate;
        int64_t frames;
    } known[] = {
        {"alsa-utils_1.2.8-1/sounds/alsa/Front_Center.wav", 1, 48000, 68545},
        {"hydrogen-data_1.2.0~beta1+dfsg-1/hydrogen/data/drumkits/TR808EmulationKit/808_Conga.flac",
         1, 44100, 5582},
        {"lmms-common_1.2.2+dfsg1-6/lmms/samples/waveforms/saw1.flac", 1, 96000, 221},
        {"sound-theme-freedesktop_0.8-2/sounds/freedesktop/stereo/service-logout.oga", 2, 22050,
         38935},
    };
    for (const Known& k : known) {
        auto bytes = read_file_bytes(dir / k.file);
        auto source = open_sample_source(create_memory_file(bytes.data(), int64_t(bytes.size())));
        ASSERT_NE(source, nullptr) << k.file;
        EXPECT_EQ(source->channels, k.channels) << k.file;
        EXPECT_EQ(source->rate, k.rate) << k.file;
        EXPECT_EQ(source->frames, k.frames) << k.file;
        // Format and length can be right while the samples are silent, so each file must also
        // reach a peak above 1000 out of 32767.
        int peak = 0;
        for (int16_t s : source->samples)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 1000) << k.file;
    }

    std::vector<uint8_t> noise(5000);
    // A fixed starting value gives the same noise on every run, so the refusal below does not
    // depend on chance.
    uint32_t x = 1;
    for (auto& b : noise)
        b = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
    EXPECT_EQ(open_sample_source(create_memory_file(noise.data(), int64_t(noise.size()))), nullptr);
    EXPECT_EQ(open_sample_source(create_memory_file(nullptr, 0)), nullptr);
    auto wav = make_sine_wav(rate, 1000, {441});
    wav.resize(30);  // a header cut short
    EXPECT_EQ(open_sample_source(create_memory_file(wav.data(), int64_t(wav.size()))), nullptr);
}

TEST_F(AudioAdapter, SoundsOfOneFileShareOneDecode) {
    auto wav = make_sine_wav(rate, rate, {441});
    auto file = create_memory_file(wav.data(), int64_t(wav.size()));
    auto first = open_sample_source(file);
    ASSERT_NE(first, nullptr);
    // Compares pointers: opening the same memory file again must hand back the same source object,
    // not an equal copy.
    EXPECT_EQ(open_sample_source(file), first);
    // Two sounds of it play independently.
    auto a = open_sound(device, first);
    auto b = open_sound(device, open_sample_source(file));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Panned fully apart, each sound has one side to itself, so the left measures only the first
    // and the right only the second, at half volume.
    a->set_pan(-1);
    b->set_pan(1);
    b->set_volume(0.5f);
    a->play();
    b->play();
    auto out = render(*device, rate / 4);
    EXPECT_NEAR(channel_rms(out, 0), 0.3536, 0.002);
    EXPECT_NEAR(channel_rms(out, 1), 0.1768, 0.002);
    a.reset();  // the other keeps the shared samples
    // The two renders together use 22050 of the 44100 frames, so the second sound is still
    // playing. Silence on the left means that the destroyed sound has left the mix.
    out = render(*device, rate / 4);
    EXPECT_EQ(channel_rms(out, 0), 0.0);
    EXPECT_NEAR(channel_rms(out, 1), 0.1768, 0.002);
}

TEST(AudioDecoding, CutAndDamagedFilesAreDecodedOrRefusedNeverMisread) {
    auto device = open_loopback_device(rate);
    ASSERT_NE(device, nullptr);
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(CFX_TESTDATA_DIR "/audio")) {
        if (!entry.is_regular_file()) continue;
        const auto whole = read_file_bytes(entry.path());
        // The short cuts end in or near the file's header, the last two in its body. A cut longer
        // than the file is limited to the file's size below.
        for (size_t cut :
             {size_t(1), size_t(12), size_t(44), size_t(200), whole.size() / 3, whole.size() - 1}) {
            for (bool damaged : {false, true}) {
                std::vector<uint8_t> bytes(whole.begin(),
                                           whole.begin() + std::min(cut, whole.size()));
                if (damaged) {
                    // Spoils every 97th byte from offset 40 on. XOR with a nonzero value changes
                    // each byte it touches; cuts of 1 and 12 bytes are too short to be touched, so
                    // both passes see the same data there.
                    for (size_t i = 40; i < bytes.size(); i += 97)
                        bytes[i] ^= 0xA5;
                }
                auto source =
                    open_sample_source(create_memory_file(bytes.data(), int64_t(bytes.size())));
                // Refusing is a correct answer. A source that does open must keep the rules below.
                if (!source) continue;
                EXPECT_GT(source->frames, 0) << entry.path() << " " << cut;
                // The sample count must be exactly frames times channels, because readers index
                // the samples by those two numbers and would run past a shorter buffer.
                ASSERT_EQ(source->samples.size(), size_t(source->frames * source->channels))
                    << entry.path() << " " << cut;
                auto sound = open_sound(device, source);
                ASSERT_NE(sound, nullptr) << entry.path() << " " << cut;
                EXPECT_EQ(sound->get_length(), source->frames);
            }
        }
    }
}

TEST(AudioDecoding, TrackerModuleRendersThroughTheModuleDecoder) {
    // A four-channel module: one pattern, one note of a square-wave sample at row 0.
    std::vector<uint8_t> mod(1084 + 1024, 0);
    std::memcpy(mod.data(), "test", 4);
    uint8_t* sample = mod.data() + 20;
    const int sample_words = 512;
    // Lengths are stored in 16-bit words, high byte first: 512 words give the bytes 2 and 0, and
    // stand for the 1024 bytes pushed below.
    sample[22] = uint8_t(sample_words >> 8);
    sample[23] = uint8_t(sample_words);
    sample[25] = 64;  // volume
    sample[29] = 1;   // loop length of one word: no loop
    mod[950] = 1;     // song length
    mod[951] = 127;
    std::memcpy(mod.data() + 1080, "M.K.", 4);
    uint8_t* note = mod.data() + 1084;
    const int period = 428;
    // The period 428 is 0x1AC, so the first two bytes become 0x01 and 0xAC. The sample number is
    // split: its high half sits in the top of the first byte, its low half in the top of the
    // third, which makes 0x10 sample 1.
    note[0] = uint8_t(period >> 8);  // sample 1 (high nibble 0)
    note[1] = uint8_t(period);
    note[2] = 0x10;
    // Signed 8-bit samples, 16 at -100 and then 16 at 100, so one wave takes 32 bytes.
    for (int i = 0; i < sample_words * 2; ++i)
        mod.push_back(uint8_t((i / 16) % 2 ? 100 : -100));

    auto source = open_sample_source(create_memory_file(mod.data(), int64_t(mod.size())));
    ASSERT_NE(source, nullptr);
    // The four module channels come out mixed down to stereo.
    EXPECT_EQ(source->channels, 2);
    // 64 rows at the default speed 6 and tempo 125: 7.68 s.
    EXPECT_NEAR(double(source->frames) / source->rate, 7.68, 0.15);
    int peak = 0;
    for (int16_t s : source->samples)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 1000);
}

// One sound saved by libsndfile in a format, as the file's bytes.
std::vector<uint8_t> encode_sound(const TempFolder& folder, int format,
                                  const std::vector<float>& mono, int file_rate) {
    const std::string path = folder.file("encoded");
    SF_INFO info = {};
    info.samplerate = file_rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    // An empty result stands for a format that libsndfile could not open for writing; the caller
    // asserts on it and names the format.
    if (!out) return {};
    sf_writef_float(out, mono.data(), sf_count_t(mono.size()));
    // Closing finishes the header and flushes the data, so it has to come before the file is read
    // back. Each call overwrites the same path.
    sf_close(out);
    return read_file_bytes(path);
}

TEST(AudioDecoding, OneSoundHasOneLevelInEveryFormat) {
    // A quiet sine (−18 dBFS peak), the level of a sound meant for the background: decoded at
    // full scale it would be eight times too loud.
    constexpr int file_rate = 48000;
    std::vector<float> mono(file_rate);
    for (size_t f = 0; f < mono.size(); ++f)
        mono[f] = float(0.125 * std::sin(2 * M_PI * 480.0 * double(f) / file_rate));
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // Every format stores the same samples. The 48000 Hz rate suits them all, since Opus does not
    // take 44100 Hz.
    struct Case {
        const char* what;
        int format;
    } cases[] = {
        {"16-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"float WAV", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
    };
    // A sine's RMS is its peak divided by √2: 0.125 gives about 0.0884, or -21.07 dB. A decoder
    // that stretched the sound to full scale would land about 18 dB higher.
    const double expected_db = 20 * std::log10(0.125 / std::sqrt(2.0));
    for (const Case& c : cases) {
        auto bytes = encode_sound(folder, c.format, mono, file_rate);
        ASSERT_FALSE(bytes.empty()) << c.what;
        auto source = open_sample_source(create_memory_file(bytes.data(), int64_t(bytes.size())));
        ASSERT_NE(source, nullptr) << c.what;
        // The middle half, clear of a lossy codec's start-up and end.
        const size_t from = size_t(source->frames / 4), to = size_t(source->frames * 3 / 4);
        double sum = 0;
        for (size_t f = from; f < to; ++f) {
            // Samples are interleaved, so stepping by the channel count reads the first channel.
            // Dividing by 32768 maps 16-bit values to the range -1 to 1; the sine's peak of 0.125
            // is stored as about 4096.
            double v = source->samples[f * size_t(source->channels)] / 32768.0;
            sum += v * v;
        }
        // The factor is 10, not 20, because the value is a mean square and no root has been taken;
        // the result compares directly with the RMS level above.
        double db = 10 * std::log10(sum / double(to - from));
        EXPECT_NEAR(db, expected_db, 0.1) << c.what;
    }
}
