// The font generator makes descriptors and pages the renderer reads.

#include "render/Font.h"

#include "RenderTestSupport.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

const char* const sourceFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Runs the generator through the shell, which splits the arguments at spaces, and returns its exit
// code. A run that did not exit normally gives -1, which cannot be mistaken for the codes 1 and 2
// tested below.
int runFontGen(const std::string& arguments)
{
    const std::string command = std::string(FONTGEN_PATH) + " " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FontGenTest : public rendertest::RecordingFixture {};

TEST_F(FontGenTest, MakesAFontTheRendererReads)
{
    struct stat info;
    if (stat(sourceFont, &info) != 0)
        GTEST_SKIP() << sourceFont << " is not installed (fonts-dejavu-core)";
    const std::string out = folder.path + "/data/fonts";
    // Writing an empty file creates the output folder before the generator runs.
    folder.write("data/fonts/.keep", std::string());
    ASSERT_EQ(runFontGen(std::string(sourceFont) + " 12 " + out + " Small"), 0);

    ph::Pointer<pr::Font> font = ph::adopt(new pr::Font("data/fonts/Small.fnt"));
    ASSERT_TRUE(font->isLoaded());
    ASSERT_EQ(font->pages.size(), 1u);
    ASSERT_TRUE(font->pages[0]);
    EXPECT_GT(font->lineHeight, 10);
    // Codes without a glyph draw the first one, which is the question mark.
    EXPECT_FLOAT_EQ(font->getStringWidth("\xe4\xb8\xad"), font->getStringWidth("?"));
    // These two bytes are the UTF-8 form of U+00E9, a letter outside ASCII.
    EXPECT_GT(font->getStringWidth("\xc3\xa9"), 0);
    EXPECT_GT(font->getStringWidth("W"), font->getStringWidth("i"));
    EXPECT_EQ(font->glyphs[static_cast<std::size_t>(font->charTable['A'])]->GetHeight() > 0, true);
}

TEST(FontGen, RefusesBadArguments)
{
    // Code 2 stands for arguments that are refused, such as a size of 2, and code 1 for a font
    // file that cannot be read.
    EXPECT_EQ(runFontGen(""), 2);
    EXPECT_EQ(runFontGen(std::string(sourceFont) + " 2 /tmp X"), 2);
    EXPECT_EQ(runFontGen("/nonexistent/font.ttf 12 /tmp X"), 1);
}

}  // namespace
