#include "platform/AutoreleasePool.h"

#include "platform/LogRecord.h"

#include <algorithm>

namespace ph {

AutoreleasePool* AutoreleasePool::current = nullptr;
std::deque<AutoreleasePool*> AutoreleasePool::stack;

AutoreleasePool::AutoreleasePool()
{
    stack.push_back(this);
    current = this;
}

AutoreleasePool::~AutoreleasePool()
{
    // Leave the stack first, so that whatever the drain autoreleases goes to the outer pool.
    // Pools are scoped locals and end innermost first; should one end out of order anyway,
    // take out this pool rather than a live one.
    if (!stack.empty()) {
        if (stack.back() == this) {
            stack.pop_back();
        } else {
            auto it = std::find(stack.rbegin(), stack.rend(), this);
            if (it != stack.rend())
                stack.erase(std::next(it).base());
        }
    }
    current = stack.empty() ? nullptr : stack.back();

    const std::size_t n = objects.size();
    for (std::size_t i = 0; i < n; ++i)
        objects[i]->Release();
}

void AutoreleasePool::add(const RefCounter* object)
{
    current->objects.push_back(object);
}

const RefCounter* RefCounter::Autorelease(const RefCounter* object)
{
    if (!object)
        return nullptr;
    if (!AutoreleasePool::current) {
        // Releasing now could delete an object the caller still uses; keeping the reference
        // only leaks it.
        PH_LOG(LogError) << "Autorelease with no autorelease pool in place; object 0x" << std::hex
                         << reinterpret_cast<std::uintptr_t>(object) << " is kept";
        return object;
    }
    AutoreleasePool::add(object);
    return object;
}

}  // namespace ph
