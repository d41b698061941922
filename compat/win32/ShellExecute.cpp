// Opening links: only web addresses, handed to the desktop's opener (xdg-open) as one argument,
// without a shell. Anything else is refused, so content cannot make the program run commands.
#include "compat/win32/Internals.h"

#include "platform/LogRecord.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

namespace {

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    const char* ws = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool isWebAddress(const std::string& url) {
    size_t prefix = 0;
    if (strncasecmp(url.c_str(), "http://", 7) == 0) prefix = 7;
    else if (strncasecmp(url.c_str(), "https://", 8) == 0) prefix = 8;
    if (prefix == 0 || url.size() == prefix) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;  // no blanks or control characters inside
    return true;
}

HINSTANCE result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, INT) {
    if (operation && strcasecmp(operation, "open") != 0) {
        PH_LOG(ph::LogError) << "ShellExecuteA: operation \"" << operation << "\" refused";
        return result(SE_ERR_NOASSOC);
    }
    const std::string url = trimmed(file);
    if (!isWebAddress(url)) {
        PH_LOG(ph::LogError) << "ShellExecuteA: only http and https addresses are opened; refused \"" << (file ? file : "") << "\"";
        return result(SE_ERR_ACCESSDENIED);
    }
    const pid_t pid = compat::win32::spawnProgram("xdg-open", {"xdg-open", url}, true, nullptr, nullptr);
    if (pid < 0) {
        const int error = errno;  // before the record: the first one of a run opens the log file
        PH_LOG(ph::LogError) << "ShellExecuteA: cannot start xdg-open for \"" << url << "\": " << std::strerror(error);
        return result(SE_ERR_FNF);
    }
    compat::win32::reapInBackground(pid);
    return result(42);
}
