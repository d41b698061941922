#include "render/ResourceCache.h"

#include "platform/LogRecord.h"
#include "render/TextureLoading.h"

namespace pr {

ResourceCache* resourceCache = nullptr;

ResourceCache::ResourceCache()
{
    fonts["SystemFont"] = ph::adopt(new Font("data/fonts/SystemFont.fnt"));
}

ResourceCache::~ResourceCache()
{
    clear();
}

Texture* ResourceCache::getTexture(const ph::string& name)
{
    auto it = textures.find(name);
    if (it != textures.end())
        return it->second.get();
    ph::Pointer<Texture> texture = ph::adopt(loadTexture(name, ph::string()));
    if (texture && texture->getHandle()) {
        Texture* raw = texture.get();
        textures[name] = std::move(texture);
        return raw;
    }
    // Not remembered: a file that appears later is found on the next request.
    PH_LOG(ph::LogInfo) << "Texture not found: " << name;
    return nullptr;
}

Font* ResourceCache::getFont(const ph::string& name)
{
    auto it = fonts.find(name);
    if (it != fonts.end())
        return it->second.get();
    Font* font = new Font(name);
    fonts[name] = ph::adopt(font);
    return font;
}

void ResourceCache::clear()
{
    // Moved out first so that destructors that reach the cache see it empty.
    std::map<ph::string, ph::Pointer<Texture>> oldTextures;
    std::map<ph::string, ph::Pointer<Font>> oldFonts;
    oldTextures.swap(textures);
    oldFonts.swap(fonts);
}

}  // namespace pr
