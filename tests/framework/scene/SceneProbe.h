#pragma once
// Test helpers of the scene tests: composite and element probes that count their instances and
// write what they do into a shared journal.

#include "framework/scene/CompositeObject.h"
#include "framework/scene/Element.h"

#include <functional>
#include <string>
#include <vector>

namespace scenetest {

inline std::vector<std::string> journal;
inline int liveProbes = 0;

// A composite that records its updates and draws, and can run a callback in either.
template <class Base>
class ProbeOf : public Base {
public:
    explicit ProbeOf(const std::string& id, int z = 0)
    {
        this->name = id;
        this->order = z;
        ++liveProbes;
    }
    ~ProbeOf() override { --liveProbes; }

    bool update(float dt) override
    {
        journal.push_back("update " + this->name);
        ++updates;
        if (onUpdate)
            onUpdate(*this);
        return Base::update(dt) && keep;
    }
    void draw() override
    {
        journal.push_back(this->name);
        if (onDraw)
            onDraw(*this);
    }

    int updates = 0;
    bool keep = true;
    std::function<void(ProbeOf&)> onUpdate;
    std::function<void(ProbeOf&)> onDraw;
};

using Probe = ProbeOf<wf::CompositeObject>;

// An element that is hit inside the axis-aligned rectangle its world transform makes of
// (0, 0)-(w, h).
class Box : public wf::Element {
public:
    Box(const std::string& id, float w, float h, int z = 0) : w(w), h(h)
    {
        name = id;
        order = z;
    }
    bool testPoint(ph::Vector<float> p) const override
    {
        const ph::Vector<float> a = worldTransform.apply(ph::Vector<float>(0, 0));
        const ph::Vector<float> b = worldTransform.apply(ph::Vector<float>(w, h));
        return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y;
    }
    float w, h;
};

template <class T, class... Args>
ph::Pointer<T> make(Args&&... args)
{
    return ph::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace scenetest
