// Internal: the values of the user's registry keys, kept in a per-user file so that they persist
// between runs. Not for use outside compat/win32.
#pragma once

#include <string>
#include <vector>

namespace compat::win32 {

class RegistryStore {
public:
    // "$XDG_CONFIG_HOME/halvex/registry" (or ~/.config/halvex/registry).
    static std::string filePath();

    // Key paths and value names are compared ignoring ASCII case.
    static bool keyExists(const std::string& key);
    static bool get(const std::string& key, const std::string& name, std::string* value);
    static bool set(const std::string& key, const std::string& name, const std::string& value);
    static bool remove(const std::string& key, const std::string& name, bool* existed);

private:
    struct Value {
        std::string key, name, data;
    };
    static std::vector<Value> load();
    static bool save(const std::vector<Value>& values);
};

}  // namespace compat::win32
