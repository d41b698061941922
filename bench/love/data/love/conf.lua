-- The window of the side-by-side benchmark: 1024 x 768, no vertical sync.
function love.conf(t)
    t.identity = "halvex-bench"
    t.window.title = "bench"
    t.window.width = 1024
    t.window.height = 768
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.video = false
end
