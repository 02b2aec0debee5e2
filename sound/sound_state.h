#pragma once
// What the sound player keeps for the whole process, in one object: the fade envelope of the
// generator, the ten sample banks, the channel table and the audio device they play on. A fresh
// object is the state of a program just loaded (nothing loaded, every bank enabled, no device);
// releasing everything is assigning a fresh object, and a test builds the state it needs in
// the same way.

#include <cstdint>
#include <memory>
#include <string>

#include "sound/audio/audio_device.h"
#include "sound/channel_playback.h"
#include "sound/fader.h"
#include "sound/sample_banks.h"

namespace sound {

struct SoundState {
    // The fade envelope; every time is a multimedia-clock value.
    uint32_t last_keepalive_time = 0;  // time of the last keep-alive
    uint32_t last_stop_time = 0;       // time of the last stop
    int32_t fade_state = Silent;
    uint32_t fade_in_start = 0;
    uint32_t fade_out_start = 0;
    uint32_t silent_since = 0;  // when the envelope last became Silent; 0: no silence timed
    int32_t level = 0;          // computed by the last update_fader, 0 … 100
    int32_t applied_level = 0;  // last handed to the channels with set_level

    // Silence longer than this many whole seconds ends a generator whose settings do not ask
    // it to stay running.
    uint32_t silence_limit_s = default_silence_limit_s;

    SampleBank sample_banks[bank_count];
    bool banks_loaded = false;  // by the first setup_channels; banks are never reloaded
    // The folder the banks are read from; "" for the program's own folder.
    std::string bank_folder;

    // Group n belongs to bank n.
    Channel channels[bank_count][channels_per_bank];
    // The device every channel plays on; null while none could be opened. A test may put a
    // loopback device here before the first setup.
    std::shared_ptr<AudioDevice> audio_device;

    // What went wrong, or why the generator ends, in words: the line its exit code writes.
    std::string end_reason;
};

SoundState& state();

}  // namespace sound
