// The extension functions are exported by OpenAL Soft itself.
#define AL_ALEXT_PROTOTYPES
#include "sound/audio/output_sound.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace {

// Several property changes that must reach the mixer in the same update (the two halves of a
// sound must never differ in pitch, even for one update, or they drift apart).
class DeferredUpdates {
  public:
    DeferredUpdates() : deferred_(alIsExtensionPresent("AL_SOFT_deferred_updates")) {
        if (deferred_) alDeferUpdatesSOFT();
    }
    ~DeferredUpdates() {
        if (deferred_) alProcessUpdatesSOFT();
    }

  private:
    bool deferred_;
};

ALint source_state(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// Like std::clamp, but a value that is not a number becomes lo (AL would refuse it).
float clamp_to(float value, float lo, float hi) {
    if (std::isnan(value)) return lo;
    return std::clamp(value, lo, hi);
}

bool source_playing(ALuint source) {
    return source_state(source) == AL_PLAYING;
}

// One channel of an interleaved source as a mono buffer; 0 when AL refuses it.
ALuint make_buffer(const SampleSource& source, int channel) {
    std::vector<int16_t> mono;
    try {
        mono.resize(static_cast<size_t>(source.frames));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int64_t f = 0; f < source.frames; ++f)
        mono[static_cast<size_t>(f)] =
            source.samples[static_cast<size_t>(f * source.channels + channel)];
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, AL_FORMAT_MONO16, mono.data(),
                 static_cast<ALsizei>(mono.size() * sizeof(int16_t)), source.rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

}  // namespace

SoundBuffers::SoundBuffers(std::shared_ptr<AudioDevice> device_in, const ALuint ids_in[2],
                           int count_in)
    : device(std::move(device_in)), ids{ids_in[0], ids_in[1]}, count(count_in) {}

SoundBuffers::~SoundBuffers() {
    device->make_current();
    alDeleteBuffers(count, ids);
}

OutputSound::OutputSound(std::shared_ptr<SoundBuffers> buffers, const ALuint sources[2], int length)
    : buffers_(std::move(buffers)), device_(buffers_->device.get()), length_(length) {
    sources_[0] = sources[0];
    sources_[1] = sources[1];
}

OutputSound::~OutputSound() {
    device_->make_current();
    alSourceStopv(2, sources_);
    alDeleteSources(2, sources_);
    // The buffers go with the last sound that uses them.
}

void OutputSound::play() {
    device_->make_current();
    if (source_playing(sources_[0])) return;
    // One call starts both halves in the same mixer update, which keeps them sample-locked.
    alSourcePlayv(2, sources_);
    // A sound that plays to its end is back at the start.
    start_position_ = 0;
}

void OutputSound::stop() {
    device_->make_current();
    alSourcePausev(2, sources_);
}

bool OutputSound::is_playing() const {
    device_->make_current();
    return source_playing(sources_[0]);
}

void OutputSound::reset() {
    set_position(0);
}

void OutputSound::set_repeat(bool repeat) {
    device_->make_current();
    repeat_ = repeat;
    DeferredUpdates together;
    for (ALuint source : sources_)
        alSourcei(source, AL_LOOPING, repeat ? AL_TRUE : AL_FALSE);
}

void OutputSound::set_volume(float volume) {
    volume_ = clamp_to(volume, 0.0f, 1.0f);
    apply_gains();
}

void OutputSound::set_pan(float pan) {
    pan_ = clamp_to(pan, -1.0f, 1.0f);
    apply_gains();
}

void OutputSound::apply_gains() {
    device_->make_current();
    float left = pan_ > 0 ? 1.0f - pan_ : 1.0f;
    float right = pan_ < 0 ? 1.0f + pan_ : 1.0f;
    DeferredUpdates together;
    alSourcef(sources_[0], AL_GAIN, volume_ * left);
    alSourcef(sources_[1], AL_GAIN, volume_ * right);
}

void OutputSound::set_pitch_shift(float pitch) {
    device_->make_current();
    pitch_ = clamp_to(pitch, 0.5f, 2.0f);
    DeferredUpdates together;
    for (ALuint source : sources_)
        alSourcef(source, AL_PITCH, pitch_);
}

void OutputSound::set_position(int position) {
    device_->make_current();
    position = std::clamp(position, 0, length_ - 1);
    // Offsets take effect at once on a playing source; pausing both around the change keeps
    // the halves on the same frame.
    ALint state = source_state(sources_[0]);
    bool playing = state == AL_PLAYING;
    if (playing) alSourcePausev(2, sources_);
    for (ALuint source : sources_)
        alSourcei(source, AL_SAMPLE_OFFSET, position);
    if (playing) alSourcePlayv(2, sources_);
    // AL keeps the offset of a source that is not under way for its next start but reports 0.
    if (state == AL_INITIAL || state == AL_STOPPED) start_position_ = position;
}

int OutputSound::get_position() const {
    device_->make_current();
    ALint state = source_state(sources_[0]);
    if (state == AL_INITIAL || state == AL_STOPPED) return start_position_;
    ALint position = 0;
    alGetSourcei(sources_[0], AL_SAMPLE_OFFSET, &position);
    return position;
}

// The source's buffers on the device, made on first use.
static std::shared_ptr<SoundBuffers> buffers_for(const std::shared_ptr<AudioDevice>& device,
                                                 const SampleSource& source) {
    if (source.buffers_device == device.get()) {
        if (auto shared = source.buffers.lock()) return shared;
    }
    ALuint ids[2] = {0, 0};
    int count = source.channels >= 2 ? 2 : 1;
    for (int c = 0; c < count; ++c) {
        ids[c] = make_buffer(source, c);
        if (!ids[c]) {
            alDeleteBuffers(c, ids);
            return nullptr;
        }
    }
    auto buffers = std::make_shared<SoundBuffers>(device, ids, count);
    source.buffers = buffers;
    source.buffers_device = device.get();
    return buffers;
}

std::shared_ptr<OutputSound> open_sound(const std::shared_ptr<AudioDevice>& device,
                                        const std::shared_ptr<const SampleSource>& source) {
    if (!device || !source || source->frames <= 0 || source->channels < 1 ||
        source->frames > std::numeric_limits<int>::max() / 2 ||
        source->samples.size() < static_cast<size_t>(source->frames * source->channels))
        return nullptr;
    if (!device->make_current()) return nullptr;

    auto buffers = buffers_for(device, *source);
    if (!buffers) return nullptr;
    alGetError();
    ALuint sources[2] = {0, 0};
    alGenSources(2, sources);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    for (int side = 0; side < 2; ++side) {
        ALuint source_id = sources[side];
        ALuint buffer = buffers->ids[buffers->count == 2 ? side : 0];
        alSourcei(source_id, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source_id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_id, AL_POSITION, side == 0 ? -1.0f : 1.0f, 0.0f, 0.0f);
        alSourcef(source_id, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcei(source_id, AL_LOOPING, AL_FALSE);
    }
    return std::make_shared<OutputSound>(std::move(buffers), sources,
                                         static_cast<int>(source->frames));
}
