#include "sound/channel_playback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/common_state.h"
#include "platform/core/clock.h"
#include "sound/sound_state.h"

namespace {

using sound::SoundState;

const SoundSettingsRecord& settings() {
    return common::state().sound_settings;
}

// Like std::clamp, but a value that is not a number (a damaged settings file) becomes lo.
double clamp_to(double value, double lo, double hi) {
    if (std::isnan(value)) return lo;
    return std::clamp(value, lo, hi);
}

// Visits channels 0 … n − 1 of every enabled bank (n = channel_count), the channels a setup
// configures, with their bank and index; stops at the first visit that answers false.
template <class Visit>
bool for_each_bank_channel(Visit visit) {
    SoundState& s = sound::state();
    const int n = channel_count(settings());
    for (int b = 0; b < bank_count; ++b) {
        const SampleBank& bank = s.sample_banks[b];
        if (!bank.enabled) continue;
        for (int i = 0; i < n; ++i) {
            if (!visit(bank, i, s.channels[b][i])) return false;
        }
    }
    return true;
}

}  // namespace

int channel_count(const SoundSettingsRecord& settings) {
    return std::clamp(settings.sound_channals, 0, channels_per_bank);
}

namespace {

// Where channel i of n sits: evenly from left to right, a single channel at the bank's place.
double channel_pan(const SampleBank& bank, int i, int n) {
    return n >= 2 ? 2.0 / (n - 1) * i - 1.0 : bank.pan;
}

}  // namespace

double mix_scale(const SoundSettingsRecord& settings) {
    const int n = channel_count(settings);
    const SampleBank bank;
    double left_gains = 0;
    for (int i = 0; i < n; ++i)
        left_gains += std::min(1.0, 1.0 - channel_pan(bank, i, n));
    return left_gains > 0 ? mix_headroom / left_gains : 0.0;
}

ChannelParams channel_params(const SampleBank& bank, int i, const SoundSettingsRecord& settings) {
    const int n = channel_count(settings);
    ChannelParams params;
    params.volume = settings.sound_volume * bank.volume * mix_scale(settings);
    params.pan = channel_pan(bank, i, n);
    if (settings.enable_effects != 0 && n >= 2) {
        params.offset = settings.sound_offset / n * i;
        // Interleaved so that neighbours in the stereo field are far apart in pitch.
        int k = i % 2 == 0 ? i : n - n % 2 - i;
        params.pitch = ((settings.sound_discord - 1.0) / (n - 1) * k + 1.0) * bank.pitch;
    } else {
        params.offset = bank.offset;
        params.pitch = bank.pitch;
    }
    params.repeat = bank.repeat;
    return params;
}

bool open_channel(Channel& channel, const std::shared_ptr<MemoryFile>& file) {
    if (channel.sound) channel.sound->stop();
    channel.ready = 0;
    // The first channel that needs a sound opens the device, so only a generator ever holds
    // the sound card (the quit and configuration modes never touch it). Without a sound card
    // the opening fails and is tried again by the next channel.
    std::shared_ptr<AudioDevice>& device = sound::state().audio_device;
    if (!device) device = open_audio_device("autodetect");
    if (!device || !file) return false;
    auto source = open_sample_source(file);
    channel.sound = open_sound(device, source);
    return channel.sound != nullptr;
}

bool configure_channel(Channel& channel, const ChannelParams& params) {
    if (channel.sound) channel.sound->stop();
    channel.ready = 0;
    if (!channel.sound) return false;
    OutputSound& sound = *channel.sound;
    sound.set_volume(float(clamp_to(params.volume, 0.0, 1.0)));
    sound.set_pitch_shift(float(clamp_to(params.pitch, 0.5, 2.0)));
    sound.set_pan(float(clamp_to(params.pan, -1.0, 1.0)));
    sound.set_position(int(std::floor(sound.get_length() * clamp_to(params.offset, 0.0, 1.0))));
    sound.set_repeat(params.repeat != 0);
    channel.ready = 1;
    return true;
}

bool setup_channels() {
    SoundState& s = sound::state();
    if (!s.banks_loaded) {
        load_banks();
        s.banks_loaded = true;
    }
    stop_channels();
    for (auto& group : s.channels) {
        for (Channel& channel : group)
            channel.ready = 0;
    }
    return for_each_bank_channel([&s](const SampleBank& bank, int i, Channel& channel) {
        if (!channel.sound && !open_channel(channel, bank.file)) {
            if (!s.audio_device)
                s.end_reason = "there is no sound device, so no sound can be played";
            else
                s.end_reason = "sample bank " + bank_path(int(&bank - s.sample_banks)) +
                               " holds no sound that can be played";
            return false;
        }
        return configure_channel(channel, channel_params(bank, i, settings()));
    });
}

void start_channels(double fade) {
    set_faded_level(sound::state().level, fade);
    for (auto& group : sound::state().channels) {
        for (Channel& channel : group) {
            if (channel.sound && channel.ready) channel.sound->play();
        }
    }
}

void stop_channels() {
    for (auto& group : sound::state().channels) {
        for (Channel& channel : group) {
            if (channel.sound) channel.sound->stop();
        }
    }
}

void set_level(int32_t new_level) {
    set_faded_level(new_level, 1.0);
}

void set_faded_level(int32_t new_level, double fade) {
    new_level = std::clamp(new_level, 0, 100);
    const double scale = mix_scale(settings()) * clamp_to(fade, 0.0, 1.0);
    for_each_bank_channel([new_level, scale](const SampleBank& bank, int, Channel& channel) {
        if (channel.sound) {
            double volume = new_level * bank.volume * settings().sound_volume * scale * 0.01;
            channel.sound->set_volume(float(clamp_to(volume, 0.0, 1.0)));
        }
        return true;
    });
}

namespace {

bool switched_on(const SoundSettingsRecord& record) {
    return record.enable_master != 0 && record.sound_allowed != 0;
}

// The record with another volume: what a change of volume alone leaves the same.
bool same_but_volume(SoundSettingsRecord a, SoundSettingsRecord b) {
    a.sound_volume = b.sound_volume = 0;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One ramp: step k of ramp_steps gets fade(k), a pause between steps.
template <class Fade>
void ramp(Fade fade) {
    for (int k = 1; k <= ramp_steps; ++k) {
        fade(double(k) / ramp_steps);
        sleep_ms(ramp_ms / ramp_steps);
    }
}

}  // namespace

bool change_playing_settings(const SoundSettingsRecord& before) {
    SoundSettingsRecord& now = common::state().sound_settings;
    const int32_t level = sound::state().level;
    if (switched_on(before) && switched_on(now) && same_but_volume(before, now)) {
        const double target = now.sound_volume;
        ramp([&](double t) {
            now.sound_volume = before.sound_volume + (target - before.sound_volume) * t;
            set_level(level);
        });
        now.sound_volume = target;
        set_level(level);
        return true;
    }
    if (switched_on(before)) {
        // The channels as they were set up: the old record until they are silent.
        const SoundSettingsRecord after = now;
        now = before;
        ramp([&](double t) { set_faded_level(level, 1.0 - t); });
        sleep_ms(settle_ms);
        stop_channels();
        now = after;
    }
    if (!switched_on(now)) return true;
    if (!setup_channels()) return false;
    set_faded_level(level, 0.0);
    sleep_ms(settle_ms);
    start_channels(0.0);
    ramp([&](double t) { set_faded_level(level, t); });
    return true;
}

void release_channels() {
    sound::state() = SoundState{};
}
