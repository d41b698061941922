#pragma once
// wf::ApplicationWin32: the application's Windows shell. It does the engine's window set-up
// itself (window class "GE__WNDCLASS", windowed and full-screen geometry, the window, timer and
// input state, the Direct3D device), runs the window procedure that turns messages into engine
// input events and focus or mode changes, and installs a low-level keyboard hook that lets the
// player leave full screen with Windows+Tab. It also implements the desktop services.
//
// The shell does not own the engine: the application holds the engine reference and hands the
// shell a plain pointer to it (engine), which it clears before giving the reference back, so
// that the window procedure never reaches an engine that is going away.

#include "framework/app/ApplicationBase.h"

class GE_Impl;

namespace wf {

class ApplicationWin32 : public ApplicationBase {
public:
    // Installs the keyboard hook and becomes the process-wide shell.
    ApplicationWin32();
    // Stops being the process-wide shell and removes the hook.
    ~ApplicationWin32() override;

    // The window set-up; false (after an info record) when the class, the window or the device
    // cannot be made. A failure also writes an error record with its reason, which
    // startupFailure keeps.
    bool init() override;
    HWND getWindowHandle() override { return window; }
    void openURL(const ph::string& url) override;
    void setAsScreensaver(bool on) override;
    void setWallpaper(const ph::string& file) override;
    void runProcess(const ph::string& exe, const ph::string& commandLine) override;
    bool saveToDesktop(const ph::string& file, bool failIfExists) override;
    bool saveToDocuments(const ph::string& file, bool failIfExists) override;
    ph::string getSavePathToDocuments(const ph::string& file) override;
    ph::string getContentSavePath() override;
    // SetWindowTextA on the window when it exists.
    void updateTitle() override;
    void createUserDataFolder(const ph::string& vendorFolder, const ph::string& appFolder) override;
    bool createRenderer() override;

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK keyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
    // After a Windows+Tab switch to windowed: replays the held Windows key and Tab so that
    // Windows shows its task switcher; false (and the mode switched back) when no Windows key
    // is down any more.
    static bool replayWindowsTab();

    // The one shell, or null.
    static ApplicationWin32* shell();
    // The last position a WM_MOUSEMOVE queued; repeated moves to it are dropped.
    static POINT lastMovePosition;

    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    HHOOK keyboardHook = nullptr;
    // The application's engine, not owned; null before the application has one and while it
    // gives it back.
    GE_Impl* engine = nullptr;
    // Why the start-up failed, for the player (the step and what the layers said about it);
    // empty while nothing has failed.
    ph::string startupFailure;

protected:
    // Records a failed start-up step: startupFailure becomes the step's text followed by the
    // latest error record written since startupErrorMark, and the error record
    // "Start-up failed: " + that text is written.
    void noteStartupFailure(const ph::string& step);
    // The number of error records (ph::errorRecordCount) when the start-up began: the
    // constructor and the application's init set it.
    unsigned long startupErrorMark = 0;
};

// Writes the info record "Displaying system message <caption> : <text>" and shows a warning
// message box over the engine's main window (or none), waiting for the player.
void displaySystemMessage(const ph::string& caption, const ph::string& text);

}  // namespace wf
