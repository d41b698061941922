/*
 * Parses a text file of NAME = "value" lines into a list and looks names up in it. The path
 * constructor reads the whole file and hands it to parse, which appends entries as it meets them,
 * so those before a fault stay. Both constructors take an engine reference for the log, and the
 * destructor gives it back.
 */
#include "engine/GE_StringTable.h"

#include "engine/GE_Impl.h"
#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "platform/Pointer.h"

#include <cstring>

namespace {

const char header[] = "[GESTRINGTABLE]";
// The terminator is not counted, which leaves 15 characters to compare.
const std::size_t headerLength = sizeof(header) - 1;

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

GE_StringTable::GE_StringTable(const char* path) : engine(GE_Acquire())
{
    ph::string name = path ? path : "";
    ph::Pointer<ph::IInputStream> stream = ph::Pointer<ph::IInputStream>::adopt(ph::FileSystem::instance().openRead(name));
    if (!stream)
        return;
    // An empty file still goes to parse, which reports a format error for the absent header; a
    // file that cannot be opened returns above without a record.
    int length = stream->size();
    const char* text = length > 0 ? stream->data() : nullptr;
    if (length > 0 && !text) {
        PH_LOG(ph::LogError) << "String table " << name << " cannot be read.";
        return;
    }
    parse(text ? text : "", length > 0 ? static_cast<std::size_t>(length) : 0, name);
}

GE_StringTable::GE_StringTable() : engine(GE_Acquire())
{
}

GE_StringTable::~GE_StringTable()
{
    if (engine)
        engine->Interface_Release();
}

const char* GE_StringTable::lookup(const char* name) const
{
    if (!name)
        return nullptr;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->name == name)
            return it->value.c_str();
    return nullptr;
}

void GE_StringTable::add(const char* name, const char* value)
{
    // Null arguments are stored as empty strings. Names are not cut here, unlike those read by
    // parse.
    entries.push_back(Entry{name ? name : "", value ? value : ""});
}

void GE_StringTable::reportFormatError(const ph::string& path)
{
    if (engine)
        engine->System_WriteLog("String table %s has incorrect format.", path.c_str());
    PH_LOG(ph::LogError) << "String table " << path << " has incorrect format.";
}

bool GE_StringTable::parse(const char* text, std::size_t length, const ph::string& path)
{
    // The header has to start at the very first byte; even a leading blank makes the file invalid.
    if (length < headerLength || std::memcmp(text, header, headerLength) != 0) {
        reportFormatError(path);
        return false;
    }
    // The byte after the header (normally the line break) is skipped; a file that ends with
    // the header has nothing more to read.
    std::size_t i = headerLength + 1 < length ? headerLength + 1 : length;
    // Both helpers accept positions past the end, and a zero byte inside the text counts as its
    // end.
    auto at = [&](std::size_t k) -> unsigned char { return k < length ? static_cast<unsigned char>(text[k]) : 0; };
    auto atEnd = [&](std::size_t k) { return k >= length || text[k] == '\0'; };

    for (;;) {
        while (!atEnd(i) && isBlank(at(i)))
            ++i;
        if (atEnd(i))
            return true;
        if (at(i) == ';') {
            while (!atEnd(i) && at(i) != '\n')
                ++i;
            if (!atEnd(i))
                ++i;
            continue;
        }

        Entry entry;
        // Characters past the limit are consumed but not stored, so a 70-character name is found
        // only under its first 63.
        while (!atEnd(i) && !isBlank(at(i)) && at(i) != '=') {
            if (entry.name.size() < maxNameLength)
                entry.name.push_back(static_cast<char>(at(i)));
            ++i;
        }
        if (atEnd(i))
            return true;
        while (!atEnd(i) && isBlank(at(i)))
            ++i;
        // At the end of the text at() gives 0, so a name followed only by blanks is reported as
        // malformed here.
        if (at(i) != '=') {
            reportFormatError(path);
            return false;
        }
        ++i;
        while (!atEnd(i) && isBlank(at(i)))
            ++i;
        if (at(i) != '"') {
            reportFormatError(path);
            return false;
        }
        ++i;

        // A line break in the file folds every blank before it in the value into the one blank
        // it becomes, a line feed or blank made by an escape included: stored tables rely on
        // "\n" at the end of a line giving a single blank.
        bool endOfText = false;
        for (;;) {
            if (atEnd(i)) {
                endOfText = true;
                break;
            }
            unsigned char c = at(i);
            if (c == '"') {
                ++i;
                break;
            }
            if (c == '\\') {
                if (atEnd(i + 1)) {
                    endOfText = true;
                    break;
                }
                unsigned char next = at(i + 1);
                // Only n has a special meaning; any other escaped character stands for itself,
                // which is how a value can hold a quote or a backslash.
                entry.value.push_back(next == 'n' ? '\n' : static_cast<char>(next));
                i += 2;
                continue;
            }
            if (c == '\n' || c == '\r') {
                while (!entry.value.empty() && isBlank(static_cast<unsigned char>(entry.value.back())))
                    entry.value.pop_back();
                // Skipping the whole run of blanks takes in both halves of a CR LF and the next
                // line's indentation: "one", two blanks, a line break, three blanks and "two"
                // become "one two".
                while (!atEnd(i) && isBlank(at(i)))
                    ++i;
                entry.value.push_back(' ');
                continue;
            }
            entry.value.push_back(static_cast<char>(c));
            ++i;
        }
        entries.push_back(std::move(entry));
        // A value with no closing quote has been kept above with what was read, and the parse
        // still succeeds.
        if (endOfText)
            return true;
    }
}
