/*
 * Releases the renderer at teardown and pushes name and version to the engine's window title,
 * holding the engine only for that call.
 */
#include "framework/app/ApplicationBase.h"

#include "engine/GE_Impl.h"
#include "platform/LogRecord.h"
#include "render/Renderer.h"

namespace wf {

ApplicationBase::ApplicationBase() = default;

ApplicationBase::~ApplicationBase()
{
    releaseRenderer();
    PH_LOG(ph::LogInfo) << "Application: " << name << " exiting.";
}

void ApplicationBase::releaseRenderer()
{
    // The member is cleared before Release, so a repeated call finds null and does nothing.
    pr::Renderer* old = renderer;
    renderer = nullptr;
    if (old)
        old->Release();
}

void ApplicationBase::updateTitle()
{
    GE_Impl* engine = GE_Acquire();
    if (!engine)
        return;
    engine->System_SetStringState(GE_StringState::WindowTitle, title().c_str());
    engine->Interface_Release();
}

void ApplicationBase::setName(const ph::string& newName)
{
    // A new version alone never gets past this check; it needs a direct updateTitle call.
    if (newName == name)
        return;
    name = newName;
    updateTitle();
}

}  // namespace wf
