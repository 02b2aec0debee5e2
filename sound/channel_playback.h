#pragma once
// The channels: eight per sample bank, each a looping sound of its bank with its own volume,
// stereo position, start offset and pitch. Sounds are created once per channel and only
// reconfigured afterwards, so a settings change or a fade never decodes anything again.

#include <cstdint>
#include <memory>

#include "common/sound_link.h"
#include "sound/audio/audio_device.h"
#include "sound/audio/memory_file.h"
#include "sound/audio/output_sound.h"
#include "sound/sample_banks.h"

constexpr int channels_per_bank = 8;

struct Channel {
    std::shared_ptr<OutputSound> sound;  // created on first use, kept for every later setup
    int32_t ready = 0;                   // configured for the current settings; may play
};

struct ChannelParams {
    double volume = 1.0;
    double pitch = 1.0;
    double pan = 0.0;
    double offset = 0.0;
    int32_t repeat = 1;
};

// The channel table, the banks and the device are in the sound state (sound/sound_state.h).
// The "autodetect" device is opened by the first channel that needs a sound (open_channel).

// Loads the banks on the first call, stops everything and configures channels 0 … n − 1 of
// every enabled bank (n = sound_channals), creating the sounds they lack. False when a sound
// cannot be created (no device, content no decoder recognises) or configured.
bool setup_channels();

// set_level with the generator's current level (times fade, 0 … 1), then play every ready
// channel.
void start_channels(double fade = 1.0);

// Pauses every channel that has a sound.
void stop_channels();

// Volume of channels 0 … n − 1 of the enabled banks: level (clamped to 0 … 100) ×
// bank volume × sound_volume × mix_scale × 0.01. Starts and stops nothing.
void set_level(int32_t level);
// The same, times fade (0 … 1): the channels' share of a ramp.
void set_faded_level(int32_t level, double fade);

// A changed record (the one held) takes over from `before` while the channels play, without a
// click: a change of volume alone glides there; any other change fades the channels out,
// sets them up again and fades them back in; the main switches fade out or in. Each ramp takes
// ramp_ms, in ramp_steps steps (the mixer smooths each step). The mixer takes a gain in at its
// next update, while a pause or a start acts at once: so a channel is paused only settle_ms
// after its gain went to 0, and started only settle_ms after it was set to 0 (updates of the
// wave and sound-card back ends come every 20 to 25 ms). False when the new setup fails.
constexpr int ramp_ms = 30;
constexpr int ramp_steps = 6;
constexpr int settle_ms = 80;
bool change_playing_settings(const SoundSettingsRecord& before);

bool open_channel(Channel& channel, const std::shared_ptr<MemoryFile>& file);
bool configure_channel(Channel& channel, const ChannelParams& params);

// The channel count used for every bank: sound_channals brought into 0 … 8, so that a
// hand-edited settings file never reaches past the table (0 or less: every bank silent).
int channel_count(const SoundSettingsRecord& settings);

// The mix's headroom: what one channel on each side gets at volume 1 and level 100. The default
// pack's ten loops, each up to half of full scale, then sum at the default settings (volume
// 50 %, two channels a bank) to about −24 LUFS, the level of sound meant for the background,
// and at volume 100 % peak about 6 dB below full scale.
constexpr double mix_headroom = 0.3;

// The factor of every channel's volume: the headroom shared out among the channels of a bank by
// their gain on one side (the sum over the channels of min(1, 1 − pan) for the left), so that n
// channels of a bank never reach further than one channel would, even where they play in step
// (effects off, no offset, no detuning, or a slow beat that brings them in step now and then).
double mix_scale(const SoundSettingsRecord& settings);

// Parameters of channel i of a bank under the given settings.
ChannelParams channel_params(const SampleBank& bank, int i, const SoundSettingsRecord& settings);

// Program end: every sound, the banks and the device released, the whole sound state back at
// its start values (a fresh state object).
void release_channels();
