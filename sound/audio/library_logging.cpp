#include "sound/audio/library_logging.h"

#include <alsa/asoundlib.h>

#include <cstdlib>

namespace {

// ALSA's error handler that reports nothing. OpenAL Soft loads ALSA on its own, but it is the
// same library in the process, so the handler set here is the one it uses.
void report_nothing(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void set_audio_library_reports(bool verbose) {
    if (verbose) return;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    snd_lib_error_set_handler(report_nothing);
}
