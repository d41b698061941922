/*
 * Replays a constant table of sections as method calls on a script's credits object. FillCredits
 * checks the object's Lua type, gets one caller for the whole run, then sends the logo, the
 * sections and the closing notice through callMethod in display order. Script failures arrive as
 * luabind exceptions and are turned into a false result here, so they do not travel on to the
 * caller. Lines added before a failure stay in the object.
 */
#include "framework/app/LuaPointer.h"

#include "game/Credits.h"

#include "framework/app/Invocation.h"
#include "framework/app/ScriptHost.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <initializer_list>

namespace {

struct Section {
    const char* title;  // null: the section has no title line
    // An initializer_list refers to an array it does not own. For the table below that array lasts
    // as long as the program; copying a Section copies only the reference.
    std::initializer_list<const char*> entries;
};

// Sections 12 and 13 share their last two lines.
const char* const sharedLine1 = "Built and tested on Debian with CMake and GoogleTest";
const char* const sharedLine2 = "Scripts run on Lua with luabind";

// Table order is display order. The first section becomes addSpace, addTitle and one addHeading2;
// a section with a null title and three entries becomes addSpace and three addHeading2 calls.
const Section sections[] = {
    {"Executive Producer", {"The Halvex project"}},
    {"Development Manager", {"One subsystem at a time, each with its tests"}},
    {"Game Design", {"A point-and-click adventure in two dimensions", "Screens, scenes and tasks written in Lua"}},
    {"Art Director", {"Pictures drawn in code by the demo's art tool"}},
    {"Artists",
     {"Backgrounds", "Titles", "Orbs", "Spinners", "Panels", "Buttons", "Labels", "Fonts", "Cursors", "Effects",
      "Icons"}},
    {"Concept Artist ", {"Plain shapes", "Soft gradients"}},
    {"3D Modeling", {"No models: every scene is flat", "Sprites", "Animations", "Compositions"}},
    {"Animations", {"Animators with keyframes", "Sprite-sheet frames", "Composition sequences", "Pulsating effects"}},
    {"Technical Director", {"A frame loop with one thread"}},
    {"Programming", {"Engine core", "Renderer over OpenGL", "Application framework", "Game framework and game layer"}},
    {"Music & Sound Design",
     {"Music streams", "Sounds", "Voices", "Ambient loops", "Fades", "Channel volumes", "Ogg Theora movies"}},
    {nullptr, {"Made for Linux desktops", sharedLine1, sharedLine2}},
    {nullptr, {"Runs without a sound card or a display", sharedLine1, sharedLine2}},
    {"QA Lead", {"Every test, every build"}},
    {"Quality Assurance", {"Release and sanitizer builds", "Window tests under a virtual display"}},
    {"Voice Artists", {"Voice channel", "Sound channel", "Music channel", "Ambient channel", "Master volume"}},
    {"Administrator", {"One setup script for every dependency"}},
    {"Special Thanks",
     {"The Debian packagers", "The Lua authors", "The SDL developers", "The zlib and minizip authors",
      "The Box2D developers", "The Ogg and Theora developers", "Everyone who plays"}},
};

// Goes out as one addHeading2 argument with the line break inside it, unlike the table entries,
// which hold one line each.
const char* const rightsNotice = "Halvex: a Linux-native rebuild of an adventure game's program.\n"
                                 "The rights to the game's content stay with their holders.";

// credits:method(args...). A failing call throws (luabind::error or luabind::cast_failed).
template <class... Args>
void callMethod(const luabind::object& credits, const luabind::object& caller, const char* method,
                const Args&... args)
{
    // Asking for a luabind::object accepts whatever the script method returns. A concrete result
    // type would add a conversion that can fail although the call itself worked.
    luabind::object ignored = luabind::call_function<luabind::object>(caller, credits, method, args...);
    (void)ignored;
}

}  // namespace

bool FillCredits(const luabind::object& credits)
{
    // Nil, tables, strings and numbers are turned away here, before the object is used as the
    // receiver of a call.
    const int type = luabind::type(credits);
    if (type != LUA_TUSERDATA && type != LUA_TLIGHTUSERDATA)
        return false;
    const luabind::object caller = wf::invocation_detail::methodCaller(credits.interpreter());
    try {
        callMethod(credits, caller, "addImage", "data/textures/gui/main_menu/Logo.png");
        for (const Section& section : sections) {
            callMethod(credits, caller, "addSpace");
            if (section.title)
                callMethod(credits, caller, "addTitle", section.title);
            // An empty entry list would simply add no lines under the title.
            for (const char* entry : section.entries)
                callMethod(credits, caller, "addHeading2", entry);
        }
        // Three spaces set the notice apart from the last section; between sections there is one.
        for (int i = 0; i < 3; ++i)
            callMethod(credits, caller, "addSpace");
        callMethod(credits, caller, "addHeading2", rightsNotice);
    } catch (const luabind::error& e) {
        // A luabind::error leaves the Lua error value on the stack, so it has to be taken off
        // before returning. A cast_failed leaves no such value, hence the separate handler.
        wf::popLuaError(e);
        return false;
    } catch (const luabind::cast_failed&) {
        return false;
    }
    return true;
}
