#pragma once
// What every device of ours offers to the sounds opened on it.

#include "compat/audio/Mixer.h"

#include <memory>

namespace audiere::detail {

class DeviceCore {
public:
    virtual std::shared_ptr<Mixer> mixer() = 0;

protected:
    ~DeviceCore() = default;
};

}  // namespace audiere::detail
