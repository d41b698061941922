#pragma once
// pr::ResourceCache: the process-wide caches that make every texture and font name load once.
// Keys are the names exactly as requested ("data\ui\x" and "data/ui/x" are two entries). The
// cache holds one reference to everything in it; what it hands out is not retained for the
// caller (a caller that keeps an object retains it).

#include "platform/Pointer.h"
#include "platform/String.h"
#include "render/Font.h"
#include "render/Texture.h"

#include <map>

namespace pr {

class ResourceCache {
public:
    // Empty maps, then the system font from "data/fonts/SystemFont.fnt" under "SystemFont".
    ResourceCache();
    ~ResourceCache();

    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // The cached texture, else loadTexture(name); null when nothing could be loaded (nothing is
    // stored then, so the name is tried again on the next request).
    Texture* getTexture(const ph::string& name);
    // The cached font, else a new font from that descriptor path, stored even when it could
    // not be read (an empty font).
    Font* getFont(const ph::string& name);
    void clear();

    std::map<ph::string, ph::Pointer<Texture>> textures;
    std::map<ph::string, ph::Pointer<Font>> fonts;
};

// The one cache: created by the application's initialisation, deleted at its shutdown.
extern ResourceCache* resourceCache;

}  // namespace pr
