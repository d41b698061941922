-- The sprite scene of the side-by-side benchmark, in this program. The start option -l gives
-- the number of sprites (0: an empty scene, the start-up cost alone). Every sprite is turned
-- from Lua on every update; "FRAME n" goes to standard output at the start of update n.

local COUNT = tonumber(_START_WITH_LEVEL) or 10000
local WARMUP, TIMED = 10, 300
local LAST = WARMUP + TIMED + 1

local frames = 0
local sprites = {}

class 'BenchScreen' (Screen)

function BenchScreen:__init()
    Screen.__init(self, "bench")
    local picture = CreateAnimation("data/textures/sprite.png", 0, 0, 32, 32, 1, 0)
    -- The same pseudo-random places as the other engine's scene (Park-Miller, exact in doubles).
    local seed = 12345
    local function nextValue()
        seed = (seed * 16807) % 2147483647
        return seed
    end
    for i = 1, COUNT do
        local sprite = CreateSprite()
        sprite:SetAnimation(picture)
        sprite:SetHotSpot(16, 16)
        sprite:SetXY(nextValue() % 1024, nextValue() % 768)
        sprite:SetIgnoresMouse(true)
        self:Add(sprite)
        sprites[i] = sprite
    end
end

function BenchScreen:onUpdate(dt)
    frames = frames + 1
    if frames <= 2 or frames == WARMUP + 1 or frames == LAST then
        io.write("FRAME ", frames, "\n")
        io.stdout:flush()
    end
    local base = frames * 0.02
    for i = 1, COUNT do
        sprites[i]:SetAngle(base + i * 0.001)
    end
    if frames >= LAST then APP:PerformExit() end
end

function StartApplication(app)
    APP = app
    app:getMainScreenStack():Push(CreateScreen("BenchScreen"))
end
