/*
 * Opens OpenAL playback or loopback devices and pairs each with one context. The open functions
 * clean up after a failed step and return null; on success the AudioDevice owns both handles and
 * releases them in its destructor. The devices share current_context, a record of which context is
 * current, and it stays right only as long as contexts are switched through make_current.
 */
#include "sound/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <cstring>

namespace {

// The context last made current; alcMakeContextCurrent takes a global lock, so it is called
// only when a different device's context is wanted.
ALCcontext* current_context = nullptr;

}  // namespace

AudioDevice::AudioDevice(ALCdevice* device, ALCcontext* context, bool loopback, int rate)
    : device_(device), context_(context), loopback_(loopback), rate_(rate) {}

AudioDevice::~AudioDevice() {
    // A context must not be current when it is destroyed. Clearing the record also keeps a later
    // context that happens to get the same address from being taken for the current one.
    if (current_context == context_) {
        alcMakeContextCurrent(nullptr);
        current_context = nullptr;
    }
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

bool AudioDevice::make_current() const {
    if (current_context == context_) return true;
    // The record changes only after success, so a failed switch is tried again on the next call.
    if (!alcMakeContextCurrent(context_)) return false;
    current_context = context_;
    return true;
}

bool AudioDevice::render(float* out, int frames) {
    if (!loopback_ || frames < 0) return false;
    // The function belongs to an extension, so it is looked up at run time. On a false return, out
    // has not been written.
    auto render_samples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
    if (!render_samples) return false;
    render_samples(device_, out, frames);
    return true;
}

std::shared_ptr<AudioDevice> open_audio_device(const char* name) {
    if (name && std::strcmp(name, "autodetect") == 0) name = nullptr;
    ALCdevice* device = alcOpenDevice(name);
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        // No AudioDevice owns the device yet, so it has to be closed by hand here.
        alcCloseDevice(device);
        return nullptr;
    }
    ALCint rate = 0;
    // The rate is what the device really runs at, since none was requested.
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    return std::make_shared<AudioDevice>(device, context, false, rate);
}

std::shared_ptr<AudioDevice> open_loopback_device(int rate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    // There is no device yet, so the lookup is made with null.
    auto open_loopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open_loopback) return nullptr;
    ALCdevice* device = open_loopback(nullptr);
    if (!device) return nullptr;
    // Float output without HRTF or limiter, so that what is rendered is the plain mix.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 rate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_shared<AudioDevice>(device, context, true, rate);
}
