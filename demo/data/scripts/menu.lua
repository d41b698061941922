-- The main screen's menu: a panel with the visit counter and three image buttons (state
-- frames, a caption, a sound when the mouse enters and when they are clicked, a pulse when the
-- mouse enters), and the player's profile, which counts the visits.

local BUTTON = "data/textures/gui/button.png"
local PROFILE = "demo_profile.sav"
local PROFILE_TAG = "halvex-demo"

-- Visits so far, this one included (StartApplication counts it).
VISITS = 1

-- The visits that the profile holds, or nil when there is none or when its checksum says it is
-- damaged; the second result tells whether there was a profile at all.
local function readProfile()
    local reader = CreateProfileDeserializer(PROFILE)
    if reader == nil then
        return nil, false
    end
    local visits = nil
    if reader:testCheckSum() and reader:ReadString() == PROFILE_TAG then
        visits = reader:ReadNumber()
    end
    reader:Release()
    return visits, true
end

-- The number of earlier visits kept in the profile: 0 without a profile, or when its checksum
-- says it is damaged.
function loadVisits()
    local visits, found = readProfile()
    if visits == nil then
        if found then
            print("profile ignored: it is damaged")
        end
        return 0
    end
    return visits
end

-- True when the profile now holds the visits. The writes do not say whether their bytes went
-- through, and a save that fails leaves the former profile in place, so the profile is read
-- back to tell.
function saveVisits(visits)
    local writer = CreateProfileSerializer(PROFILE)
    writer:WriteString(PROFILE_TAG)
    writer:WriteNumber(visits)
    -- Releasing the writer finishes the file and appends its checksum.
    writer:Release()
    return readProfile() == visits
end

-- The buttons' sounds, when the program plays sounds for scripts.
if LoadSound then
    LoadSound("click", "data/sounds/click.wav")
    LoadSound("hover", "data/sounds/hover.wav")
end

function MainScreen:buildMenu()
    self.menuButtons = {}
    self.pulses = {}
    local panel = CreateSimplePanelTextured("menu", 720, 112, "data/textures/gui/menu_panel.png")
    panel:SetXY(152, 160)
    -- Clicks on the panel itself go on to the screen.
    panel:SetEnabled(false)
    self:Add(panel)

    local visits = CreateSimpleLabel("visits")
    visits:SetText("Visit " .. VISITS .. "\nC: credits")
    visits:SetTextAlignment("left", "center")
    visits:SetTextColor(255, 220, 230, 255)
    visits:SetXY(28, 56)
    visits:SetEnabled(false)
    panel:Add(visits)

    self:addMenuButton(panel, "credits", "Credits", 300, "onMenuCredits")
    self:addMenuButton(panel, "message", "Message", 455, "onMenuMessage")
    self:addMenuButton(panel, "quit", "Quit", 610, "onMenuQuit")
end

function MainScreen:addMenuButton(panel, name, caption, x, method)
    local button = CreateSimpleButton(name, BUTTON)
    button:SetXY(x, 56)
    local label = button:GetCaption()
    label:SetText(caption)
    label:SetTextAlignment("center", "center")
    label:SetTextColor(255, 255, 255, 255)
    label:SetVisible(true)
    button:SetActionSound("click")
    button:SetMouseOverSound("hover")
    -- The button keeps the effect; the table keeps the script's own handle on it.
    local pulse = PulsatingEffect(0.12, 0.3, 2, false)
    button:SetEffect("hover", pulse)
    self.pulses[name] = pulse
    button:SetAction(method, self)
    panel:Add(button)
    self.menuButtons[name] = button
end

-- The menu buttons pulse when the mouse comes onto them: the screen tells the button, whose
-- effect listens for the event.
function MainScreen:trackMenuHover()
    local under = self:GetElementUnderMouse()
    local name = under and under:GetName() or nil
    if name == self.hovered then
        return
    end
    self.hovered = name
    local button = name and self.menuButtons[name]
    if button then
        button:dispatchEvent(Event("hover"):Autorelease())
    end
end

function MainScreen:onMenuCredits(button)
    if not isTopScreen(self) then return end
    openCreditsScreen()
end

function MainScreen:onMenuMessage(button)
    if not isTopScreen(self) then return end
    APP:DisplayMessage("A message", "Shown on the game's own message screen.\nClick to close it.")
    print("message box shown")
    io.stdout:flush()
end

function MainScreen:onMenuQuit(button)
    if not isTopScreen(self) then return end
    APP:PerformExit()
end
