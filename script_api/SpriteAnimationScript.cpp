/*
 * Makes sprites and frame animations usable from Lua. Two factories create animations with
 * different ownership: one hands the object to the autorelease pool, the other gives Lua a pointer
 * that owns it. Small adapters stand in for the sprite methods whose argument or result types are
 * fixed here for scripts. The binding function ties these together and relies on the order in
 * which it registers them.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/SpriteAnimationScript.h"

#include "platform/RefCounter.h"
#include "render/Animation.h"
#include "render/ResourceCache.h"
#include "render/Sprite.h"

#include <luabind/luabind.hpp>

#include <cstdint>

namespace wf {

namespace {

unsigned long getColor(const pr::Sprite& self)
{
    return self.GetColor();
}

// Gives the method SetColor and the property setter the same signature, so both take a text.
void setColor(pr::Sprite& self, const ph::string& text)
{
    self.SetColor(text);
}

// The cast wraps large values: a script number above 2147483647 reaches the sprite as a negative
// int.
void generateAlphaTestCache(pr::Sprite& self, unsigned int value)
{
    self.generateAlphaTestCache(static_cast<int>(value));
}

}  // namespace

pr::Animation* CreateAnimation(const ph::string& textureName, float x, float y, float w, float h, int frames,
                               float fps)
{
    // Without a resource cache the texture is null, and the animation is still created.
    pr::Texture* texture = pr::resourceCache ? pr::resourceCache->getTexture(textureName) : nullptr;
    // The constructor takes the frame count and speed before the rectangle, unlike this function's
    // own parameters.
    return ph::autorelease(new pr::Animation(texture, frames, fps, x, y, w, h));
}

ph::Pointer<pr::Animation> CreateAnimationByTextureName(const ph::string& textureName)
{
    return ph::adopt(new pr::Animation(textureName));
}

// ph::RefCounter has to be registered before this runs, and Sprite before Animation, because
// luabind looks up a base when it registers the derived class. The factory named "Animation" has
// to follow the class of that name, or the class would take over the global.
void bindSpriteAndAnimation(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<pr::Sprite, bases<ph::RefCounter>>("Sprite")
            .def("SetHotSpot", &pr::Sprite::SetHotSpot)
            .def("SetBlendMode", &pr::Sprite::SetBlendMode)
            .def("GetWidth", &pr::Sprite::GetWidth)
            .def("GetHeight", &pr::Sprite::GetHeight)
            .def("GetHotX", &pr::Sprite::GetHotX)
            .def("GetHotY", &pr::Sprite::GetHotY)
            .def("GetColor", &getColor)
            .def("SetColor", &setColor)
            // Read as a number, written as a hexadecimal text: the type matching refuses a
            // number written to it.
            .property("color", &getColor, &setColor)
            .def("GetColorStr", &pr::Sprite::GetColorStr)
            .def("generateAlphaTestCache", &generateAlphaTestCache),
        class_<pr::Animation, bases<pr::Sprite>>("Animation")
            .def("Play", &pr::Animation::Play)
            .def("Stop", &pr::Animation::Stop)
            .def("Resume", &pr::Animation::Resume)
            .def("IsPlaying", &pr::Animation::IsPlaying)
            .def("GetMode", &pr::Animation::GetMode)
            .def("SetMode", &pr::Animation::SetMode)
            .property("mode", &pr::Animation::GetMode, &pr::Animation::SetMode)
            .def("GetSpeed", &pr::Animation::GetSpeed)
            .def("SetSpeed", &pr::Animation::SetSpeed)
            .property("speed", &pr::Animation::GetSpeed, &pr::Animation::SetSpeed)
            // The frame arithmetic needs at least one frame: counts below 1 become 1.
            .def("GetFrames", &pr::Animation::GetFrames)
            .def("SetFrames", &pr::Animation::SetFrames)
            .property("frames", &pr::Animation::GetFrames, &pr::Animation::SetFrames)
            .def("GetFrame", &pr::Animation::GetFrame)
            .def("SetFrame", &pr::Animation::SetFrame)
            .property("frame", &pr::Animation::GetFrame, &pr::Animation::SetFrame)
            .def("SetTextureRect", &pr::Animation::SetTextureRect)
            .def("Rewind", &pr::Animation::Rewind),
        def("CreateAnimationByTextureName", &CreateAnimationByTextureName),
        def("Animation", &CreateAnimationByTextureName),
        def("CreateAnimation", &CreateAnimation)
    ];
}

}  // namespace wf
