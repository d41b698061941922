// The engine on the OpenGL implementation of the device, in a window of its own, and a read-back
// of the back buffer, for the tests that check real pixels.
#pragma once

#include "compat/d3d8/RecordingDevice.h"
#include "compat/d3d8/d3d8.h"
#include "compat/win32/windows.h"
#include "engine/GE_Impl.h"
#include "render/DX8Renderer.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gltest {

// Mesa unloads its driver with the last display; leak reports from an unloaded library cannot
// be matched by the suppressions for the system GL libraries, so it stays loaded.
inline void keepGLDriverLoaded()
{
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

// Reads the device's back buffer into pixels (ARGB words, row after row).
inline void readBackBuffer(IDirect3DDevice8* device, std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc = {};
    back->GetDesc(&desc);
    width = static_cast<int>(desc.Width);
    height = static_cast<int>(desc.Height);
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    D3DLOCKED_RECT lr = {};
    ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * width], static_cast<const char*>(lr.pBits) + y * lr.Pitch,
                    static_cast<std::size_t>(width) * 4);
    back->UnlockRect();
    back->Release();
}

// A window made through the Windows layer, the engine on it with the OpenGL device, and a
// renderer over that device. Fixtures open it in SetUp (under ASSERT_NO_FATAL_FAILURE) and close
// it in TearDown.
class GlEngineTest : public ::testing::Test {
protected:
    void openEngine(const char* windowClass, const char* title, int screenWidth, int screenHeight)
    {
        className = windowClass;
        compat::d3d8::selectRecordingDevice(false);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = className.c_str();
        RegisterClassA(&wc);
        window = CreateWindowExA(0, className.c_str(), title, WS_POPUP | WS_VISIBLE, 0, 0, screenWidth,
                                 screenHeight, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        keepGLDriverLoaded();
        engine = GE_Acquire();
        ASSERT_NE(engine, nullptr);
        engine->hwnd = window;
        engine->windowed = true;
        engine->screenWidth = screenWidth;
        engine->screenHeight = screenHeight;
        ASSERT_TRUE(engine->Gfx_CreateDevice()) << engine->System_GetErrorText();
        renderer = new pr::DX8Renderer(engine->device);
    }

    void closeEngine()
    {
        if (renderer)
            renderer->Release();
        if (engine) {
            engine->Gfx_ReleaseDevice();
            engine->hwnd = nullptr;
            engine->Interface_Release();
        }
        if (window)
            DestroyWindow(window);
        UnregisterClassA(className.c_str(), nullptr);
        renderer = nullptr;
        engine = nullptr;
        window = nullptr;
    }

    std::string className;
    HWND window = nullptr;
    GE_Impl* engine = nullptr;
    pr::DX8Renderer* renderer = nullptr;
};

}  // namespace gltest
