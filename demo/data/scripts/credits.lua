-- The credits screen: FillCredits fills it through the methods below (a logo, spaces, titles
-- and lines), and the whole column rolls up the screen. A click or C, Space or Escape closes it.

local KEY_C, KEY_SPACE, KEY_ESCAPE = 67, 32, 27

class 'CreditsScreen' (Screen)

function CreditsScreen:__init()
    Screen.__init(self, "CreditsScreen")
    -- The shade takes the clicks (objects made by the screen pass them on to it); the roll
    -- lets the mouse through.
    local shade = self:CreateObject("shade", CreateAnimation("data/textures/gui/shade.png", 0, 0, 16, 16, 1, 0),
                                    512, 384, 0, 0, 64, 48)
    shade:SetOpacity(0.88)
    self.roll = CreateSprite()
    self.roll:SetName("roll")
    self.roll:SetXY(0, 700)
    self.roll:SetZ(1)  -- over the shade
    self:Add(self.roll)
    self.nextY = 0
    self.lines = 0
    local filled = FillCredits(self)
    print("credits filled " .. tostring(filled) .. " with " .. self.lines .. " lines")
    io.stdout:flush()
    -- Up the screen at 60 units a second, then gone.
    moveElementTo(self.roll, (self.nextY + 700) / 60, 0, -self.nextY)
end

function CreditsScreen:line(text, r, g, b, scale)
    local label = CreateSimpleLabel("credit" .. self.lines)
    label:SetText(text)
    label:SetTextAlignment("center", "top")
    label:SetTextColor(255, r, g, b)
    label:SetFontScale(scale)
    label:SetXY(512, self.nextY)
    label:SetIgnoresMouse(true)
    self.roll:Add(label)
    self.lines = self.lines + 1
    local _, breaks = string.gsub(text, "\n", "")
    self.nextY = self.nextY + (breaks + 1) * 24 * scale + 4
end

function CreditsScreen:addImage(file)
    local logo = CreateSprite()
    logo:SetAnimation(CreateAnimation(file, 0, 0, 400, 110, 1, 0))
    logo:SetXY(512, self.nextY + 55)
    logo:SetIgnoresMouse(true)
    self.roll:Add(logo)
    self.nextY = self.nextY + 130
end

function CreditsScreen:addSpace()
    self.nextY = self.nextY + 24
end

function CreditsScreen:addTitle(text)
    self:line(text, 255, 215, 110, 1.2)
end

function CreditsScreen:addHeading2(text)
    self:line(text, 235, 235, 245, 1.0)
end

function CreditsScreen:onEnter() return true end

function CreditsScreen:close()
    if not self.closing then
        self.closing = true
        print("credits closed")
        io.stdout:flush()
        self:FadeOut()
    end
end

function CreditsScreen:onLeftMouseDown(x, y)
    if not isTopScreen(self) then return false end
    self:close()
    return true
end

function CreditsScreen:onKeyDown(key)
    if key == KEY_C or key == KEY_SPACE or key == KEY_ESCAPE then
        self:close()
        return true
    end
    return false
end

function openCreditsScreen()
    local credits = CreateScreen("CreditsScreen")
    APP:getMainScreenStack():Push(credits)
    credits:FadeIn()
end
