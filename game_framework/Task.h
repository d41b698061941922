#pragma once
// gf::Task: one node of a scene's tree of goals, with a name, a completion flag, ordered
// subtasks, a link to its parent and an optional action run when the task is completed.
//
// Completion travels upwards: a completed task tells its parent (OnSubtaskChanges), whose
// default rule completes it once all its subtasks are complete. Script classes derived from
// "Task" may override "Evaluate", "OnSubtaskChanges" and "OnComplete"; the methods they leave
// out run the registered defaults. Neither the actions nor the script methods are guarded: a
// script error leaves SetComplete (or AddSubtask) after the script host has reported it.
//
// The parent link never dangles: removing a subtask or destroying its parent clears it, and a
// task is never made a subtask of itself or of one of its own subtasks.

#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "framework/app/Invocation.h"
#include "game_framework/EventDispatcher.h"
#include "platform/Pointer.h"
#include "platform/RefCounter.h"
#include "platform/String.h"

#include <luabind/luabind.hpp>
#include <luabind/wrapper_base.hpp>

#include <vector>

struct lua_State;

namespace gf {
class Task;
}

namespace wf {
// Task actions let script errors leave invoke, by name and by method.
template <>
struct NamedCallErrorsLeave<gf::Task*> : std::true_type {};
template <>
struct MethodCallErrorsLeave<gf::Task*> : std::true_type {};
}  // namespace wf

namespace gf {

class Task : public ph::RefCounter, public EventDispatcher, public luabind::wrap_base {
public:
    typedef wf::InvocationArg<Task*> Action;

    // Writes an info record.
    explicit Task(const ph::string& name);
    // Writes an info record; the subtasks that live on lose their parent link.
    ~Task() override;

    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // For scripts only; the program never calls it.
    virtual void Evaluate();
    // After a subtask has become complete and after AddSubtask.
    virtual void OnSubtaskChanges();
    // When the task has become complete.
    virtual void OnComplete();

    const ph::string& GetName() const { return name; }
    void SetName(const ph::string& newName) { name = newName; }
    // On the way to true: the action (while still incomplete), the flag, the parent's
    // OnSubtaskChanges, then OnComplete. False only clears the flag.
    void SetComplete(bool value);
    bool IsComplete() const { return complete; }
    // True without subtasks.
    bool IsSubtasksComplete() const;
    bool IsTotalComplete() const { return complete && IsSubtasksComplete(); }

    // Takes the task from its old parent (which is not told), appends and retains it, then
    // calls OnSubtaskChanges. Null and a task already here change nothing; this task and its
    // ancestors are refused with an error record.
    void AddSubtask(Task* task);
    // Clears the task's parent link and releases it; nothing when it is not a subtask here.
    void removeSubtask(Task* task);
    Task* GetParentTask() const { return parent; }
    int GetSubtasksNumber() const { return static_cast<int>(subtasks.size()); }
    // Null when the index is not below the number of subtasks.
    Task* GetSubtaskByIndex(unsigned index) const;
    // The first subtask of that name, or null.
    Task* GetSubtaskByName(const ph::string& taskName) const;

    // An action that calls the global script function of that name with the task, or
    // object[methodName](object, task). Replaces the old action; runs at once when the task
    // is complete already.
    void SetOnCompleteAction(const ph::string& functionName);
    void SetOnCompleteAction(const ph::string& methodName, const luabind::object& object);
    // The same for any action (retained); null clears it.
    void setAction(Action* action);

    static void defaultEvaluate(Task* self);
    static void defaultOnSubtaskChanges(Task* self);
    static void defaultOnComplete(Task* self);

    // True when a script object extends this task and can be called now.
    bool hasScriptSelf() const;
    // Arranges that closing L drops the script actions (Lua functions) of the tasks that
    // outlive it while the state can still take them back. bindTask calls this.
    static void dropLinksWhenClosed(lua_State* L);

    ph::string name;
    bool complete = false;
    std::vector<ph::Pointer<Task>> subtasks;
    // Not owning; cleared when this task leaves its parent or the parent is destroyed.
    Task* parent = nullptr;
    ph::Pointer<Action> onCompleteAction;

private:
    // Steps (a) to (d) of a completion.
    void becomeComplete();
    // Calls the script method when there is a script object, else the default.
    void callScript(const char* method, void (*fallback)(Task*));
};

// Registers the Lua class "Task" (bases "EventDispatcher" and "RefCounter", constructor
// Task(name)).
bool bindTask(lua_State* L);

}  // namespace gf
