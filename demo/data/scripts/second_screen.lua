-- The demo's second screen: a panel of the framework's controls over the paused first screen.
-- An editable text field (Enter reports the text), a list of rows in a scroll view (a click
-- selects a row; Up and Down scroll), a progress bar that a timer fills, a slider that moves a
-- sprite, and a button with four state frames, a caption and a hint. Each control reports to
-- the console. Escape or Space goes back.

local TEX = "data/textures/"
local KEY_SPACE, KEY_ESCAPE, KEY_UP, KEY_DOWN = 32, 27, 38, 40
local ROW_COUNT = 12

-- Everything a control reports goes to the console and to the standard output.
local function report(text)
    print(text)
    io.stdout:flush()
    Console:Log(text)
end

-- A line of text in the system font, centred in the rectangle.
local function label(screen, text, x, y, w, h)
    local field = CreateTextField()
    field:SetRect(x, y, w, h)
    field:SetText(text)
    field:SetIgnoresMouse(true)
    field.z = 1
    screen:Add(field)
    return field
end

class 'SecondScreen' (Screen)

function SecondScreen:__init()
    Screen.__init(self, "SecondScreen")
    self:CreateObject("panel", CreateAnimation(TEX .. "controls_panel.png", 0, 0, 720, 480, 1, 0),
                      512, 384, 0, 0, 1, 1)

    -- The text field, on a field picture of its own.
    label(self, "Name", 180, 190, 100, 36)
    self:CreateObject("fieldBack", CreateAnimation(TEX .. "field.png", 0, 0, 300, 36, 1, 0), 450, 208, 0, 0, 1, 1)
    local field = CreateTextField()
    field.name = "nameField"
    field:SetRect(310, 190, 280, 36)
    field:SetAttribute("Text alignment", 8)  -- left, vertically centred
    field.editable = true
    field.maxLength = 16
    field.z = 1
    field:SetAction("onNameEntered", self)
    self:Add(field)
    self.field = field

    -- The rows, in a scroll view five rows high.
    label(self, "List", 180, 250, 240, 24)
    self:CreateObject("listBack", CreateAnimation(TEX .. "list_back.png", 0, 0, 240, 200, 1, 0), 300, 380, 0, 0, 1, 1)
    local list = CreateListView()
    list.name = "rows"
    list:SetAttribute("Font name", "SystemFont")
    list:SetLineHeight(40)
    list:SetRect(190, 285, 220, 0)
    list:SetSelectionColor(0xA04060C0)
    for i = 1, ROW_COUNT do
        list:AddItem("Row " .. i, i)
    end
    list:SetAction("onRowClicked", self)
    local view = CreateScrollView()
    view.name = "scroller"
    view:SetRect(190, 285, 220, 200)
    view.scrollStep = 40
    view.z = 1
    view:SetContentView(list)
    self:Add(view)
    self.list, self.view, self.scroll = list, view, 0

    -- The progress bar, filled by a cyclic timer.
    label(self, "Progress", 460, 250, 360, 24)
    local bar = CreateProgressBar()
    bar.name = "progress"
    bar:SetRect(480, 285, 320, 24)
    bar:SetProgressTexture(TEX .. "bar_fill.png")
    bar:SetBackgroundTexture(TEX .. "bar_frame.png")
    bar.horizontalMargin = 8
    bar.verticalMargin = 8
    bar.z = 1
    self:Add(bar)
    self.bar = bar
    local tick = CreateTimer(0.1, "fill", self)
    tick.cyclic = true
    self:Add(tick)

    -- The slider and the sprite it moves.
    label(self, "Slider", 460, 325, 360, 24)
    local slider = CreateSlider()
    slider.name = "slider"
    slider:SetRect(480, 360, 320, 24)
    slider.knobSize = 24
    slider.continuous = true
    slider:SetBackgroundTexture(TEX .. "slider_track.png")
    slider:SetKnobTexture(TEX .. "knob.png")
    slider.z = 1
    slider:SetAction("onSlide", self)
    self:Add(slider)
    self.slider = slider
    self.marker = self:CreateObject("marker", CreateAnimation(TEX .. "orb.png", 0, 0, 64, 64, 1, 0),
                                    492, 420, 1, 0, 0.5, 0.5)
    self.marker:SetBlendColor(0xFFFFE060)

    -- The button: four state frames, a caption and a hint above it while hovered.
    local button = CreateButton("pressMe", TEX .. "button.png")
    button:SetXY(640, 520)
    button.z = 1
    button:SetTitle("Press me")
    for _, caption in ipairs({ button:GetCaption(), button:GetCaptionMouseOver(), button:GetCaptionDisable() }) do
        caption:SetRect(0, 0, 200, 56)
    end
    button:GetCaptionMouseDown():SetRect(2, 2, 200, 56)
    button:GetHint():SetText("It reports to the console")
    button:GetHint():SetRect(-40, -34, 280, 24)
    button:SetAction("onButton", self)
    -- The hand while over the button (the cursor the room registers, else one of our own).
    if not APP:getCursorByName("hand") then
        APP:addCursor(CreateCursorByTextureName("hand", TEX .. "cursor_hand.png"))
    end
    button:SetCursorName("hand")
    self:Add(button)
    self.button = button
end

function SecondScreen:onEnter() return true end

function SecondScreen:onNameEntered(field)
    report("text field entered " .. field:GetText())
end

function SecondScreen:onRowClicked(list)
    report("list selected " .. list:GetSelectedItem())
end

function SecondScreen:fill()
    local value = self.bar.value + 0.02
    if value > 1 then
        report("progress full")
        value = 0
    end
    self.bar.value = value
end

function SecondScreen:onSlide(slider)
    self.marker:SetX(492 + slider.value * 296)
    if not slider:IsContinuous() then return end
    self.slides = (self.slides or 0) + 1
    -- A report now and then; the sprite follows every move.
    if self.slides % 10 == 1 then
        report(string.format("slider at %.2f", slider.value))
    end
end

function SecondScreen:onButton(button)
    report("button pressed")
end

function SecondScreen:scrollBy(rows)
    local most = ROW_COUNT - 5
    self.scroll = math.max(0, math.min(most, self.scroll + rows))
    self.view:ScrollTo(self.scroll * 40)
end

function SecondScreen:close()
    if not self.closing then
        self.closing = true
        print("second screen closed")
        io.stdout:flush()
        self:FadeOut()
    end
end

function SecondScreen:onKeyDown(key)
    if key == KEY_SPACE or key == KEY_ESCAPE then
        self:close()
        return true
    end
    if key == KEY_UP or key == KEY_DOWN then
        self:scrollBy(key == KEY_UP and -1 or 1)
        return true
    end
    return false
end
