-- The demo game: a scripted screen with sprites, animators, a sprite-sheet animation, timers
-- and captions, a menu of the game's own widgets, a second screen pushed over it, a credits
-- screen (C), the game's message screen, a profile that counts the visits, mouse and key
-- callbacks, and the console (the ` key). Everything here goes through the program's script
-- API.

SetTextXml("data/texts.xml")

local TEX = "data/textures/"
local KEY_SPACE, KEY_ESCAPE = 32, 27

-- A whole-image animation with its hot spot at the centre.
local function picture(name, w, h)
    return CreateAnimation(TEX .. name, 0, 0, w, h, 1, 0)
end

-- An animator that bobs an element up and down around y, for ever.
local function bob(element, y, height, period)
    local a = CreateAnimator()
    a:SetKey(2, 0, y)
    a:SetKey(2, period / 2, y - height)
    a:SetKey(2, period, y)
    a:SetMode(4)
    element:Add(a)
    a:Play()
    return a
end

-- True while the screen is the top of the main stack. A paused screen keeps the element that
-- was under the mouse when it stopped, so clicks beside the screen above it still reach it:
-- the demo's screens answer the player only while they are on top.
function isTopScreen(screen)
    return APP ~= nil and APP:getMainScreenStack():Top() == screen
end

-- The second screen (a panel of controls), from the file beside this one.
DoFile("data/scripts/second_screen.lua")

----------------------------------------------------------------------------------------------
-- The first screen.

class 'MainScreen' (Screen)

local ORB_COLOURS = { 0xFFFF6060, 0xFF60FF80, 0xFF6090FF, 0xFFFFE060, 0xFFE070FF }

function MainScreen:__init()
    Screen.__init(self, "MainScreen")
    self.clicks = 0
    self:CreateObject("background", picture("background.png", 1024, 768), 512, 384, -10, 0, 1, 1)
    local title = self:CreateObject("title", picture("title.png", 640, 96), 512, 90, 5, 0, 1, 1)
    opacityElementTo(title, 1.0, 0, 1)
    -- Timers count the same frame time as the animators: once this fires, the title is in.
    self:Add(CreateTimer(1.2, function() print("scene ready") io.stdout:flush() end))
    self:CreateObject("help", picture("help.png", 760, 130), 512, 650, 5, 0, 1, 1)

    self.orbs = {}
    for i, colour in ipairs(ORB_COLOURS) do
        local x, y = 152 + (i - 1) * 180, 340
        local orb = self:CreateObject("orb" .. i, picture("orb.png", 64, 64), x, y, 2, 0, 1, 1)
        orb:SetBlendColor(colour)
        bob(orb, y, 24, 1.5 + i * 0.25)
        self.orbs[i] = orb
    end

    local spinner = CreateAnimation(TEX .. "spinner.png", 0, 0, 64, 64, 8, 12)
    spinner:Play()
    self.spinner = self:CreateObject("spinner", spinner, 512, 520, 3, 0, 1, 1)
    -- The ring has a hole: the whole frame counts as the spinner.
    self.spinner:SetHitTestBoundsOnly(true)

    -- A cyclic timer turns the spinner a little every half second.
    local turn = CreateTimer(0.5, "turn", self)
    turn.cyclic = true
    self:Add(turn)

    -- The menu panel with the visit counter and its buttons (menu.lua).
    self:buildMenu()
end

function MainScreen:onUpdate(dt)
    self:trackMenuHover()
end

function MainScreen:turn()
    angleElementTo(self.spinner, 0.4, self.spinner:GetAngle() + 0.5)
end

function MainScreen:onEnter() return true end

function MainScreen:openSecondScreen()
    -- CreateScreen hands the new screen to the current pool: the stack keeps it from then on.
    local second = CreateScreen("SecondScreen")
    APP:getMainScreenStack():Push(second)
    second:FadeIn()
    print("second screen opened")
end

function MainScreen:onLeftMouseDown(x, y)
    if not isTopScreen(self) then return false end
    local hit = self:GetElementUnderMouse()
    if not hit then return false end
    local name = hit:GetName()
    if name == "spinner" then
        self:openSecondScreen()
        return true
    end
    if string.sub(name, 1, 3) == "orb" then
        self.clicks = self.clicks + 1
        print("clicked " .. name)
        io.stdout:flush()
        Console:Log("clicked " .. name .. " (" .. self.clicks .. " clicks)")
        scaleElementTo(hit, 0.15, 1.4, 1.4, 1, 1)
        -- A one-shot timer answers a moment later.
        local hitName = name
        self:Add(CreateTimer(0.3, function() Console:Log(hitName .. " settled") end))
        return true
    end
    return false
end

function MainScreen:onKeyDown(key)
    if key == KEY_SPACE then
        self:openSecondScreen()
        return true
    end
    if key == 69 then
        openEffectsScreen()
        return true
    end
    if key == 71 then
        openWorldScreen()
        return true
    end
    if key == 77 then
        openMovieScreen()
        return true
    end
    if key == KEY_ESCAPE then
        APP:PerformExit()
        return true
    end
    if key == 67 then
        openCreditsScreen()
        return true
    end
    return false
end

DoFile("data/scripts/effects.lua")
DoFile("data/scripts/world.lua")
DoFile("data/scripts/media.lua")

----------------------------------------------------------------------------------------------
-- The program's entry points.

-- Keys that no screen took (the console key included, which still toggles the console).
function onKeyDown(app, key)
end

-- The game application, as the program hands it to StartApplication.
APP = nil

function StartApplication(app)
    APP = app
    VISITS = loadVisits() + 1
    local main = CreateScreen("MainScreen")
    app:getMainScreenStack():Push(main)
    startMedia(main)
    Console:Log("Halvex demo started")
    print("demo started")
    io.stdout:flush()
end

function ApplicationWillExit(app)
    if saveVisits(VISITS) then
        print("profile saved: " .. VISITS .. " visits")
    else
        print("could not save the profile")
    end
    print("demo exiting")
    io.stdout:flush()
end

DoFile("data/scripts/menu.lua")
DoFile("data/scripts/credits.lua")
DoFile("data/scripts/messagebox.lua")
