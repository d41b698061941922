#include "WorldTestSupport.h"

#include "game_framework/Task.h"

namespace {

using TaskTest = worldtest::WorldFixture;

ph::Pointer<gf::Task> task(const char* name)
{
    return ph::adopt(new gf::Task(name));
}

// A script task class that notes its completions, and a helper that gives tasks an action
// noting theirs.
const char* const notingTask =
    "class 'Noting' (Task)\n"
    "function Noting:__init(name) Task.__init(self, name) end\n"
    "function Noting:OnComplete() note('done ' .. self:GetName()) end\n"
    "function act(t) note('action ' .. t:GetName()) end\n"
    "function make(name) local t = Noting(name); t:SetOnCompleteAction('act'); return t end\n";

TEST_F(TaskTest, CompletionTravelsUpInOrderAndRunsEachStepOnce)
{
    run(notingTask);
    run("root = make('Root'); a = make('A'); b = make('B')\n"
        "root:AddSubtask(a); root:AddSubtask(b)\n"
        "a:SetComplete(true); a:SetComplete(true)\n"
        "note('|')\n"
        "b.complete = true\n"
        "total = root:IsTotalComplete()");
    EXPECT_EQ(calls(), "action A,done A,|,action B,action Root,done Root,done B");
    EXPECT_TRUE(global<bool>("total"));

    // Taking a subtask back to incomplete does not tell the parent.
    run("b:SetComplete(false); rootDone = root.complete; rootTotal = root:IsTotalComplete()");
    EXPECT_TRUE(global<bool>("rootDone"));
    EXPECT_FALSE(global<bool>("rootTotal"));
}

TEST_F(TaskTest, TheDefaultRuleFollowsTheSubtasks)
{
    ph::Pointer<gf::Task> root = task("Root");
    ph::Pointer<gf::Task> a = task("A");
    ph::Pointer<gf::Task> b = task("B");
    root->AddSubtask(a.get());
    root->AddSubtask(b.get());
    EXPECT_FALSE(root->IsSubtasksComplete());
    EXPECT_TRUE(a->IsSubtasksComplete());  // no subtasks

    // Completed by hand while its subtasks are not: the next change sees that not all are.
    root->SetComplete(true);
    a->SetComplete(true);
    EXPECT_FALSE(root->IsComplete());
    b->SetComplete(true);
    EXPECT_TRUE(root->IsComplete());
    EXPECT_TRUE(logged("I'm Root complette."));
    EXPECT_TRUE(logged("I'm B complette."));

    // An incomplete subtask makes a complete task incomplete again; a complete one added to a
    // task whose others are all complete completes it.
    ph::Pointer<gf::Task> c = task("C");
    root->AddSubtask(c.get());
    EXPECT_FALSE(root->IsComplete());
    root->removeSubtask(c.get());
    ph::Pointer<gf::Task> d = task("D");
    d->SetComplete(true);
    root->AddSubtask(d.get());
    EXPECT_TRUE(root->IsComplete());

    EXPECT_EQ(root->GetSubtasksNumber(), 3);
    EXPECT_EQ(root->GetSubtaskByIndex(2), d.get());
    EXPECT_EQ(root->GetSubtaskByIndex(3), nullptr);
    EXPECT_EQ(root->GetSubtaskByName("B"), b.get());
    EXPECT_EQ(root->GetSubtaskByName("C"), nullptr);
}

TEST_F(TaskTest, MovingRemovingAndDestroyingKeepTheParentLinksTrue)
{
    ph::Pointer<gf::Task> first = task("first");
    ph::Pointer<gf::Task> second = task("second");
    ph::Pointer<gf::Task> sub = task("sub");
    first->AddSubtask(sub.get());
    sub->SetComplete(true);
    ASSERT_TRUE(first->IsComplete());

    // Moved: the old parent is not told, the new one is.
    second->AddSubtask(sub.get());
    EXPECT_EQ(sub->GetParentTask(), second.get());
    EXPECT_EQ(first->GetSubtasksNumber(), 0);
    EXPECT_TRUE(first->IsComplete());
    EXPECT_TRUE(second->IsComplete());
    // Added twice: nothing changes.
    second->AddSubtask(sub.get());
    EXPECT_EQ(second->GetSubtasksNumber(), 1);

    second->removeSubtask(sub.get());
    EXPECT_EQ(sub->GetParentTask(), nullptr);
    EXPECT_EQ(sub->refCount(), 1);

    // A destroyed parent leaves no link behind: a later completion reaches nothing.
    ph::Pointer<gf::Task> orphan = task("orphan");
    first->AddSubtask(orphan.get());
    first.reset();
    EXPECT_EQ(orphan->GetParentTask(), nullptr);
    orphan->SetComplete(true);
    EXPECT_TRUE(orphan->IsComplete());
}

TEST_F(TaskTest, CyclesAreRefused)
{
    ph::Pointer<gf::Task> root = task("root");
    ph::Pointer<gf::Task> mid = task("mid");
    ph::Pointer<gf::Task> leaf = task("leaf");
    root->AddSubtask(mid.get());
    mid->AddSubtask(leaf.get());
    root->AddSubtask(root.get());
    leaf->AddSubtask(root.get());
    leaf->AddSubtask(mid.get());
    EXPECT_EQ(root->GetParentTask(), nullptr);
    EXPECT_EQ(mid->GetParentTask(), root.get());
    EXPECT_EQ(leaf->GetSubtasksNumber(), 0);
    EXPECT_EQ(root->GetSubtasksNumber(), 1);
    EXPECT_TRUE(logged("cannot become a subtask of itself"));
    root->AddSubtask(nullptr);
    EXPECT_EQ(root->GetSubtasksNumber(), 1);
}

TEST_F(TaskTest, ScriptSubtasksAreAdoptedAndNilChangesNothing)
{
    // Script-built tasks keep their creation reference (given back here) besides the one of
    // their Lua value, which the adoption hands to the parent.
    run("root = Task('root')\n"
        "local s = Task('sub'); root:AddSubtask(s); s:Release()\n"
        "local o = Task('other'); root:AddSubtask(o); o:Release()");
    fullCollect();
    fullCollect();
    run("sub = root:GetSubtaskByIndex(0); name = sub:GetName(); parent = sub:GetParentTask():GetName()\n"
        "count = root:GetSubtasksNumber(); none = root:GetSubtaskByIndex(2)");
    EXPECT_EQ(global<std::string>("name"), "sub");
    EXPECT_EQ(global<std::string>("parent"), "root");
    EXPECT_EQ(global<int>("count"), 2);
    EXPECT_EQ(luabind::type(luabind::globals(L)["none"]), LUA_TNIL);
    gf::Task* sub = global<gf::Task*>("sub");
    EXPECT_EQ(sub->refCount(), 1);  // the root's reference only

    // Nil: no error, and the subtasks, their order and the completion stay as they were.
    run("sub:SetComplete(true); root:GetSubtaskByIndex(1):SetComplete(true)");
    ASSERT_TRUE(global<gf::Task*>("root")->IsComplete());
    EXPECT_EQ(fails("root:AddSubtask(nil)"), "");
    run("count = root:GetSubtasksNumber(); first = root:GetSubtaskByIndex(0):GetName()\n"
        "complete = root:IsComplete()");
    EXPECT_EQ(global<int>("count"), 2);
    EXPECT_EQ(global<std::string>("first"), "sub");
    EXPECT_TRUE(global<bool>("complete"));
    run("root:Release(); root = nil; sub = nil");
}

TEST_F(TaskTest, ActionsByNameAndByMethod)
{
    run("function act(t) note('global ' .. t:GetName()) end\n"
        "watcher = { seen = function(self, t) note('method ' .. t:GetName()) end }\n"
        "t = Task('t'):Autorelease()\n"
        "t:SetOnCompleteAction('act')\n"
        "t:SetOnCompleteAction('seen', watcher)\n"  // replaces the first
        "t:SetComplete(true)\n"
        "t:SetOnCompleteAction('act')");  // complete already: runs at once
    EXPECT_EQ(calls(), "method t,global t");
}

TEST_F(TaskTest, ScriptOverridesReplaceTheDefaults)
{
    // A rule of its own: done as soon as any subtask is.
    run("class 'AnyOf' (Task)\n"
        "function AnyOf:__init(name) Task.__init(self, name) end\n"
        "function AnyOf:OnSubtaskChanges()\n"
        "  note('changes')\n"
        "  for i = 0, self:GetSubtasksNumber() - 1 do\n"
        "    if self:GetSubtaskByIndex(i).complete then self:SetComplete(true) end\n"
        "  end\n"
        "end\n"
        "function AnyOf:Evaluate() note('evaluated') end\n"
        "root = AnyOf('root'):Autorelease()\n"
        "root:AddSubtask(Task('a'):Autorelease()); root:AddSubtask(Task('b'):Autorelease())\n"
        "root:GetSubtaskByIndex(1):SetComplete(true)\n"
        "root:Evaluate(); Task('plain'):Autorelease():Evaluate()\n"
        "done = root:IsComplete()");
    EXPECT_EQ(calls(), "changes,changes,changes,evaluated");
    EXPECT_TRUE(global<bool>("done"));
}

TEST_F(TaskTest, ScriptErrorsLeaveTheCompletion)
{
    run("class 'Broken' (Task)\n"
        "function Broken:__init(name) Task.__init(self, name) end\n"
        "function Broken:OnComplete() error('broken task') end\n"
        "b = Broken('b'):Autorelease()\n"
        "m = Task('m'):Autorelease(); m:SetOnCompleteAction('missingFunction')");
    EXPECT_NE(fails("b:SetComplete(true)").find("broken task"), std::string::npos);
    EXPECT_TRUE(logged("broken task"));
    // The flag was set before OnComplete ran.
    EXPECT_TRUE(global<gf::Task*>("b")->IsComplete());

    gf::Task* m = global<gf::Task*>("m");
    EXPECT_FALSE(scriptErrorOf([&] { m->SetComplete(true); }).empty());
    // The action runs before the flag is set.
    EXPECT_FALSE(m->IsComplete());
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(TaskTest, CreationAndDeletionAreLogged)
{
    {
        ph::Pointer<gf::Task> t = task("logged");
        EXPECT_TRUE(logged("+++++ created Task [0x"));
        EXPECT_TRUE(logged("] {logged}"));
    }
    EXPECT_TRUE(logged("----- deleted Task [0x"));
}

}  // namespace
