#pragma once
// Shared pieces of the renderer tests: a temporary content folder with generated images, and a
// fixture that runs the engine on the recording Direct3D 8 device with a live renderer.

#include "compat/d3d8/RecordingDevice.h"
#include "engine/GE_Impl.h"
#include "render/DX8Renderer.h"
#include "render/ResourceCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rendertest {

// RGBA pixels, row by row.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    Image(int w, int h, std::uint32_t argb = 0xFFFFFFFFu);
    void set(int x, int y, std::uint32_t argb);
};

std::vector<std::uint8_t> encodePng(const Image& image);
// channels 1 (grey), 2 (grey + alpha), 3 (RGB) or 4 (RGBA), taken from the image's RGBA.
std::vector<std::uint8_t> encodePng(const Image& image, int channels);
std::vector<std::uint8_t> encodeGreyJpeg(const Image& image);
std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality = 100);
// A DDS file of one DXT1 level (w and h multiples of 4), every block the same colour.
std::vector<std::uint8_t> encodeDxt1(int w, int h);

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes a file below the folder (creating its folders); returns its full path.
    std::string write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;
    std::string write(const std::string& relative, const std::string& text) const;

    std::string path;  // without a final "/"
};

// The engine with a device created on the recording implementation, the program folder (file
// system and engine base directory) pointing at a temporary folder, a DX8Renderer as the
// active renderer and, when wanted, the resource cache.
class RecordingFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a scene and forgets what was recorded so far.
    void beginScene();
    // Finishes the scene (flushing the batch).
    void endScene();
    // Every vertex of every draw since beginScene, in submission order (4 per quad).
    std::vector<compat::d3d8::RecordedVertex> drawnVertices() const;
    // The stage-0 texture of every quad drawn since beginScene (one entry per quad).
    std::vector<const void*> drawnTextures() const;

    void makeCache();
    // Writes the image as a PNG below the folder and loads it through the renderer.
    ph::Pointer<pr::Texture> pngTexture(const std::string& relative, const Image& image);
    // The texel (BGRA bytes read as a little-endian ARGB word) of a lockable texture.
    std::uint32_t texel(pr::Texture* texture, int x, int y);

    GE_Impl* engine = nullptr;
    pr::DX8Renderer* renderer = nullptr;
    TempFolder folder;
};

}  // namespace rendertest
