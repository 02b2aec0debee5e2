#pragma once
// The audio libraries' own reports. OpenAL Soft and ALSA write to standard error whenever a
// device cannot be opened (nine lines on a machine without a sound card, at every show start),
// which is noise where this program runs in the background; it says in its own words what
// matters. They are heard again when asked for.

// Silences OpenAL Soft's log and ALSA's error reports, unless verbose. Called before the first
// audio call: OpenAL Soft reads its log level once, when it starts. A log level the user set
// for OpenAL Soft in the environment is kept.
void set_audio_library_reports(bool verbose);
