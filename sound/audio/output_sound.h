#pragma once
// A non-streaming output sound on an audio device.
//
// Behaviour the sound code relies on:
// - volume is a linear amplitude 0…1; pitch shift 0.5…2.0 changes pitch and speed together;
// - pan is a balance: below 0 the left stays at full gain and the right gets 1 + pan, above 0
//   the mirror. So each sound is two sample-locked mono sources placed hard left and hard
//   right, their gains volume × balance; a mono file feeds both, a stereo file one channel
//   each;
// - length and position count sample frames of the sound;
// - stop pauses: the sound keeps its position and play goes on from there;
// - a start from a position other than 0 fades in over about 50 ms (the mixer's declicking);
// - repeat loops without a gap.

#include <AL/al.h>

#include <cstdint>
#include <memory>

#include "sound/audio/audio_device.h"
#include "sound/audio/sample_source.h"

// A source's samples on a device: one mono AL buffer per channel of the file.
struct SoundBuffers {
    SoundBuffers(std::shared_ptr<AudioDevice> device, const ALuint ids[2], int count);
    ~SoundBuffers();
    SoundBuffers(const SoundBuffers&) = delete;
    SoundBuffers& operator=(const SoundBuffers&) = delete;

    std::shared_ptr<AudioDevice> device;
    ALuint ids[2];
    int count;  // 1 or 2
};

class OutputSound {
  public:
    OutputSound(std::shared_ptr<SoundBuffers> buffers, const ALuint sources[2], int length);
    ~OutputSound();
    OutputSound(const OutputSound&) = delete;
    OutputSound& operator=(const OutputSound&) = delete;

    void play();
    void stop();
    bool is_playing() const;
    // Back to the start, playing or not.
    void reset();

    void set_repeat(bool repeat);
    bool get_repeat() const { return repeat_; }
    void set_volume(float volume);  // clamped to [0, 1]
    float get_volume() const { return volume_; }
    void set_pan(float pan);  // clamped to [-1, 1]
    float get_pan() const { return pan_; }
    void set_pitch_shift(float pitch);  // clamped to [0.5, 2]
    float get_pitch_shift() const { return pitch_; }

    int get_length() const { return length_; }
    // Clamped into the sound: 0 to length − 1.
    void set_position(int position);
    int get_position() const;

  private:
    void apply_gains();

    std::shared_ptr<SoundBuffers> buffers_;
    AudioDevice* device_;  // kept alive by buffers_
    ALuint sources_[2];    // left, right
    int length_;
    bool repeat_ = false;
    float volume_ = 1.0f;
    float pan_ = 0.0f;
    float pitch_ = 1.0f;
    int start_position_ = 0;  // where the next start from rest begins
};

// Null without a device or source, or when the device cannot hold the sound.
std::shared_ptr<OutputSound> open_sound(const std::shared_ptr<AudioDevice>& device,
                                        const std::shared_ptr<const SampleSource>& source);
