#pragma once
// Test support for the mesh effects: the engine on the recording Direct3D 8 device, textures
// made in memory, and one rendered frame read back as quads.

#include "compat/d3d8/RecordingDevice.h"
#include "engine/GE_Impl.h"
#include "framework/scene/Object.h"
#include "platform/AutoreleasePool.h"
#include "render/Animation.h"
#include "render/DX8Texture.h"
#include "tests/framework/scene/RecordingSceneFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace meshtest {

namespace rec = compat::d3d8;

using scenetest::Quad;

class RecordingDeviceFixture : public scenetest::RecordingSceneFixture {
protected:
    // An animation of w x h pixels at the top-left of a texture of the given surface size.
    pr::Animation* animation(float w, float h, int surfaceW, int surfaceH)
    {
        ph::Pointer<pr::Texture> t =
            ph::adopt<pr::Texture>(new pr::DX8Texture(ph::Vector<int>(surfaceW, surfaceH), engine->device));
        animations.push_back(ph::adopt(new pr::Animation(t.get(), 1, 1, 0, 0, w, h)));
        return animations.back().get();
    }
};

}  // namespace meshtest
