#pragma once
// The fixture of the tests that draw a scene tree on the recording Direct3D 8 device: the
// engine started there, the animations a test makes (they go before the device), and one
// rendered frame read back as quads.

#include "framework/scene/Object.h"
#include "platform/AutoreleasePool.h"
#include "platform/Pointer.h"
#include "render/Animation.h"
#include "tests/engine/RecordingEngine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace scenetest {

// The four vertices of one drawn quad.
typedef std::vector<compat::d3d8::RecordedVertex> Quad;

class RecordingSceneFixture : public ::testing::Test {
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

    // Renders the tree as one frame and returns every quad drawn.
    std::vector<Quad> frame(wf::Object* root)
    {
        EXPECT_TRUE(engine->Gfx_BeginScene());
        compat::d3d8::recordingLog().clear();
        root->render(++stamp);
        engine->Gfx_FinishScene();
        std::vector<Quad> quads;
        for (const compat::d3d8::RecordedDraw& d : compat::d3d8::recordingLog().draws)
            for (std::size_t i = 0; i + 3 < d.vertices.size(); i += 4)
                quads.emplace_back(d.vertices.begin() + i, d.vertices.begin() + i + 4);
        return quads;
    }

    GE_Impl* engine = nullptr;
    std::vector<ph::Pointer<pr::Animation>> animations;
    ph::AutoreleasePool pool;
    int stamp = 0;
};

}  // namespace scenetest
