-- The game world: a room as a game screen with named objects (a door, a key and a lamp with a
-- glow of particles), hover highlights and cursors, and the scene's task tree: the goal "leave
-- the room" is done once both "pick up the key" and "open the door" are. Opened from the main
-- screen with the G key.

local TEX = "data/textures/"
local KEY_ESCAPE = 27
local HIGHLIGHT, PLAIN = 0xFFFFE080, 0xFFFFFFFF

local function picture(name, w, h)
    return CreateAnimation(TEX .. name, 0, 0, w, h, 1, 0)
end

local function say(text)
    print(text)
    io.stdout:flush()
    Console:Log(text)
end

-- The actions of the tasks: global functions, called with the task that was completed.
function WorldTaskDone(task)
    say("task done: " .. task:GetName())
end

function WorldGoalDone(task)
    say("scene complete: " .. task:GetName())
    if WORLD then
        WORLD.done:Show()
        opacityElementTo(WORLD.done, 0.5, 0, 1)
    end
end

class 'WorldScreen' (GameScreen)

function WorldScreen:__init()
    GameScreen.__init(self, "WorldScreen")

    -- The room is passive scenery: presses on it reach onLeftMouseDown.
    local room = CreateSprite()
    room:SetAnimation(picture("world_room.png", 1024, 768))
    room:SetXY(512, 384)
    room:SetZ(-10)
    room:SetIgnoresMouse(true)
    self:Add(room)
    local help = CreateSprite()
    help:SetAnimation(picture("world_help.png", 760, 74))
    help:SetXY(512, 50)
    help:SetIgnoresMouse(true)
    self:Add(help)
    self.done = CreateSprite()
    self.done:SetAnimation(picture("world_done.png", 760, 60))
    self.done:SetXY(512, 130)
    self.done:SetIgnoresMouse(true)
    self.done:Hide()
    self:Add(self.done)

    self:CreateObject("door", picture("door.png", 180, 300), 800, 370, 2, 0, 1, 1)
    self:CreateObject("key", picture("key.png", 112, 48), 330, 640, 3, -12, 1, 1)
    local lamp = self:CreateObject("lamp", picture("lamp.png", 80, 140), 200, 250, 2, 0, 1, 1)
    lamp:AddParticleSystem("data/particles/lamp.psi", TEX .. "spark.png", false)
    for _, object in ipairs(self:GetAllObjects()) do
        object:SetCursorName("hand")
    end

    -- The scene's goal and its two steps.
    local goal = Task("leave the room")
    self.keyTask = Task("pick up the key")
    self.doorTask = Task("open the door")
    goal:AddSubtask(self.keyTask)
    goal:AddSubtask(self.doorTask)
    self.keyTask:SetOnCompleteAction("WorldTaskDone")
    self.doorTask:SetOnCompleteAction("WorldTaskDone")
    goal:SetOnCompleteAction("WorldGoalDone")
    self:SetTask(goal)
    -- The tree and the screen hold the tasks now.
    goal:Release()
    self.keyTask:Release()
    self.doorTask:Release()
end

function WorldScreen:onEnter() return true end

function WorldScreen:onGameObjectMouseIn(object)
    object:SetBlendColor(HIGHLIGHT)
    say("hover " .. object:GetName())
    return true
end

function WorldScreen:onGameObjectMouseOut(object)
    object:SetBlendColor(PLAIN)
    return true
end

function WorldScreen:onGameObjectClick(object)
    if not isTopScreen(self) then return false end
    local name = object:GetName()
    if name == "key" then
        self.keyTask:SetComplete(true)
        -- Picked up: the key leaves the room.
        self:RemoveObject("key")
    elseif name == "door" then
        if not self.keyTask.complete then
            say("the door is locked")
            scaleElementTo(object, 0.1, 1.03, 1.03, 1, 1)
        elseif not self.doorTask.complete then
            object:SetAnimation(picture("door_open.png", 180, 300))
            self.doorTask:SetComplete(true)
        end
    elseif name == "lamp" then
        local glow = object:GetParticleSystemByIndex(0)
        if glow then
            glow.visible = not glow.visible
            say(glow.visible and "lamp on" or "lamp off")
        end
    end
    return true
end

function WorldScreen:onLeftMouseDown(position)
    if not isTopScreen(self) then return false end
    say("nothing there")
    return true
end

function WorldScreen:close()
    if not self.closing then
        self.closing = true
        WORLD = nil
        say("world closed")
        self:FadeOut()
    end
end

function WorldScreen:onKeyDown(key)
    if key == KEY_ESCAPE then
        self:close()
        return true
    end
    return false
end

-- The hover cursor, when the program can make cursors from textures.
local function registerHandCursor()
    if CreateCursorByTextureName and not APP:getCursorByName("hand") then
        APP:addCursor(CreateCursorByTextureName("hand", TEX .. "cursor_hand.png"))
    end
end

function openWorldScreen()
    registerHandCursor()
    WORLD = CreateScreen("WorldScreen")
    APP:getMainScreenStack():Push(WORLD)
    WORLD:FadeIn()
    say("world opened")
end
