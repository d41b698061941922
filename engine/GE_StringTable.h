#pragma once
// A table of named strings read from a text file:
//
//     [GESTRINGTABLE]
//     GREETING = "Hello\nworld"
//     ; a comment
//
// Look-ups are exact (case-sensitive); when a name occurs twice the later value wins.

#include "platform/String.h"

#include <cstddef>
#include <vector>

class GE_Impl;

class GE_StringTable {
public:
    // Reads the file through ph::FileSystem (relative to the program folder). A missing file
    // gives an empty table; a file of the wrong format gives the entries read before the fault
    // and an error record.
    explicit GE_StringTable(const char* path);
    // An empty table.
    GE_StringTable();
    ~GE_StringTable();

    GE_StringTable(const GE_StringTable&) = delete;
    GE_StringTable& operator=(const GE_StringTable&) = delete;

    // The value of the newest entry of that name, or null. Valid while the table lives and no
    // entry is added.
    const char* lookup(const char* name) const;
    // A new entry that hides any older one of the same name.
    void add(const char* name, const char* value);

    // Parses text (which need not be terminated) into the table; false, after the format
    // message, when it is not a string table or an entry is malformed. Used by the
    // constructor; open for tests.
    bool parse(const char* text, std::size_t length, const ph::string& path);

    std::size_t size() const { return entries.size(); }

    // Names are cut to this many characters, as they have always been.
    static constexpr std::size_t maxNameLength = 63;

private:
    struct Entry {
        ph::string name;
        ph::string value;
    };
    void reportFormatError(const ph::string& path);

    std::vector<Entry> entries;  // oldest first; look-ups walk from the back
    GE_Impl* engine;
};
