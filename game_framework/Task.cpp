#include "game_framework/Task.h"

#include "framework/app/LuaStateClose.h"
#include "framework/app/ScriptHost.h"
#include "platform/LogRecord.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <ios>
#include <set>

namespace gf {

namespace {

// Every task alive now. Never destroyed: a task may be destroyed during the program's exit,
// after the static objects are gone.
std::set<Task*>& liveTasks()
{
    static auto* tasks = new std::set<Task*>();
    return *tasks;
}

const char* const closeSentinelKey = "gf.Task.closeSentinel";

// Runs while the state closes: the script actions of tasks that outlive the state hold Lua
// values and are dropped while they can be. (The link of a script-built task to its Lua object
// is dropped by the holder glue, as for every script-built object.)
int onStateClose(lua_State*)
{
    const std::set<Task*> tasks = liveTasks();
    for (Task* task : tasks) {
        if (task->onCompleteAction && !task->onCompleteAction->getTarget())
            task->onCompleteAction.reset();
    }
    return 0;
}

}  // namespace

void Task::dropLinksWhenClosed(lua_State* L)
{
    wf::callWhenStateCloses(L, closeSentinelKey, &onStateClose);
}

Task::Task(const ph::string& taskName) : name(taskName)
{
    liveTasks().insert(this);
    PH_LOG(ph::LogInfo) << "+++++ created Task [0x" << std::hex << reinterpret_cast<std::uintptr_t>(this) << std::dec
                        << "] {" << name << "}";
}

Task::~Task()
{
    liveTasks().erase(this);
    PH_LOG(ph::LogInfo) << "----- deleted Task [0x" << std::hex << reinterpret_cast<std::uintptr_t>(this) << std::dec
                        << "] {" << name << "}";
    onCompleteAction.reset();
    // Subtasks that scripts keep alive must not point back here.
    std::vector<ph::Pointer<Task>> old;
    old.swap(subtasks);
    for (const ph::Pointer<Task>& task : old) {
        if (task && task->parent == this)
            task->parent = nullptr;
    }
}

bool Task::hasScriptSelf() const
{
    lua_State* L = wf::ScriptHost::instance().state;
    if (!L)
        return false;
    if (!wf::pushLuaSelf(L, *this))
        return false;
    lua_pop(L, 1);
    return true;
}

void Task::callScript(const char* method, void (*fallback)(Task*))
{
    if (!hasScriptSelf()) {
        fallback(this);
        return;
    }
    // Asked for an object result and dropped: the binding's call proxy for methods without a
    // result makes the call in a destructor that may not throw.
    ph::Pointer<Task> keep(this);
    luabind::object ignored = call<luabind::object>(method);
    (void)ignored;
}

void Task::Evaluate()
{
    callScript("Evaluate", &Task::defaultEvaluate);
}

void Task::OnSubtaskChanges()
{
    callScript("OnSubtaskChanges", &Task::defaultOnSubtaskChanges);
}

void Task::OnComplete()
{
    callScript("OnComplete", &Task::defaultOnComplete);
}

void Task::becomeComplete()
{
    // The tree may let go of this task while its scripts run.
    ph::Pointer<Task> keep(this);
    if (onCompleteAction) {
        ph::Pointer<Action> action = onCompleteAction;
        action->invoke(this);
    }
    complete = true;
    if (parent)
        parent->OnSubtaskChanges();
    OnComplete();
}

void Task::SetComplete(bool value)
{
    if (value == complete)
        return;
    if (value)
        becomeComplete();
    else
        complete = false;
}

bool Task::IsSubtasksComplete() const
{
    for (const ph::Pointer<Task>& task : subtasks) {
        if (!task->IsComplete())
            return false;
    }
    return true;
}

void Task::AddSubtask(Task* task)
{
    if (!task)
        return;
    for (const ph::Pointer<Task>& existing : subtasks) {
        if (existing.get() == task)
            return;
    }
    for (const Task* p = this; p; p = p->parent) {
        if (p == task) {
            PH_LOG(ph::LogError) << "task \"" << task->GetName()
                                 << "\" cannot become a subtask of itself or of one of its own subtasks";
            return;
        }
    }
    ph::Pointer<Task> keep(task);
    if (task->parent)
        task->parent->removeSubtask(task);
    task->parent = this;
    subtasks.push_back(keep);
    OnSubtaskChanges();
}

void Task::removeSubtask(Task* task)
{
    const auto found = std::find_if(subtasks.begin(), subtasks.end(),
                                    [task](const ph::Pointer<Task>& t) { return t.get() == task; });
    if (found == subtasks.end())
        return;
    ph::Pointer<Task> removed = *found;
    subtasks.erase(found);
    if (removed->parent == this)
        removed->parent = nullptr;
}

Task* Task::GetSubtaskByIndex(unsigned index) const
{
    return index < subtasks.size() ? subtasks[index].get() : nullptr;
}

Task* Task::GetSubtaskByName(const ph::string& taskName) const
{
    for (const ph::Pointer<Task>& task : subtasks) {
        if (task->GetName() == taskName)
            return task.get();
    }
    return nullptr;
}

void Task::setAction(Action* action)
{
    ph::Pointer<Action> next(action);
    onCompleteAction = next;
    if (complete && next) {
        ph::Pointer<Task> keep(this);
        next->invoke(this);
    }
}

void Task::SetOnCompleteAction(const ph::string& functionName)
{
    setAction(ph::adopt<Action>(new wf::ScriptNamedInvocationArg<Task*>(functionName)).get());
}

void Task::SetOnCompleteAction(const ph::string& methodName, const luabind::object& object)
{
    setAction(ph::adopt<Action>(new wf::ScriptNamedInvocationTargetArg<Task*>(methodName, object)).get());
}

void Task::defaultEvaluate(Task*)
{
}

void Task::defaultOnSubtaskChanges(Task* self)
{
    if (!self || self->subtasks.empty())
        return;
    const bool all = self->IsSubtasksComplete();
    if (all == self->complete)
        return;
    if (all)
        self->becomeComplete();
    else
        self->complete = false;
}

void Task::defaultOnComplete(Task* self)
{
    if (!self)
        return;
    PH_LOG(ph::LogInfo) << "I'm " << self->name << " complette.";
}

}  // namespace gf
