#include "compat/audio/audiere.h"

#include "compat/audio/Device.h"
#include "compat/audio/OpenHooks.h"
#include "compat/audio/SdlDevice.h"
#include "compat/audio/SndFileSource.h"
#include "compat/audio/Sound.h"

#include "platform/LogRecord.h"

#include <memory>

namespace audiere {

namespace {

// Trivially destructible, so that sounds opened or released during static destruction still
// find it.
OpenHooks* installedHooks = nullptr;

}  // namespace

void setOpenHooks(const OpenHooks* hooks)
{
    delete installedHooks;
    installedHooks = hooks ? new OpenHooks(*hooks) : nullptr;
}

AudioDevice* AdrOpenDevice(const char* name, const char* parameters)
{
    if (installedHooks && installedHooks->openDevice)
        return installedHooks->openDevice(name, parameters);
    // Parameters such as "global=false" concern drivers SDL does not have; they are accepted.
    return detail::SdlDevice::open(name);
}

SampleSource* AdrOpenSampleSource(const char* path, FileFormat format)
{
    if (installedHooks && installedHooks->openSampleSource)
        return installedHooks->openSampleSource(path, format);
    return detail::SndFileSource::open(path);
}

OutputStream* AdrOpenSound(AudioDevice* device, SampleSource* source, bool streaming)
{
    if (installedHooks && installedHooks->openSound)
        return installedHooks->openSound(device, source, streaming);
    if (!device || !source)
        return nullptr;
    auto* core = dynamic_cast<detail::DeviceCore*>(device);
    if (!core) {
        PH_LOG(ph::LogError) << "Cannot play a sound on a foreign audio device";
        return nullptr;
    }
    return detail::Sound::open(*core, source, streaming);
}

}  // namespace audiere
