/*
 * Runs Lua chunks against the point and rectangle bindings, colour packing, the edge-inclusive hit
 * test and the string splitter. SetUp registers the functions on the fixture's Lua state, then
 * scripts either assert for themselves or leave a global for C++ to compare. Chunks that must fail
 * go through errorOf, where a non-empty message is the pass condition.
 */
#include "script_api/GeometryScript.h"
#include "script_api/SplitStringScript.h"

#include "tests/script_api/ScriptFixture.h"

#include "platform/Rect.h"

namespace {

class GeometryScriptTest : public scripttest::ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        wf::bindGeometry(L);
        registerSplitString(L);
        // Scripts cannot construct a Rect, so this function supplies one; its four values differ
        // so that swapped fields would show.
        luabind::module(L)[luabind::def("someRect", +[] { return ph::Rect_t<float>(2, 3, 10, 20); })];
    }
};

TEST_F(GeometryScriptTest, PointsAreValuesWithFieldsAndRectsComeFromFunctions)
{
    // Assigning origin moves the rectangle and keeps its size, so maxX becomes 5 + 10 = 15.
    EXPECT_TRUE(run(R"(
        local p = Point(1.5, -2)
        assert(p.x == 1.5 and p.y == -2)
        p.x = 7
        assert(p.x == 7)
        local r = someRect()
        assert(r.minX == 2 and r.minY == 3 and r.width == 10 and r.height == 20)
        assert(r.maxX == r.minX + r.width and r.maxY == 23)
        assert(r.origin.x == 2 and r.size.y == 20)
        r.origin = Point(5, 5)
        assert(r.minX == 5 and r.maxX == 15)
    )"));
    EXPECT_NE(errorOf("local r = someRect() r.maxX = 3"), "");
    EXPECT_NE(errorOf("local r = Rect()"), "");
}

TEST_F(GeometryScriptTest, TableToDWORDPacksWithWrapAroundAndFallsBackToWhite)
{
    struct Case {
        const char* value;
        // Lua hands numbers back as doubles, which hold every 32-bit value exactly.
        double expected;
    };
    // Channels are summed, not masked: r = 256 carries into alpha as 0x01000000, and r = -1 wraps
    // to 0xFFFF0000. Fractions are cut off. A missing or non-numeric alpha counts as 255, but a
    // bad r, g or b turns the whole result white.
    const Case cases[] = {
        {"{r = 255, g = 128, b = 0}", 0xFFFF8000u},
        {"{r = 255, g = 128, b = 0, a = 0}", 0x00FF8000u},
        {"{r = 256, g = 0, b = 0, a = 0}", 0x01000000u},
        {"{r = 1, g = 2, b = 3, a = 'x'}", 0xFF010203u},
        {"{r = 1.9, g = 2, b = 3, a = 4}", 0x04010203u},
        {"{r = -1, g = 0, b = 0, a = 0}", 0xFFFF0000u},
        {"{r = 1, g = 2}", 0xFFFFFFFFu},
        {"{r = '1', g = 2, b = 3}", 0xFFFFFFFFu},
        {"'a string'", 0xFFFFFFFFu},
        {"nil", 0xFFFFFFFFu},
        {"42", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        // A failed chunk must stop the test here, or the previous case's result would be compared.
        ASSERT_TRUE(run(std::string("result = TableToDWORD(") + c.value + ")")) << c.value;
        EXPECT_EQ(global<double>("result"), c.expected) << c.value;
    }
}

TEST_F(GeometryScriptTest, TestPointInRectCountsEveryEdgeAsInside)
{
    struct Case {
        float px, py;
        bool inside;
    };
    const Case cases[] = {{10, 10, true}, {0, 0, true}, {0, 10, true}, {5, 5, true},
                          {10.001f, 5, false}, {-0.001f, 5, false}, {5, 10.001f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(wf::TestPointInRect(c.px, c.py, 0, 0, 10, 10), c.inside) << c.px << "," << c.py;
    // Comparing with true demands a real boolean, since any other truthy value would fail.
    EXPECT_TRUE(run("assert(TestPointInRect(10, 10, 0, 0, 10, 10) == true)"));
    EXPECT_TRUE(run("assert(TestPointInRect(10.001, 5, 0, 0, 10, 10) == false)"));
}

TEST_F(GeometryScriptTest, SplitStringTakesOneToFourArguments)
{
    // Runs of separators yield no empty tokens, but an empty quoted pair yields one. The fourth
    // argument decides whether an unclosed quote loses its trailing spaces.
    EXPECT_TRUE(run(R"(
        local function same(t, expected)
            assert(#t == #expected, "got " .. #t .. " tokens")
            for i = 1, #t do assert(t[i] == expected[i], i .. ": " .. tostring(t[i])) end
        end
        same(split_string('one "two three" four'), {"one", "two three", "four"})
        same(split_string('"ab"cd'), {"ab", "cd"})
        same(split_string("  a \t b  "), {"a", "b"})
        same(split_string(""), {})
        same(split_string("a,b;;c", ",;"), {"a", "b", "c"})
        same(split_string("a |b c| d", " ", "|"), {"a", "b c", "d"})
        same(split_string("x 'open  ", " ", "'", true), {"x", "open"})
        same(split_string("x 'open  ", " ", "'", false), {"x", "open  "})
        same(split_string("''"), {""})
    )"));
    EXPECT_NE(errorOf("split_string()"), "");
    EXPECT_NE(errorOf("split_string('a', ' ', '\"', true, 5)"), "");
}

}  // namespace
