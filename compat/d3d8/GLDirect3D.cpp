/*
 * Answers adapter questions and creates devices, with SDL telling of the display and OpenGL of the
 * driver. Driver facts are read on a thread that has a context current, kept in one record behind
 * a mutex, and copied out to callers on other threads. CreateDevice goes from the window to its
 * context, has the facts read on the context's thread, checks the GL version and then leaves the
 * rest to GLDevice. caps() and identify() refresh the record first when the calling thread has a
 * context, and otherwise use what was learned last, or a fallback.
 */
#include "compat/d3d8/Direct3DBase.h"
#include "compat/d3d8/GLContext.h"
#include "compat/d3d8/GLDevice.h"

#include "platform/LogRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace compat::d3d8 {

namespace {

// What the driver said of itself the last time a context was current. A device's context is
// current on its own thread, so questions asked later on another thread get these answers.
struct DriverFacts {
    std::string vendor, renderer;
    // Major version times ten plus the minor, so 33 stands for OpenGL 3.3; 0 until a context has
    // been asked.
    int version = 0;
    // Zero until a context has been asked; caps() then reckons with 4096.
    GLint maxTextureSize = 0;
};

std::mutex& driverMutex() {
    static std::mutex m;
    return m;
}

DriverFacts& driverFacts() {
    static DriverFacts facts;
    return facts;
}

// Returns a copy made under the lock, so the caller can go on using the strings while another
// thread replaces the record.
DriverFacts driver() {
    std::lock_guard<std::mutex> lock(driverMutex());
    return driverFacts();
}

// Reads the facts from the context current on the calling thread.
void learnDriver() {
    DriverFacts d;
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, which a std::string must not be built from.
    d.vendor = vendor ? vendor : "";
    d.renderer = renderer ? renderer : "";
    d.version = epoxy_gl_version();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &d.maxTextureSize);
    // The GL queries are finished by now, so the lock is held only for the assignment.
    std::lock_guard<std::mutex> lock(driverMutex());
    driverFacts() = d;
}

// The Direct3D object over OpenGL. Adapter questions that need the driver (its name, the
// largest texture) are answered from the GL context current at the time, if there is one.
class GLDirect3D final : public Direct3DBase {
public:
    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
        if (Adapter != D3DADAPTER_DEFAULT || !pMode) return D3DERR_INVALIDCALL;
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return D3DERR_NOTAVAILABLE;
        SDL_DisplayMode m;
        if (SDL_GetDesktopDisplayMode(0, &m) != 0) return D3DERR_NOTAVAILABLE;
        pMode->Width = UINT(m.w);
        pMode->Height = UINT(m.h);
        // SDL reports 0 when it does not know the refresh rate; 60 is given then.
        pMode->RefreshRate = m.refresh_rate > 0 ? UINT(m.refresh_rate) : 60;
        pMode->Format = SDL_BITSPERPIXEL(m.format) >= 24 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD,
                         D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** ppDevice) override {
        if (!ppDevice) return D3DERR_INVALIDCALL;
        *ppDevice = nullptr;
        if (Adapter != D3DADAPTER_DEFAULT || !pp) return D3DERR_INVALIDCALL;
        if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        HWND hwnd = pp->hDeviceWindow ? pp->hDeviceWindow : hFocusWindow;
        GLWindow window = lookUpGLWindow(hwnd);
        if (!window.window || !window.context) {
            PH_LOG(ph::LogError) << "CreateDevice: the window has no OpenGL context";
            return D3DERR_NOTAVAILABLE;
        }
        auto context = GLContext::forWindow(hwnd);
        if (!context || !context->alive()) {
            PH_LOG(ph::LogError) << "CreateDevice: cannot make the OpenGL context current: " << SDL_GetError();
            return D3DERR_NOTAVAILABLE;
        }
        // call() waits for its task, so the version test below sees what this context has just
        // reported.
        context->call([] { learnDriver(); });
        if (driver().version < 33) {
            PH_LOG(ph::LogError) << "CreateDevice: OpenGL 3.3 is needed, the context has " << driver().version / 10 << "." << driver().version % 10;
            return D3DERR_NOTAVAILABLE;
        }
        return GLDevice::create(this, caps(), context, pp, ppDevice);
    }

protected:
    std::vector<D3DDISPLAYMODE> modes() override {
        D3DDISPLAYMODE desktop = {};
        if (FAILED(GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop))) return {};
        return standardModes(desktop);
    }

    D3DCAPS8 caps() override {
        if (SDL_GL_GetCurrentContext()) learnDriver();
        // The limit is kept within 1024 to 8192: a driver that offers 16384 is reported with 8192.
        const GLint maxSize = driver().maxTextureSize ? driver().maxTextureSize : 4096;
        return makeCaps(DWORD(std::clamp(maxSize, 1024, 8192)), 2);
    }

    void identify(D3DADAPTER_IDENTIFIER8& id) override {
        if (SDL_GL_GetCurrentContext()) learnDriver();
        const DriverFacts d = driver();
        std::snprintf(id.Driver, sizeof(id.Driver), "%s", d.vendor.empty() ? "OpenGL" : d.vendor.c_str());
        std::snprintf(id.Description, sizeof(id.Description), "%s",
                      d.renderer.empty() ? "OpenGL renderer" : d.renderer.c_str());
        const int version = d.version;
        // The major version goes into the top 16 bits and the minor into the 16 below: 46 becomes
        // 4 and 6, with the low 32 bits zero.
        id.DriverVersion.QuadPart = (LONGLONG(version / 10) << 48) | (LONGLONG(version % 10) << 32);
    }
};

}  // namespace

IDirect3D8* createGLDirect3D() { return new GLDirect3D(); }

}  // namespace compat::d3d8
