/*
 * Checks matrix functions by moving points through them, and texture functions by building small
 * image files in memory, loading them on the recording device and reading the texels back.
 * D3DXTextureTest owns the device and supplies load and texel, which most texture tests combine;
 * decodeCases is the table of good files and what they must give. The device choice and the
 * power-of-two rule are switches outside the fixture, so SetUp sets them before creating a device
 * and TearDown turns them off for later tests.
 */
#include "compat/d3d8/RecordingDevice.h"
#include "compat/d3d8/d3dx8.h"
#include "compat/d3d8/ImageCodec.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

using namespace compat::d3d8;
using namespace d3d8test;

namespace {

// ---------------------------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------------------------

void transformPoint(const D3DXMATRIX& m, float x, float y, float z, float out[4]) {
    // The point is a row vector with w = 1, so row 3 of the matrix, the translation, is added in
    // full. The result is not divided by w.
    float in[4] = {x, y, z, 1};
    for (int c = 0; c < 4; ++c) {
        out[c] = 0;
        for (int r = 0; r < 4; ++r) out[c] += in[r] * m.m[r][c];
    }
}

TEST(D3DXMatrix, RowVectorConventionAndComposition) {
    D3DXMATRIX s, t, r, m;
    D3DXMatrixScaling(&s, 2, 3, 4);
    D3DXMatrixTranslation(&t, 10, 20, 30);
    // (1, 1, 1) becomes (2, 3, 4) and then (12, 23, 34). The opposite order would give (22, 63,
    // 124), so the test tells the two apart.
    D3DXMatrixMultiply(&m, &s, &t);  // scale first, then move
    float p[4];
    transformPoint(m, 1, 1, 1, p);
    EXPECT_FLOAT_EQ(p[0], 12);
    EXPECT_FLOAT_EQ(p[1], 23);
    EXPECT_FLOAT_EQ(p[2], 34);
    EXPECT_FLOAT_EQ(p[3], 1);

    // Multiplying in place gives the same as into a third matrix.
    D3DXMATRIX a = s;
    // The output is also the first operand, so the product must not read elements it has already
    // overwritten.
    D3DXMatrixMultiply(&a, &a, &t);
    EXPECT_EQ(a, m);
    EXPECT_EQ(s * t, m);

    // A quarter turn leaves a tiny cosine instead of an exact zero, hence the tolerance below.
    D3DXMatrixRotationZ(&r, float(M_PI / 2));
    transformPoint(r, 1, 0, 0, p);
    EXPECT_NEAR(p[0], 0, 1e-6);
    EXPECT_NEAR(p[1], 1, 1e-6);  // x axis turns to y

    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    EXPECT_EQ(id * m, m);
}

TEST(D3DXMatrix, OrthoOffCenterMapsTheBoxToClipSpace) {
    D3DXMATRIX o;
    // The arguments are left, right, bottom, top, near and far. Opposite corners of the box must
    // land on (-1, -1, 0) and (1, 1, 1), as Direct3D depth runs from 0 to 1.
    D3DXMatrixOrthoOffCenterLH(&o, 0, 1024, 0, 768, 0, 1);
    float p[4];
    transformPoint(o, 0, 0, 0, p);
    EXPECT_FLOAT_EQ(p[0], -1);
    EXPECT_FLOAT_EQ(p[1], -1);
    EXPECT_FLOAT_EQ(p[2], 0);
    transformPoint(o, 1024, 768, 1, p);
    EXPECT_FLOAT_EQ(p[0], 1);
    EXPECT_FLOAT_EQ(p[1], 1);
    EXPECT_FLOAT_EQ(p[2], 1);
}

// ---------------------------------------------------------------------------------------------
// Textures from memory (on the recording device: no GL needed)
// ---------------------------------------------------------------------------------------------

class D3DXTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRecordingOptions();
        selectRecordingDevice(true);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = 16;
        pp.BackBufferHeight = 16;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK);
    }
    // GoogleTest calls this even after an ASSERT in SetUp has failed, so either pointer may still
    // be null.
    void TearDown() override {
        if (device) device->Release();
        if (d3d) d3d->Release();
        selectRecordingDevice(false);
        requirePowerOfTwoTextures(false);
    }

    // Loads one mip level at the file's own size. With D3DFMT_UNKNOWN the file also decides the
    // format. The caller releases the texture.
    HRESULT load(const std::vector<BYTE>& file, IDirect3DTexture8** tex, D3DXIMAGE_INFO* info,
                 D3DFORMAT format = D3DFMT_UNKNOWN) {
        return D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), D3DX_DEFAULT,
                                                   D3DX_DEFAULT, 1, 0, format, D3DPOOL_MANAGED,
                                                   D3DX_FILTER_NONE, D3DX_DEFAULT, 0, info, nullptr, tex);
    }

    // The level-0 texel (x, y) as B, G, R, A decoded from the texture's format.
    static DWORD texel(IDirect3DTexture8* tex, UINT x, UINT y) {
        D3DLOCKED_RECT lr;
        EXPECT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        DWORD v = 0;
        // Four bytes per texel holds for 32-bit formats only, so tests load as A8R8G8B8 before
        // calling this. Bytes B, G, R, A read as a little-endian DWORD give 0xAARRGGBB.
        std::memcpy(&v, static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
        tex->UnlockRect(0);
        return v;
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

struct DecodeCase {
    const char* name;
    std::vector<BYTE> file;
    UINT width, height;
    // What the loader reports and creates when no format is asked for; DXT files stay DXT here.
    D3DFORMAT format;
    D3DXIMAGE_FILEFORMAT fileFormat;
    DWORD firstTexel;  // as A8R8G8B8, when loaded as A8R8G8B8
    int tolerance;     // per channel, for lossy formats
};

std::vector<BYTE> dxt1Fixture() {
    // One 4 x 4 block: colour 0 pure red, colour 1 pure blue, c0 > c1 (four-colour mode);
    // texel 0 uses colour 0, texel 1 colour 1, texel 2 the 2/3 mix.
    std::vector<BYTE> f = makeDdsHeader(4, 4, MAKEFOURCC('D', 'X', 'T', '1'));
    // The colours are little-endian 5-6-5 values, 0xF800 and 0x001F. Indices take two bits each
    // from the low end, so 0x24, binary 00 10 01 00, reads as 0, 1, 2, 0.
    BYTE block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x24, 0, 0, 0};  // indices 0, 1, 2, 0 ...
    f.insert(f.end(), block, block + 8);
    return f;
}

std::vector<BYTE> dxt3Fixture() {
    std::vector<BYTE> f = makeDdsHeader(4, 4, MAKEFOURCC('D', 'X', 'T', '3'));
    // The first eight bytes hold four bits of alpha per texel, low half first, so 0x0F gives 15
    // and then 0. The colour 0x07E0 is pure green.
    BYTE block[16] = {0x0F, 0, 0, 0, 0, 0, 0, 0,            // texel 0 alpha 15 -> 255, texel 1: 0
                      0xE0, 0x07, 0x00, 0x00, 0, 0, 0, 0};  // all green
    f.insert(f.end(), block, block + 16);
    return f;
}

// Alpha indices take three bits each from the low end, so the byte 0x01 gives texel 0 index 1 and
// texel 1 index 0. Both colours are 0xFFFF, which makes the block white whatever its alpha.
std::vector<BYTE> dxt5Fixture() {
    std::vector<BYTE> f = makeDdsHeader(4, 4, MAKEFOURCC('D', 'X', 'T', '5'));
    // Alphas 255 and 0 (8-alpha mode); texel 0 index 1 (0), texel 1 index 0 (255).
    BYTE block[16] = {0xFF, 0x00, 0x01, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    f.insert(f.end(), block, block + 16);
    return f;
}

std::vector<BYTE> argbDdsFixture() {
    // With a four-character code of 0 the masks describe the pixels. They match the layout of
    // A8R8G8B8, so the two values must come back unchanged.
    std::vector<BYTE> f = makeDdsHeader(2, 1, 0, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    put32(f, 0x80112233);
    put32(f, 0xFF445566);
    return f;
}

std::vector<DecodeCase> decodeCases() {
    std::vector<DecodeCase> c;
    // PNG samples run R, G, B, A: 10, 20, 30 and alpha 40 become 0x0A, 0x14, 0x1E and 0x28, so the
    // texel is 0x280A141E.
    c.push_back({"png_rgba", makePng(2, 2, 4, {10, 20, 30, 40, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}), 2,
                 2, D3DFMT_A8R8G8B8, D3DXIFF_PNG, 0x280A141E, 0});
    // No alpha in the file means an X8 format, and alpha 255 once it is loaded as A8R8G8B8.
    c.push_back({"png_rgb", makePng(3, 1, 3, {200, 100, 50, 0, 0, 0, 1, 1, 1}), 3, 1,
                 D3DFMT_X8R8G8B8, D3DXIFF_PNG, 0xFFC86432, 0});
    // Grey 77 is 0x4D, repeated in red, green and blue.
    c.push_back({"png_grey", makePng(1, 2, 1, {77, 78}), 1, 2, D3DFMT_X8R8G8B8, D3DXIFF_PNG,
                 0xFF4D4D4D, 0});
    c.push_back({"png_grey_alpha", makePng(1, 1, 2, {90, 12}), 1, 1, D3DFMT_A8R8G8B8, D3DXIFF_PNG,
                 0x0C5A5A5A, 0});
    // JPEG is lossy, so 200, 40, 90 may come back up to 3 steps off per channel.
    c.push_back({"jpeg_colour", makeJpeg(16, 8, false, 200, 40, 90), 16, 8, D3DFMT_X8R8G8B8,
                 D3DXIFF_JPG, 0xFFC8285A, 3});
    c.push_back({"jpeg_grey", makeJpeg(8, 8, true, 128, 0, 0), 8, 8, D3DFMT_X8R8G8B8, D3DXIFF_JPG,
                 0xFF808080, 1});
    // Stored inverted: C, M, Y = 255, 0, 0 with K 255 is red ink-free except magenta and yellow.
    c.push_back({"jpeg_cmyk", makeCmykJpeg(8, 8, 255, 0, 0, 255), 8, 8, D3DFMT_X8R8G8B8, D3DXIFF_JPG,
                 0xFFFF0000, 2});
    // Full C, M and Y values leave K alone to set the brightness: 255 * 128 / 255 = 128, or 0x80,
    // in all three channels.
    c.push_back({"jpeg_cmyk_grey", makeCmykJpeg(8, 8, 255, 255, 255, 128), 8, 8, D3DFMT_X8R8G8B8,
                 D3DXIFF_JPG, 0xFF808080, 2});
    // The expected values equal those of jpeg_colour, so the stray bytes must neither fail the
    // load nor change the picture.
    c.push_back({"jpeg_with_stray_bytes", withStrayBytesBeforeTheScan(makeJpeg(16, 8, false, 200, 40, 90)), 16, 8,
                 D3DFMT_X8R8G8B8, D3DXIFF_JPG, 0xFFC8285A, 3});
    c.push_back({"dds_dxt1", dxt1Fixture(), 4, 4, D3DFMT_DXT1, D3DXIFF_DDS, 0xFFFF0000, 0});
    c.push_back({"dds_dxt3", dxt3Fixture(), 4, 4, D3DFMT_DXT3, D3DXIFF_DDS, 0xFF00FF00, 0});
    c.push_back({"dds_dxt5", dxt5Fixture(), 4, 4, D3DFMT_DXT5, D3DXIFF_DDS, 0x00FFFFFF, 0});
    c.push_back({"dds_a8r8g8b8", argbDdsFixture(), 2, 1, D3DFMT_A8R8G8B8, D3DXIFF_DDS, 0x80112233, 0});
    return c;
}

// Channels are compared one by one as signed numbers. 0xFF808080 and 0xFF7F8180 are within 1,
// although as whole values they lie far apart.
bool channelsNear(DWORD a, DWORD b, int tolerance) {
    for (int s = 0; s < 32; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
    return true;
}

TEST_F(D3DXTextureTest, DecodesEachSupportedKind) {
    for (const DecodeCase& c : decodeCases()) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture8* tex = nullptr;
        D3DXIMAGE_INFO info = {};
        // The file's own format keeps compressed data compressed.
        ASSERT_EQ(load(c.file, &tex, &info), D3D_OK);
        EXPECT_EQ(info.Width, c.width);
        EXPECT_EQ(info.Height, c.height);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
        D3DSURFACE_DESC d;
        tex->GetLevelDesc(0, &d);
        EXPECT_EQ(d.Format, c.format);
        // The next load writes a new pointer into tex, so the first texture has to be released
        // before it.
        tex->Release();
        // As A8R8G8B8 every kind becomes plain texels.
        ASSERT_EQ(load(c.file, &tex, &info, D3DFMT_A8R8G8B8), D3D_OK);
        DWORD t = texel(tex, 0, 0);
        EXPECT_TRUE(channelsNear(t, c.firstTexel, c.tolerance)) << std::hex << t << " != " << c.firstTexel;
        tex->Release();
    }
}

TEST_F(D3DXTextureTest, DxtBlocksDecodeTexelByTexel) {
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(load(dxt1Fixture(), &tex, nullptr, D3DFMT_A8R8G8B8), D3D_OK);
    EXPECT_EQ(texel(tex, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(texel(tex, 1, 0), 0xFF0000FFu);
    // Red is 2 * 255 / 3 = 170 (0xAA) and blue 255 / 3 = 85 (0x55).
    EXPECT_EQ(texel(tex, 2, 0), 0xFFAA0055u);  // (2 * red + blue) / 3
    tex->Release();
    ASSERT_EQ(load(dxt3Fixture(), &tex, nullptr, D3DFMT_A8R8G8B8), D3D_OK);
    // The green stays although the texel is fully transparent: alpha must not be multiplied into
    // the colour.
    EXPECT_EQ(texel(tex, 1, 0), 0x0000FF00u);  // explicit alpha 0
    tex->Release();
    ASSERT_EQ(load(dxt5Fixture(), &tex, nullptr, D3DFMT_A8R8G8B8), D3D_OK);
    EXPECT_EQ(texel(tex, 0, 0) >> 24, 0u);
    EXPECT_EQ(texel(tex, 1, 0) >> 24, 255u);
    tex->Release();
}

TEST_F(D3DXTextureTest, SmallImageSitsTopLeftOnAPaddedSurface) {
    requirePowerOfTwoTextures(true);
    // SetUp made this device before the rule was switched on, so a new one replaces it. TearDown
    // releases the new one.
    device->Release();
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = pp.BackBufferHeight = 16;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK);
    std::vector<BYTE> file = makePng(3, 3, 3, std::vector<BYTE>(27, 255));
    IDirect3DTexture8* tex = nullptr;
    D3DXIMAGE_INFO info;
    ASSERT_EQ(load(file, &tex, &info, D3DFMT_A8R8G8B8), D3D_OK);
    D3DSURFACE_DESC d;
    tex->GetLevelDesc(0, &d);
    // The surface rounds 3 up to 4, while info keeps the size in the file. Column 3 and row 3 are
    // padding and must be transparent black.
    EXPECT_EQ(d.Width, 4u);
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(texel(tex, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(texel(tex, 3, 0), 0u);
    EXPECT_EQ(texel(tex, 0, 3), 0u);
    tex->Release();

    // DXT padding blocks are transparent black too: a 9 x 4 image (three blocks) on a 16 x 4
    // surface gets a fourth block.
    std::vector<BYTE> one = dxt1Fixture();
    // Nine texels need (9 + 3) / 4 = 3 blocks per row, all copies of the one in the DXT1 fixture.
    std::vector<BYTE> wide = makeDdsHeader(9, 4, MAKEFOURCC('D', 'X', 'T', '1'));
    for (int i = 0; i < 3; ++i) wide.insert(wide.end(), one.end() - 8, one.end());
    ASSERT_EQ(load(wide, &tex, &info), D3D_OK);
    tex->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Width, 16u);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const BYTE* blocks = static_cast<const BYTE*>(lr.pBits);
    // For DXT the pitch counts a row of blocks: 16 / 4 = 4 blocks of 8 bytes.
    EXPECT_EQ(lr.Pitch, 32);
    // Two blocks are skipped, then the four colour bytes of the third, which leads to its first
    // index byte.
    EXPECT_EQ(blocks[2 * 8 + 4], 0x24);  // the image's last block
    // Equal colours select the three-colour mode of DXT1, in which index 3 means transparent
    // black. The 0xFF bytes set all sixteen indices to 3.
    const BYTE transparent[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(blocks + 3 * 8, transparent, 8), 0);
    tex->UnlockRect(0);
    tex->Release();
    ASSERT_EQ(load(wide, &tex, &info, D3DFMT_A8R8G8B8), D3D_OK);
    // Texel 12 is the first of the padding block, and texel 8 the first of the third image block,
    // hence red.
    EXPECT_EQ(texel(tex, 12, 0), 0u);
    EXPECT_EQ(texel(tex, 8, 0), 0xFFFF0000u);
    tex->Release();
}

TEST_F(D3DXTextureTest, BrokenFilesFailWithInvalidData) {
    std::vector<BYTE> png = makePng(8, 8, 4, std::vector<BYTE>(256, 9));
    std::vector<BYTE> jpeg = makeJpeg(16, 16, false, 1, 2, 3);
    std::vector<std::pair<const char*, std::vector<BYTE>>> broken;
    broken.push_back({"truncated png", std::vector<BYTE>(png.begin(), png.begin() + png.size() / 2)});
    std::vector<BYTE> badCrc = png;
    // A PNG starts with an 8-byte signature, then IHDR's length, type and 13 data bytes, so its
    // stored checksum fills bytes 29 to 32. Changing byte 30 makes the checksum disagree with the
    // data.
    badCrc[30] ^= 0x55;  // inside IHDR's data
    broken.push_back({"png with a damaged header", badCrc});
    broken.push_back({"truncated jpeg", std::vector<BYTE>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)});
    // Noise compresses badly, which leaves a long scan to cut. The halfway point between the
    // scan's start and the file's end keeps all headers whole, so the failure has to come from the
    // pixel data.
    const std::vector<BYTE> noisy = withStrayBytesBeforeTheScan(makeNoisyJpeg(64, 64));
    const size_t scan = jpegScanStart(noisy);
    broken.push_back({"jpeg cut inside its scan", std::vector<BYTE>(noisy.begin(), noisy.begin() + std::ptrdiff_t((scan + noisy.size()) / 2))});
    // The last two bytes of a JPEG are its end marker, FF D9.
    broken.push_back({"jpeg without its end marker", std::vector<BYTE>(noisy.begin(), noisy.end() - 2)});
    broken.push_back({"three-byte jpeg", std::vector<BYTE>{0xFF, 0xD8, 0xFF}});
    std::vector<BYTE> dds = dxt1Fixture();
    broken.push_back({"truncated dds", std::vector<BYTE>(dds.begin(), dds.end() - 1)});
    // A DDS header takes 128 bytes with its magic number, so 60 bytes stop in the middle of it.
    broken.push_back({"dds header only", std::vector<BYTE>(dds.begin(), dds.begin() + 60)});
    std::vector<BYTE> huge = makeDdsHeader(100000, 100000, MAKEFOURCC('D', 'X', 'T', '1'));
    broken.push_back({"oversized dds", huge});
    std::vector<BYTE> hugePng = png;
    // The width is big-endian in bytes 16 to 19: 00 00 4E 20 is 20000.
    hugePng[17] = 0x4E;  // width 20000, with a correct checksum: refused for its size
    hugePng[18] = 0x20;
    hugePng[19] = 0x00;
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, and is
    // stored high byte first. Without a matching one the file would already fail as damaged and
    // the size limit would go untested.
    uLong crc = crc32(0, hugePng.data() + 12, 17);
    for (int i = 0; i < 4; ++i) hugePng[29 + i] = BYTE(crc >> (24 - 8 * i));
    broken.push_back({"oversized png", hugePng});
    broken.push_back({"unknown bytes", std::vector<BYTE>(64, 0x42)});
    broken.push_back({"unsupported dds", makeDdsHeader(4, 4, MAKEFOURCC('A', 'T', 'I', '2'))});
    for (const auto& [name, file] : broken) {
        SCOPED_TRACE(name);
        // A non-null start value proves that a failed load clears the pointer itself.
        IDirect3DTexture8* tex = reinterpret_cast<IDirect3DTexture8*>(1);
        EXPECT_EQ(load(file, &tex, nullptr, D3DFMT_A8R8G8B8), D3DXERR_INVALIDDATA);
        EXPECT_EQ(tex, nullptr);
    }
    IDirect3DTexture8* tex = nullptr;
    // A length of 0 counts as a wrong argument rather than a broken file, so the error code
    // differs from the cases above.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, png.data(), 0, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &tex),
              D3DERR_INVALIDCALL);
}

TEST(JpegDecodeTest, AFailureSaysWhatIsWrongWithTheFile) {
    const std::vector<BYTE> noisy = makeNoisyJpeg(64, 64);
    // Cutting 40 bytes after this point leaves the image size readable, so the two cases stop at
    // different stages and need different messages.
    const size_t scan = jpegScanStart(noisy);
    const struct {
        const char* name;
        std::vector<BYTE> file;
        const char* says;
    } cases[] = {
        {"three bytes", {0xFF, 0xD8, 0xFF}, "the data ends before the image size"},
        {"cut inside the scan", std::vector<BYTE>(noisy.begin(), noisy.begin() + std::ptrdiff_t(scan + 40)),
         "Premature end of JPEG file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        compat::d3d8::DecodedImage image;
        std::string error;
        EXPECT_FALSE(compat::d3d8::ImageCodec::decode(c.file.data(), c.file.size(), image, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // A damaged file must not be reported as one that exceeds the size limit.
        EXPECT_EQ(error.find("too large"), std::string::npos) << error;
        // No partly decoded picture may be left behind after a failure.
        EXPECT_TRUE(image.levels.empty());
    }
}

TEST_F(D3DXTextureTest, CompressedDataIsNotReencoded) {
    IDirect3DTexture8* tex = nullptr;
    std::vector<BYTE> png = makePng(4, 4, 4, std::vector<BYTE>(64, 1));
    // The loader passes DXT blocks through or unpacks them, but does not compress plain texels:
    // asking for DXT5 from a PNG is refused and leaves tex null.
    EXPECT_EQ(load(png, &tex, nullptr, D3DFMT_DXT5), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(tex, nullptr);
}

TEST_F(D3DXTextureTest, CreateTextureAndMipChains) {
    IDirect3DTexture8* tex = nullptr;
    // D3DX_DEFAULT asks for the full chain, which runs until the longer side is 1: 64, 32, 16, 8,
    // 4, 2, 1 makes seven levels. The unknown format becomes A8R8G8B8.
    ASSERT_EQ(D3DXCreateTexture(device, 64, 16, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &tex),
              D3D_OK);
    EXPECT_EQ(tex->GetLevelCount(), 7u);
    D3DSURFACE_DESC d;
    tex->GetLevelDesc(6, &d);
    EXPECT_EQ(d.Width, 1u);
    EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
    tex->Release();

    // A full chain from a file averages each level from the one above.
    std::vector<BYTE> rgba(16, 0);
    // Only red varies, with 0, 80, 160 and 240, and alpha stays opaque, so the average can be read
    // from a single channel.
    for (int i = 0; i < 4; ++i) {
        rgba[i * 4] = BYTE(i * 80);
        rgba[i * 4 + 3] = 255;
    }
    std::vector<BYTE> png = makePng(2, 2, 4, rgba);
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, png.data(), UINT(png.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0,
                                                  nullptr, nullptr, &tex),
              D3D_OK);
    ASSERT_EQ(tex->GetLevelCount(), 2u);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Byte 2 is red because texels lie in memory as B, G, R, A.
    EXPECT_EQ(static_cast<BYTE*>(lr.pBits)[2], 120);  // red: (0 + 80 + 160 + 240) / 4
    tex->UnlockRect(1);
    tex->Release();
}

TEST_F(D3DXTextureTest, SavesSurfacesAsPngAndBmp) {
    IDirect3DTexture8* tex = nullptr;
    // The alphas 255, 128 and 0 show that saving keeps transparency, and that colour under alpha 0
    // survives too.
    std::vector<BYTE> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 255};
    std::vector<BYTE> png = makePng(2, 2, 4, rgba);
    ASSERT_EQ(load(png, &tex, nullptr, D3DFMT_A8R8G8B8), D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    tex->GetSurfaceLevel(0, &surface);
    std::string dir = ::testing::TempDir();
    std::string pngPath = dir + "d3d8_saved.png", bmpPath = dir + "d3d8_saved.bmp";
    // The null rectangle saves the whole surface.
    ASSERT_EQ(D3DXSaveSurfaceToFileA(pngPath.c_str(), D3DXIFF_PNG, surface, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(D3DXSaveSurfaceToFileA(bmpPath.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr), D3D_OK);

    std::ifstream in(pngPath, std::ios::binary);
    std::vector<BYTE> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    IDirect3DTexture8* again = nullptr;
    // Loading the saved file again compares texels instead of file bytes, so the test does not
    // depend on how the PNG was compressed.
    ASSERT_EQ(load(saved, &again, nullptr, D3DFMT_A8R8G8B8), D3D_OK);
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 2; ++x) EXPECT_EQ(texel(again, x, y), texel(tex, x, y));
    again->Release();

    std::ifstream bmp(bmpPath, std::ios::binary);
    std::vector<BYTE> b((std::istreambuf_iterator<char>(bmp)), std::istreambuf_iterator<char>());
    // A 14-byte file header and a 40-byte info header make 54, plus four pixels of 4 bytes: 70
    // bytes in all.
    ASSERT_EQ(b.size(), 54u + 2 * 2 * 4);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[28], 32);  // bits per pixel: alpha kept
    // Bottom-up rows: the first stored pixel is (0, 1), blue with alpha 0.
    EXPECT_EQ(b[54], 255);
    EXPECT_EQ(b[57], 0);

    // The right edge 3 lies beyond the width of 2, and such a rectangle is refused rather than
    // clipped.
    RECT outside = {1, 1, 3, 2};
    EXPECT_EQ(D3DXSaveSurfaceToFileA(pngPath.c_str(), D3DXIFF_PNG, surface, nullptr, &outside),
              D3DERR_INVALIDCALL);
    std::remove(pngPath.c_str());
    std::remove(bmpPath.c_str());
    surface->Release();
    tex->Release();
}

}  // namespace
