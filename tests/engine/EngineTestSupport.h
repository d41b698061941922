#pragma once
// Shared pieces of the engine tests: a temporary folder and a scoped engine reference.

#include "engine/GE_Impl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace enginetest {

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/engine-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "/tmp";
    }
    ~TempFolder()
    {
        std::string command = "rm -rf '" + path + "'";
        if (std::system(command.c_str()) != 0) {
        }
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(file(name), std::ios::binary);
        out << bytes;
        return file(name);
    }
    std::string path;
};

// One engine reference for the length of a test; the engine is gone again afterwards.
class EngineRef {
public:
    EngineRef() : engine(GE_Acquire()) {}
    ~EngineRef()
    {
        if (engine)
            engine->Interface_Release();
    }
    GE_Impl* operator->() const { return engine; }
    GE_Impl* get() const { return engine; }

private:
    GE_Impl* engine;
};

}  // namespace enginetest
