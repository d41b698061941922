// INI access with the semantics of the Windows profile functions.
#include "compat/win32/ProfileFile.h"

#include "compat/win32/Internals.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace compat::win32 {

namespace {

// Reads an INI file into a list of lines, answers lookups from it and, after a change, writes the
// whole list back. load splits the text, and parse marks a line as section header, entry or
// neither while keeping its text, so that untouched lines are saved with the text they had.
// Lookups and edits find a header with findSection and work on the lines up to sectionEnd. The two
// Windows functions at the end build a fresh ProfileFile on each call, so no contents are held
// between calls.
std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return std::string();
    const size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

}  // namespace

// A header without a closing bracket takes the rest of the line as its name. An entry's key ends
// at the first '='; its value isn't stored apart, and get cuts it from text when asked.
ProfileFile::Line ProfileFile::parse(const std::string& text) {
    Line line;
    line.text = text;
    const std::string t = trim(text);
    if (!t.empty() && t[0] == '[') {
        const size_t close = t.find(']');
        line.header = true;
        line.section = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    const size_t eq = t.find('=');
    if (eq != std::string::npos) {
        line.entry = true;
        line.key = trim(t.substr(0, eq));
    }
    return line;
}

bool ProfileFile::load(const std::string& path) {
    lines_.clear();
    eol_ = "\r\n";
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string data = buffer.str();
    // Left in place, the UTF-8 byte order mark would stand before a '[' on the first line and hide
    // that header.
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    const size_t firstNl = data.find('\n');
    // The first line break decides for the whole file, as save ends every line with eol_. A file
    // without one keeps "\r\n".
    if (firstNl != std::string::npos && (firstNl == 0 || data[firstNl - 1] != '\r')) eol_ = "\n";
    size_t start = 0;
    while (start < data.size()) {
        size_t nl = data.find('\n', start);
        std::string text = data.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines_.push_back(parse(text));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return true;
}

bool ProfileFile::save(const std::string& path) const {
    std::string data;
    for (const Line& l : lines_) data += l.text + eol_;
    return replaceFile(path, data, 0644);
}

// The first match wins, so entries under a later header of the same name aren't reached.
int ProfileFile::findSection(const std::string& section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].header && equalsNoCase(lines_[i].section, section)) return static_cast<int>(i);
    return -1;
}

int ProfileFile::sectionEnd(int header) const {
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines_.size() && !lines_[i].header) ++i;
    return static_cast<int>(i);
}

bool ProfileFile::get(const std::string& section, const std::string& key, std::string* value) const {
    const int header = findSection(section);
    if (header < 0) return false;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line& l = lines_[static_cast<size_t>(i)];
        if (!l.entry || !equalsNoCase(l.key, key)) continue;
        std::string v = trim(l.text.substr(l.text.find('=') + 1));
        // Only one matching pair is removed. The size test spares a value that is a single quote
        // character, which is its own front and back.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        *value = v;
        return true;
    }
    return false;
}

std::vector<std::string> ProfileFile::sectionNames() const {
    std::vector<std::string> names;
    for (const Line& l : lines_)
        if (l.header) names.push_back(l.section);
    return names;
}

std::vector<std::string> ProfileFile::keyNames(const std::string& section) const {
    std::vector<std::string> names;
    const int header = findSection(section);
    if (header < 0) return names;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[static_cast<size_t>(i)].entry) names.push_back(lines_[static_cast<size_t>(i)].key);
    return names;
}

void ProfileFile::set(const std::string& section, const std::string& key, const std::string& value) {
    int header = findSection(section);
    if (header < 0) {
        lines_.push_back(parse("[" + section + "]"));
        lines_.push_back(parse(key + "=" + value));
        return;
    }
    const int end = sectionEnd(header);
    int last = header;
    for (int i = header + 1; i < end; ++i) {
        Line& l = lines_[static_cast<size_t>(i)];
        if (l.entry && equalsNoCase(l.key, key)) {
            // Built from the stored key, so the file keeps its spelling of the name even when the
            // caller's differs in case.
            l = parse(l.key + "=" + value);
            return;
        }
        if (!trim(l.text).empty()) last = i;
    }
    // last is the section's last line that isn't blank, so the new entry goes ahead of the blank
    // lines before the next section. With the header at 0, an entry at 1, a blank at 2 and the
    // next header at 3, it is inserted at 2.
    lines_.insert(lines_.begin() + last + 1, parse(key + "=" + value));
}

void ProfileFile::removeKey(const std::string& section, const std::string& key) {
    const int header = findSection(section);
    if (header < 0) return;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line& l = lines_[static_cast<size_t>(i)];
        if (l.entry && equalsNoCase(l.key, key)) {
            lines_.erase(lines_.begin() + i);
            return;
        }
    }
}

void ProfileFile::removeSection(const std::string& section) {
    const int header = findSection(section);
    if (header < 0) return;
    lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
}

}  // namespace compat::win32

using compat::win32::ProfileFile;

namespace {

// Copies a list of names as Windows does: each terminated, the whole ended by one more zero.
DWORD copyList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
    std::string all;
    for (const std::string& n : names) all += n + '\0';
    if (size < 2) {
        if (size == 1) out[0] = 0;
        return 0;
    }
    // The names "ab" and "c" take 5 bytes with their zeros, plus one for the end. A size of 6 fits
    // and returns 5. A size of 5 copies 3 bytes, closes with two zeros and returns 3, which is how
    // a caller recognises a cut list.
    if (all.size() + 1 > size) {
        std::memcpy(out, all.data(), size - 2);
        out[size - 2] = 0;
        out[size - 1] = 0;
        return size - 2;
    }
    std::memcpy(out, all.data(), all.size());
    out[all.size()] = 0;
    if (all.empty()) out[1 < size ? 1 : 0] = 0;
    return static_cast<DWORD>(all.size());
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                               LPCSTR fileName) {
    if (!out || size == 0) return 0;
    ProfileFile file;
    if (fileName) file.load(compat::win32::toPosixPath(fileName));
    // A null section asks for the section names and a null key for the section's keys; the default
    // value plays no part in either.
    if (!section) return copyList(file.sectionNames(), out, size);
    if (!key) return copyList(file.keyNames(section), out, size);
    std::string value;
    if (!file.get(section, key, &value)) {
        value = defaultValue ? defaultValue : "";
        while (!value.empty() && value.back() == ' ') value.pop_back();
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    // One byte is kept for the terminator: a value of 10 characters in a buffer of 8 gives 7
    // characters, and 7 is returned.
    const size_t n = value.size() < size ? value.size() : size - 1;
    std::memcpy(out, value.data(), n);
    out[n] = 0;
    return static_cast<DWORD>(n);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!section || !fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = compat::win32::toPosixPath(fileName);
    ProfileFile file;
    // The result is ignored because a missing file simply starts as an empty list.
    file.load(path);
    // Null arguments mean deletion: no key removes the whole section, no value removes the key. An
    // empty value is still stored.
    if (!key) file.removeSection(section);
    else if (!value) file.removeKey(section, key);
    else file.set(section, key, value);
    if (!file.save(path)) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    compat::win32::pathsChanged();
    return TRUE;
}
