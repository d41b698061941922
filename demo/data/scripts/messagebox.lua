-- The game's message screen: the program asks for it through MessageBoxScreen whenever it has
-- a message for the player, and writes the caption into the label "lblTitle" and the text into
-- the text field "lblText". A click, Space, Enter or Escape closes it.

local KEY_SPACE, KEY_ENTER, KEY_ESCAPE = 32, 13, 27

class 'MessageBox' (Screen)

function MessageBox:__init()
    Screen.__init(self, "MessageBox")
    -- The shade takes the clicks (objects made by the screen pass them on to it); what lies
    -- on it lets the mouse through.
    local shade = self:CreateObject("shade", CreateAnimation("data/textures/gui/shade.png", 0, 0, 16, 16, 1, 0),
                                    512, 384, 0, 0, 64, 48)
    shade:SetOpacity(0.55)
    local frame = CreateSimplePanelTextured("frame", 520, 220, "data/textures/gui/message_box.png")
    frame:SetXY(252, 274)
    frame:SetZ(1)
    frame:SetIgnoresMouse(true)
    self:Add(frame)

    local title = CreateSimpleLabel("lblTitle")
    title:SetTextAlignment("center", "top")
    title:SetTextColor(255, 255, 220, 150)
    title:SetFontScale(1.3)
    title:SetXY(260, 26)
    title:SetIgnoresMouse(true)
    frame:Add(title)

    local text = CreateTextField()
    text.name = "lblText"
    text:SetRect(30, 80, 460, 110)
    text:SetIgnoresMouse(true)
    frame:Add(text)
end

function MessageBox:onEnter() return true end

function MessageBox:close()
    if not self.closing then
        self.closing = true
        print("message box closed")
        io.stdout:flush()
        self:FadeOut()
    end
end

function MessageBox:onLeftMouseDown(x, y)
    if not isTopScreen(self) then return false end
    self:close()
    return true
end

function MessageBox:onKeyDown(key)
    if key == KEY_SPACE or key == KEY_ENTER or key == KEY_ESCAPE then
        self:close()
        return true
    end
    return false
end

function MessageBoxScreen()
    return CreateScreen("MessageBox")
end
