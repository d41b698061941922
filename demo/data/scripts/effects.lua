-- The effects screen (the E key on the first screen): a water mesh rippling a picture, a
-- banner of cloth the player can grab and pull, a gust of wind on the W key, and a tree whose
-- leaves sway. Escape goes back.

local TEX = "data/textures/"
local KEY_ESCAPE, KEY_W = 27, 87

class 'EffectsScreen' (Screen)

-- Where the leaves hang on the tree picture (pixels from its top-left corner).
local LEAVES = {
    { 120, 184 }, { 92, 154 }, { 70, 130 }, { 246, 164 }, { 276, 134 }, { 300, 110 },
    { 164, 116 }, { 156, 74 }, { 150, 40 }, { 208, 120 }, { 220, 81 }, { 230, 50 },
    { 72, 159 }, { 54, 154 }, { 40, 150 }, { 304, 156 }, { 324, 158 }, { 340, 160 },
    { 122, 57 }, { 110, 42 }, { 100, 30 }, { 255, 52 }, { 269, 40 }, { 280, 30 },
}
local LEAF_W, LEAF_H = 28, 40

function EffectsScreen:__init()
    Screen.__init(self, "EffectsScreen")
    self:CreateObject("background", CreateAnimation(TEX .. "effects_background.png", 0, 0, 1024, 768, 1, 0),
        512, 384, -10, 0, 1, 1)
    self:CreateObject("help", CreateAnimation(TEX .. "effects_help.png", 0, 0, 900, 50, 1, 0),
        512, 730, 5, 0, 1, 1)

    -- Script-built objects keep their creation reference: the screen holds them once added.
    local water = WaterMesh(CreateAnimation(TEX .. "water.png", 0, 0, 448, 224, 1, 0), 8, 15, 3, 2.5, 3)
    water:SetHotSpot(0, 0)
    water:SetXY(40, 480)
    self:Add(water)
    water:Release()

    local banner = CreateAnimation(TEX .. "cloth.png", 0, 0, 256, 320, 1, 0)
    self.cloth = PhysCloth(banner, 9, 11, 1, 0.3, 6, 0.5, 1, true)
    self.cloth:SetXY(660, 90)
    self:Add(self.cloth)
    self.cloth:Release()

    local tree = createPhysTree(TEX .. "tree.png", Point(0, 6), Point(3, 0))
    tree:SetXY(60, 40)
    for _, at in ipairs(LEAVES) do
        tree:addLeaf(TEX .. "leaf.png", Point(at[1], at[2] + LEAF_H / 2), Point(LEAF_W / 2, 0))
    end
    self:Add(tree)
end

function EffectsScreen:onEnter() return true end

function EffectsScreen:gust()
    self.cloth:applyWind(1, 0.15, 1.5, 12, 2)
    print("wind")
    io.stdout:flush()
    if self.calm then self.calm:Destroy() end
    self.calm = CreateTimer(2.5, "settle", self)
    self:Add(self.calm)
end

function EffectsScreen:settle()
    self.calm = nil
    self.cloth:cancelWind()
end

function EffectsScreen:close()
    if not self.closing then
        self.closing = true
        print("effects screen closed")
        io.stdout:flush()
        self:FadeOut()
    end
end

function EffectsScreen:onKeyDown(key)
    if key == KEY_W then
        self:gust()
        return true
    end
    if key == KEY_ESCAPE then
        self:close()
        return true
    end
    return false
end

function openEffectsScreen()
    local screen = CreateScreen("EffectsScreen")
    APP:getMainScreenStack():Push(screen)
    screen:FadeIn()
    print("effects screen opened")
    io.stdout:flush()
end
