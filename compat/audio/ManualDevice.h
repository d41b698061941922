#pragma once
// A device without any output: the caller runs the mixer itself, for as many frames as it
// wants, and decides when streamed sounds decode ahead (update). Used by tests, benchmarks and
// tools that render sound to memory.

#include "compat/audio/audiere.h"

namespace audiere {

class ManualDevice : public AudioDevice {
public:
    // Mixes the next frameCount frames of every playing sound into out (interleaved stereo
    // float, frameCount * 2 values, overwritten). Never decodes: streamed sounds play what
    // update() decoded before and are silent when they run dry.
    virtual void mix(float* out, int frameCount) = 0;
    virtual int getSampleRate() = 0;
};

using ManualDevicePtr = RefPtr<ManualDevice>;

// A manual device mixing at sampleRate frames per second (no reference yet, like AdrOpenDevice).
ManualDevice* OpenManualDevice(int sampleRate);

}  // namespace audiere
