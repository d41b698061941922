#pragma once
// wf::Localization: the program's and the scripts' texts by key.
//
// Two sources: engine string tables (one default table and any number of named ones) and one
// XML text file in which each text carries one attribute per language:
//
//     <Texts>
//       <Text Id="greeting" EN="Hello" DE="Hallo"/>
//     </Texts>
//
// The framework's own messages (no sound card, forced full screen, windowed mode refused) have
// built-in English texts that every default table carries, so they can be shown before any
// data file is loaded. Look-ups never fail: a miss gives a visible placeholder ("$" + key and
// its relatives) so that a missing text shows up on screen instead of an empty string.

#include "engine/GE_StringTable.h"
#include "platform/String.h"

#include <pugixml.hpp>

#include <map>
#include <memory>

struct lua_State;

namespace wf {

class Localization {
public:
    // The one store, created on first use.
    static Localization& instance();

    // Replaces the default table by one read from file (relative to the program folder; a
    // missing or malformed file gives what could be read) and adds the built-in texts, which
    // hide entries of the same keys from the file.
    void setDefaultTable(const ph::string& file);
    // The text of key in the default table; "$" + key when it is missing.
    ph::string lookup(const ph::string& key) const;
    // Loads a table under a name, replacing one of that name.
    void setNamedTable(const ph::string& file, const ph::string& tableName);
    // "$|name|" when no table has that name, "|name|$" + key when the table lacks the key.
    ph::string lookupInTable(const ph::string& key, const ph::string& tableName) const;
    // Loads the XML text file (relative to the program folder) and empties the cache; false,
    // after an error record, when the file cannot be read or parsed.
    bool loadXml(const ph::string& file);
    // The text of id in the current language; "INVALID_XML_FILE" when no file is loaded, "$"
    // + id when the file has no such text, "NO_LACALIZATION|" + id when the text lacks the
    // language.
    ph::string getXmlString(const ph::string& id);

    // Back to the state right after creation (only the built-in texts, no XML); for tests.
    void reset();

    std::map<ph::string, std::unique_ptr<GE_StringTable>> namedTables;
    std::unique_ptr<GE_StringTable> defaultTable;
    pugi::xml_document xmlDocument;
    bool xmlLoaded = false;
    // The attribute name looked up in the XML file; the application sets it from "app.ini".
    ph::string language = "EN";
    // Found XML texts by id; a later change of language does not clear it.
    std::map<ph::string, ph::string> xmlCache;

private:
    Localization();
    ~Localization();
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    void addBuiltInTexts();
};

// Registers GetLocalizedString, GetStringFromXml, SetTextXml, SetStringTable and
// SetNamedStringTable as Lua globals.
bool bindLocalization(lua_State* L);

// UTF-8 text from the store as the UTF-16 units the fonts draw.
ph::wstring widen(const ph::string& text);

}  // namespace wf
