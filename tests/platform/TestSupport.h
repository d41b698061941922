#pragma once
// Shared helpers of the platform tests: a scratch folder per test and whole-file access.

#include "platform/String.h"

#include <vector>

namespace phtest {

// A fresh folder under the system temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const ph::string& path() const { return root; }
    // root + "/" + relative
    ph::string operator/(const ph::string& relative) const { return root + "/" + relative; }

private:
    ph::string root;
};

void writeFile(const ph::string& path, const std::vector<unsigned char>& bytes);
void writeFile(const ph::string& path, const ph::string& text);
std::vector<unsigned char> readFile(const ph::string& path);
bool fileExists(const ph::string& path);
void makeFolder(const ph::string& path);

}  // namespace phtest
