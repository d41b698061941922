// What a script pays per call on a scene object: a method call, a property read and a call
// that first receives the object from C++ (a new Lua value), each run 100,000 times in one Lua
// loop. Every call checks that the object still lives; these numbers show what that costs.

#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "framework/app/ScriptHost.h"
#include "framework/scene/Element.h"
#include "framework/scene/SpriteElement.h"
#include "platform/AutoreleasePool.h"
#include "script_api/CompositeObjectScript.h"
#include "script_api/ElementScript.h"
#include "script_api/ObjectScript.h"
#include "script_api/SpriteElementScript.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <string>

namespace {

constexpr int kCalls = 100000;

// A fresh Lua state with three globals for the loop bodies: root and child, pushed from C++, and
// built, created by the script itself.
struct ScriptScene {
    ScriptScene()
    {
        // The host is a shared instance, so closing it first drops any state left by an earlier
        // scene. L may only be read after open().
        host.close();
        host.open();
        L = host.state;
        // luabind needs a class's bases registered before the class itself, so keep this order.
        wf::bindObject(L);
        wf::bindCompositeObject(L);
        wf::bindElement(L);
        wf::bindSpriteElement(L);
        root = ph::adopt(new wf::Element);
        ph::Pointer<wf::SpriteElement> child = ph::adopt(new wf::SpriteElement);
        child->name = "child";
        root->Add(child.get());
        luabind::globals(L)["root"] = root.get();
        luabind::globals(L)["child"] = child.get();
        ok = luaL_dostring(L, "built = SpriteElement() built:Release()") == 0;
    }
    ~ScriptScene()
    {
        root.reset();
        host.close();
    }
    // Runs the loop body kCalls times inside one chunk.
    void loop(const std::string& body)
    {
        // The body "child:SetX(i)" becomes "for i = 1, 100000 do child:SetX(i) end", so one
        // compilation is spread over all the calls.
        const std::string code = "for i = 1, " + std::to_string(kCalls) + " do " + body + " end";
        if (luaL_dostring(L, code.c_str()) != 0) {
            // Copied before the pop, since Lua may free the string once it is off the stack.
            error = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
    }

    wf::ScriptHost& host = wf::ScriptHost::instance();
    lua_State* L = nullptr;
    ph::AutoreleasePool pool;
    ph::Pointer<wf::Element> root;
    bool ok = false;
    std::string error;
};

// Builds the scene outside the timed loop and stops at the first script error, passing Lua's
// message on.
void runLoop(benchmark::State& state, const char* body)
{
    ScriptScene scene;
    if (!scene.ok) {
        state.SkipWithError("the scene's script failed");
        return;
    }
    for (auto _ : state) {
        scene.loop(body);
        if (!scene.error.empty()) {
            state.SkipWithError(scene.error.c_str());
            return;
        }
    }
    // An inverted rate gives seconds per call: 10 iterations in 0.05 s are 1,000,000 calls, hence
    // 50 ns each.
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(kCalls) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MethodCallOnPushedObject(benchmark::State& state) { runLoop(state, "child:SetX(i)"); }
void BM_PropertyReadOnPushedObject(benchmark::State& state) { runLoop(state, "local x = child.x"); }
void BM_MethodCallOnScriptBuiltObject(benchmark::State& state) { runLoop(state, "built:SetX(i)"); }
// Each pass makes two calls, the lookup and Show(), so per_call covers both.
void BM_ReceiveObjectThenCall(benchmark::State& state) { runLoop(state, "root:GetChildByName('child', false):Show()"); }
// The baseline: subtract its per_call from the others to remove the cost of the loop itself.
void BM_EmptyLoop(benchmark::State& state) { runLoop(state, "local x = i"); }

BENCHMARK(BM_EmptyLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodCallOnPushedObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyReadOnPushedObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodCallOnScriptBuiltObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveObjectThenCall)->Unit(benchmark::kMillisecond);

}  // namespace
