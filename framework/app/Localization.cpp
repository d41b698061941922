/*
 * Resolves text keys for C++ callers and Lua scripts against one process-wide store. The script
 * functions are thin forwarders to that store, so a table or XML file loaded from a script also
 * changes what C++ code reads. String tables and the XML document are separate sources with
 * separate look-ups, and neither falls back to the other. The XML path needs a successful load
 * first and then remembers its hits, while table look-ups go to the table each time.
 */
#include "framework/app/Localization.h"

#include "engine/GE_StringTable.h"
#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"
#include "platform/StringUtils.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

namespace wf {

namespace {

struct BuiltInText {
    const char* key;
    const char* text;
};

// In this order: a table finds its newest entry first, so these hide file entries of the
// same keys.
const BuiltInText builtInTexts[] = {
    {"NO_SOUND_CARD", "Sound card not detected. The game will continue without audio."},
    {"WARNING", "Warning!"},
    {"FORCING_FULLSCREEN",
     "Your screen resolution is not supported for windowed game mode.\nGame will be automatically switched to full screen."},
    {"CANNOT_SWITCH_WINDOWED",
     "The game cannot be switched to windowed mode\nbecause your screen resolution is not supported."},
};

const ph::string missingSign = "$";
const ph::string invalidXmlFile = "INVALID_XML_FILE";
const ph::string noLocalization = "NO_LACALIZATION";

// ---- script functions ----------------------------------------------------------------------

ph::string getLocalizedString(const ph::string& key)
{
    return Localization::instance().lookup(key);
}

ph::string getLocalizedStringInTable(const ph::string& key, const ph::string& tableName)
{
    return Localization::instance().lookupInTable(key, tableName);
}

ph::string getStringFromXml(const ph::string& id)
{
    return Localization::instance().getXmlString(id);
}

void setTextXml(const ph::string& file)
{
    // The result is dropped, so a script notices a failed load only through the log and the
    // placeholder that later look-ups return.
    Localization::instance().loadXml(file);
}

void setStringTable(const ph::string& file)
{
    Localization::instance().setDefaultTable(file);
}

void setNamedStringTable(const ph::string& file, const ph::string& tableName)
{
    Localization::instance().setNamedTable(file, tableName);
}

}  // namespace

Localization& Localization::instance()
{
    static Localization store;
    return store;
}

Localization::Localization()
{
    reset();
}

Localization::~Localization() = default;

// Also the constructor's whole set-up. It puts the language back to "EN", so a caller that had
// chosen another one must set it again.
void Localization::reset()
{
    namedTables.clear();
    defaultTable.reset(new GE_StringTable());
    addBuiltInTexts();
    xmlDocument.reset();
    xmlLoaded = false;
    language = "EN";
    xmlCache.clear();
}

void Localization::addBuiltInTexts()
{
    // Must run after the file entries are in the table, since the newest entry of a key wins.
    for (const BuiltInText& entry : builtInTexts)
        defaultTable->add(entry.key, entry.text);
}

void Localization::setDefaultTable(const ph::string& file)
{
    // Frees the old table before the new one is read, so the two are never held together; in
    // between the pointer is null, which lookup tests for.
    defaultTable.reset();
    defaultTable.reset(new GE_StringTable(file.c_str()));
    addBuiltInTexts();
}

ph::string Localization::lookup(const ph::string& key) const
{
    if (!defaultTable)
        return missingSign;
    const char* text = defaultTable->lookup(key.c_str());
    return text ? ph::string(text) : missingSign + key;
}

// Unlike the default table, a named one gets no built-in texts.
void Localization::setNamedTable(const ph::string& file, const ph::string& tableName)
{
    namedTables.erase(tableName);
    namedTables[tableName].reset(new GE_StringTable(file.c_str()));
}

ph::string Localization::lookupInTable(const ph::string& key, const ph::string& tableName) const
{
    const auto found = namedTables.find(tableName);
    if (found == namedTables.end() || !found->second)
        return missingSign + "|" + tableName + "|";
    const char* text = found->second->lookup(key.c_str());
    // With a table "ui" that lacks "ok" this gives "|ui|$ok"; with no such table the branch above
    // gives "$|ui|".
    return text ? ph::string(text) : "|" + tableName + "|" + missingSign + key;
}

bool Localization::loadXml(const ph::string& file)
{
    // Cached texts belong to the document about to be replaced. Parsing discards the old document
    // even when it fails, so a failed load leaves no earlier texts to fall back on.
    xmlCache.clear();
    const ph::string path = ph::resolvePath(ph::FileSystem::instance().fullPath(file, false));
    const pugi::xml_parse_result result = xmlDocument.load_file(path.c_str(), pugi::parse_default, pugi::encoding_auto);
    xmlLoaded = static_cast<bool>(result);
    if (!xmlLoaded) {
        PH_LOG(ph::LogError) << "Text file " << file << " cannot be loaded: " << result.description()
                             << " (offset " << result.offset << ")";
    } else if (!xmlDocument.child("Texts")) {
        // Only logged: the load still counts as successful, and each later look-up then misses
        // with "$" + id.
        PH_LOG(ph::LogError) << "Text file " << file << " has no \"Texts\" element.";
    }
    return xmlLoaded;
}

ph::string Localization::getXmlString(const ph::string& id)
{
    if (!xmlLoaded)
        return invalidXmlFile;
    const auto cached = xmlCache.find(id);
    if (cached != xmlCache.end())
        return cached->second;

    // Matches on the Id attribute alone, whatever the element is called, and the first match wins.
    // Without a "Texts" element the chained call works on a null node and finds nothing.
    const pugi::xml_node text = xmlDocument.child("Texts").find_child_by_attribute("Id", id.c_str());
    if (!text)
        return missingSign + id;
    const pugi::xml_attribute value = text.attribute(language.c_str());
    if (!value)
        return noLocalization + "|" + id;
    ph::string result = value.value();
    // Only hits are stored, so a text that lacked one language is searched again and can be found
    // after the language changes.
    xmlCache[id] = result;
    return result;
}

bool bindLocalization(lua_State* L)
{
    // Both GetLocalizedString entries share one Lua name; luabind picks by the arguments, so a
    // second string selects a named table.
    luabind::module(L)[
        luabind::def("GetLocalizedString", &getLocalizedString),
        luabind::def("GetLocalizedString", &getLocalizedStringInTable),
        luabind::def("GetStringFromXml", &getStringFromXml),
        luabind::def("SetTextXml", &setTextXml),
        luabind::def("SetStringTable", &setStringTable),
        luabind::def("SetNamedStringTable", &setNamedStringTable)
    ];
    return true;
}

ph::wstring widen(const ph::string& text)
{
    return ph::utf8ToWide(text);
}

}  // namespace wf
