// Internal: an INI file with the semantics of the Windows profile functions. Not for use outside
// compat/win32.
#pragma once

#include <string>
#include <vector>

namespace compat::win32 {

class ProfileFile {
public:
    // Reads the file; a missing or unreadable file reads as empty (load returns false).
    bool load(const std::string& path);
    // Writes the file through a temporary file renamed into place, so a failed write leaves the
    // old contents.
    bool save(const std::string& path) const;

    // The value of the first matching section and key (names compared ignoring ASCII case),
    // trimmed and without surrounding quotes; false when there is none.
    bool get(const std::string& section, const std::string& key, std::string* value) const;
    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(const std::string& section) const;

    // Replaces the key's value in place, or adds the key at the end of its section, or the
    // section at the end of the file.
    void set(const std::string& section, const std::string& key, const std::string& value);
    void removeKey(const std::string& section, const std::string& key);
    void removeSection(const std::string& section);

private:
    struct Line {
        std::string text;
        std::string section;  // for a section header: its name
        std::string key;      // for an entry: its key
        bool header = false;
        bool entry = false;
    };
    static Line parse(const std::string& text);
    int findSection(const std::string& section) const;  // index of the header or -1
    int sectionEnd(int header) const;                   // index after the section's last line

    std::vector<Line> lines_;
    std::string eol_ = "\r\n";
};

}  // namespace compat::win32
