/*
 * Makes the game's C++ functions and classes callable from Lua. bindHalvexApp registers them in
 * one luabind module, mostly through the small free functions above it, whose first parameter
 * becomes the receiver of the script method. Index mistakes on a vector_string travel as an
 * IndexError from checkedIndex to pushIndexError, which hands luabind the message for a Lua error.
 * The link openers and getHalvex depend on the global application and cope with its absence.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game/HalvexApp.h"

#include "framework/app/Application.h"
#include "framework/scene/Element.h"
#include "framework/scene/SpriteElement.h"
#include "game/Credits.h"
#include "game/ProfileFiles.h"
#include "game_framework/Screen.h"
#include "platform/FileSystem.h"
#include "platform/Pointer.h"
#include "platform/Stream.h"
#include "platform/StringUtils.h"

#include <lua.hpp>
#include <luabind/exception_handler.hpp>
#include <luabind/luabind.hpp>

#include <stdexcept>
#include <vector>

namespace {

typedef std::vector<ph::string> StringVector;

// The script error of an index outside a vector_string: an ordinary Lua error with this message
// instead of a read of memory that is not the vector's.
class IndexError : public std::out_of_range {
public:
    // The size is made signed before 1 is subtracted, so an empty vector reports "0 .. -1" and not
    // a huge unsigned number. Calling get(3) on two entries gives "vector_string:get: index 3
    // outside 0 .. 1".
    IndexError(const char* method, int index, std::size_t size)
        : std::out_of_range(ph::string("vector_string:") + method + ": index " + std::to_string(index) +
                            " outside 0 .. " + std::to_string(static_cast<long long>(size) - 1)) {}
};

// luabind expects a handler to leave exactly one value on the stack, which it then raises as the
// Lua error.
void pushIndexError(lua_State* L, const IndexError& e)
{
    lua_pushstring(L, e.what());
}

// Indices start at 0, unlike those of Lua tables: with two entries 0 and 1 pass, while -1 and 2
// throw. The callers use the result without a further test.
std::size_t checkedIndex(const StringVector& v, const char* method, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= v.size())
        throw IndexError(method, index, v.size());
    return static_cast<std::size_t>(index);
}

void vectorPushBack(StringVector& v, const ph::string& text) { v.push_back(text); }
// Returns a copy, so the script's string does not depend on the vector, whose storage moves when
// it grows.
ph::string vectorGet(const StringVector& v, int index) { return v[checkedIndex(v, "get", index)]; }
int vectorSize(const StringVector& v) { return static_cast<int>(v.size()); }
void vectorErase(StringVector& v, int index)
{
    // Later entries move down by one: after erasing index 0 of a, b, c, get(0) gives b. A script
    // that erases while looping should therefore go from the last index to the first.
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(checkedIndex(v, "erase", index)));
}

// Opens the first line of a link file in the browser; only web addresses reach the desktop.
void openLinkFile(const char* file)
{
    // The adopted reference is released on every way out of the function, including the early
    // return for a file that does not open.
    const ph::Pointer<ph::IInputStream> stream = ph::adopt(ph::FileSystem::instance().openRead(file, false));
    if (!stream)
        return;
    ph::string line;
    // An empty file or a missing application ends the call quietly; the script gets no result
    // either way.
    if (ph::readLine(stream.get(), line) && wf::application)
        wf::application->openURL(line);
}

void OpenSurveyURL() { openLinkFile("demo_link.txt"); }
void OpenStrategyGuideURL() { openLinkFile("data/sg_link.txt"); }

bool caseInsensitiveCompare(const ph::string& a, const ph::string& b) { return ph::equalsIgnoreCase(a, b); }

// The stream methods, with the stream as the receiver.
float readNumber(ph::IInputStream* stream) { return ReadNumber(stream); }
ph::string readString(ph::IInputStream* stream) { return ReadString(stream); }
// Tests for null itself because it calls a member function; the other stream wrappers pass a null
// stream on to functions that check it.
bool testCheckSum(ph::IInputStream* stream) { return stream && stream->testCheckSum(); }
void serializePair(ph::IOutputStream* stream, const ph::string& key, float value) { SerializePair(stream, key, value); }
void writeNumber(ph::IOutputStream* stream, float value) { WriteNumber(stream, value); }
void writeString(ph::IOutputStream* stream, const ph::string& text) { WriteString(stream, text); }

}  // namespace

HalvexApp* getHalvex()
{
    // Casting a null pointer gives null, so this also works while no application exists.
    return dynamic_cast<HalvexApp*>(wf::application);
}

bool isThisElement(const luabind::object& value)
{
    const int type = luabind::type(value);
    if (type != LUA_TUSERDATA && type != LUA_TLIGHTUSERDATA)
        return false;
    // A userdata of an unrelated class makes object_cast throw; here that simply means "not an
    // element", so the script gets false and not an error.
    try {
        return luabind::object_cast<wf::Element*>(value) != nullptr;
    } catch (const luabind::cast_failed&) {
        return false;
    }
}

bool bindHalvexApp(lua_State* L)
{
    // luabind keeps exception handlers for the whole process, not per Lua state, so binding a
    // second state must not register this one again.
    static bool handlerRegistered = false;
    if (!handlerRegistered) {
        handlerRegistered = true;
        luabind::register_exception_handler<IndexError>(&pushIndexError);
    }
    using namespace luabind;
    // luabind looks up the classes named in bases<...> during registration, so ph::RefCounter and
    // gf::GFApp must already be registered in this state. The streams and HalvexApp get no
    // constructor: scripts receive them from functions such as CreateProfileSerializer and
    // getHalvex.
    module(L)[
        def("OpenStrategyGuideURL", &OpenStrategyGuideURL),
        def("OpenSurveyURL", &OpenSurveyURL),
        def("DeleteProfileFile", &DeleteProfileFile),
        def("CreateProfileDeserializer", &CreateProfileDeserializer),
        class_<ph::IInputStream, bases<ph::RefCounter>>("IInputStream")
            .def("ReadNumber", &readNumber)
            .def("ReadString", &readString)
            .def("testCheckSum", &testCheckSum),
        def("CreateProfileSerializer", &CreateProfileSerializer),
        class_<ph::IOutputStream, bases<ph::RefCounter>>("OutputStream")
            .def("SerializePair", &serializePair)
            .def("WriteNumber", &writeNumber)
            .def("WriteString", &writeString),
        class_<StringVector>("vector_string")
            .def(constructor<>())
            .def("push_back", &vectorPushBack)
            .def("get", &vectorGet)
            .def("size", &vectorSize)
            .def("erase", &vectorErase),
        class_<HalvexApp, bases<gf::GFApp>>("HalvexApp")
            .def("getSecondSprite", &HalvexApp::getSecondSprite)
            .def("getGameScreen", &HalvexApp::getGameScreen)
            .def("DisplayMessage", &HalvexApp::DisplayMessage),
        def("FillCredits", &FillCredits),
        def("CaseInsensitiveCompare", &caseInsensitiveCompare),
        def("isThisElement", &isThisElement),
        def("getHalvex", &getHalvex)
    ];
    return true;
}
