#pragma once
// The audio device: one OpenAL Soft device with its context. Sounds made on a device hold a
// reference to it, so the device outlives every sound that plays on it.

#include <AL/alc.h>

#include <cstdint>
#include <memory>

class AudioDevice {
  public:
    AudioDevice(ALCdevice* device, ALCcontext* context, bool loopback, int rate);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Makes this device's context the one the AL calls go to; every sound operation calls it
    // first, so several devices (a test's loopback device beside another) can coexist.
    bool make_current() const;

    bool is_loopback() const { return loopback_; }
    int rate() const { return rate_; }

    // Loopback devices only: mixes the next `frames` stereo frames into `out` (interleaved
    // left/right floats, full scale ±1). This is how tests hear exactly what would be played.
    bool render(float* out, int frames);

  private:
    ALCdevice* device_;
    ALCcontext* context_;
    bool loopback_;
    int rate_;
};

// "autodetect" (or null) is the system's default output; other names are OpenAL device names.
// Null when no device can be opened, as on a machine without a sound card.
std::shared_ptr<AudioDevice> open_audio_device(const char* name);

// A device that plays into memory at `rate` frames per second, driven by AudioDevice::render.
std::shared_ptr<AudioDevice> open_loopback_device(int rate);
