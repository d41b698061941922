#include "compat/d3d8/Direct3DBase.h"
#include "compat/d3d8/RecordingDevice.h"

#include "platform/LogRecord.h"

IDirect3D8* Direct3DCreate8(UINT SDKVersion) {
    // 120 is the Direct3D 8.0 interface version, 220 that of 8.1; both have the same calls.
    if (SDKVersion != 120 && SDKVersion != 220) {
        PH_LOG(ph::LogError) << "Direct3DCreate8: unsupported SDK version " << SDKVersion;
        return nullptr;
    }
    if (compat::d3d8::recordingDeviceSelected()) return compat::d3d8::createRecordingDirect3D();
    return compat::d3d8::createGLDirect3D();
}
