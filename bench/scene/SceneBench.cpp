// One frame of a large scene: the update pass and the render pass over 10,000 sprite elements,
// 1,000 of them moved by animators, drawn to the recording Direct3D device.

#include "compat/d3d8/RecordingDevice.h"
#include "engine/GE_Impl.h"
#include "framework/scene/Animator.h"
#include "framework/scene/SpriteElement.h"
#include "platform/AutoreleasePool.h"
#include "render/DX8Texture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kElements = 10000;
constexpr int kMoving = 1000;

struct Scene {
    Scene()
    {
        compat::d3d8::selectRecordingDevice(true);
        engine = GE_Acquire();
        engine->windowed = true;
        engine->screenWidth = 1024;
        engine->screenHeight = 768;
        ok = engine->Gfx_CreateDevice();
        if (!ok)
            return;
        ph::AutoreleasePool pool;
        // Four animations on one sheet, shared by many sprites, as content does; one texture
        // keeps the quads in few batches, so the frame measures the scene rather than texture
        // switches.
        ph::Pointer<pr::Texture> sheet =
            ph::adopt<pr::Texture>(new pr::DX8Texture(ph::Vector<int>(128, 128), engine->device));
        for (int i = 0; i < 4; ++i) {
            animations.push_back(ph::adopt(new pr::Animation(sheet.get(), 2, 10, 0, static_cast<float>(i * 32), 32, 32)));
            animations.back()->Play();
        }
        root = ph::adopt(new wf::Element);
        for (int i = 0; i < kElements; ++i) {
            ph::Pointer<wf::SpriteElement> s = ph::adopt(new wf::SpriteElement);
            s->SetAnimation(animations[i % animations.size()].get());
            s->SetXY(static_cast<float>(i % 100) * 10, static_cast<float>(i / 100) * 7);
            s->SetZ(i % 7 - 3);
            if (i % (kElements / kMoving) == 0) {
                ph::Pointer<wf::Animator> a = ph::adopt(new wf::Animator);
                s->Add(a.get());
                a->SetKey(wf::PositionX, 0, s->GetX());
                a->SetKey(wf::PositionX, 1, s->GetX() + 50);
                a->SetKey(wf::Angle, 0, 0);
                a->SetKey(wf::Angle, 1, 6.28f);
                a->SetMode(wf::Animator::Loop);
                a->Play();
            }
            root->Add(s.get());
        }
    }
    ~Scene()
    {
        root.reset();
        animations.clear();
        if (engine) {
            engine->Gfx_ReleaseDevice();
            engine->Interface_Release();
        }
        compat::d3d8::selectRecordingDevice(false);
    }

    void frame()
    {
        {
            ph::AutoreleasePool updateStep;
            root->update(1.0f / 60.0f);
        }
        ph::AutoreleasePool renderStep;
        stamp = stamp % 1000 + 1;
        engine->Gfx_BeginScene();
        root->render(stamp);
        engine->Gfx_FinishScene();
        compat::d3d8::recordingLog().clear();
    }

    GE_Impl* engine = nullptr;
    bool ok = false;
    std::vector<ph::Pointer<pr::Animation>> animations;
    ph::Pointer<wf::Element> root;
    int stamp = 0;
};

void BM_SceneFrame(benchmark::State& state)
{
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("the recording device could not be created");
        return;
    }
    scene.frame();  // the first frame builds every transform
    for (auto _ : state)
        scene.frame();
    state.counters["per_element"] =
        benchmark::Counter(static_cast<double>(kElements) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace
