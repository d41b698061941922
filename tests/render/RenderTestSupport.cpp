/*
 * Produces the test images and the engine environment that the renderer tests run in. The encoders
 * turn an Image into PNG, JPEG or DDS bytes, TempFolder puts such bytes on disk, and
 * RecordingFixture points the engine and the file system at that folder. A test opens a scene,
 * draws, finishes the scene and then reads the draws back from the recording log. SetUp builds
 * device, renderer and paths in that order, and TearDown takes them apart from the dependent
 * objects down to the engine.
 */
#include "RenderTestSupport.h"

#include "platform/FileSystem.h"
#include "platform/PathResolver.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace rendertest {

// The cast makes the whole product size_t, so a large image does not overflow int.
Image::Image(int w, int h, std::uint32_t argb) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            set(x, y, argb);
}

void Image::set(int x, int y, std::uint32_t argb)
{
    // There is no range check, so x and y must lie inside the image. With width 64, texel (5, 6)
    // starts at byte (6 * 64 + 5) * 4 = 1556.
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    // The ARGB word is stored as R, G, B, A bytes: 0x80FF0000 becomes FF 00 00 80.
    p[0] = static_cast<std::uint8_t>(argb >> 16);
    p[1] = static_cast<std::uint8_t>(argb >> 8);
    p[2] = static_cast<std::uint8_t>(argb);
    p[3] = static_cast<std::uint8_t>(argb >> 24);
}

std::vector<std::uint8_t> encodePng(const Image& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng just reports the size needed; the second call does the writing. A
    // row stride of 0 means tightly packed rows.
    png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// Grey values come from the red channel alone, with no luminance mix, so a test knows the exact
// grey it put in. Any count other than 1, 2 or 3 is written as RGBA.
std::vector<std::uint8_t> encodePng(const Image& image, int channels)
{
    std::vector<std::uint8_t> pixels;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        const std::uint8_t* p = &image.rgba[i];
        switch (channels) {
        case 1: pixels.push_back(p[0]); break;
        case 2: pixels.insert(pixels.end(), {p[0], p[3]}); break;
        case 3: pixels.insert(pixels.end(), {p[0], p[1], p[2]}); break;
        default: pixels.insert(pixels.end(), {p[0], p[1], p[2], p[3]}); break;
        }
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    // Must agree with the bytes pushed per pixel above: the stride of 0 makes libpng work out the
    // row length from this format.
    png.format = channels == 1 ? PNG_FORMAT_GRAY : channels == 2 ? PNG_FORMAT_GA : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> encodeGreyJpeg(const Image& image)
{
    std::vector<std::uint8_t> grey;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        grey.push_back(image.rgba[i]);
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Given a null buffer, TurboJPEG allocates the output itself. It is copied into the vector
    // first and then handed back with tjFree.
    tjCompress2(tj, grey.data(), image.width, 0, image.height, TJPF_GRAY, &jpeg, &size, TJSAMP_GRAY, 100, 0);
    std::vector<std::uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        rgb.push_back(image.rgba[i]);
        rgb.push_back(image.rgba[i + 1]);
        rgb.push_back(image.rgba[i + 2]);
    }
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // 4:4:4 keeps the colour at full resolution, so a texel's colour is not averaged with its
    // neighbours' by subsampling.
    tjCompress2(tj, rgb.data(), image.width, 0, image.height, TJPF_RGB, &jpeg, &size, TJSAMP_444,
                quality, 0);
    std::vector<std::uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

namespace {
// Writes the low byte first, as DDS expects, whatever the byte order of the host: 0x31545844 comes
// out as 44 58 54 31, the letters DXT1.
void put32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
}  // namespace

std::vector<std::uint8_t> encodeDxt1(int w, int h)
{
    std::vector<std::uint8_t> out = {'D', 'D', 'S', ' '};
    put32(out, 124);                                 // header size
    put32(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, pixel format, linear size
    put32(out, static_cast<std::uint32_t>(h));
    put32(out, static_cast<std::uint32_t>(w));
    // A DXT1 block covers 4 x 4 texels in 8 bytes, so 8 x 8 texels give 4 blocks and 32 bytes.
    put32(out, static_cast<std::uint32_t>((w / 4) * (h / 4) * 8));
    put32(out, 0);  // depth
    put32(out, 0);  // mip levels
    // Reserved words. They have to be written, because the header must come to 31 words, or 124
    // bytes, after the magic.
    for (int i = 0; i < 11; ++i)
        put32(out, 0);
    put32(out, 32);   // pixel format size
    put32(out, 0x4);  // four-cc
    put32(out, 0x31545844);  // "DXT1"
    for (int i = 0; i < 5; ++i)
        put32(out, 0);
    put32(out, 0x1000);  // texture
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    for (int b = 0; b < (w / 4) * (h / 4); ++b) {
        // 0xF800 is full red in 5-6-5 form. The index word of zeros that follows picks the first
        // endpoint for all 16 texels.
        put32(out, 0xF800F800u);  // two red endpoints
        put32(out, 0);
    }
    return out;
}

TempFolder::TempFolder()
{
    // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters in
    // place.
    char pattern[] = "/tmp/render-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    path = made ? made : "/tmp";
}

TempFolder::~TempFolder()
{
    const std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) {
    }
}

std::string TempFolder::write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const
{
    const std::string full = path + "/" + relative;
    // The search starts behind the folder's own slash, so just the folders named in relative are
    // made, outermost first: "data/ui/x.png" makes data, then data/ui. A folder left by an earlier
    // write makes mkdir fail, which is harmless and ignored.
    for (std::size_t slash = full.find('/', path.size() + 1); slash != std::string::npos;
         slash = full.find('/', slash + 1))
        mkdir(full.substr(0, slash).c_str(), 0755);
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the bytes before anyone opens the file. The path cache is dropped afterwards
    // so that a lookup made before the file existed does not decide the next one.
    out.close();
    ph::invalidatePathCache();
    return full;
}

std::string TempFolder::write(const std::string& relative, const std::string& text) const
{
    // Goes by the string's length, so zero bytes inside the text are written too.
    return write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void RecordingFixture::SetUp()
{
    compat::d3d8::resetRecordingOptions();
    // Has to come before Gfx_CreateDevice, which is meant to create its device on the recording
    // implementation. The power-of-two switch is not set here, since PaddedTextureTest turns it on
    // before calling this SetUp.
    compat::d3d8::selectRecordingDevice(true);
    engine = GE_Acquire();
    // A failed assertion leaves SetUp early. GoogleTest then skips the test body but still runs
    // TearDown, which is why TearDown checks each pointer.
    ASSERT_NE(engine, nullptr);
    engine->windowed = true;
    engine->screenWidth = 1024;
    engine->screenHeight = 768;
    ASSERT_TRUE(engine->Gfx_CreateDevice()) << engine->System_GetErrorText();
    renderer = new pr::DX8Renderer(engine->device);
    ph::FileSystem::instance().baseDirectory = folder.path + "/";
    engine->System_SetStringState(GE_StringState::BaseDirectory, (folder.path + "/").c_str());
    ph::invalidatePathCache();
}

void RecordingFixture::TearDown()
{
    // The cache goes first, while the renderer and the device behind its textures still exist.
    if (pr::resourceCache) {
        delete pr::resourceCache;
        pr::resourceCache = nullptr;
    }
    if (renderer) {
        renderer->Release();
        renderer = nullptr;
    }
    if (engine) {
        // A test that stopped between beginScene and endScene can leave the vertex array set; the
        // scene is then finished before the device goes.
        if (engine->vertexArray)
            engine->Gfx_FinishScene();
        engine->Gfx_ReleaseDevice();
        engine->Interface_Release();
        engine = nullptr;
    }
    ph::FileSystem::instance().baseDirectory.clear();
    compat::d3d8::selectRecordingDevice(false);
    // Undone here for every test, so a padded test does not affect the device of the next one.
    compat::d3d8::requirePowerOfTwoTextures(false);
    compat::d3d8::resetRecordingOptions();
}

void RecordingFixture::makeCache()
{
    if (!pr::resourceCache)
        pr::resourceCache = new pr::ResourceCache();
}

ph::Pointer<pr::Texture> RecordingFixture::pngTexture(const std::string& relative, const Image& image)
{
    folder.write(relative, encodePng(image));
    return ph::adopt(renderer->createTextureFromFile(relative, false));
}

std::uint32_t RecordingFixture::texel(pr::Texture* texture, int x, int y)
{
    // Locks a 1 x 1 rectangle, so the pointer already stands on the wanted texel and no pitch is
    // needed.
    const std::uint8_t* p = static_cast<const std::uint8_t*>(
        texture->lock(ph::Rect_t<int>(x, y, 1, 1), pr::Texture::LockReadOnly));
    if (!p) {
        ADD_FAILURE() << "texture cannot be locked at " << x << ", " << y;
        return 0;
    }
    const std::uint32_t value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    // Needed before the next read, because a texture that is still locked refuses a second lock.
    texture->unlock();
    return value;
}

void RecordingFixture::beginScene()
{
    // The log is emptied after the scene has opened, so the calls made by opening it do not count.
    // A failed assertion leaves this helper but not the calling test.
    ASSERT_TRUE(engine->Gfx_BeginScene(nullptr));
    compat::d3d8::recordingLog().clear();
}

void RecordingFixture::endScene()
{
    engine->Gfx_FinishScene();
}

std::vector<compat::d3d8::RecordedVertex> RecordingFixture::drawnVertices() const
{
    std::vector<compat::d3d8::RecordedVertex> out;
    // A quad is two triangles over four vertices, so primitiveCount * 2 gives the vertices in use:
    // 6 primitives mean 12 vertices. The minimum keeps the range inside the recorded vector.
    for (const auto& draw : compat::d3d8::recordingLog().draws)
        out.insert(out.end(), draw.vertices.begin(),
                   draw.vertices.begin() + std::min<std::size_t>(draw.vertices.size(), draw.primitiveCount * 2));
    return out;
}

std::vector<const void*> RecordingFixture::drawnTextures() const
{
    std::vector<const void*> out;
    // One batch may hold several quads, so its texture is repeated: 6 primitives give three equal
    // entries.
    for (const auto& draw : compat::d3d8::recordingLog().draws)
        for (UINT q = 0; q < draw.primitiveCount / 2; ++q)
            out.push_back(draw.state.textures[0]);
    return out;
}

}  // namespace rendertest
