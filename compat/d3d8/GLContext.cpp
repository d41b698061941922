#include "compat/d3d8/GLContext.h"

#include "platform/LogRecord.h"

#include <algorithm>

namespace compat::d3d8 {

namespace {

// The live context objects, one per window. Device threads only (devices are made and
// released there), but guarded all the same.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::weak_ptr<GLContext>>& registry() {
    static std::vector<std::weak_ptr<GLContext>> r;
    return r;
}

}  // namespace

GLWindow lookUpGLWindow(HWND hwnd) {
    return GLWindow{compat::win32::sdlWindow(hwnd), compat::win32::glContext(hwnd)};
}

std::shared_ptr<GLContext> GLContext::forWindow(HWND hwnd) {
    GLWindow window = lookUpGLWindow(hwnd);
    if (!window.window || !window.context) return nullptr;
    std::lock_guard<std::mutex> lock(registryMutex());
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [](const std::weak_ptr<GLContext>& w) { return w.expired(); }),
            r.end());
    for (const auto& weak : r) {
        auto live = weak.lock();
        if (live && live->hwnd_ == hwnd && live->window_.context == window.context && live->alive()) return live;
    }
    auto context = std::make_shared<GLContext>(hwnd, window);
    r.push_back(context);
    return context;
}

GLContext::GLContext(HWND hwnd, const GLWindow& window) : hwnd_(hwnd), window_(window) {
    // A context can be current on one thread only.
    if (SDL_GL_GetCurrentContext() == window_.context) SDL_GL_MakeCurrent(window_.window, nullptr);
    thread_ = std::thread([this] { run(); });
    bool taken = false;
    call([this, &taken] { taken = true; });
    // call() runs its task only with the context current.
    if (!taken) {
        PH_LOG(ph::LogError) << "The OpenGL context cannot be made current on its thread: " << SDL_GetError();
        return;
    }
    compat::win32::setContextKeeper(hwnd_, this);
}

GLContext::~GLContext() {
    post([this] {
        if (readFbo_) glDeleteFramebuffers(1, &readFbo_);
    });
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (windowGone_) return;
    compat::win32::setContextKeeper(hwnd_, nullptr);
    // The window layer and the next device expect the context current where they run.
    GLWindow now = lookUpGLWindow(hwnd_);
    if (now.window == window_.window && now.context == window_.context && now.context)
        SDL_GL_MakeCurrent(window_.window, window_.context);
}

void GLContext::run() {
    if (SDL_GL_MakeCurrent(window_.window, window_.context) == 0) alive_.store(true, std::memory_order_release);
    std::vector<Task> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) break;  // stopping, with nothing left to run
            batch.swap(queue_);
        }
        for (Task& task : batch) {
            if (alive()) task();
            task = nullptr;  // what the task owns goes now, not with the next batch
            std::lock_guard<std::mutex> lock(mutex_);
            ++finished_;
            if (waiting_) done_.notify_all();
        }
        batch.clear();
    }
    if (alive()) SDL_GL_MakeCurrent(window_.window, nullptr);
    alive_.store(false, std::memory_order_release);
}

std::uint64_t GLContext::post(Task task) {
    std::uint64_t number;
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wasEmpty = queue_.empty();
        queue_.push_back(std::move(task));
        number = ++posted_;
    }
    if (wasEmpty) wake_.notify_one();
    return number;
}

void GLContext::waitFor(std::uint64_t number) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (finished_ >= number) return;
    ++waiting_;
    done_.wait(lock, [this, number] { return finished_ >= number; });
    --waiting_;
}

GLuint GLContext::readFramebuffer() {
    if (!readFbo_) glGenFramebuffers(1, &readFbo_);
    return readFbo_;
}

void GLContext::runWithContext(const std::function<void()>& fn) {
    call([&fn] { fn(); });
}

void GLContext::windowGone() {
    // Let go of the context before the window layer deletes it; nothing runs on it afterwards.
    call([this] {
        SDL_GL_MakeCurrent(window_.window, nullptr);
        alive_.store(false, std::memory_order_release);
    });
    alive_.store(false, std::memory_order_release);
    windowGone_ = true;
}

}  // namespace compat::d3d8
