#pragma once
// The fixture of the widget tests: the game application started (framework part only, no
// start-up script) in a temporary game folder on the recording Direct3D 8 device and a manual
// audio device, with a small bitmap font as the system font, the whole script API, and helpers
// that send synthetic input through the application's routing, run frames and collect what
// was drawn.

#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "GameProcess.h"
#include "compat/audio/ManualDevice.h"
#include "compat/audio/OpenHooks.h"
#include "compat/d3d8/RecordingDevice.h"
#include "compat/win32/TestHooks.h"
#include "engine/GE_Impl.h"
#include "framework/app/Console.h"
#include "framework/app/InputEvent.h"
#include "framework/app/ScriptHost.h"
#include "game/CGUIEffectsManager.h"
#include "game/HalvexApp.h"
#include "game/ScriptRegistration.h"
#include "platform/AutoreleasePool.h"
#include "platform/Pointer.h"
#include "render/Font.h"
#include "render/ResourceCache.h"
#include "tests/framework/app/LogCapture.h"
#include "tests/framework/gui/GuiTestSupport.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace gametest {

namespace rec = compat::d3d8;

// One quad as drawn: its four corners and colours.
struct Quad {
    float x0, y0, x1, y1;  // top-left and bottom-right corners
    std::uint32_t color;
    float v0, v1;          // the texture's v at the top and the bottom
};

class WidgetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        rec::selectRecordingDevice(true);
        compat::win32::test::resetInputState();
        device = audiere::OpenManualDevice(44100);
        hooks.openDevice = [this](const char*, const char*) -> audiere::AudioDevice* { return device.get(); };
        audiere::setOpenHooks(&hooks);
        char pattern[] = "/tmp/halvex-widgets-XXXXXX";
        const char* dir = mkdtemp(pattern);
        ASSERT_NE(dir, nullptr);
        root = dir;
        game = root + "/game";
        ASSERT_EQ(system(("mkdir -p '" + game + "/data/fonts' '" + root + "/user'").c_str()), 0);
        gametest::writeFile(game + "/data/fonts/SystemFont.fnt", guitest::tinyFontDescriptor());
        const std::vector<std::uint8_t> page = rendertest::encodePng(rendertest::Image(128, 32));
        gametest::writeFile(game + "/data/fonts/tiny_0.png", std::string(page.begin(), page.end()));
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd = cwd;
        ASSERT_EQ(chdir(game.c_str()), 0);
        wf::ScriptHost& host = wf::ScriptHost::instance();
        host.close();
        host.open();
        L = host.state;
        registerScriptApi(L);
        wf::Console::instance()->Hide();
        wf::Console::instance()->Stop();
        app = new HalvexApp();
        app->userDataPath = root + "/user/";
        app->engine->System_SetStringState(GE_StringState::BaseDirectory, (game + "/").c_str());
        // The framework's start-up only: the game's hook would run a start-up script.
        ASSERT_TRUE(app->wf::Application::init());
        engine = app->engine;
        font = pr::resourceCache->getFont("SystemFont");
        ASSERT_TRUE(font->isLoaded());
        pool.emplace();
    }
    void TearDown() override
    {
        pool.reset();
        delete app;
        app = nullptr;
        EXPECT_EQ(CGUIEffectsManager::instance().size(), 0u);
        EXPECT_EQ(chdir(oldCwd.c_str()), 0);
        audiere::setOpenHooks(nullptr);
        compat::win32::test::resetInputState();
        rec::selectRecordingDevice(false);
        system(("rm -rf '" + root + "'").c_str());
    }

    // A PNG in the game folder: w x h, its rows from top to bottom coloured by rowColor(y).
    template <class F>
    std::string picture(const std::string& name, int w, int h, F colorAt)
    {
        rendertest::Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.set(x, y, colorAt(x, y));
        const std::vector<std::uint8_t> png = rendertest::encodePng(image);
        gametest::writeFile(game + "/" + name, std::string(png.begin(), png.end()));
        return name;
    }

    template <class T>
    T* add(T* object, wf::CompositeObject* parent = nullptr)
    {
        (parent ? parent : static_cast<wf::CompositeObject*>(app))->Add(object);
        return object;
    }

    void moveTo(float x, float y)
    {
        engine->mouseX = x;
        engine->mouseY = y;
        app->mouseX = x;
        app->mouseY = y;
        send(wf::InputEvent::MouseMove);
    }
    void send(int type, int key = 0)
    {
        ph::AutoreleasePool step;
        wf::InputEvent e(type, app->mouseX, app->mouseY, key, 0, 0, 0);
        app->handleEvent(app->runLoop.get(), &e);
    }
    void press() { send(wf::InputEvent::MouseDown, 1); }
    void release() { send(wf::InputEvent::MouseUp, 1); }
    void frame(float dt = 0.016f)
    {
        ph::AutoreleasePool step;
        app->update(dt);
    }
    // Renders one frame and returns its quads.
    std::vector<Quad> render()
    {
        rec::recordingLog().clear();
        app->render();
        std::vector<Quad> quads;
        for (const rec::RecordedDraw& d : rec::recordingLog().draws)
            for (std::size_t i = 0; i + 3 < d.vertices.size(); i += 4) {
                const rec::RecordedVertex& a = d.vertices[i];
                const rec::RecordedVertex& c = d.vertices[i + 2];
                quads.push_back(Quad{a.x, a.y, c.x, c.y, a.color, a.v0, c.v0});
            }
        return quads;
    }
    ::testing::AssertionResult run(const std::string& code)
    {
        log.clear();
        if (wf::ScriptHost::instance().doString(code))
            return ::testing::AssertionSuccess();
        std::string text;
        for (const std::string& m : log.messages())
            text += m + "\n";
        return ::testing::AssertionFailure() << text;
    }
    std::vector<float> mix(int frames)
    {
        std::vector<float> out(std::size_t(frames) * 2, 0.0f);
        device->update();
        device->mix(out.data(), frames);
        return out;
    }

    std::string root, game, oldCwd;
    HalvexApp* app = nullptr;
    GE_Impl* engine = nullptr;
    pr::Font* font = nullptr;
    lua_State* L = nullptr;
    audiere::ManualDevicePtr device;
    audiere::OpenHooks hooks;
    wftest::LogCapture log;
    // The current step's pool, for the objects that factories make.
    std::optional<ph::AutoreleasePool> pool;
};

}  // namespace gametest
