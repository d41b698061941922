/*
 * Turns a content path into a texture made by the active renderer. loadTexture unifies the
 * slashes, lets findTextureFile pick a file when the exact path does not exist, and for the
 * extension "rgb.jpg" passes a second image to copyRedToAlpha. Trouble with the colour image gives
 * null, while trouble with the alpha image still returns the colour texture as it was loaded.
 * activeRenderer must be set before the first load.
 */
#include "render/TextureLoading.h"

#include "platform/FileSystem.h"
#include "platform/StringUtils.h"
#include "render/Renderer.h"

namespace pr {

// The outputs are written only on a hit, so they keep the caller's values when the result is
// false. With dir "gfx", base "hero" and both gfx/hero.png and gfx/hero.rgb.jpg present, the path
// is gfx/hero.rgb.jpg and the extension "rgb.jpg".
bool findTextureFile(ph::string& outPath, ph::string& outExtension, const ph::string& base,
                     const ph::string& dir)
{
    static const char* const extensions[] = {"png", "jpg", "rgb.jpg", "jpeg"};
    ph::FileSystem& fs = ph::FileSystem::instance();
    bool found = false;
    // Every existing candidate overwrites the result: the last one in this order wins.
    for (const char* ext : extensions) {
        const ph::string candidate = dir + "/" + base + "." + ext;
        if (fs.exists(candidate)) {
            outPath = candidate;
            outExtension = ext;
            found = true;
        }
    }
    return found;
}

Texture* loadTexture(const ph::string& path, const ph::string& alphaPath)
{
    ph::string name = path;
    ph::toForwardSlashes(name);
    ph::string alphaName = alphaPath;
    ph::toForwardSlashes(alphaName);

    ph::FileSystem& fs = ph::FileSystem::instance();
    const bool exists = fs.exists(name);
    const ph::string base = ph::fileBaseName(name);
    const ph::string dir = ph::fileDirectory(name);
    // Not const: a successful search replaces it with the candidate's extension, which then
    // decides whether the alpha step runs.
    ph::string ext = ph::fileExtension(name);
    ph::string toLoad = name;

    if (!exists) {
        // A bare file name is never searched for.
        if (base.empty() || dir.empty())
            return nullptr;
        if (!findTextureFile(toLoad, ext, base, dir))
            return nullptr;
    }
    if (!activeRenderer)
        return nullptr;
    Texture* texture = activeRenderer->createTextureFromFile(toLoad, false);
    if (!texture)
        return nullptr;

    if (ext == "rgb.jpg") {
        // An explicit alpha path is taken as it stands, without an extension search.
        const ph::string alphaFile = alphaName.empty() ? dir + "/" + base + ".alpha.jpg" : alphaName;
        if (fs.exists(alphaFile)) {
            Texture* alpha = activeRenderer->createTextureFromFile(alphaFile, false);
            if (alpha) {
                copyRedToAlpha(texture, alpha);
                // The alpha image is needed only for the copy, so its creation reference is
                // dropped here.
                alpha->Release();
            }
        }
    }
    return texture;
}

// Both textures are locked during the copy, so passing one texture for both fails at the second
// lock.
bool copyRedToAlpha(Texture* color, Texture* alpha)
{
    if (!color || !alpha)
        return false;
    const int w = color->surfaceWidth(), h = color->surfaceHeight();
    const int aw = alpha->surfaceWidth(), ah = alpha->surfaceHeight();
    if (w <= 0 || h <= 0 || aw <= 0 || ah <= 0)
        return false;

    unsigned char* dst =
        static_cast<unsigned char*>(color->lock(ph::Rect_t<int>(0, 0, 0, 0), Texture::LockWrite));
    if (!dst)
        return false;
    const int dstPitch = color->lockPitch();
    const unsigned char* src = static_cast<const unsigned char*>(
        alpha->lock(ph::Rect_t<int>(0, 0, 0, 0), Texture::LockReadOnly));
    if (!src) {
        // The colour texture is already locked here and would stay so without this.
        color->unlock();
        return false;
    }
    const int srcPitch = alpha->lockPitch();

    const float du = 1.0f / static_cast<float>(w);
    const float dv = 1.0f / static_cast<float>(h);
    float v = 0.0f;
    for (int y = 0; y < h; ++y, v += dv) {
        int sy = static_cast<int>(v * static_cast<float>(ah));
        // The running sums may round up to 1.0: stay on the last row and column.
        if (sy >= ah)
            sy = ah - 1;
        const unsigned char* srcRow = src + static_cast<long>(sy) * srcPitch;
        unsigned char* dstRow = dst + static_cast<long>(y) * dstPitch;
        float u = 0.0f;
        for (int x = 0; x < w; ++x, u += du) {
            int sx = static_cast<int>(u * static_cast<float>(aw));
            if (sx >= aw)
                sx = aw - 1;
            // Byte 2 is red and byte 3 alpha. With w = 4 and aw = 2, u runs 0, 0.25, 0.5, 0.75 and
            // sx 0, 0, 1, 1.
            dstRow[x * 4 + 3] = srcRow[sx * 4 + 2];
        }
    }
    alpha->unlock();
    color->unlock();
    return true;
}

}  // namespace pr
