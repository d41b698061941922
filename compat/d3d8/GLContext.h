// The SDL window and OpenGL context a device draws with, shared with its GPU resources.
#pragma once

#include "compat/d3d8/d3d8.h"
#include "compat/win32/SdlBridge.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace compat::d3d8 {

struct GLWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// The window and context behind a window handle, from the Windows layer (nulls when unknown).
GLWindow lookUpGLWindow(HWND hwnd);

// The context is current on a thread of its own, which makes every GL call of the device and
// its resources, in the order they were asked for. The driver's share of a draw (vertex
// processing, triangle set-up and binning) then runs beside the game's scripts and scene walks
// instead of after them. The device's thread hands work over with post() and waits only where
// it needs an answer (a read-back) or must not run ahead (one frame at Present).
class GLContext final : public compat::win32::ContextKeeper {
public:
    using Task = std::function<void()>;

    // The context object of the window while one lives (a second device on the window shares
    // it), or a new one, which takes the context over from the calling thread. Null when the
    // window has no context.
    static std::shared_ptr<GLContext> forWindow(HWND hwnd);

    GLContext(HWND hwnd, const GLWindow& window);
    // Runs what was posted, lets go of the context on the GL thread and makes it current on
    // the calling thread again while the window lives.
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // The context is current on the GL thread and its window exists: GL work is carried out.
    // Once false, posted tasks are dropped unrun (their GL objects went with the context).
    bool alive() const { return alive_.load(std::memory_order_acquire); }

    // Runs `task` on the GL thread after everything posted before it; returns its number.
    std::uint64_t post(Task task);
    // Waits until task `number` has run (or was dropped).
    void waitFor(std::uint64_t number);
    // Runs `task` on the GL thread and waits for it.
    void call(Task task) { waitFor(post(std::move(task))); }

    SDL_Window* window() const { return window_.window; }
    HWND hwnd() const { return hwnd_; }

    // A framebuffer object for reading textures back, made on first use. GL thread only.
    GLuint readFramebuffer();

    // compat::win32::ContextKeeper
    void runWithContext(const std::function<void()>& fn) override;
    void windowGone() override;

private:
    void run();

    HWND hwnd_;
    GLWindow window_;
    GLuint readFbo_ = 0;
    std::atomic<bool> alive_{false};
    bool windowGone_ = false;  // device thread only

    std::mutex mutex_;
    std::condition_variable wake_;  // tasks arrived, or stop
    std::condition_variable done_;  // a task finished
    std::vector<Task> queue_;
    std::uint64_t posted_ = 0;
    std::uint64_t finished_ = 0;
    int waiting_ = 0;  // threads in waitFor
    bool stop_ = false;
    std::thread thread_;
};

using GLContextPtr = std::shared_ptr<GLContext>;

}  // namespace compat::d3d8
