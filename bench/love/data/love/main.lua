-- The sprite scene of the side-by-side benchmark, in the other engine: the same sprite at the
-- same places, turned by the same angles on every update. The first argument gives the number
-- of sprites; "FRAME n" goes to standard output at the start of update n.

local COUNT = 10000
local WARMUP, TIMED = 10, 300
local LAST = WARMUP + TIMED + 1

local frames = 0
local picture
local xs, ys, angles = {}, {}, {}

function love.load(args)
    COUNT = tonumber(args[1]) or COUNT
    picture = love.graphics.newImage("sprite.png")
    local seed = 12345
    local function nextValue()
        seed = (seed * 16807) % 2147483647
        return seed
    end
    for i = 1, COUNT do
        xs[i] = nextValue() % 1024
        ys[i] = nextValue() % 768
        angles[i] = 0
    end
end

function love.update(dt)
    frames = frames + 1
    if frames <= 2 or frames == WARMUP + 1 or frames == LAST then
        io.write("FRAME ", frames, "\n")
        io.stdout:flush()
    end
    local base = frames * 0.02
    for i = 1, COUNT do
        angles[i] = base + i * 0.001
    end
    if frames >= LAST then love.event.quit() end
end

function love.draw()
    for i = 1, COUNT do
        love.graphics.draw(picture, xs[i], ys[i], angles[i], 1, 1, 16, 16)
    end
end
