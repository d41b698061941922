// The user's registry values in a per-user text file: one value a line, "key<TAB>name<TAB>data",
// with backslash, tab and line breaks escaped.
#include "compat/win32/RegistryStore.h"

#include "compat/win32/Internals.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace compat::win32 {

namespace {

// Keys that every Windows user profile has.
const char* const kStandardKeys[] = {"Control Panel\\Desktop"};

// A raw tab or line break would be read as the end of a field or a line. Backslash is doubled so
// that unescape can tell a backslash followed by the letter t from an escaped tab.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing after it to escape, so it is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char n = s[++i];
        out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    }
    return out;
}

// Lets "\Software\App\" and "Software\App" name the same key. Backslashes between the parts stay
// untouched.
std::string normalKey(const std::string& key) {
    std::string k = key;
    while (!k.empty() && k.front() == '\\') k.erase(0, 1);
    while (!k.empty() && k.back() == '\\') k.pop_back();
    return k;
}

}  // namespace

std::string RegistryStore::filePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is passed over, since the file's place would then depend on the
    // current directory. HOME comes next, and the user's password entry when HOME is unset or
    // empty.
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home && *home) base = home;
        else if (const passwd* pw = getpwuid(getuid())) base = pw->pw_dir ? pw->pw_dir : "";
        base += "/.config";
    }
    return base + "/halvex/registry";
}

// Reads the file afresh on each call, so changes made by another process are seen. A missing file
// gives an empty list.
std::vector<RegistryStore::Value> RegistryStore::load() {
    std::vector<Value> values;
    std::ifstream in(filePath(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const size_t a = line.find('\t');
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        // Without a first tab b is npos as well, so this one test skips lines that lack either
        // separator.
        if (b == std::string::npos) continue;
        values.push_back(Value{unescape(line.substr(0, a)), unescape(line.substr(a + 1, b - a - 1)),
                               unescape(line.substr(b + 1))});
    }
    return values;
}

bool RegistryStore::save(const std::vector<Value>& values) {
    const std::string path = filePath();
    const std::string dir = path.substr(0, path.rfind('/'));
    // Both levels are created if needed, the outer one first. The mkdir results are ignored
    // because the directories usually exist already; if one can't be made, writing the file fails
    // instead.
    const std::string parent = dir.substr(0, dir.rfind('/'));
    ::mkdir(parent.c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    std::string data;
    for (const Value& v : values) data += escape(v.key) + "\t" + escape(v.name) + "\t" + escape(v.data) + "\n";
    return replaceFile(path, data, 0600);
}

// Keys aren't stored by themselves, so existence is worked out from the stored values. The empty
// path is HKEY_CURRENT_USER itself.
bool RegistryStore::keyExists(const std::string& key) {
    const std::string k = normalKey(key);
    if (k.empty()) return true;
    for (const char* standard : kStandardKeys)
        if (equalsNoCase(k, standard)) return true;
    for (const Value& v : load()) {
        // A key exists when it or a key below it holds a value.
        if (equalsNoCase(v.key, k)) return true;
        // The backslash test makes the match end at a whole key name. A value under
        // "Software\App\Window" proves "Software\App", but not "Software\Ap", where the character
        // at index 11 is a 'p'.
        if (v.key.size() > k.size() && v.key[k.size()] == '\\' && equalsNoCase(v.key.substr(0, k.size()), k))
            return true;
    }
    return false;
}

bool RegistryStore::get(const std::string& key, const std::string& name, std::string* value) {
    const std::string k = normalKey(key);
    for (const Value& v : load()) {
        if (equalsNoCase(v.key, k) && equalsNoCase(v.name, name)) {
            *value = v.data;
            return true;
        }
    }
    return false;
}

// Reads the whole file, changes the list and writes it back. A value already there keeps the
// stored spelling of its key and name.
bool RegistryStore::set(const std::string& key, const std::string& name, const std::string& value) {
    const std::string k = normalKey(key);
    std::vector<Value> values = load();
    bool found = false;
    for (Value& v : values) {
        if (equalsNoCase(v.key, k) && equalsNoCase(v.name, name)) {
            v.data = value;
            found = true;
        }
    }
    if (!found) values.push_back(Value{k, name, value});
    return save(values);
}

// Returns false only when the changed file can't be written. If nothing matches, that is a success
// with *existed false, and the file isn't rewritten.
bool RegistryStore::remove(const std::string& key, const std::string& name, bool* existed) {
    const std::string k = normalKey(key);
    std::vector<Value> values = load();
    const size_t before = values.size();
    std::vector<Value> kept;
    for (Value& v : values)
        if (!(equalsNoCase(v.key, k) && equalsNoCase(v.name, name))) kept.push_back(v);
    *existed = kept.size() != before;
    return !*existed || save(kept);
}

}  // namespace compat::win32

// ---------------------------------------------------------------------------------------------

using compat::win32::RegistryStore;

// What a key handle points to. The path is relative to HKEY_CURRENT_USER, and the object lives
// from RegOpenKeyExA until RegCloseKey deletes it.
struct HKEY__ {
    std::string path;
};

namespace {

std::vector<HKEY>& openKeys() {
    static std::vector<HKEY> keys;
    return keys;
}

// The path of a key handle; false for an unknown handle.
bool keyPath(HKEY key, std::string* path) {
    // The predefined key has no entry in openKeys and stands for the empty path. Other handles are
    // compared by address before being followed, so an unknown one is refused without being read.
    if (key == HKEY_CURRENT_USER) {
        path->clear();
        return true;
    }
    for (HKEY k : openKeys()) {
        if (k == key) {
            *path = k->path;
            return true;
        }
    }
    return false;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
    std::string base;
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!keyPath(key, &base)) return ERROR_INVALID_HANDLE;
    std::string path = base;
    // An empty base means the root, where a joining backslash would be out of place. A null or
    // empty subKey opens a second handle to the same key, to be closed separately.
    if (subKey && *subKey) path = base.empty() ? std::string(subKey) : base + "\\" + subKey;
    if (!RegistryStore::keyExists(path)) return ERROR_FILE_NOT_FOUND;
    auto* k = new HKEY__{path};
    openKeys().push_back(k);
    *result = k;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
    std::string path;
    if (!keyPath(key, &path)) return ERROR_INVALID_HANDLE;
    if (type != REG_SZ) return ERROR_INVALID_PARAMETER;  // the program stores text only
    if (!data && size) return ERROR_INVALID_PARAMETER;
    std::string value(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const BYTE*>("")), data ? size : 0);
    // size may count the terminator, so the text is cut at its first zero: "ab" passed with size 3
    // is stored as two characters.
    const size_t zero = value.find('\0');
    if (zero != std::string::npos) value.resize(zero);
    return RegistryStore::set(path, valueName ? valueName : "", value) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    std::string path, value;
    if (!keyPath(key, &path)) return ERROR_INVALID_HANDLE;
    if (data && !size) return ERROR_INVALID_PARAMETER;
    if (!RegistryStore::get(path, valueName ? valueName : "", &value)) return ERROR_FILE_NOT_FOUND;
    if (type) *type = REG_SZ;
    // Counts the terminator: "1024" needs 5 bytes. A caller can pass null data to learn this size
    // first. With too small a buffer nothing is copied, but *size still receives the number
    // needed.
    const DWORD needed = static_cast<DWORD>(value.size() + 1);
    if (!data) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value.c_str(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// Once the last value at or below a key is gone, RegOpenKeyExA no longer finds that key unless it
// is a standard one. Handles already open go on working, as they hold just the path.
LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
    std::string path;
    if (!keyPath(key, &path)) return ERROR_INVALID_HANDLE;
    bool existed = false;
    if (!RegistryStore::remove(path, valueName ? valueName : "", &existed)) return ERROR_ACCESS_DENIED;
    // An absent value is told apart from a failed write, which was reported above as access
    // denied.
    return existed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    auto& keys = openKeys();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (*it == key) {
            delete *it;
            // Erasing invalidates the iterator, so the function has to return here rather than go
            // on with the loop.
            keys.erase(it);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_INVALID_HANDLE;
}
