#pragma once
// Replacements for the Adr... open functions, so that code built on the audio library can be
// tested with fake devices and sounds. A hook that is set replaces its function; the others
// keep working normally.

#include "compat/audio/audiere.h"

#include <functional>

namespace audiere {

struct OpenHooks {
    std::function<AudioDevice*(const char* name, const char* parameters)> openDevice;
    std::function<SampleSource*(const char* path, FileFormat format)> openSampleSource;
    std::function<OutputStream*(AudioDevice* device, SampleSource* source, bool streaming)> openSound;
};

// Installs hooks (copied); null removes them. Not thread-safe: set them before the code under
// test opens anything.
void setOpenHooks(const OpenHooks* hooks);

}  // namespace audiere
