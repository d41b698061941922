#include "compat/d3d8/Direct3DBase.h"
#include "compat/d3d8/GLContext.h"
#include "compat/d3d8/GLDevice.h"

#include "platform/LogRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace compat::d3d8 {

namespace {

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
        auto context = std::make_shared<GLContext>(hwnd, window);
        if (!context->makeCurrent()) {
            PH_LOG(ph::LogError) << "CreateDevice: cannot make the OpenGL context current: " << SDL_GetError();
            return D3DERR_NOTAVAILABLE;
        }
        if (epoxy_gl_version() < 33) {
            PH_LOG(ph::LogError) << "CreateDevice: OpenGL 3.3 is needed, the context has " << epoxy_gl_version() / 10 << "." << epoxy_gl_version() % 10;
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
        GLint maxSize = 4096;
        if (SDL_GL_GetCurrentContext()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        return makeCaps(DWORD(std::clamp(maxSize, 1024, 8192)), 2);
    }

    void identify(D3DADAPTER_IDENTIFIER8& id) override {
        const char* vendor = nullptr;
        const char* renderer = nullptr;
        int version = 0;
        if (SDL_GL_GetCurrentContext()) {
            vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
            renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            version = epoxy_gl_version();
        }
        std::snprintf(id.Driver, sizeof(id.Driver), "%s", vendor ? vendor : "OpenGL");
        std::snprintf(id.Description, sizeof(id.Description), "%s",
                      renderer ? renderer : "OpenGL renderer");
        id.DriverVersion.QuadPart = (LONGLONG(version / 10) << 48) | (LONGLONG(version % 10) << 32);
    }
};

}  // namespace

IDirect3D8* createGLDirect3D() { return new GLDirect3D(); }

}  // namespace compat::d3d8
