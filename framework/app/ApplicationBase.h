#pragma once
// wf::ApplicationBase: the platform-neutral part of the application's shell: the logical screen
// size and its scale to the real screen, the name and version shown in the title, the per-user
// folder, the desktop size and the renderer. The desktop services are virtual so that each
// platform shell (wf::ApplicationWin32) implements them.

#include "platform/Pointer.h"
#include "platform/String.h"
#include "platform/Vector.h"
#include "compat/win32/windows.h"

#include <cstdint>

namespace pr {
class Renderer;
}

namespace wf {

class ApplicationBase {
public:
    enum : std::uint32_t {
        ScalingActive = 0x1,  // scale applies to rendering and input
    };

    ApplicationBase();
    // Releases the renderer and writes the record "Application: <name> exiting.".
    virtual ~ApplicationBase();

    ApplicationBase(const ApplicationBase&) = delete;
    ApplicationBase& operator=(const ApplicationBase&) = delete;

    virtual bool init() = 0;
    virtual HWND getWindowHandle() = 0;
    virtual void openURL(const ph::string& url) = 0;
    virtual void setAsScreensaver(bool on) = 0;
    virtual void setWallpaper(const ph::string& file) = 0;
    // Asked before the window closes; true lets it close.
    virtual bool shouldClose() { return true; }
    virtual void runProcess(const ph::string& exe, const ph::string& commandLine) = 0;
    virtual bool saveToDesktop(const ph::string& file, bool failIfExists) = 0;
    virtual bool saveToDocuments(const ph::string& file, bool failIfExists) = 0;
    virtual ph::string getSavePathToDocuments(const ph::string& file) = 0;
    virtual ph::string getContentSavePath() = 0;
    // The engine's window title becomes name + " " + version.
    virtual void updateTitle();
    virtual void createUserDataFolder(const ph::string& vendorFolder, const ph::string& appFolder) = 0;
    virtual bool createRenderer() = 0;

    // Assigns the name and updates the title when it changed.
    void setName(const ph::string& newName);

    bool scalingActive() const { return (appBaseFlags & ScalingActive) != 0; }
    ph::string title() const { return name + " " + version; }

    ph::Vector<float> scale{1.0f, 1.0f};
    int width = 800;
    int height = 600;
    bool frameFlag = false;
    std::uint32_t appBaseFlags = 0;
    ph::string name = "Application";
    ph::string version;
    ph::string userDataPath;  // ends with a backslash when set
    int systemScreenWidth = 0;
    int systemScreenHeight = 0;
    // One reference, taken by createRenderer.
    pr::Renderer* renderer = nullptr;

protected:
    // Gives the renderer's reference back (the destructor does it too).
    void releaseRenderer();
};

}  // namespace wf
