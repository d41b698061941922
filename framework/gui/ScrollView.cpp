#include "framework/gui/ScrollView.h"

#include "framework/gui/ListView.h"
#include "platform/LogRecord.h"
#include "render/RenderContext.h"

#include <cmath>

namespace wf {

ScrollView::~ScrollView() = default;

void ScrollView::SetContentView(GUIControl* content)
{
    // Neither the view nor one of its ancestors can become its content (the content would own
    // the view that owns it): refuse before anything moves, so that the scene stays as it was.
    for (const Object* p = this; content && p; p = p->Parent()) {
        if (p == content) {
            PH_LOG(ph::LogError) << "scroll view \"" << GetName() << "\" cannot show \"" << content->GetName()
                                 << "\": it is the view itself or one of its ancestors";
            return;
        }
    }
    const ph::Pointer<GUIControl> keep(content);
    if (contentView && contentView->Parent())
        contentView->Parent()->Remove(contentView.get());
    contentView = content;
    if (!content)
        return;
    if (content->Parent())
        content->Parent()->Remove(content);
    Add(content);
}

void ScrollView::placeContent(float position)
{
    GUIControl* content = contentView.get();
    const ph::Rect_t<float> v = rect;
    const ph::Rect_t<float> c = content->rect;
    float offset = 0.0f;
    if (!(v.size.y > c.size.y)) {
        const float step = scrollStep;
        // With a view of 100, a content of 250 and a step of 20, position 55 gives 40; position
        // 500 is cut to 150, which need not be a whole step.
        offset = step * std::trunc(position / step);
        // Written as a negated test to catch NaN as well, which a step of 0 produces.
        if (!(offset >= 0.0f))
            offset = 0.0f;
        if (offset > c.size.y - v.size.y)
            offset = c.size.y - v.size.y;
    }
    content->rect = ph::Rect_t<float>(c.origin.x, v.origin.y - offset, c.size.x, c.size.y);
}

void ScrollView::ScrollTo(float position)
{
    if (!contentView)
        return;
    // A list sizes itself to its rows; this is its own layout step, not a whole update, so
    // nothing of the content runs twice in a frame.
    if (auto* list = dynamic_cast<ListView*>(contentView.get()))
        list->layout();
    placeContent(position);
}

void ScrollView::layoutContent()
{
    if (!contentView)
        return;
    GUIControl* content = contentView.get();
    if (auto* list = dynamic_cast<ListView*>(content))
        list->layout();
    const ph::Rect_t<float> v = rect;
    const ph::Rect_t<float> c = content->rect;
    overflow = (v.size.x < c.size.x ? WiderThanView : 0u) | (v.size.y < c.size.y ? TallerThanView : 0u);
    if (overflow) {
        content->SetClippingRect(static_cast<int>(v.origin.x), static_cast<int>(v.origin.y),
                                 static_cast<int>(v.size.x), static_cast<int>(v.size.y));
    } else {
        content->ResetClippingRect();
        // A content that has shrunk to fit may still carry a scrolled origin.
        placeContent(0.0f);
    }
}

bool ScrollView::update(float dt)
{
    const ph::Pointer<ScrollView> self(this);
    layoutContent();
    return GUIControl::update(dt);
}

void ScrollView::render(int frameStamp)
{
    // Decided once, so that the reset matches the set even if drawing the children changes the
    // clipping state.
    const bool clip = isClipping() && pr::renderContext;
    if (clip)
        pr::renderContext->setClipRect(clippingRect());
    GUIControl::render(frameStamp);
    if (clip)
        pr::renderContext->resetClipRect();
}

}  // namespace wf
