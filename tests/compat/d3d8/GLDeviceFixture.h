// A window, an OpenGL device on it and helpers to draw quads and read pixels back.
#pragma once

#include "compat/d3d8/RecordingDevice.h"
#include "compat/d3d8/d3dx8.h"
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <vector>

namespace d3d8test {

// Mesa unloads its driver when the last window's display goes, and leak reports from an
// unloaded library cannot be told apart from ours: keeping it loaded lets the sanitizer's
// suppressions for the system GL libraries recognise them.
inline void keepGLDriverLoaded() {
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libEGL_mesa") ||
                         std::strstr(name, "libgallium")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

struct Vertex {
    float x, y, z;
    DWORD color;
    float u, v, u2, v2;
};

const DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

struct Pixel {
    BYTE b, g, r, a;
    bool operator==(const Pixel& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(r" << int(p.r) << " g" << int(p.g) << " b" << int(p.b) << " a" << int(p.a) << ")";
}

inline Pixel pixelOf(D3DCOLOR c) { return Pixel{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), BYTE(c >> 24)}; }

class GLDeviceTest : public ::testing::Test {
protected:
    static constexpr UINT kWidth = 32, kHeight = 32;

    void SetUp() override {
        compat::d3d8::selectRecordingDevice(false);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "D3D8TestWindow";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, "D3D8TestWindow", "d3d8 test", WS_POPUP | WS_VISIBLE, 0, 0,
                               int(kWidth), int(kHeight), nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        keepGLDriverLoaded();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        ASSERT_EQ(createDevice(), D3D_OK);
        ASSERT_EQ(device->CreateVertexBuffer(64 * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf,
                                             D3DPOOL_DEFAULT, &vb),
                  D3D_OK);
        useTarget(kWidth, kHeight);
        device->SetVertexShader(kFvf);
        device->SetStreamSource(0, vb, sizeof(Vertex));
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    void TearDown() override {
        if (vb) vb->Release();
        if (device) device->Release();
        if (d3d) d3d->Release();
        if (hwnd) DestroyWindow(hwnd);
        UnregisterClassA("D3D8TestWindow", nullptr);
    }

    virtual HRESULT createDevice() {
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.hDeviceWindow = hwnd;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
    }

    // The projection the engine uses for a target of w x h pixels: pixel (0, 0) at the top
    // left, with the half-pixel shift that puts texel centres on pixel centres.
    void useTarget(UINT w, UINT h) {
        D3DXMATRIX s, t, o, m;
        D3DXMatrixScaling(&s, 1, -1, 1);
        D3DXMatrixTranslation(&t, -0.5f, float(h) + 0.5f, 0);
        D3DXMatrixOrthoOffCenterLH(&o, 0, float(w), 0, float(h), 0, 1);
        m = s * t * o;
        device->SetTransform(D3DTS_PROJECTION, &m);
    }

    // Draws the quad (x0, y0)-(x1, y1) with texture coordinates (u0, v0)-(u1, v1) for both sets.
    void drawQuad(float x0, float y0, float x1, float y1, D3DCOLOR color, float u0 = 0, float v0 = 0,
                  float u1 = 1, float v1 = 1, float z = 0.5f) {
        Vertex q[6] = {{x0, y0, z, color, u0, v0, u0, v0}, {x1, y0, z, color, u1, v0, u1, v0},
                       {x1, y1, z, color, u1, v1, u1, v1}, {x1, y1, z, color, u1, v1, u1, v1},
                       {x0, y1, z, color, u0, v1, u0, v1}, {x0, y0, z, color, u0, v0, u0, v0}};
        drawTriangles(q, 2);
    }

    void drawTriangles(const Vertex* v, UINT count) {
        BYTE* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, v, sizeof(Vertex) * 3 * count);
        vb->Unlock();
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, count), D3D_OK);
        device->EndScene();
    }

    void clear(D3DCOLOR color) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0),
                  D3D_OK);
    }

    // All pixels of a surface (the back buffer when null), row by row.
    std::vector<Pixel> readSurface(IDirect3DSurface8* surface = nullptr) {
        IDirect3DSurface8* s = surface;
        if (!s) device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &s);
        D3DSURFACE_DESC d;
        s->GetDesc(&d);
        std::vector<Pixel> out(d.Width * d.Height);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < d.Height; ++y)
            std::memcpy(&out[y * d.Width], static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, d.Width * 4);
        s->UnlockRect();
        if (!surface) s->Release();
        return out;
    }

    Pixel pixel(UINT x, UINT y) { return readSurface()[y * kWidth + x]; }

    IDirect3DTexture8* makeTexture(UINT w, UINT h, const std::vector<DWORD>& argb,
                                   D3DFORMAT format = D3DFMT_A8R8G8B8) {
        IDirect3DTexture8* tex = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &tex), D3D_OK);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y)
            std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, &argb[y * w], w * 4);
        tex->UnlockRect(0);
        return tex;
    }

    HWND hwnd = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DVertexBuffer8* vb = nullptr;
};

// Channels may differ by one step where the GPU rounds a product differently.
inline bool near(const Pixel& a, const Pixel& b, int tolerance = 1) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

}  // namespace d3d8test
