/*
 * Checks the way from a texture name or a block of bytes to texels on the device: the extension
 * search, the alpha taken from a second image, decoding, caching, padding to powers of two, and
 * locking. Tests write generated images into the temporary folder, load them and read single
 * texels back. Distinct flat colours show which file won or where the alpha came from. JPEG
 * colours are mostly compared with a tolerance, PNG colours exactly.
 */
#include "compat/d3d8/d3dx8.h"
#include "render/DX8Texture.h"
#include "render/ResourceCache.h"
#include "render/TextureLoading.h"

#include "RenderTestSupport.h"

#include <cstdlib>
#include <vector>

using rendertest::encodeJpeg;
using rendertest::encodePng;
using rendertest::Image;

namespace {

// Each channel within tol (JPEG is lossy).
::testing::AssertionResult colourNear(std::uint32_t actual, std::uint32_t expected, int tol = 3)
{
    // Alpha is held to the same tolerance as the colours, so a wrong alpha fails here too. With
    // the default of 3, 0xFC still passes for 0xFF.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tol)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

class TextureLoadingTest : public rendertest::RecordingFixture {
protected:
    // Calls the loader directly instead of asking the resource cache, so a result never comes from
    // an earlier request.
    ph::Pointer<pr::Texture> load(const std::string& name, const std::string& alpha = std::string())
    {
        return ph::adopt(pr::loadTexture(name, alpha));
    }
};

TEST_F(TextureLoadingTest, ExtensionSearchTakesTheLastExistingCandidate)
{
    // The rows fix the order png, jpg, rgb.jpg, jpeg, where a later one beats an earlier one. The
    // fourth row has three files present and ends at jpeg.
    const struct {
        std::vector<const char*> present;
        const char* expectedExtension;
    } cases[] = {
        {{"png"}, "png"},
        {{"png", "jpg"}, "jpg"},
        {{"jpg", "rgb.jpg"}, "rgb.jpg"},
        {{"png", "rgb.jpg", "jpeg"}, "jpeg"},
        {{}, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A folder of its own for each row, so files written for earlier rows cannot be found.
        const std::string dir = "data/search" + std::to_string(n++);
        // The content is no image at all: the search goes by existence and does not open the file
        // as a picture.
        for (const char* ext : c.present)
            folder.write(dir + "/item." + ext, std::string("x"));
        // Both are outputs. The marker text shows that a failed search leaves the path as it was.
        ph::string path = "unchanged", ext = "unchanged";
        const bool found = pr::findTextureFile(path, ext, "item", dir);
        if (!c.expectedExtension) {
            EXPECT_FALSE(found);
            EXPECT_EQ(path, "unchanged");
            continue;
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(ext, c.expectedExtension);
        EXPECT_EQ(path, dir + "/item." + c.expectedExtension);
    }
}

TEST_F(TextureLoadingTest, NamesWithoutExtensionLoadTheWinningFile)
{
    // The PNG is red and the JPEG blue, so the texel tells which of the two was loaded.
    folder.write("data/ui/button.png", encodePng(Image(16, 16, 0xFFFF0000u)));
    folder.write("data/ui/button.jpg", encodeJpeg(Image(16, 16, 0xFF0000FFu)));
    auto button = load("data/ui/button");
    ASSERT_TRUE(button);
    EXPECT_TRUE(colourNear(texel(button.get(), 8, 8), 0xFF0000FFu));

    // Backslashes are content habits: the same file.
    auto slashed = load("data\\ui\\button");
    ASSERT_TRUE(slashed);
    EXPECT_TRUE(colourNear(texel(slashed.get(), 8, 8), 0xFF0000FFu));

    // A bare name is never searched, even when the file exists next to the program.
    folder.write("button.png", encodePng(Image(4, 4)));
    EXPECT_FALSE(load("button"));
    // An extension alone is not enough: this file does not exist.
    EXPECT_FALSE(load("nothing.png"));
    // With the extension given there is nothing to search for, so the same file in the base folder
    // loads.
    EXPECT_TRUE(load("button.png"));
}

TEST_F(TextureLoadingTest, ColourJpegTakesItsAlphaFromTheCompanion)
{
    folder.write("data/bg.rgb.jpg", encodeJpeg(Image(32, 32, 0xFF00FF00u)));
    Image alpha(16, 16, 0xFF000000u);  // half size: stretched nearest-neighbour
    // The quarter is exactly one 8 x 8 JPEG block, so compression does not smear its edge into the
    // black part.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            alpha.set(x, y, 0xFFFF0000u);  // top-left quarter red 255
    folder.write("data/bg.alpha.jpg", encodeJpeg(alpha));

    auto bg = load("data/bg");
    ASSERT_TRUE(bg);
    EXPECT_TRUE(colourNear(texel(bg.get(), 2, 2), 0xFF00FF00u)) << "opaque where the alpha image is red";
    EXPECT_TRUE(colourNear(texel(bg.get(), 30, 2), 0x0000FF00u)) << "transparent elsewhere";
    // These two checks straddle the edge: colour texel 15 reads alpha texel 15 * 16 / 32 = 7,
    // inside the red quarter, while 16 reads texel 8, outside it.
    EXPECT_TRUE(colourNear(texel(bg.get(), 15, 15), 0xFF00FF00u));
    EXPECT_TRUE(colourNear(texel(bg.get(), 16, 16), 0x0000FF00u));

    // Named with its full ending the colour image loads as it is.
    auto direct = load("data/bg.rgb.jpg");
    ASSERT_TRUE(direct);
    EXPECT_TRUE(colourNear(texel(direct.get(), 30, 2), 0xFF00FF00u));

    // An explicit alpha path replaces the companion.
    folder.write("data/other_alpha.jpg", encodeJpeg(Image(32, 32, 0xFF000000u)));
    // The black image has no red, so even (2, 2), opaque with the companion, turns transparent.
    // The backslash in the alpha path is accepted like one in a name.
    auto replaced = load("data/bg", "data\\other_alpha.jpg");
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(colourNear(texel(replaced.get(), 2, 2), 0x0000FF00u));
}

TEST_F(TextureLoadingTest, JpegBeatsTheColourPairAndTakesNoAlpha)
{
    folder.write("data/sky.rgb.jpg", encodeJpeg(Image(8, 8, 0xFFFF0000u)));
    // All black on purpose: if the loader applied it to the winning JPEG, the alpha expected below
    // as 0xFF would be 0.
    folder.write("data/sky.alpha.jpg", encodeJpeg(Image(8, 8, 0xFF000000u)));
    folder.write("data/sky.jpeg", encodeJpeg(Image(8, 8, 0xFF0000FFu)));
    auto sky = load("data/sky");
    ASSERT_TRUE(sky);
    EXPECT_TRUE(colourNear(texel(sky.get(), 4, 4), 0xFF0000FFu));
}

// The renderer decodes PNG and JPEG straight into the texture; the result must be what the
// general D3DX path makes of the same bytes.
TEST_F(TextureLoadingTest, DirectDecodingMatchesTheGeneralPath)
{
    // The odd size leaves 39 bytes in an RGB row, not a multiple of 4, so a mistake in row padding
    // shows up. The factors keep every channel within a byte: at most 12 * 19 = 228, 12 * 17 =
    // 204, 6 * 31 = 186 and 12 * 6 * 2 = 144.
    Image image(13, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            image.set(x, y, (static_cast<std::uint32_t>(x * 19) << 24) | (static_cast<std::uint32_t>(x * 17) << 16) |
                                (static_cast<std::uint32_t>(y * 31) << 8) | static_cast<std::uint32_t>(x * y * 2));
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } files[] = {
        {"grey png", rendertest::encodePng(image, 1)},   {"grey-alpha png", rendertest::encodePng(image, 2)},
        {"rgb png", rendertest::encodePng(image, 3)},    {"rgba png", rendertest::encodePng(image, 4)},
        {"colour jpeg", encodeJpeg(image, 90)},          {"grey jpeg", rendertest::encodeGreyJpeg(image)},
    };
    for (const auto& f : files) {
        // The path under test: the renderer decodes the bytes itself.
        ph::Pointer<pr::Texture> direct =
            ph::adopt(renderer->createTextureFromMemory(f.bytes.data(), f.bytes.size(), false));
        ASSERT_TRUE(direct) << f.name;
        IDirect3DTexture8* general = nullptr;
        D3DXIMAGE_INFO info = {};
        // The reference path: one level, 32-bit ARGB and no filtering, so its texels can be
        // compared one to one with the direct result.
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(engine->device, f.bytes.data(), static_cast<UINT>(f.bytes.size()),
                                                      D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                                      D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info,
                                                      nullptr, &general),
                  D3D_OK)
            << f.name;
        EXPECT_EQ(direct->imageWidth(), static_cast<int>(info.Width)) << f.name;
        EXPECT_EQ(direct->imageHeight(), static_cast<int>(info.Height)) << f.name;
        D3DLOCKED_RECT lr = {};
        ASSERT_EQ(general->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
                // Rows are stepped by the pitch, because a surface row may be longer than 13 * 4
                // bytes.
                const std::uint8_t* p = static_cast<const std::uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4;
                const std::uint32_t expected = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
                // Exact equality, for JPEG too: both sides decode the same bytes, so the loss is
                // already in both.
                ASSERT_EQ(texel(direct.get(), x, y), expected) << f.name << " at " << x << "," << y;
            }
        // This texture is a plain COM pointer with no smart pointer to free it, so it is unlocked
        // and released by hand.
        general->UnlockRect(0);
        general->Release();
    }
}

TEST_F(TextureLoadingTest, BrokenImagesGiveNoTexture)
{
    // A valid PNG signature with nonsense behind it, so the format is recognised and decoding
    // itself has to fail. The length 20 is 8 signature bytes, 11 of text and the literal's closing
    // zero.
    folder.write("data/broken.png", std::string("\x89PNG\r\n\x1a\n not really", 20));
    EXPECT_FALSE(load("data/broken.png"));
    // The search does find broken.png here; the failure comes from the decoding.
    EXPECT_FALSE(load("data/broken"));
    EXPECT_EQ(renderer->createTextureFromMemory("garbage", 7, false), nullptr);
    // Cut short: the direct decoders stop, and so does the general path.
    for (const auto& whole : {encodePng(Image(32, 32, 0xFF123456u)), encodeJpeg(Image(32, 32, 0xFF123456u))}) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
        EXPECT_EQ(renderer->createTextureFromMemory(cut.data(), cut.size(), false), nullptr);
        // In a PNG the first 33 bytes are the signature and the size header, so 40 bytes can tell
        // the image's size but hold no complete pixel data.
        EXPECT_EQ(renderer->createTextureFromMemory(whole.data(), 40, false), nullptr);
    }
}

TEST_F(TextureLoadingTest, CacheKeysAreTheNamesAsRequestedAndFailuresAreRetried)
{
    makeCache();
    pr::ResourceCache& cache = *pr::resourceCache;
    EXPECT_EQ(cache.fonts.count("SystemFont"), 1u) << "the system font is cached even when missing";

    folder.write("data/ui/x.png", encodePng(Image(4, 4)));
    pr::Texture* a = cache.getTexture("data/ui/x");
    // The two spellings name one file but are separate keys, so it is loaded twice and the cache
    // holds two textures.
    pr::Texture* b = cache.getTexture("data\\ui\\x");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(cache.getTexture("data/ui/x"), a);
    EXPECT_EQ(cache.textures.size(), 2u);
    EXPECT_EQ(a->refCount(), 1) << "the cache holds one reference and hands out none";

    // A failed texture load leaves no entry. If it did, the file written next would never be found
    // under this name.
    EXPECT_EQ(cache.getTexture("data/late"), nullptr);
    EXPECT_EQ(cache.textures.count("data/late"), 0u);
    folder.write("data/late.png", encodePng(Image(4, 4)));
    EXPECT_NE(cache.getTexture("data/late"), nullptr);

    // Fonts behave differently from textures: a missing one is stored as an unloaded object, and
    // the same object is returned the next time.
    pr::Font* missing = cache.getFont("data/fonts/none.fnt");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_EQ(cache.getFont("data/fonts/none.fnt"), missing);

    // The pointers a, b and missing are borrowed from the cache and must not be used after this.
    cache.clear();
    EXPECT_TRUE(cache.textures.empty());
    EXPECT_TRUE(cache.fonts.empty());
}

// A device whose caps ask for power-of-two textures (the switch is read when the device is
// created).
class PaddedTextureTest : public TextureLoadingTest {
protected:
    void SetUp() override
    {
        // The base SetUp creates the device, so the switch has to be set first.
        // RecordingFixture::TearDown turns it off again.
        compat::d3d8::requirePowerOfTwoTextures(true);
        TextureLoadingTest::SetUp();
    }
};

TEST_F(PaddedTextureTest, SurfacesGrowButKeepTheImageSize)
{
    folder.write("data/odd.png", encodePng(Image(100, 50, 0xFF804020u)));
    auto odd = load("data/odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->imageWidth(), 100);
    EXPECT_EQ(odd->imageHeight(), 50);
    // 100 grows to 128 and 50 to 64, the next powers of two, while the image size above stays as
    // stored in the file.
    EXPECT_EQ(odd->surfaceWidth(), 128);
    EXPECT_EQ(odd->surfaceHeight(), 64);

    ph::Pointer<pr::VideoTexture> video = ph::adopt(renderer->createWhiteTexture(ph::Vector<int>(100, 50)));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->surfaceWidth(), 128);
    // A frame of 100 x 50 words of (Y 16, Cb 128, Cr 128): black, alpha untouched.
    std::vector<std::uint8_t> frame(100 * 50 * 4);
    // Y sits in the third byte, and 16 is black in video range. The fourth byte stays 0, yet the
    // texels below have alpha 0xFF, which shows that it is not copied.
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        frame[i] = 128;
        frame[i + 1] = 128;
        frame[i + 2] = 16;
    }
    ASSERT_TRUE(video->uploadFrame(frame.data(), 100, 50));
    EXPECT_EQ(texel(video.get(), 0, 0), 0xFF000000u);
    // The last texel of the frame. Frame rows are 100 words and surface rows at least 128, so this
    // lands in the right place only if each row is copied on its own.
    EXPECT_EQ(texel(video.get(), 99, 49), 0xFF000000u);
    EXPECT_EQ(texel(video.get(), 100, 0), 0xFFFFFFFFu) << "the 28 padding texels stay";
    EXPECT_EQ(texel(video.get(), 127, 49), 0xFFFFFFFFu);
    EXPECT_EQ(texel(video.get(), 0, 50), 0xFFFFFFFFu);

    // A frame of another size is refused and leaves the texture alone.
    std::vector<std::uint8_t> small(50 * 50 * 4, 0);
    EXPECT_FALSE(video->uploadFrame(small.data(), 50, 50));
    EXPECT_FALSE(video->uploadFrame(nullptr, 100, 50));
    // Still the black of the accepted frame, so neither refused call wrote here.
    EXPECT_EQ(texel(video.get(), 0, 0), 0xFF000000u);
}

TEST_F(TextureLoadingTest, WhiteTexturesAndPerPixelTests)
{
    ph::Pointer<pr::VideoTexture> white = ph::adopt(renderer->createWhiteTexture(ph::Vector<int>(64, 64)));
    ASSERT_TRUE(white);
    EXPECT_EQ(texel(white.get(), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(texel(white.get(), 63, 63), 0xFFFFFFFFu);

    Image image(4, 4, 0x00FFFFFFu);
    image.set(1, 1, 0x01FFFFFFu);
    auto t = pngTexture("data/alpha.png", image);
    ASSERT_TRUE(t);
    // The threshold is inclusive: alpha 1 passes for 1 and fails for 2, and alpha 0 fails for 1.
    EXPECT_FALSE(t->isOpaqueAt(ph::Vector<int>(0, 0), 1));
    EXPECT_TRUE(t->isOpaqueAt(ph::Vector<int>(1, 1), 1));
    EXPECT_FALSE(t->isOpaqueAt(ph::Vector<int>(1, 1), 2));
    // Outside the surface: false, never a read past the texels.
    EXPECT_FALSE(t->isOpaqueAt(ph::Vector<int>(4, 0), 0));
    // With threshold 0 even a transparent texel would pass, so false can only come from the range
    // check.
    EXPECT_FALSE(t->isOpaqueAt(ph::Vector<int>(-1, 0), 0));
    // Row 1 << 30 times 16 bytes per row exceeds 32 bits. An offset worked out before the range
    // check could wrap round to a valid address.
    EXPECT_FALSE(t->isOpaqueAt(ph::Vector<int>(0, 1 << 30), 0));

    // On the 4 x 4 texture an all-zero rectangle means the whole surface. {1, 1, 3, 3} ends
    // exactly at 4 and is allowed; {2, 2, 3, 1} reaches 5 and is refused, as are negative origins
    // and sizes.
    const struct {
        ph::Rect_t<int> rect;
        bool ok;
    } locks[] = {{{0, 0, 0, 0}, true}, {{1, 1, 3, 3}, true}, {{2, 2, 3, 1}, false},
                 {{-1, 0, 2, 2}, false}, {{0, 0, 5, 4}, false}, {{0, 0, -2, 2}, false}};
    for (const auto& c : locks) {
        void* p = t->lock(c.rect, pr::Texture::LockReadOnly);
        EXPECT_EQ(p != nullptr, c.ok) << c.rect.origin.x << "," << c.rect.origin.y << " "
                                      << c.rect.size.x << "x" << c.rect.size.y;
        // Without this the next row's lock would fail for being a second lock, not for its
        // rectangle.
        if (p)
            t->unlock();
    }
    // A second lock while locked fails; after unlock it works again.
    ASSERT_NE(t->lock(ph::Rect_t<int>(0, 0, 0, 0), pr::Texture::LockWrite), nullptr);
    EXPECT_EQ(t->lock(ph::Rect_t<int>(0, 0, 0, 0), pr::Texture::LockWrite), nullptr);
    t->unlock();
    EXPECT_NE(t->lock(ph::Rect_t<int>(0, 0, 0, 0), pr::Texture::LockWrite), nullptr);
    t->unlock();
}

TEST_F(TextureLoadingTest, CompressedTexturesRefuseLocksAndPixelTests)
{
    const std::vector<std::uint8_t> dds = rendertest::encodeDxt1(8, 8);
    ph::Pointer<pr::Texture> dxt = ph::adopt(renderer->createTextureFromMemory(dds.data(), dds.size(), false));
    ASSERT_TRUE(dxt);
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(dxt->getHandle()->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1) << "DDS data keeps its own format";
    EXPECT_EQ(dxt->imageWidth(), 8);
    // DXT1 stores whole 4 x 4 blocks, so there is no address for a single texel. The per-pixel
    // test fails with it, even at threshold 0.
    EXPECT_EQ(dxt->lock(ph::Rect_t<int>(0, 0, 0, 0), pr::Texture::LockReadOnly), nullptr);
    EXPECT_FALSE(dxt->isOpaqueAt(ph::Vector<int>(1, 1), 0));

    // copyRedToAlpha with an alpha texture that cannot be locked: nothing written, and the
    // colour texture is unlocked again.
    auto colour = pngTexture("data/c.png", Image(8, 8, 0x80FFFFFFu));
    // The compressed texture is tried in both roles, first as the source of the alpha and then as
    // the target.
    EXPECT_FALSE(pr::copyRedToAlpha(colour.get(), dxt.get()));
    EXPECT_FALSE(pr::copyRedToAlpha(dxt.get(), colour.get()));
    // This read also proves the unlocking: texel() takes a lock of its own, which a leftover one
    // would block.
    EXPECT_EQ(texel(colour.get(), 0, 0), 0x80FFFFFFu);
}

TEST_F(TextureLoadingTest, CopyRedToAlphaStretchesWithinTheAlphaTexture)
{
    // 3 x 3 over 7 x 5: the running sums must never index past the alpha texture.
    Image alphaImage(3, 3, 0xFF000000u);
    // Puts red 80, 160 and 240 (0x50, 0xA0, 0xF0) on the diagonal and leaves the other texels at
    // 0.
    for (int i = 0; i < 3; ++i)
        alphaImage.set(i, i, 0xFF000000u | (static_cast<std::uint32_t>(80 * (i + 1)) << 16));
    auto alpha = pngTexture("data/a.png", alphaImage);
    auto colour = pngTexture("data/c.png", Image(7, 5, 0xFF112233u));
    ASSERT_TRUE(pr::copyRedToAlpha(colour.get(), alpha.get()));
    EXPECT_EQ(texel(colour.get(), 0, 0), 0x50112233u);
    // (6, 4) maps to 6 * 3 / 7 = 2 and 4 * 3 / 5 = 2, the last diagonal texel with red 0xF0. (6,
    // 0) maps to (2, 0), where red is 0. The colour bits 112233 stay as they were.
    EXPECT_EQ(texel(colour.get(), 6, 4), 0xF0112233u);
    EXPECT_EQ(texel(colour.get(), 6, 0), 0x00112233u);
}

}  // namespace
