// Arguments that the script API refuses: integer parameters that get a number which is not an
// integer of their type, values of the wrong Lua type, and what the messages say about them;
// and the action setters' nil target.

#include "script_api/ScriptArguments.h"

#include "tests/script_api/ScriptFixture.h"

#include "framework/gui/GUIControl.h"
#include "framework/gui/GUIElement.h"
#include "game/ScriptRegistration.h"

#include <string>

namespace {

// Runs small Lua chunks against objects made for the test and compares the whole text of the error
// with the expected one, so wording, argument number and printed value are fixed together. The
// base fixture opens a fresh Lua state, SetUp registers the API and fills the globals that the
// chunks use, and tables of cases then go through errorOf. One test leaves calls aside and checks
// the casts from Lua to C++ numbers directly; the last one fires stored actions and watches the
// log. What the C++ side holds of Lua has to go before the state closes, which releaseObjects
// takes care of.
const std::string intRange = "integer from -2147483648 to 2147483647 expected";
// Both texts sit inside a message, between "bad argument #1 to 'get' (" and ", got inf)". The
// bounds are those of 32-bit types: 4294967295 is 2^32 - 1, so 2^32 is the first whole number
// refused.
const std::string unsignedRange = "integer from 0 to 4294967295 expected";

// The chunks reach their objects by global name, so renaming a global in SetUp means changing the
// rows that use it. The GUI element is the exception: C++ creates it and Lua sees it as widget.
class ScriptArgumentsTest : public scripttest::ScriptFixture {
protected:
    // The order matters: the base sets L, the registration needs L, and the chunk needs the
    // registered classes and functions.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        registerScriptApi(L);
        // Lua and the C++ checks work on the same element, so a setter called on widget shows up
        // in element->action and its two neighbours.
        luabind::globals(L)["widget"] = element.get();
        // Later rows depend on these contents: names has two strings, so its valid indices are 0
        // and 1; lamp has one particle system, so index 0 gives glow; list has one item, at
        // position 0. If the chunk fails, the fatal assertion in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(run(R"(
            class 'ArgumentScene' (GameScreen)
            function ArgumentScene:__init() GameScreen.__init(self, 'scene') end
            scene = ArgumentScene()
            lamp = scene:CreateObject('lamp', CreateAnimation('none', 0, 0, 8, 8, 1, 0), 10, 10, 0, 0, 1, 1)
            glow = lamp:AddParticleSystem('none.psi', 'none', true)
            names = vector_string()
            names:push_back('a')
            names:push_back('b')
            field = CreateTextField()
            list = CreateListView()
            list:AddItem('one', 10)
            sprite = CreateSprite()
            task = Task('goal')
        )"));
    }
    // TearDown calls this first, then ends the pool, then closes the state, so Lua code can still
    // run here.
    void releaseObjects() override
    {
        // The actions hold Lua values: they go before the state closes.
        element->action = element->actionIn = element->actionOut = nullptr;
        // The release calls come before the globals are set to nil, because the chunk needs the
        // names to reach the objects.
        EXPECT_TRUE(run("scene:Release() task:Release() scene = nil task = nil"));
    }

    // Created with the fixture object, which is new for each test, so its action members carry
    // nothing over from another test.
    ph::Pointer<wf::GUIElement> element = ph::adopt(new wf::GUIElement);
};

// One row of a table. A row with an empty error usually wraps its check in Lua's assert: a false
// condition raises an error, whose message then differs from "".
struct Case {
    const char* code;
    // The whole message of the error the code raises; "" when it runs through.
    std::string error;
};

// The rows run in order in one Lua state. That is why names:size() == 2 can follow the refused
// erase calls: it shows that none of them removed a string before failing.
TEST_F(ScriptArgumentsTest, IntegerParametersTakeOnlyIntegersInTheRangeOfTheirType)
{
    // Numbers are picked at the edges of the types: 2^31 is one too many for int, while -2^31
    // passes the type check and fails later in the vector. With a colon call the object is not
    // counted, so the index is argument 1. For unsigned, 2^32 - 1 is accepted and gives nil, as no
    // particle system has that index.
    const Case cases[] = {
        // int: vector_string indices.
        {"names:get(math.huge)", "bad argument #1 to 'get' (" + intRange + ", got inf)"},
        {"names:get(-math.huge)", "bad argument #1 to 'get' (" + intRange + ", got -inf)"},
        {"names:get(0/0)", "bad argument #1 to 'get' (" + intRange + ", got nan)"},
        {"names:get(2^53)", "bad argument #1 to 'get' (" + intRange + ", got 9007199254740992)"},
        {"names:get(2^31)", "bad argument #1 to 'get' (" + intRange + ", got 2147483648)"},
        {"names:get(-2^31 - 1)", "bad argument #1 to 'get' (" + intRange + ", got -2147483649)"},
        {"names:get(3.5)", "bad argument #1 to 'get' (" + intRange + ", got 3.5)"},
        {"names:get(0.1)", "bad argument #1 to 'get' (" + intRange + ", got 0.1)"},
        // In range for int, outside the vector: the vector's own error.
        {"names:get(-1)", "vector_string:get: index -1 outside 0 .. 1"},
        {"names:get(-2^31)", "vector_string:get: index -2147483648 outside 0 .. 1"},
        {"assert(names:get(1) == 'b' and names:get(1.0) == 'b')", ""},
        // Called as a plain function, the object is argument 1.
        {"names.get(names, 3.5)", "bad argument #2 to 'get' (" + intRange + ", got 3.5)"},
        {"names:erase(0/0)", "bad argument #1 to 'erase' (" + intRange + ", got nan)"},
        {"names:erase(math.huge)", "bad argument #1 to 'erase' (" + intRange + ", got inf)"},
        {"names:erase(2^53)", "bad argument #1 to 'erase' (" + intRange + ", got 9007199254740992)"},
        {"assert(names:size() == 2)", ""},
        // unsigned: particle systems and subtasks by index.
        {"lamp:GetParticleSystemByIndex(math.huge)",
         "bad argument #1 to 'GetParticleSystemByIndex' (" + unsignedRange + ", got inf)"},
        {"lamp:GetParticleSystemByIndex(0/0)",
         "bad argument #1 to 'GetParticleSystemByIndex' (" + unsignedRange + ", got nan)"},
        {"lamp:GetParticleSystemByIndex(-1)",
         "bad argument #1 to 'GetParticleSystemByIndex' (" + unsignedRange + ", got -1)"},
        {"lamp:GetParticleSystemByIndex(2^32)",
         "bad argument #1 to 'GetParticleSystemByIndex' (" + unsignedRange + ", got 4294967296)"},
        {"lamp:GetParticleSystemByIndex(0.5)",
         "bad argument #1 to 'GetParticleSystemByIndex' (" + unsignedRange + ", got 0.5)"},
        {"assert(lamp:GetParticleSystemByIndex(0) == glow)", ""},
        {"assert(lamp:GetParticleSystemByIndex(2^31) == nil and lamp:GetParticleSystemByIndex(2^32 - 1) == nil)", ""},
        {"task:GetSubtaskByIndex(-math.huge)",
         "bad argument #1 to 'GetSubtaskByIndex' (" + unsignedRange + ", got -inf)"},
        {"assert(task:GetSubtaskByIndex(0) == nil)", ""},
        // A count, a free function's argument, a property and an overload chosen by type.
        {"scene:GetRandomObjects(1.5, names)", "bad argument #1 to 'GetRandomObjects' (" + intRange + ", got 1.5)"},
        {"CreateAnimation('none', 0, 0, 8, 8, 2.5, 0)", "bad argument #6 to 'CreateAnimation' (" + intRange + ", got 2.5)"},
        {"field:SetMaxLength(2^31)", "bad argument #1 to 'SetMaxLength' (" + intRange + ", got 2147483648)"},
        {"field.maxLength = 0/0", "bad value for property 'maxLength' (" + intRange + ", got nan)"},
        {"field.maxLength = 7 field:SetTag(-2^31) assert(field.maxLength == 7 and field.tag == -2^31)", ""},
        {"PhysCloth(Animation('missing'), 2.5, 2, 1, 0, 4, 0.5, 1, true)",
         "bad argument #2 to 'PhysCloth' (" + intRange + ", got 2.5)"},
        {"list:SelectItem(1.5)", "bad argument #1 to 'SelectItem' (" + intRange + ", got 1.5)"},
        {"list:SelectItem(10) list:SelectItem('one') assert(list.selectedPos == 0)", ""},
        // unsigned long: colours.
        {"sprite:SetBlendColor(-1)",
         "bad argument #1 to 'SetBlendColor' (integer from 0 to 18446744073709551615 expected, got -1)"},
        {"sprite:SetBlendColor(0xFF102030) assert(sprite:GetBlendColor() == 0xFF102030)", ""},
    };
    // errorOf resets the Lua stack after a chunk, so a failing row leaves nothing behind for the
    // next. The streamed code tells which row broke.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.code), c.error) << c.code;
}

// Outside a call there is no function or argument number to name, so a number that does not fit
// shows up as the exception cast_failed.
TEST_F(ScriptArgumentsTest, IntegersTakenOutsideACallFailAsACast)
{
    // A number with the expected verdict for two types, since the same value can fit one and not
    // the other.
    struct Value {
        double number;
        bool fitsInt;
        bool fitsUnsigned;
    };
    // 2147483648 is 2^31 and fits unsigned alone; 4294967296 is 2^32 and fits neither. The two
    // divisions give infinity and NaN.
    const Value values[] = {
        {7, true, true},           {-1, true, false},         {3.5, false, false},
        {2147483648.0, false, true}, {4294967296.0, false, false}, {1.0 / 0.0, false, false},
        {0.0 / 0.0, false, false},
    };
    for (const Value& v : values) {
        const luabind::object value(L, v.number);
        // The flag also guards the expected value: int(v.number) is undefined in C++ for a double
        // outside the range, so it is computed just for numbers that fit.
        if (v.fitsInt)
            EXPECT_EQ(luabind::object_cast<int>(value), int(v.number)) << v.number;
        else
            EXPECT_THROW(luabind::object_cast<int>(value), luabind::cast_failed) << v.number;
        // -1 has to throw here; it must not wrap round to 4294967295.
        if (v.fitsUnsigned)
            EXPECT_EQ(luabind::object_cast<unsigned>(value), unsigned(v.number)) << v.number;
        else
            EXPECT_THROW(luabind::object_cast<unsigned>(value), luabind::cast_failed) << v.number;
        // Adding 40000 puts the finite values above 32767, the top of a 16-bit short: -1 becomes
        // 39999 and 3.5 becomes 40003.5. Infinity and NaN stay as they are. The nothrow cast
        // answers with an empty result, which tests as false.
        EXPECT_FALSE(luabind::object_cast_nothrow<short>(luabind::object(L, v.number + 40000)));
    }
}

// These messages name the parameter instead of numbering it. The action setters call their first
// argument functionName when it comes alone and methodName when a second argument follows, so
// SetActionOut(true, {}) complains about methodName.
TEST_F(ScriptArgumentsTest, ArgumentErrorsNameTheTypeThatCame)
{
    const Case cases[] = {
        {"field:SetAttribute('Font name', true)",
         "bad argument 'value' to 'SetAttribute' (number or string expected, got boolean)"},
        {"field:SetAttribute('Font name', {})",
         "bad argument 'value' to 'SetAttribute' (number or string expected, got table)"},
        {"field:SetAttribute('Font name', nil)",
         "bad argument 'value' to 'SetAttribute' (number or string expected, got nil)"},
        {"field:SetAttribute('Font name', print)",
         "bad argument 'value' to 'SetAttribute' (number or string expected, got function)"},
        {"field:SetAction(5)", "bad argument 'functionName' to 'SetAction' (string expected, got number)"},
        {"field:SetActionIn({})", "bad argument 'functionName' to 'SetActionIn' (string expected, got table)"},
        {"field:SetActionOut(true, {})", "bad argument 'methodName' to 'SetActionOut' (string expected, got boolean)"},
        {"widget:SetAction(print)", "bad argument 'functionName' to 'SetAction' (string expected, got function)"},
        {"widget:SetActionIn(field, {})", "bad argument 'methodName' to 'SetActionIn' (string expected, got userdata)"},
        {"widget:SetActionOut(false)", "bad argument 'functionName' to 'SetActionOut' (string expected, got boolean)"},
        // Where nil came, the message says so.
        {"sprite:AttachTo(nil)", "bad argument 'parent' to 'AttachTo' (Object expected, got nil)"},
        {"CreateCompositionSequence():SetEndAction('done', nil)",
         "bad argument 'target' to 'SetEndAction' (object expected, got nil)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.code), c.error) << c.code;
    // Refused names leave the actions as they were.
    EXPECT_EQ(element->action, nullptr);
    EXPECT_EQ(element->actionIn, nullptr);

    // The messages as C++ callers build them.
    const luabind::object flag(L, true);
    // Without a fourth argument the message says nil. The next calls vary that argument: a Lua
    // object gives its type name, a default-constructed object belongs to no Lua state and gives
    // "no value", and plain text is used as it stands.
    EXPECT_STREQ(wf::ScriptArgumentError("F", "a", "thing").what(), "bad argument 'a' to 'F' (thing expected, got nil)");
    EXPECT_STREQ(wf::ScriptArgumentError("F", "a", "thing", flag).what(),
                 "bad argument 'a' to 'F' (thing expected, got boolean)");
    EXPECT_STREQ(wf::ScriptArgumentError("F", "a", "thing", luabind::object()).what(),
                 "bad argument 'a' to 'F' (thing expected, got no value)");
    EXPECT_STREQ(wf::ScriptArgumentError("F", "a", "thing", "number").what(),
                 "bad argument 'a' to 'F' (thing expected, got number)");
    // With a single argument the text is the message itself, and nothing is put around it.
    EXPECT_STREQ(wf::ScriptArgumentError("whole message").what(), "whole message");
}

// A nil target is different from a missing one: the setter accepts the call and stores an action,
// and firing that action must neither run anything nor log an error.
TEST_F(ScriptArgumentsTest, AnActionWithANilTargetIsStoredAndDoesNothing)
{
    ASSERT_TRUE(run(R"(
        root = CreateSprite()
        root:Add(field)
        field:SetAction('onClick', nil)
        widget:SetActionIn('onEnter', nil)
        assert(field:GetAction() ~= nil)
    )"));
    wf::GUIControl* control = global<wf::GUIControl*>("field");
    // Fatal checks, because the pointers are dereferenced a few lines below.
    ASSERT_NE(control->action, nullptr);
    ASSERT_NE(element->actionIn, nullptr);
    // Drops earlier records, so the check after the two calls sees just what they logged.
    log.clear();
    control->fireAction();
    element->actionIn->invoke(element.get());
    EXPECT_TRUE(log.messages().empty());
    // A later setter replaces it as any other action.
    ASSERT_TRUE(run("called = false function clicked() called = true end field:SetAction('clicked')"));
    // The global function clicked sets a Lua variable, and the next chunk reads it back to prove
    // that the new action ran.
    control->fireAction();
    EXPECT_TRUE(run("assert(called)"));
}

}  // namespace
