#pragma once
// Test support for the mesh effects: the engine on the recording Direct3D 8 device, textures
// made in memory, and one rendered frame read back as quads.

#include "compat/d3d8/RecordingDevice.h"
#include "engine/GE_Impl.h"
#include "framework/scene/Object.h"
#include "platform/AutoreleasePool.h"
#include "render/Animation.h"
#include "render/DX8Texture.h"
#include "tests/engine/RecordingEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace meshtest {

namespace rec = compat::d3d8;

typedef std::vector<rec::RecordedVertex> Quad;

class RecordingDeviceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(enginetest::startRecordingEngine(engine));
    }
    void TearDown() override
    {
        animations.clear();
        enginetest::stopRecordingEngine(engine);
    }

    // An animation of w x h pixels at the top-left of a texture of the given surface size.
    pr::Animation* animation(float w, float h, int surfaceW, int surfaceH)
    {
        ph::Pointer<pr::Texture> t =
            ph::adopt<pr::Texture>(new pr::DX8Texture(ph::Vector<int>(surfaceW, surfaceH), engine->device));
        animations.push_back(ph::adopt(new pr::Animation(t.get(), 1, 1, 0, 0, w, h)));
        return animations.back().get();
    }

    // Renders the tree as one frame and returns every quad drawn.
    std::vector<Quad> frame(wf::Object* root)
    {
        EXPECT_TRUE(engine->Gfx_BeginScene());
        rec::recordingLog().clear();
        root->render(++stamp);
        engine->Gfx_FinishScene();
        std::vector<Quad> quads;
        for (const rec::RecordedDraw& d : rec::recordingLog().draws)
            for (std::size_t i = 0; i + 3 < d.vertices.size(); i += 4)
                quads.emplace_back(d.vertices.begin() + i, d.vertices.begin() + i + 4);
        return quads;
    }

    GE_Impl* engine = nullptr;
    std::vector<ph::Pointer<pr::Animation>> animations;
    ph::AutoreleasePool pool;
    int stamp = 0;
};

}  // namespace meshtest
