#include "script_api/AdoptPolicy.h"
#include "script_api/CompositeObjectScript.h"
#include "script_api/ElementScript.h"
#include "script_api/GeometryScript.h"
#include "script_api/ObjectScript.h"
#include "script_api/SpriteElementScript.h"

#include "tests/script_api/ScriptFixture.h"

#include "framework/scene/SpriteElement.h"
#include "framework/scene/WeakPointer.h"

#include <luabind/wrapper_base.hpp>

#include <regex>

namespace {

// A sprite element whose Go and Stop say that they ran, as a subclass with its own reaction to
// the pause slots does.
class ReactingSprite : public wf::SpriteElement {
public:
    void Go() override
    {
        ++goes;
        SpriteElement::Go();
    }
    void Stop() override
    {
        ++stops;
        SpriteElement::Stop();
    }
    int goes = 0;
    int stops = 0;
};

// An element class that scripts may derive from, as screens are.
class ScriptableElement : public wf::Element, public luabind::wrap_base {
public:
    int kind() const { return 7; }
};

// A sprite class without a Lua class of its own, as a later subclass would be.
class UnregisteredSprite : public ReactingSprite {};

// A class whose registered base is not its first one, so the object and its registered part
// start at different addresses.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 42;
};
class TaggedSprite : public Tagged, public wf::SpriteElement {};

// What the adopting test functions received and kept.
ph::Pointer<wf::Object> kept;
void keep(wf::Object* object) { kept = object; }
void refuse(wf::Object*) {}
wf::Object* keptObject() { return kept.get(); }

class ObjectScriptTest : public scripttest::ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        wf::bindObject(L);
        wf::bindCompositeObject(L);
        wf::bindElement(L);
        wf::bindSpriteElement(L);
        wf::bindGeometry(L);
        using namespace luabind;
        module(L)[
            class_<ReactingSprite, bases<wf::SpriteElement>>("ReactingSprite"),
            class_<ScriptableElement, bases<wf::Element>, wf::LuaHolder>("ScriptableElement")
                .def(constructor<>())
                .def("kind", &ScriptableElement::kind),
            def("Keep", &keep, wf::adoptArg(_1)),
            def("Refuse", &refuse, wf::adoptArg(_1)),
            def("Kept", &keptObject)
        ];
        globals(L)["root"] = static_cast<wf::Element*>(root.get());
    }
    void releaseObjects() override
    {
        kept.reset();
        root.reset();
    }

    wf::Object* object(const char* name) { return global<wf::Object*>(name); }

    ph::Pointer<wf::Element> root = ph::adopt(new wf::Element);
};

TEST_F(ObjectScriptTest, FactoryObjectsLiveWithThePoolUnlessTheSceneTakesThem)
{
    wf::WeakPointer<wf::Object> loose, added;
    {
        ph::AutoreleasePool step;
        ASSERT_TRUE(run("loose = CreateSprite() added = CreateSprite() root:Add(added) added.name = 'a'"));
        loose = object("loose");
        added = object("added");
        EXPECT_EQ(loose->refCount(), 1);  // the pool's, none for the Lua value
        EXPECT_EQ(added->refCount(), 2);
    }
    EXPECT_FALSE(loose.get());
    ASSERT_TRUE(added.get());
    EXPECT_EQ(added->refCount(), 1);
    EXPECT_TRUE(run("loose = nil assert(root:GetChildByName('a', false):GetName() == 'a')"));
    collectGarbage();
    EXPECT_TRUE(added.get());
}

TEST_F(ObjectScriptTest, ConstructedObjectsOutliveTheirLuaValueUntilTheScriptGivesTheReferenceBack)
{
    ASSERT_TRUE(run("kept1 = SpriteElement() released = SpriteElement() dropped = SpriteElement()"));
    wf::WeakPointer<wf::Object> survivor = object("kept1");
    wf::WeakPointer<wf::Object> released = object("released");
    wf::WeakPointer<wf::Object> dropped = object("dropped");
    EXPECT_EQ(survivor->refCount(), 2);  // the creator's and the holder's

    {
        ph::AutoreleasePool step;
        // Autorelease hands back the object as its own class.
        ASSERT_TRUE(run("released:Release() dropped:Autorelease():SetBlendColor(5)"));
        EXPECT_EQ(static_cast<wf::SpriteElement*>(dropped.get())->GetBlendColor(), 5u);
        EXPECT_EQ(dropped->refCount(), 2);
    }
    EXPECT_EQ(released->refCount(), 1);
    EXPECT_EQ(dropped->refCount(), 1);
    ASSERT_TRUE(run("kept1, released, dropped = nil, nil, nil"));
    collectGarbage();
    EXPECT_FALSE(released.get());
    EXPECT_FALSE(dropped.get());
    ASSERT_TRUE(survivor.get());
    EXPECT_EQ(survivor->refCount(), 1);
    survivor->Release();
    EXPECT_FALSE(survivor.get());
}

TEST_F(ObjectScriptTest, ObjectsAreSeenAsTheirMostDerivedClassAndVirtualSlotsReachOverrides)
{
    ph::Pointer<ReactingSprite> sprite = ph::adopt(new ReactingSprite);
    sprite->name = "movie";
    root->Add(sprite.get());
    ASSERT_TRUE(run(R"(
        local m = root:GetChildByName('movie', true)
        m:SetBlendColor(0x80FFFFFF)
        m:Stop()
        assert(m.paused and m:IsPaused())
        m:Go()
        m.paused = true
        assert(m:Parent():GetName() == root:GetName())
        assert(root:GetChildByName('nothing', true) == nil)
        assert(root:Parent() == nil)
    )"));
    EXPECT_EQ(sprite->stops, 1);
    EXPECT_EQ(sprite->goes, 1);
    EXPECT_TRUE(sprite->IsPaused());
    EXPECT_EQ(sprite->GetBlendColor(), 0x80FFFFFFu);
}

TEST_F(ObjectScriptTest, PropertiesAndMethodsReachTheSameState)
{
    ASSERT_TRUE(run(R"(
        local e = SpriteElement()
        e.name = 'n' assert(e:GetName() == 'n')
        e:SetName('m') assert(e.name == 'm')
        e.order = 4 assert(e:GetZ() == 4 and e.z == 4)
        e.visible = false assert(not e:IsVisible())
        e:Show() assert(e.visible)
        e.x = 3 e.y = 4 assert(e:GetX() == 3 and e:GetY() == 4)
        e:SetXY(5, 6) assert(e.x == 5 and e.y == 6)
        e.scale = 2 assert(e.scaleX == 2 and e.scaleY == 2)
        e:SetScaleXY(1, 3) assert(e.scale == 3 and e:GetScale() == 3)
        e.angle = 1.5 assert(e:GetAngle() == 1.5)
        e.opacity = 2 assert(e.opacity == 1)
        e.transparency = 0.5 assert(e:GetTransparency() == 0.5)
        e.ignoresMouse = true assert(e:GetIgnoresMouse())
        e.ignoresParentOpacity = true assert(e:GetIgnoresParentOpacity())
        e:SetHotSpot(7, 8) assert(e.center.x == 7 and e.center.y == 8)
        e.hitTestBoundsOnly = true assert(e:GetHitTestBoundsOnly())
        e.blendColor = 4278190335 assert(e:GetBlendColor() == 4278190335)
        assert(e.blendMode == -1 and e:GetAnimation() == nil and e:GetTexture() == nil)
        e:AttachTo(root) assert(e:Parent() ~= nil)
        e:Detach() assert(e:Parent() == nil)
        e:Destroy() assert(e:IsDead())
        e:Release()
    )"));
}

TEST_F(ObjectScriptTest, TostringGivesObjectAndTheAddressInUpperCaseHex)
{
    ASSERT_TRUE(run("text = tostring(root)"));
    const std::string text = global<std::string>("text");
    EXPECT_TRUE(std::regex_match(text, std::regex("Object [0-9A-F]{" + std::to_string(2 * sizeof(void*)) + "}")))
        << text;
    EXPECT_EQ(text, wf::objectDescription(*root));
    EXPECT_EQ(std::stoull(text.substr(7), nullptr, 16), reinterpret_cast<std::uintptr_t>(root.get()));
}

TEST_F(ObjectScriptTest, NilForARequiredObjectIsAScriptErrorNamingTheArgument)
{
    struct Case {
        const char* code;
        const char* prefix;
    };
    const Case cases[] = {
        {"root:AttachTo(nil)", "bad argument 'parent' to 'AttachTo'"},
        {"root:Add(nil)", "bad argument 'child' to 'Add'"},
        {"root:Remove(nil)", "bad argument 'child' to 'Remove'"},
        {"root:linkWithoutOffset(nil)", "bad argument 'target' to 'linkWithoutOffset'"},
        {"local f = root.Release f(nil)", "bad argument 'self' to 'Release'"},
        {"local f = root.Autorelease f(nil)", "bad argument 'self' to 'Autorelease'"},
    };
    for (const Case& c : cases) {
        const std::string message = errorOf(c.code);
        EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << c.code << " -> " << message;
    }
    // Run as a chunk, the error is reported and the caller goes on.
    EXPECT_FALSE(host.doString("root:Add(nil)"));
    ASSERT_FALSE(log.messages().empty());
    EXPECT_NE(log.messages().back().find("bad argument 'child' to 'Add'"), std::string::npos);
    // Where nil has a meaning, it is accepted.
    EXPECT_TRUE(run("root:LinkTo(nil) local s = CreateSprite() s:SetAnimation(nil) assert(s:GetAnimation() == nil)"));
    // A member reached through a nil self matches no registration either.
    EXPECT_EQ(errorOf("local f = root.Destroy f(nil)").rfind("No matching overload", 0), 0u);
    // Arguments of the wrong type match no registration.
    EXPECT_NE(errorOf("root:SetX('left')"), "");
    EXPECT_NE(errorOf("root:Add(5)"), "");
}

TEST_F(ObjectScriptTest, AnAdoptingCallTakesTheHoldersReferenceOnlyWhenTheCalleeKeepsTheObject)
{
    ASSERT_TRUE(run("given = SpriteElement() Keep(given)"));
    wf::WeakPointer<wf::Object> given = object("given");
    EXPECT_EQ(given->refCount(), 2);  // the creation reference and the callee's
    // Adopting the same value again is an ordinary call and leaves it valid.
    ASSERT_TRUE(run("Keep(given) given.name = 'still here' assert(given:GetName() == 'still here')"));
    EXPECT_EQ(given->refCount(), 2);
    ASSERT_TRUE(run("given = nil"));
    collectGarbage();
    ASSERT_TRUE(given.get());
    EXPECT_EQ(given->refCount(), 2);

    // A refusing callee leaves the reference with the Lua value.
    ASSERT_TRUE(run("offered = SpriteElement() Refuse(offered)"));
    wf::WeakPointer<wf::Object> offered = object("offered");
    EXPECT_EQ(offered->refCount(), 2);
    ASSERT_TRUE(run("offered:Release() offered = nil"));
    collectGarbage();
    EXPECT_FALSE(offered.get());

    // The holder's reference as the last one: the callee still receives a live object.
    ASSERT_TRUE(run("last = SpriteElement() last:Release() Keep(last) last.name = 'ok'"));
    wf::WeakPointer<wf::Object> last = object("last");
    ASSERT_TRUE(last.get());
    EXPECT_EQ(last->refCount(), 1);
    EXPECT_EQ(kept.get(), last.get());
    kept.reset();
    EXPECT_FALSE(last.get());
    // The first object kept only its creation reference.
    ASSERT_TRUE(given.get());
    EXPECT_EQ(given->refCount(), 1);
    given->Release();

    // A factory object has no holder reference to give.
    {
        ph::AutoreleasePool step;
        ASSERT_TRUE(run("made = CreateSprite() Keep(made)"));
        EXPECT_EQ(object("made")->refCount(), 2);
    }
    EXPECT_EQ(kept->refCount(), 1);
}

TEST_F(ObjectScriptTest, ObjectsOfScriptDerivableClassesMadeInCxxArrivePlain)
{
    ph::Pointer<ScriptableElement> native = ph::adopt(new ScriptableElement);
    native->name = "native";
    root->Add(native.get());
    ASSERT_TRUE(run(R"(
        local n = root:GetChildByName('native', false)
        assert(n ~= nil and n:kind() == 7 and n:GetName() == 'native')
        n.x = 12
    )"));
    EXPECT_EQ(native->GetX(), 12);
    EXPECT_EQ(native->refCount(), 2);
}

TEST_F(ObjectScriptTest, ScriptDerivedObjectsArriveAsTheirOwnLuaObjectWhileItLives)
{
    ASSERT_TRUE(run(R"(
        class 'Derived' (ScriptableElement)
        function Derived:__init(tag)
            ScriptableElement.__init(self)
            self.tag = tag
        end
        function Derived:describe() return self.tag .. self:kind() end
        local adopted = Derived('adopted')
        adopted.name = 'adopted'
        Keep(adopted)
        adopted:Release()
        local held = Derived('held')
        held.name = 'held'
        root:Add(held)
        held:Release()
        assert(root:GetChildByName('held', false).tag == 'held')
    )"));
    collectGarbage();
    // The adopted object keeps its Lua part; the one only the scene holds lost it and arrives
    // as a plain instance of its C++ class.
    EXPECT_TRUE(run(R"(
        assert(Kept():describe() == 'adopted7')
        local h = root:GetChildByName('held', false)
        assert(h ~= nil and h:kind() == 7 and h.tag == nil)
    )"));
    ASSERT_NE(kept.get(), nullptr);
    EXPECT_EQ(kept->refCount(), 1);
    wf::WeakPointer<wf::Object> adopted = kept.get();
    kept.reset();
    EXPECT_FALSE(adopted.get());
    collectGarbage();
}

TEST_F(ObjectScriptTest, ObjectsWithoutALuaClassArriveAsTheirNearestRegisteredBase)
{
    ph::Pointer<UnregisteredSprite> derived = ph::adopt(new UnregisteredSprite);
    derived->name = "derived";
    root->Add(derived.get());
    ph::Pointer<TaggedSprite> tagged = ph::adopt(new TaggedSprite);
    tagged->name = "tagged";
    root->Add(tagged.get());
    ASSERT_NE(static_cast<void*>(tagged.get()), static_cast<void*>(static_cast<wf::SpriteElement*>(tagged.get())));
    ASSERT_TRUE(run(R"(
        local d = root:GetChildByName('derived', false)
        d:Stop()
        d:SetBlendColor(7)
        local t = root:GetChildByName('tagged', false)
        t:SetBlendColor(9)
        t.x = 4
        assert(t:GetName() == 'tagged' and t:Parent():GetName() == root:GetName())
    )"));
    EXPECT_EQ(derived->stops, 1);  // reached as a "ReactingSprite", the overriding slot ran
    EXPECT_EQ(derived->GetBlendColor(), 7u);
    EXPECT_EQ(tagged->GetBlendColor(), 9u);
    EXPECT_EQ(tagged->GetX(), 4);
    EXPECT_EQ(tagged->tag, 42);
}

TEST_F(ObjectScriptTest, CallsOnObjectsThatDiedAreScriptErrorsNamingClassAndMethod)
{
    {
        ph::AutoreleasePool step;
        ASSERT_TRUE(run(R"(
            loose = CreateSprite()
            parent = CreateSprite() root:Add(parent)
            child = CreateSprite() parent:Add(child)
            given = SpriteElement() Keep(given) given:Release()
            derived = nil
        )"));
        ASSERT_TRUE(run("parent:Destroy()"));
    }
    kept.reset();  // the adopted object's last reference
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"loose:SetX(1)", "SpriteElement:SetX: object no longer exists"},
        {"loose:GetName()", "SpriteElement:GetName: object no longer exists"},
        {"loose:Destroy()", "SpriteElement:Destroy: object no longer exists"},
        {"loose:Release()", "SpriteElement:Release: object no longer exists"},
        {"child:GetParent()", ""},  // no such method: Lua's own error, the object is not reached
        {"child:IsDead()", "SpriteElement:IsDead: object no longer exists"},
        {"given:SetBlendColor(3)", "SpriteElement:SetBlendColor: object no longer exists"},
        {"local x = loose.x", "SpriteElement:x: object no longer exists"},
        {"loose.name = 'n'", "SpriteElement:name: object no longer exists"},
        {"root:Add(loose)", "Add: argument 2 (SpriteElement): object no longer exists"},
        {"tostring(child)", "SpriteElement:__tostring: object no longer exists"},
    };
    for (const Case& c : cases) {
        const std::string message = errorOf(c.code);
        if (*c.message)
            EXPECT_NE(message.find(c.message), std::string::npos) << c.code << " -> " << message;
        else
            EXPECT_EQ(message.find("no longer exists"), std::string::npos) << c.code << " -> " << message;
    }
    // As a chunk, the error is reported and the program goes on.
    EXPECT_FALSE(host.doString("loose:Show()"));
    ASSERT_FALSE(log.messages().empty());
    EXPECT_NE(log.messages().back().find("object no longer exists"), std::string::npos);
    // Nothing else is touched: the scene and fresh values still work.
    EXPECT_TRUE(run("loose = nil child = nil given = nil local s = CreateSprite() root:Add(s) s.x = 2"));
    collectGarbage();
}

TEST_F(ObjectScriptTest, AScriptGivesBackOnlyTheReferencesItHolds)
{
    ph::Pointer<wf::SpriteElement> owned = ph::adopt(new wf::SpriteElement);
    owned->name = "owned";
    root->Add(owned.get());
    // Objects that the scene, or C++ alone, keeps: no Release or Autorelease from a script
    // takes their owners' references, however often it is called.
    for (const char* code : {"root:Release()", "root:Autorelease()", "root:GetChildByName('owned', false):Release()"}) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(errorOf(code).find("holds no reference"), std::string::npos) << code;
    }
    EXPECT_EQ(root->refCount(), 1);
    EXPECT_EQ(owned->refCount(), 2);
    {
        ph::AutoreleasePool step;
        ASSERT_TRUE(run("made = CreateSprite() root:Add(made)"));
        // A factory's object: its creation reference is the pool's, not the script's.
        EXPECT_NE(errorOf("made:Autorelease()").find("holds no reference"), std::string::npos);
        EXPECT_NE(errorOf("made:Release()").find("holds no reference"), std::string::npos);
        EXPECT_EQ(object("made")->refCount(), 2);
    }
    EXPECT_EQ(object("made")->refCount(), 1);
    // The script's own AddRef can be given back, once.
    ASSERT_TRUE(run("made:AddRef() made:AddRef() made:Release() made:Release()"));
    EXPECT_NE(errorOf("made:Release()").find("holds no reference"), std::string::npos);
    EXPECT_EQ(object("made")->refCount(), 1);
    // A script-built object's creation reference is the script's: one Release, not two.
    ASSERT_TRUE(run("built = SpriteElement() root:Add(built) built:Release()"));
    EXPECT_NE(errorOf("built:Release()").find("holds no reference"), std::string::npos);
    wf::WeakPointer<wf::Object> built = object("built");
    EXPECT_EQ(built->refCount(), 2);  // the scene's and the Lua value's holder
    ASSERT_TRUE(run("built = nil"));
    collectGarbage();
    ASSERT_TRUE(built.get());
    EXPECT_EQ(built->refCount(), 1);
}

TEST_F(ObjectScriptTest, ScriptBuiltObjectsThatOutliveTheStateDieWithoutIt)
{
    ASSERT_TRUE(run(R"(
        class 'Outliving' (ScriptableElement)
        function Outliving:__init() ScriptableElement.__init(self) self.tag = 'x' end
        local held = Outliving()
        held.name = 'held'
        root:Add(held)
        held:Release()
        local adopted = Outliving()
        Keep(adopted)
        adopted:Release()
    )"));
    ph::Pointer<wf::Object> held = ph::retain(root->GetChildByName("held", false));
    ASSERT_TRUE(held);
    releaseObjects();
    pool.reset();
    host.close();
    // The objects' links into the closed state were dropped when it closed.
    EXPECT_EQ(held->refCount(), 1);
    held.reset();
}
}  // namespace
