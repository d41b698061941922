/*
 * Supplies a Direct3D object and device that record calls instead of drawing, together with the
 * switches and options that steer them. Options, selection flags and the latest log are
 * process-wide state. The classes here fill in the hooks of DeviceBase and Direct3DBase, mostly by
 * reading the current options. Each successful CreateDevice makes a new log, hands it to the
 * device and publishes it as the one recordingLog returns. The remaining functions query recorded
 * calls and state.
 */
#include "compat/d3d8/RecordingDevice.h"

#include "compat/d3d8/DeviceBase.h"
#include "compat/d3d8/Direct3DBase.h"

#include <cstring>
#include <memory>

namespace compat::d3d8 {

namespace {

bool gRecordingSelected = false;
bool gPowerOfTwo = false;

RecordingOptions& options() {
    static RecordingOptions o;
    return o;
}

// Starts with an empty log so that recordingLog can dereference the pointer before any device
// exists. Shared ownership lets the log outlive its device.
std::shared_ptr<RecordingLog>& latestLog() {
    static std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    return log;
}

const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

class RecordingDevice final : public DeviceBase {
public:
    RecordingDevice(IDirect3D8* d3d, const D3DCAPS8& caps, std::shared_ptr<RecordingLog> log)
        : DeviceBase(d3d, caps, std::move(log)) {}

protected:
    // The options are read at each call, so a test can switch a failure on or off while a device
    // is in use.
    bool refuses(DeviceOperation op) override {
        const RecordingOptions& o = options();
        switch (op) {
            case DeviceOperation::CreateVertexBuffer:
                return o.failCreateVertexBuffer;
            case DeviceOperation::CreateIndexBuffer:
                return o.failCreateIndexBuffer;
            case DeviceOperation::LockIndexBuffer:
                return o.failLockIndexBuffer;
            case DeviceOperation::CreateTexture:
                return o.failCreateTexture;
            case DeviceOperation::Reset:
                return o.failReset;
            case DeviceOperation::SetRenderTarget:
                return o.failSetRenderTarget;
        }
        return false;
    }
    HRESULT cooperativeLevel() override { return options().cooperativeLevel; }
    // Lets a test simulate a lost device that recovers: the level it set is cleared once a reset
    // is done. The option is global, so this applies to every recording device.
    void onResetDone() override { options().cooperativeLevel = D3D_OK; }
};

class RecordingDirect3D final : public Direct3DBase {
public:
    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
        if (Adapter != D3DADAPTER_DEFAULT || !pMode) return D3DERR_INVALIDCALL;
        if (options().failDisplayMode) return D3DERR_NOTAVAILABLE;
        *pMode = options().desktopMode;
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND, DWORD,
                         D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** ppDevice) override {
        // The output pointer is checked first because it is then set to null, which leaves the
        // caller with null after each later failure.
        if (!ppDevice) return D3DERR_INVALIDCALL;
        *ppDevice = nullptr;
        if (Adapter != D3DADAPTER_DEFAULT || !pp) return D3DERR_INVALIDCALL;
        if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        if (options().failCreateDevice) return D3DERR_NOTAVAILABLE;
        auto log = std::make_shared<RecordingLog>();
        auto* device = new RecordingDevice(this, caps(), log);
        HRESULT hr = device->initialize(pp);
        if (FAILED(hr)) {
            // The device is reference counted, so a half-initialized one is given up through
            // Release.
            device->Release();
            return hr;
        }
        // Published only after initialization succeeds; a failed creation leaves the previous log
        // in place.
        latestLog() = log;
        *ppDevice = device;
        return D3D_OK;
    }

protected:
    std::vector<D3DDISPLAYMODE> modes() override {
        // A list set by the test replaces the standard one entirely, even if it lacks the desktop
        // mode.
        if (!options().modes.empty()) return options().modes;
        return standardModes(options().desktopMode);
    }
    D3DCAPS8 caps() override { return makeCaps(4096, options().maxSimultaneousTextures); }
    void identify(D3DADAPTER_IDENTIFIER8& id) override {
        std::strcpy(id.Driver, "recording");
        std::strcpy(id.Description, "Recording device (no drawing)");
        // The cast comes before the shift because shifting a 32-bit integer by 48 would be
        // undefined.
        id.DriverVersion.QuadPart = (LONGLONG(1) << 48) | 1;  // 1.0.0.1
    }
};

}  // namespace

IDirect3D8* createRecordingDirect3D() {
    if (options().failDirect3DCreate) return nullptr;
    return new RecordingDirect3D();
}

void selectRecordingDevice(bool on) { gRecordingSelected = on; }
bool recordingDeviceSelected() { return gRecordingSelected; }

void requirePowerOfTwoTextures(bool on) { gPowerOfTwo = on; }
bool powerOfTwoTexturesRequired() { return gPowerOfTwo; }

RecordingOptions& recordingOptions() { return options(); }
// Assigns into the existing object, so references obtained from recordingOptions stay valid and
// see the defaults.
void resetRecordingOptions() { options() = RecordingOptions(); }

RecordingLog& recordingLog() { return *latestLog(); }

// An out-of-range state gives 0, which callers can't tell from a recorded 0.
DWORD RecordedState::renderState(D3DRENDERSTATETYPE state) const {
    return state < D3DRS_SLOT_COUNT ? renderStates[state] : 0;
}

DWORD RecordedState::stageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const {
    return stage < D3DTSS_STAGE_COUNT && type < D3DTSS_SLOT_COUNT ? stageStates[stage][type] : 0;
}

D3DMATRIX RecordedState::transform(D3DTRANSFORMSTATETYPE state) const {
    if (state == D3DTS_VIEW) return view;
    if (state == D3DTS_PROJECTION) return projection;
    if (state == D3DTS_WORLD) return world;
    // The texture transforms have consecutive values, so D3DTS_TEXTURE3 selects matrix 3.
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        return textureMatrices[state - D3DTS_TEXTURE0];
    return kIdentity;
}

// Both lists are emptied together because a call's draw field is an index into draws.
void RecordingLog::clear() {
    calls.clear();
    draws.clear();
}

size_t RecordingLog::count(RecordedCall::Kind kind) const {
    size_t n = 0;
    for (const auto& c : calls) n += c.kind == kind;
    return n;
}

// Returns copies in call order, which stay usable after clear. Their draw indices still refer to
// this log's draws, however.
std::vector<RecordedCall> RecordingLog::callsOf(RecordedCall::Kind kind) const {
    std::vector<RecordedCall> out;
    for (const auto& c : calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

}  // namespace compat::d3d8
