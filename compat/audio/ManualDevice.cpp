/*
 * Implements the device without output as a thin layer over one shared mixer. Nothing runs by
 * itself: update() makes the mixer decode and mix() takes frames from it, so streamed sounds need
 * update() first.
 */
#include "compat/audio/ManualDevice.h"

#include "compat/audio/Device.h"

#include "platform/LogRecord.h"

namespace audiere {

namespace {

class ManualDeviceImpl : public RefImplementation<ManualDevice>, public detail::DeviceCore {
public:
    explicit ManualDeviceImpl(int rate) : core(std::make_shared<detail::Mixer>(rate)) {}
    // Others may still hold the mixer obtained from mixer(), so it can outlive the device and is
    // detached here.
    ~ManualDeviceImpl() override { core->detachAll(); }

    void mix(float* out, int frameCount) override
    {
        // With a count of zero or less, out stays untouched.
        if (frameCount > 0)
            core->mix(out, frameCount);
    }
    int getSampleRate() override { return core->sampleRate; }
    void update() override { core->decodeAll(); }
    const char* getName() override { return "manual"; }
    std::shared_ptr<detail::Mixer> mixer() override { return core; }

private:
    std::shared_ptr<detail::Mixer> core;
};

}  // namespace

ManualDevice* OpenManualDevice(int sampleRate)
{
    if (sampleRate <= 0) {
        PH_LOG(ph::LogError) << "Cannot open a manual audio device at " << sampleRate << " Hz";
        return nullptr;
    }
    return new ManualDeviceImpl(sampleRate);
}

}  // namespace audiere
