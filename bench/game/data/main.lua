-- The benchmark scene. With the start option -l empty the scene stays empty (the start-up
-- cost alone); otherwise 10,000 sprite elements, 1,000 of them moved by looping animators.
-- "FRAME n" goes to standard output at the start of update n; the benchmark times the lines.

local frames = 0
local LAST = 301

class 'BenchScreen' (Screen)

function BenchScreen:__init()
    Screen.__init(self, "bench")
    if _START_WITH_LEVEL == "empty" then return end
    local spark = CreateAnimation("data/textures/spark.png", 0, 0, 16, 16, 1, 0)
    for i = 0, 9999 do
        local x, y = (i % 125) * 8 + 8, math.floor(i / 125) * 9 + 12
        local sprite = CreateSprite()
        sprite:SetAnimation(spark)
        sprite:SetXY(x, y)
        sprite:SetBlendColor(0xFF000000 + (i * 2654435761) % 0x1000000)
        sprite:SetIgnoresMouse(true)
        self:Add(sprite)
        if i % 10 == 0 then
            local a = CreateAnimator()
            a:SetKey(1, 0, x)
            a:SetKey(1, 1, x + 40)
            a:SetKey(1, 2, x)
            a:SetKey(4, 0, 1)
            a:SetKey(4, 1, 0.3)
            a:SetKey(4, 2, 1)
            a:SetMode(4)
            sprite:Add(a)
            a:Play()
        end
    end
end

function BenchScreen:onUpdate(dt)
    frames = frames + 1
    if frames == 1 or frames == 2 or frames == LAST then
        io.write("FRAME ", frames, "\n")
        io.stdout:flush()
    end
    if frames >= LAST then APP:PerformExit() end
end

function StartApplication(app)
    APP = app
    app:getMainScreenStack():Push(CreateScreen("BenchScreen"))
end
