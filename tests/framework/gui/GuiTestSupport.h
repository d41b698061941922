#pragma once
// The fixture of the GUI tests: an application started in a temporary game folder on the
// recording Direct3D 8 device, with a small bitmap font as the system font, a cursor registry
// of its own (the framework asks the application for hover cursors by name), and helpers that
// send synthetic input through the application's routing and run frames.

#include "compat/d3d8/RecordingDevice.h"
#include "compat/win32/TestHooks.h"
#include "engine/GE_Impl.h"
#include "framework/app/Application.h"
#include "framework/app/Console.h"
#include "framework/app/Cursor.h"
#include "framework/app/InputEvent.h"
#include "framework/app/Invocation.h"
#include "framework/app/ScriptHost.h"
#include "platform/AutoreleasePool.h"
#include "platform/Pointer.h"
#include "render/Font.h"
#include "render/ResourceCache.h"
#include "tests/framework/app/LogCapture.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace guitest {

class GuiApp : public wf::Application {
public:
    wf::Cursor* getCursorByName(const ph::string& name) const override
    {
        const auto found = cursors.find(name);
        return found == cursors.end() ? nullptr : found->second.get();
    }
    ph::Pointer<wf::Cursor> addCursor(const std::string& name)
    {
        ph::Pointer<wf::Cursor> c = ph::adopt(new wf::Cursor);
        c->SetName(name);
        cursors[name] = c;
        return c;
    }
    std::map<ph::string, ph::Pointer<wf::Cursor>> cursors;
};

// An action that records the names of the objects it is invoked with.
template <class T>
class Recorder : public wf::InvocationArg<T*> {
public:
    explicit Recorder(std::vector<std::string>& out, std::string label = "")
        : out(out), label(std::move(label)) {}
    void invoke(T* arg) override
    {
        out.push_back(label + (arg ? std::string(arg->GetName()) : "null"));
        if (then)
            then(arg);
    }
    std::vector<std::string>& out;
    std::string label;
    std::function<void(T*)> then;
};

template <class T>
ph::Pointer<wf::InvocationArg<T*>> recorder(std::vector<std::string>& out, std::string label = "")
{
    return ph::adopt<wf::InvocationArg<T*>>(new Recorder<T>(out, std::move(label)));
}

// The tiny font: line height 20, glyphs '?', 'A', 'B', 'C', 'a', 'd', '%', '|' and the blank,
// each 10 wide.
inline std::string tinyFontDescriptor()
{
    std::string chars;
    const char* ids[] = {"63", "65", "66", "67", "97", "100", "37", "124", "32"};
    int x = 0;
    for (const char* id : ids) {
        chars += "    <char id=\"" + std::string(id) + "\" x=\"" + std::to_string(x) +
                 "\" y=\"0\" width=\"8\" height=\"16\" xoffset=\"0\" yoffset=\"0\" xadvance=\"10\" page=\"0\"/>\n";
        x += 8;
    }
    return "<?xml version=\"1.0\"?>\n<font>\n  <info face=\"Tiny\" size=\"16\"/>\n"
           "  <common lineHeight=\"20\" base=\"16\" scaleW=\"128\" scaleH=\"32\" pages=\"1\"/>\n"
           "  <pages><page id=\"0\" file=\"tiny_0.png\"/></pages>\n  <chars count=\"9\">\n" +
           chars + "  </chars>\n</font>\n";
}

class GuiFixture : public ::testing::Test {
protected:
    // The recording device by default; the pixel tests draw through the OpenGL one.
    virtual bool recordDrawing() const { return true; }

    void SetUp() override
    {
        compat::d3d8::selectRecordingDevice(recordDrawing());
        compat::win32::test::resetInputState();
        char pattern[] = "/tmp/halvex-gui-XXXXXX";
        const char* dir = mkdtemp(pattern);
        ASSERT_NE(dir, nullptr);
        root = dir;
        game = root + "/game";
        const std::string user = root + "/user/";
        ASSERT_EQ(system(("mkdir -p '" + game + "/data/fonts' '" + user + "'").c_str()), 0);
        writeFile(game + "/data/fonts/SystemFont.fnt", tinyFontDescriptor());
        const std::vector<std::uint8_t> page = rendertest::encodePng(rendertest::Image(128, 32));
        writeFile(game + "/data/fonts/tiny_0.png", std::string(page.begin(), page.end()));
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd = cwd;
        ASSERT_EQ(chdir(game.c_str()), 0);
        wf::ScriptHost::instance().open();
        wf::Console::instance()->Hide();
        wf::Console::instance()->Stop();
        app = new GuiApp();
        app->userDataPath = user;
        app->engine->System_SetStringState(GE_StringState::BaseDirectory, (game + "/").c_str());
        ASSERT_TRUE(app->init());
        engine = app->engine;
        systemFont = pr::resourceCache->getFont("SystemFont");
        ASSERT_TRUE(systemFont->isLoaded());
        testPool.emplace();
    }
    void TearDown() override
    {
        // Objects the test took out of the scene go before the application.
        testPool.reset();
        delete app;
        app = nullptr;
        EXPECT_EQ(wf::application, nullptr);
        EXPECT_EQ(chdir(oldCwd.c_str()), 0);
        compat::win32::test::resetInputState();
        compat::d3d8::selectRecordingDevice(false);
        system(("rm -rf '" + root + "'").c_str());
    }

    static void writeFile(const std::string& path, const std::string& bytes)
    {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }

    template <class T>
    T* add(T* object, wf::CompositeObject* parent = nullptr)
    {
        (parent ? parent : app)->Add(object);
        object->Release();
        return object;
    }

    // Puts the mouse at (x, y) and routes a move there (hover changes included).
    void moveTo(float x, float y)
    {
        engine->mouseX = x;
        engine->mouseY = y;
        app->mouseX = x;
        app->mouseY = y;
        send(wf::InputEvent::MouseMove);
    }
    void send(int type, int key = 0, int chr = 0)
    {
        ph::AutoreleasePool step;
        wf::InputEvent e(type, app->mouseX, app->mouseY, key, chr, 0, 0);
        app->handleEvent(app->runLoop.get(), &e);
    }
    void click(float x, float y)
    {
        moveTo(x, y);
        send(wf::InputEvent::MouseDown, 1);
        send(wf::InputEvent::MouseUp, 1);
    }
    // One update step of the scene, with the key presses queued in the engine for this frame
    // (virtual-key codes; each produces its character as typing does).
    void frame(std::initializer_list<int> keys = {}, float dt = 0.016f)
    {
        for (int vk : keys)
            engine->Input_QueueEvent(GE_InputEventType::KeyDown, vk, 0, 0);
        {
            ph::AutoreleasePool step;
            app->update(dt);
        }
        engine->Input_ResetFrame();
    }
    // Renders one frame and returns what the device drew.
    std::vector<compat::d3d8::RecordedVertex> render()
    {
        compat::d3d8::recordingLog().clear();
        app->render();
        std::vector<compat::d3d8::RecordedVertex> out;
        for (const compat::d3d8::RecordedDraw& d : compat::d3d8::recordingLog().draws)
            out.insert(out.end(), d.vertices.begin(), d.vertices.end());
        return out;
    }

    std::string root, game, oldCwd;
    GuiApp* app = nullptr;
    GE_Impl* engine = nullptr;
    pr::Font* systemFont = nullptr;
    wftest::LogCapture log;
    // The pool of the test's own steps (removals from the scene hand their references to it).
    std::optional<ph::AutoreleasePool> testPool;
};

}  // namespace guitest
