// A temporary folder removed with its contents, and environment variables set for one test.
#pragma once

#include "platform/PathResolver.h"

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace win32test {

// The object owns its folder and deletes it when it goes. Do not copy one, as the copy's
// destructor would delete the folder under the original.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char pattern[] = "/tmp/halvex-win32-XXXXXX";
        path_ = mkdtemp(pattern);
        ph::invalidatePathCache();
    }
    ~TempFolder() {
        // With an error code remove_all reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
        // The stream is a temporary and closes at the end of this statement, so the text is in the
        // file before the cache is dropped.
        std::ofstream(*this / name, std::ios::binary) << text;
        ph::invalidatePathCache();  // made behind the path resolver's back
    }
    std::string read(const std::string& name) const {
        // A missing file reads as an empty string; use exists to tell the two apart.
        std::ifstream in(*this / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(*this / name); }
    // An executable shell script (a stand-in program for the tests).
    void script(const std::string& name, const std::string& body) const {
        write(name, "#!/bin/sh\n" + body);
        ::chmod((*this / name).c_str(), 0755);
    }

private:
    std::string path_;
};

class ScopedEnv {
public:
    ScopedEnv& set(const char* name, const std::string& value) {
        remember(name);
        ::setenv(name, value.c_str(), 1);
        return *this;
    }
    ScopedEnv& unset(const char* name) {
        remember(name);
        ::unsetenv(name);
        return *this;
    }
    ~ScopedEnv() {
        // Undoing in reverse order lets the oldest value win. If PATH is set twice, the second
        // record holds the first test value and is put back first, then the original follows.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second.first) ::setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }

private:
    void remember(const char* name) {
        const char* old = std::getenv(name);
        // The flag keeps a variable that was unset apart from one that was empty.
        saved_.push_back({name, {old != nullptr, old ? old : ""}});
    }
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

// Waits up to two seconds for a file that a started program writes.
inline bool waitForFile(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
        struct stat st {};
        // An empty file does not count, since the program may have opened it without writing yet.
        if (::stat(path.c_str(), &st) == 0 && st.st_size > 0) return true;
        struct timespec t {0, 10000000L};
        nanosleep(&t, nullptr);
    }
    return false;
}

}  // namespace win32test
