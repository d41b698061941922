#pragma once
// The engine on the recording Direct3D 8 device, windowed at 1024 x 768, for the tests that
// read back what was drawn. Start it under ASSERT_NO_FATAL_FAILURE so that a fixture's SetUp
// stops where the engine could not start.

#include "compat/d3d8/RecordingDevice.h"
#include "engine/GE_Impl.h"

#include <gtest/gtest.h>

namespace enginetest {

inline void startRecordingEngine(GE_Impl*& engine)
{
    compat::d3d8::resetRecordingOptions();
    compat::d3d8::selectRecordingDevice(true);
    engine = GE_Acquire();
    ASSERT_NE(engine, nullptr);
    engine->windowed = true;
    engine->screenWidth = 1024;
    engine->screenHeight = 768;
    ASSERT_TRUE(engine->Gfx_CreateDevice()) << engine->System_GetErrorText();
}

// Ends an open scene, releases the device and the engine (when it started), and goes back to
// the real device.
inline void stopRecordingEngine(GE_Impl* engine)
{
    if (engine) {
        if (engine->vertexArray)
            engine->Gfx_FinishScene();
        engine->Gfx_ReleaseDevice();
        engine->Interface_Release();
    }
    compat::d3d8::selectRecordingDevice(false);
    compat::d3d8::resetRecordingOptions();
}

}  // namespace enginetest
