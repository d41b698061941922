/*
 * Table-driven checks of the path from a command line to options: ph::tokenize cuts text into
 * tokens, ph::parseOptions sorts tokens into an option map and a positional list, and
 * ph::stripQuotes takes off an enclosing pair of quotes. The stages are tested separately, so the
 * parser rows start from ready-made tokens. A failing row prints its own text or name.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

namespace {

const char* const kSeparators = "\t ";
const char* const kQuotes = "\"'";
// A letter followed by a colon takes an argument, so l and e need a value while n is a flag stored
// as "true".
const char* const kSpec = "nl:e:";

TEST(TokenizeTest, Table)
{
    // A quote inside a word stays in the token but still protects spaces, and its closing quote
    // ends the token. The trim flag shows in the unclosed quote, whose trailing spaces go only
    // when it is true.
    const struct { const char* text; bool trim; ph::StringList tokens; } cases[] = {
        {"one \"two three\" four", true, {"one", "two three", "four"}},
        {"\"ab\"cd", true, {"ab", "cd"}},
        {"a  \t b", true, {"a", "b"}},
        {"x \"open quote  ", true, {"x", "open quote"}},
        {"x \"open quote  ", false, {"x", "open quote  "}},
        {"\"\"", true, {""}},
        {"ab\"c d\"e", true, {"ab\"c d\"", "e"}},
        {"'it is \"so\"' next", true, {"it is \"so\"", "next"}},
        {"-e \"a = 1\" -n", true, {"-e", "a = 1", "-n"}},
        {"", true, {}},
        {"   ", true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ph::tokenize(c.text, kSeparators, kQuotes, c.trim), c.tokens) << c.text;
    // Quote characters are never separators.
    EXPECT_EQ(ph::tokenize("a'b c'", "' ", "'", true), (ph::StringList{"a'b c'"}));
}

TEST(ParseOptionsTest, Table)
{
    // The result counts options parsed, not map entries: "-l 1 -l 2" gives 2 with one entry. In
    // "-nl5", n is a flag and l takes the remaining 5, giving 2. A missing argument gives -1.
    const struct {
        const char* name;
        ph::StringList tokens;
        ph::OptionMap options;
        ph::StringList positional;
        int result;
    } cases[] = {
        {"short, long and flag", {"-l", "3", "--fullscreen=1", "-n"},
         {{"l", "3"}, {"fullscreen", "1"}, {"n", "true"}}, {}, 3},
        {"argument in the same token", {"-l3", "x"}, {{"l", "3"}}, {"x"}, 1},
        {"argument missing at the end", {"-l"}, {{":", "true"}}, {}, -1},
        {"letter outside the option string", {"-x"}, {{"?", "true"}}, {}, 1},
        {"first value wins", {"-l", "1", "-l", "2"}, {{"l", "1"}}, {}, 2},
        {"a lone dash stops the parse", {"a", "-", "-l", "3"}, {}, {"a"}, 0},
        {"a double dash stops the parse", {"--", "-n"}, {}, {}, 0},
        {"long flag", {"--killmusic"}, {{"killmusic", "true"}}, {}, 1},
        {"quoted long value", {"--execute='print(1)'"}, {{"execute", "print(1)"}}, {}, 1},
        {"grouped flags then an argument", {"-nl5"}, {{"n", "true"}, {"l", "5"}}, {}, 2},
        {"the pending option takes a dash token", {"-e", "-n"}, {{"e", "-n"}}, {}, 1},
        {"empty tokens", {"", "--v="}, {{"v", ""}}, {""}, 1},
        {"argv keeps a chunk whole", {"-e", "a = 1"}, {{"e", "a = 1"}}, {}, 1},
        {"colon is never an option", {"-:"}, {{"?", "true"}}, {}, 1},
    };
    for (const auto& c : cases) {
        ph::OptionMap options;
        ph::StringList positional;
        EXPECT_EQ(ph::parseOptions(options, positional, c.tokens, kSpec, kQuotes), c.result) << c.name;
        EXPECT_EQ(options, c.options) << c.name;
        EXPECT_EQ(positional, c.positional) << c.name;
    }
}

TEST(ParseOptionsTest, LastLetterOfTheOptionStringIsAFlag)
{
    ph::OptionMap options;
    ph::StringList positional;
    EXPECT_EQ(ph::parseOptions(options, positional, {"-z"}, "l:z", kQuotes), 1);
    EXPECT_EQ(options, (ph::OptionMap{{"z", "true"}}));
}

TEST(StripQuotesTest, Table)
{
    // Only a matching pair around at least one character is removed, so '' stays as it is.
    const struct { const char* value; const char* expected; } cases[] = {
        {"\"abc\"", "abc"}, {"'a'", "a"}, {"''", "''"}, {"'", "'"}, {"abc", "abc"},
        {"'abc", "'abc"}, {"\"a\"b\"", "a\"b"}, {"xy'z'", "xy'z'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ph::stripQuotes(c.value, kQuotes), c.expected) << c.value;
}

}  // namespace
