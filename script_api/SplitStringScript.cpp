/*
 * Gives Lua one function, split_string, as four overloads that differ in how many arguments they
 * take. The shorter ones fill in what the script left out and all end in splitString4, which calls
 * the tokenizer and copies the tokens into a Lua table.
 */
#include "framework/app/LuaPointer.h"

#include "script_api/SplitStringScript.h"

#include "platform/CommandLine.h"
#include "platform/String.h"

#include <luabind/luabind.hpp>

namespace {

const char* const defaultSeparators = "\t ";
const char* const defaultQuotes = "\"'";

luabind::object splitString4(lua_State* L, const ph::string& text, const ph::string& separators,
                             const ph::string& quotes, bool trimUnterminated)
{
    const ph::StringList tokens = ph::tokenize(text, separators, quotes, trimUnterminated);
    luabind::object table = luabind::newtable(L);
    // Lua arrays start at 1, so the first token goes to table[1]. Without tokens the script gets
    // an empty table, not nil.
    int index = 1;
    for (const ph::string& token : tokens)
        table[index++] = token;
    return table;
}

luabind::object splitString3(lua_State* L, const ph::string& text, const ph::string& separators,
                             const ph::string& quotes)
{
    return splitString4(L, text, separators, quotes, true);
}

luabind::object splitString2(lua_State* L, const ph::string& text, const ph::string& separators)
{
    return splitString4(L, text, separators, defaultQuotes, true);
}

luabind::object splitString1(lua_State* L, const ph::string& text)
{
    return splitString4(L, text, defaultSeparators, defaultQuotes, true);
}

}  // namespace

void registerSplitString(lua_State* L)
{
    using namespace luabind;
    // The overloads share one name; luabind picks by the arguments passed.
    module(L)[
        def("split_string", &splitString1),
        def("split_string", &splitString2),
        def("split_string", &splitString3),
        def("split_string", &splitString4)
    ];
}
