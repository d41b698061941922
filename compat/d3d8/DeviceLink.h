// What a resource knows of the device that made it.
#pragma once

#include "compat/d3d8/d3d8.h"

#include <memory>

namespace compat::d3d8 {

class DeviceBase;

// Shared between a device and its resources. Resources do not keep their device alive (the
// device holds references to the resources bound to it, and the two would never be freed);
// when the device goes, `device` becomes null and the resources live on as memory only.
struct DeviceLink {
    DeviceBase* device = nullptr;
    bool powerOfTwo = false;  // the device's textures must have power-of-two sides
};

using DeviceLinkPtr = std::shared_ptr<DeviceLink>;

// The GPU side of a texture or surface, owned by it. The CPU copy is the reference: the GPU
// copy is refreshed from it after every write, and read back into it before a lock when the
// GPU has drawn into it.
class GpuImage {
public:
    virtual ~GpuImage() = default;
    // Called before the CPU copy of `level` is read or written.
    virtual void beforeCpuAccess(UINT level) {}
    // Called after the CPU copy of `level` was written inside `dirty`.
    virtual void afterCpuWrite(UINT level, const RECT& dirty) {}
};

}  // namespace compat::d3d8
