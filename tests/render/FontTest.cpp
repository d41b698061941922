/*
 * Loads small font descriptors written by the tests and checks the widths, line breaks and glyph
 * positions that follow from them. The metrics are small whole numbers, so expected positions can
 * be added up by hand from offsets and advances. SetUp writes the page image and a five-glyph
 * descriptor and loads them; corners() then draws inside a scene and returns one vertex per glyph.
 * Tests of bad entries and of the locale write descriptors of their own, and the last test loads
 * the demo's font instead.
 */
#include "render/Font.h"

#include "platform/FileSystem.h"
#include "RenderTestSupport.h"

#include <clocale>
#include <cmath>
#include <string>

using rendertest::Image;

namespace {

// The advances used in the sums below are ? 9, A 12, B 10, C 8 and space 5. The question mark must
// stay first, because the first glyph stands in for characters that are not listed. The space has
// no area but still moves the pen.
const char* const tinyChars =
    "    <char id=\"63\" x=\"0\" y=\"0\" width=\"8\" height=\"16\" xoffset=\"0\" yoffset=\"2\" xadvance=\"9\" page=\"0\"/>\n"
    "    <char id=\"65\" x=\"8\" y=\"0\" width=\"10\" height=\"16\" xoffset=\"1\" yoffset=\"3\" xadvance=\"12\" page=\"0\"/>\n"
    "    <char id=\"66\" x=\"18\" y=\"0\" width=\"10\" height=\"16\" xoffset=\"0\" yoffset=\"3\" xadvance=\"10\" page=\"0\"/>\n"
    "    <char id=\"67\" x=\"28\" y=\"0\" width=\"8\" height=\"16\" xoffset=\"0\" yoffset=\"3\" xadvance=\"8\" page=\"0\"/>\n"
    "    <char id=\"32\" x=\"0\" y=\"16\" width=\"0\" height=\"0\" xoffset=\"0\" yoffset=\"0\" xadvance=\"5\" page=\"0\"/>\n";

// The opening chars tag comes from the caller and the closing one is added here, so a test can
// state a count that disagrees with the entries that follow.
std::string descriptor(const std::string& common, const std::string& pages, const std::string& charsOpen,
                       const std::string& chars)
{
    return "<?xml version=\"1.0\"?>\n<font>\n  <info face=\"Tiny\" size=\"16\"/>\n  " + common +
           "\n  <pages>" + pages + "</pages>\n  " + charsOpen + "\n" + chars + "  </chars>\n</font>\n";
}

// The 64 by 32 scale matches the image SetUp writes, so u is a glyph's x divided by 64.
const std::string tinyCommon = "<common lineHeight=\"20\" base=\"16\" scaleW=\"64\" scaleH=\"32\" pages=\"1\"/>";
const std::string tinyPages = "<page id=\"0\" file=\"tiny_0.png\"/>";

class FontTest : public rendertest::RecordingFixture {
protected:
    void SetUp() override
    {
        rendertest::RecordingFixture::SetUp();
        folder.write("data/fonts/tiny_0.png", rendertest::encodePng(Image(64, 32)));
        folder.write("data/fonts/tiny.fnt", descriptor(tinyCommon, tinyPages, "<chars count=\"5\">", tinyChars));
        // Both files must be in place by now, because the constructor reads the descriptor and its
        // page.
        font = ph::adopt(new pr::Font("data/fonts/tiny.fnt"));
        ASSERT_TRUE(font->isLoaded());
    }
    void TearDown() override
    {
        font = nullptr;
        rendertest::RecordingFixture::TearDown();
    }

    // Top-left corner of every glyph quad drawn by the call.
    template <class Draw>
    std::vector<compat::d3d8::RecordedVertex> corners(Draw draw)
    {
        beginScene();
        draw();
        endScene();
        std::vector<compat::d3d8::RecordedVertex> out;
        const auto v = drawnVertices();
        // A glyph is drawn as a quad of four vertices, so a step of four gives one entry per
        // glyph.
        for (std::size_t i = 0; i < v.size(); i += 4)
            out.push_back(v[i]);
        return out;
    }

    ph::Pointer<pr::Font> font;
};

TEST_F(FontTest, GlyphsComeFromTheDescriptor)
{
    EXPECT_FLOAT_EQ(font->lineHeight, 20);
    EXPECT_EQ(font->glyphCount, 5);
    ASSERT_EQ(font->pages.size(), 1u);
    EXPECT_TRUE(font->pages[0]);
    const auto c = corners([&] { font->render(0, 0, pr::Font::AlignLeft, "AZ"); });
    ASSERT_EQ(c.size(), 2u);
    // The pen starts at 0, and A adds its offsets (1, 3). Its advance of 12 is where the next
    // glyph's pen starts.
    EXPECT_FLOAT_EQ(c[0].x, 1);
    EXPECT_FLOAT_EQ(c[0].y, 3);
    EXPECT_FLOAT_EQ(c[0].u0, 8.0f / 64);
    // Z is not in the descriptor: the first glyph ("?") stands in.
    EXPECT_FLOAT_EQ(c[1].x, 12);
    EXPECT_FLOAT_EQ(c[1].y, 2);
    EXPECT_FLOAT_EQ(c[1].u0, 0);
    EXPECT_EQ(compat::d3d8::recordingLog().draws.front().state.textures[0], font->pages[0]->getHandle());
}

TEST_F(FontTest, AlignedLinesEndOrCentreOnX)
{
    const auto right = corners([&] { font->render(100, 10, pr::Font::AlignRight, "A\nBC"); });
    ASSERT_EQ(right.size(), 3u);
    // Each line's pen ends at 100: glyph left - xoffset + xadvance.
    EXPECT_FLOAT_EQ(right[0].x - 1 + 12, 100);
    EXPECT_FLOAT_EQ(right[0].y, 13);
    // BC is 10 + 8 = 18 wide, so B starts at 100 - 18 = 82. Its top is 10 + 20 + 3 = 33: the
    // call's y, one line height and the glyph's own offset.
    EXPECT_FLOAT_EQ(right[1].x, 82);
    EXPECT_FLOAT_EQ(right[1].y, 33);
    EXPECT_FLOAT_EQ(right[2].x + 8, 100);

    const auto centred = corners([&] { font->render(100, 0, pr::Font::AlignCenter, "ABC"); });
    ASSERT_EQ(centred.size(), 3u);
    EXPECT_FLOAT_EQ(centred[0].x, 100 - 15 + 1);  // trunc(30 / 2)
}

TEST_F(FontTest, WidthsOfLines)
{
    // With true the widest line counts, AB at 12 + 10 = 22, and neither a carriage return nor an
    // empty line adds width or ends the search. With false measuring stops at the first line
    // break, which leaves C at 8.
    EXPECT_FLOAT_EQ(font->getWideWidth(u"AB\r\nC", true), 22);
    EXPECT_FLOAT_EQ(font->getWideWidth(u"C\r\n\nAB", true), 22);
    EXPECT_FLOAT_EQ(font->getWideWidth(u"C\nAB", false), 8);
    EXPECT_FLOAT_EQ(font->getStringWidth("Z"), 9);
    EXPECT_FLOAT_EQ(font->getStringWidth(""), 0);
    font->scale = 2;
    font->proportion = 1.5f;
    font->tracking = 1;
    // Tracking is added after each glyph, the last included, before scaling: (12 + 1) + (10 + 1) =
    // 24, times 2 and 1.5 gives 72.
    EXPECT_FLOAT_EQ(font->getStringWidth("AB"), (13 + 11) * 3);
}

TEST_F(FontTest, WrappingCountsLinesWithItsQuirks)
{
    // The expected number counts breaks, those already in the text included, and the height is
    // that number plus one, times 20. AA BB needs 24 + 5 + 20 = 49, more than 30, so it breaks
    // once and is 40 high. AAAA alone is 48. The double count in the second row makes its height
    // 60 although the text has two lines.
    const struct {
        const char* text;
        float width;
        const char* wrapped;
        int lines;
    } cases[] = {
        {"AA BB", 30, "AA\nBB", 1},     // breaks before the word that does not fit
        {"AAAA B", 30, "AAAA\nB", 2},   // a too-wide first word breaks after itself, counted twice
        {"AAAA", 30, "AAAA", 0},        // a lone too-wide word stays unbroken
        {"A B C", 1000, "A B C", 0},
        {"AA\nBB", 1000, "AA\nBB", 1},
        {"AA BB CC", 30, "AA\nBB\nCC", 2},
    };
    for (const auto& c : cases) {
        // wrapText works in place, turning spaces into line breaks, so it needs a writable copy;
        // the text keeps its length.
        std::string buffer = c.text;
        EXPECT_EQ(font->wrapText(&buffer[0], c.width), c.lines) << c.text;
        EXPECT_EQ(buffer, c.wrapped) << c.text;
        EXPECT_FLOAT_EQ(font->getWrappedHeight(c.width, "%s", c.text), (c.lines + 1) * 20.0f) << c.text;
    }
    font->spacing = 1.5f;
    font->scale = 2;
    // Scale 2 doubles the glyph widths, so a width of 60 wraps as 30 did before. Two lines of 20 *
    // 1.5 * 2 = 60 make 120.
    EXPECT_FLOAT_EQ(font->getWrappedHeight(60, "%s", "AA BB"), 2 * 1.5f * 20 * 2);
}

TEST_F(FontTest, PrintfBoxPlacesTheBlock)
{
    const auto middle = corners([&] {
        font->printfBox(0, 0, 100, 100, pr::Font::AlignCenter | pr::Font::AlignMiddle, "%s", "AB");
    });
    ASSERT_EQ(middle.size(), 2u);
    // AB is 22 wide and one line high. Half the width is taken from the centre at 50, and the top
    // is (100 - 20) / 2 = 40; the last terms are the offsets of A.
    EXPECT_FLOAT_EQ(middle[0].x, 50 - 11 + 1);
    EXPECT_FLOAT_EQ(middle[0].y, 40 + 3);

    const auto bottom = corners([&] {
        font->printfBox(0, 0, 30, 100, pr::Font::AlignRight | pr::Font::AlignBottom, "%s", "AA BB");
    });
    ASSERT_EQ(bottom.size(), 4u);
    // The text wraps at the box width of 30 into two lines, 40 high, so the block starts at 100 -
    // 40 = 60. Each line is aligned by its own width, 24 for AA and 20 for BB. Index 2 is the
    // first B.
    EXPECT_FLOAT_EQ(bottom[0].x, 30 - 24 + 1);
    EXPECT_FLOAT_EQ(bottom[0].y, 60 + 3);
    EXPECT_FLOAT_EQ(bottom[2].x, 30 - 20);
    EXPECT_FLOAT_EQ(bottom[2].y, 80 + 3);
}

TEST_F(FontTest, PrintfOutputIsCutAt1023Bytes)
{
    const std::string longText(2000, 'A');
    beginScene();
    font->printf(0, 0, pr::Font::AlignLeft, "%s", longText.c_str());
    endScene();
    // A is one byte and one quad, so the vertex count tells how many bytes of the text were kept.
    EXPECT_EQ(drawnVertices().size(), 1023u * 4);
}

TEST_F(FontTest, RotatedTextTurnsAboutThePointOfTheCall)
{
    font->rotation = static_cast<float>(M_PI / 2);
    const auto c = corners([&] { font->render(100, 100, pr::Font::AlignLeft, "AB"); });
    ASSERT_EQ(c.size(), 2u);
    // Unrotated corners (101, 103) and (112, 103); a quarter turn maps (dx, dy) to (-dy, dx).
    EXPECT_NEAR(c[0].x, 97, 1e-4);
    EXPECT_NEAR(c[0].y, 101, 1e-4);
    EXPECT_NEAR(c[1].x, 97, 1e-4);
    EXPECT_NEAR(c[1].y, 112, 1e-4);
    // The glyph sprites are used again by later draws, so a hot spot left moved by the rotation
    // would shift them.
    for (pr::Sprite* glyph : font->glyphs) {
        EXPECT_FLOAT_EQ(glyph->hotX, 0) << "hot spots are restored";
        EXPECT_FLOAT_EQ(glyph->hotY, 0);
    }
}

TEST_F(FontTest, ColourGoesToEveryGlyph)
{
    font->setColor(0x80FF8000u);
    const auto c = corners([&] { font->render(0, 0, 0, "ABC"); });
    ASSERT_EQ(c.size(), 3u);
    // The colour reaches the vertices unchanged, its alpha of 0x80 included.
    for (const auto& v : c)
        EXPECT_EQ(v.color, 0x80FF8000u);
}

TEST_F(FontTest, BadDescriptorEntriesAreSkipped)
{
    const std::string a = "<char id=\"65\" x=\"8\" y=\"0\" width=\"10\" height=\"16\" xoffset=\"1\" yoffset=\"3\" xadvance=\"12\" page=\"0\"/>\n";
    // Where a good entry for A stands beside a bad one, the width of 12 shows that it survived. A
    // font with no usable glyph is not loaded and measures 0. In the row with more chars than the
    // count, the first two entries are read, and A is the second. The row with huge counts must
    // load from its single entry, without reserving room for two billion.
    const struct {
        const char* name;
        std::string text;
        bool loaded;
        float widthOfA;
    } cases[] = {
        {"char id too large",
         descriptor(tinyCommon, tinyPages, "<chars count=\"2\">",
                    "<char id=\"99000\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" xadvance=\"7\" page=\"0\"/>\n" + a),
         true, 12},
        {"negative char id",
         descriptor(tinyCommon, tinyPages, "<chars count=\"2\">",
                    a + "<char id=\"-4\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" xadvance=\"7\" page=\"0\"/>\n"),
         true, 12},
        {"page id beyond the page count",
         descriptor(tinyCommon, "<page id=\"5\" file=\"tiny_0.png\"/>", "<chars count=\"1\">", a), true, 12},
        {"char page beyond the page count",
         descriptor(tinyCommon, tinyPages, "<chars count=\"2\">",
                    a + "<char id=\"66\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" xadvance=\"7\" page=\"3\"/>\n"),
         true, 12},
        {"more chars than the count", descriptor(tinyCommon, tinyPages, "<chars count=\"2\">", tinyChars), true, 12},
        {"no glyphs", descriptor(tinyCommon, tinyPages, "<chars count=\"0\">", tinyChars), false, 0},
        {"no char elements", descriptor(tinyCommon, tinyPages, "<chars count=\"3\">", ""), false, 0},
        {"negative count", descriptor(tinyCommon, tinyPages, "<chars count=\"-5\">", tinyChars), false, 0},
        {"huge counts",
         descriptor("<common lineHeight=\"20\" pages=\"2000000000\"/>", tinyPages, "<chars count=\"2000000000\">", a),
         true, 12},
        {"not a font", "<?xml version=\"1.0\"?><notafont/>", false, 0},
        {"not XML", "\x01\x02 garbage <<<", false, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = "data/fonts/bad" + std::to_string(n++) + ".fnt";
        folder.write(path, c.text);
        ph::Pointer<pr::Font> bad = ph::adopt(new pr::Font(path));
        EXPECT_EQ(bad->isLoaded(), c.loaded) << c.name;
        EXPECT_FLOAT_EQ(bad->getStringWidth("A"), c.widthOfA) << c.name;
        // Nothing is expected of these draws except that they return, even with absent glyphs or
        // pages. The box is narrower than any letter, which also sends the text through wrapping.
        beginScene();
        bad->render(0, 0, 0, "ABC?");
        bad->printfBox(0, 0, 5, 5, 0, "%s", "A B C");
        endScene();
    }
    // The files are numbered in table order, so this is the fourth row, the char on page 3.
    // Inserting a row above it changes which file this names.
    ph::Pointer<pr::Font> skipped = ph::adopt(new pr::Font("data/fonts/bad3.fnt"));
    ASSERT_EQ(skipped->glyphs.size(), 2u);
    // A skipped entry keeps its place as a null pointer, so code that walks the glyphs has to
    // allow for null.
    EXPECT_EQ(skipped->glyphs[1], nullptr);
    EXPECT_FLOAT_EQ(skipped->getStringWidth("B"), 12) << "B falls back to the first glyph";
}

TEST_F(FontTest, MissingDescriptorGivesAnEmptyFont)
{
    ph::Pointer<pr::Font> missing = ph::adopt(new pr::Font("data/fonts/none.fnt"));
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_FLOAT_EQ(missing->getStringWidth("ABC"), 0);
    // A null text measures 0, like an empty one.
    EXPECT_FLOAT_EQ(missing->getWideWidth(nullptr, true), 0);
    beginScene();
    missing->render(0, 0, 0, "ABC");
    missing->printf(0, 0, 0, "%d", 5);
    endScene();
    EXPECT_TRUE(drawnVertices().empty());
}

TEST_F(FontTest, NumbersIgnoreTheNumericLocale)
{
    // Under a locale with a decimal comma, the C library's number functions would stop at the
    // point and read 12.5 as 12. The space before 1.25 checks that leading blanks are accepted.
    const std::string chars =
        "<char id=\"65\" x=\"8\" y=\"0\" width=\"10\" height=\"16\" xoffset=\" 1.25\" yoffset=\"3\" xadvance=\"12.5\" page=\"0\"/>\n";
    folder.write("data/fonts/frac.fnt",
                 descriptor("<common lineHeight=\"19.75\" pages=\"1\"/>", tinyPages, "<chars count=\"1\">", chars));

    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite what the returned pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8"};
    // The first installed locale is used. With none installed the locale stays as it was, and the
    // test checks plain reading of fractions.
    for (const char* name : commaLocales)
        if (std::setlocale(LC_NUMERIC, name))
            break;
    ph::Pointer<pr::Font> frac = ph::adopt(new pr::Font("data/fonts/frac.fnt"));
    // The locale belongs to the whole process, so it is put back as soon as the font has been
    // read.
    std::setlocale(LC_NUMERIC, saved.c_str());

    EXPECT_FLOAT_EQ(frac->lineHeight, 19.75f);
    EXPECT_FLOAT_EQ(frac->xoffset[0], 1.25f);
    EXPECT_FLOAT_EQ(frac->getStringWidth("A"), 12.5f);
}

TEST_F(FontTest, TheDemoSystemFontLoads)
{
    const std::string demo = std::string(HALVEX_SOURCE_DIR) + "/demo/";
    // The descriptor and its page are looked up through different base directories, so both are
    // pointed at the demo.
    ph::FileSystem::instance().baseDirectory = demo;
    engine->System_SetStringState(GE_StringState::BaseDirectory, demo.c_str());
    ph::Pointer<pr::Font> system = ph::adopt(new pr::Font("data/fonts/SystemFont.fnt"));
    ASSERT_TRUE(system->isLoaded());
    ASSERT_FALSE(system->pages.empty());
    ASSERT_TRUE(system->pages[0]) << "the page texture loads";
    EXPECT_GT(system->lineHeight, 8);
    // Covers printable ASCII. The cast keeps the table index from being negative, and the loop
    // ends at 127, which a signed char can hold.
    for (char c = ' '; c <= '~'; ++c) {
        const int g = system->charTable[static_cast<unsigned char>(c)];
        ASSERT_NE(system->glyphs[g], nullptr) << c;
        EXPECT_GT(system->xadvance[g], 0) << c;
    }
    EXPECT_GT(system->getStringWidth("Hello, world"), system->getStringWidth("Hello"));
    // The two UTF-8 bytes must decode to one character, giving the same width as the UTF-16 text.
    EXPECT_FLOAT_EQ(system->getStringWidth("\xc3\xa9"), system->getWideWidth(u"\u00e9", true));
}

}  // namespace
