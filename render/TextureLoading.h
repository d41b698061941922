#pragma once
// How a content name becomes a texture.
//
// A name without an existing file is tried with the extensions "png", "jpg", "rgb.jpg" and
// "jpeg" in that order, and the last existing candidate wins. A bare file name without a folder
// is never searched. An image found as "<name>.rgb.jpg" takes its alpha from the red channel of
// "<name>.alpha.jpg" when that exists.

#include "platform/String.h"
#include "render/Texture.h"

namespace pr {

// The extension search in dir for base; true when at least one candidate exists. Paths are
// relative to the program folder (ph::FileSystem).
bool findTextureFile(ph::string& outPath, ph::string& outExtension, const ph::string& base,
                     const ph::string& dir);

// A new texture (count 1, owned by the caller) from the active renderer, or null. alphaPath,
// when not empty, replaces the ".alpha.jpg" companion of an "rgb.jpg" image.
Texture* loadTexture(const ph::string& path, const ph::string& alphaPath = ph::string());

// Writes the alpha texture's red channel into the colour texture's alpha channel, stretching
// it nearest-neighbour when the sizes differ. False when either texture cannot be locked.
bool copyRedToAlpha(Texture* color, Texture* alpha);

}  // namespace pr
