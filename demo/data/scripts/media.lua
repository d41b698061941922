-- Sound and movies in the demo: music and an ambient loop under the first screen, and a movie
-- screen (the M key on the first screen) that plays a movie with its sound beside it. P pauses
-- and resumes the movie, a click stops it (a voice line answers) and goes back, and so does
-- Escape. The console command "volume" shows and changes the four channel volumes.
--
-- The movie and the sounds are made by the build (tools/mediagen), like the textures.

local TEX = "data/textures/"
local SOUNDS = "data/sounds/"
local MOVIE = "data/movies/demo.ogv"
local KEY_ESCAPE, KEY_P = 27, 80

local audio = nil
local ambientOn = false

-- The ambient loop: an Ambient-channel track plays once when started, so a short timer starts
-- it again whenever it has come to its end.
local function keepAmbient()
    if ambientOn and not audio:IsAmbientPlaying("wind") then
        audio:resumeAmbient("wind")
    end
end

local function setBackgroundSound(on)
    ambientOn = on
    if on then
        audio:resumeMusic("theme")
        audio:resumeAmbient("wind")
    else
        audio:pauseMusic("theme")
        audio:pauseAmbient("wind")
    end
end

----------------------------------------------------------------------------------------------
-- The console command: "volume" lists the channel volumes, "volume <channel> <0-100>" sets one.

local CHANNELS = {
    sound = { GetSoundVolume, SetSoundVolume },
    music = { GetMusicVolume, SetMusicVolume },
    voice = { GetVoiceVolume, SetVoiceVolume },
    ambient = { GetAmbientVolume, SetAmbientVolume },
}
local CHANNEL_ORDER = { "sound", "music", "voice", "ambient" }

local function percent(v)
    return tostring(math.floor(v * 100 + 0.5))
end

local function listVolumes()
    local parts = {}
    for _, name in ipairs(CHANNEL_ORDER) do
        parts[#parts + 1] = name .. " " .. percent(CHANNELS[name][1]())
    end
    return "volumes: " .. table.concat(parts, ", ")
end

ConsoleCommands.volume = function(words)
    if not words[2] then
        return listVolumes()
    end
    local channel = CHANNELS[words[2]]
    local value = tonumber(words[3] or "")
    if not channel or not value then
        return "usage: volume [sound|music|voice|ambient] [0-100]"
    end
    channel[2](value / 100)
    return words[2] .. " volume " .. percent(channel[1]())
end

----------------------------------------------------------------------------------------------
-- The movie screen.

class 'MovieScreen' (Screen)

function MovieScreen:__init()
    Screen.__init(self, "MovieScreen")
    self:CreateObject("backdrop", CreateAnimation(TEX .. "movie_backdrop.png", 0, 0, 1024, 768, 1, 0),
        512, 384, -10, 0, 1, 1)
    self:CreateObject("help", CreateAnimation(TEX .. "movie_help.png", 0, 0, 900, 70, 1, 0),
        512, 690, 5, 0, 1, 1)
    -- CreateMovie hands its reference to nobody: the screen takes one, then ours is given up.
    self.movie = CreateMovie()
    self.movie:SetName("movie")
    self.movie:SetXY(512, 360)
    self.movie:SetScale(2)
    -- Clicks go through to the backdrop, whose responder is the screen.
    self.movie:SetIgnoresMouse(true)
    self:Add(self.movie)
    self.movie:Release()
end

function MovieScreen:onEnter() return true end

function MovieScreen:start()
    setBackgroundSound(false)
    self.movie:PlayMovie(MOVIE, SOUNDS .. "movie.wav")
    print("movie started")
    io.stdout:flush()
end

function MovieScreen:togglePause()
    if not self.movie:IsPlaying() then return end
    if self.movie:IsPaused() then
        self.movie:Go()
        print("movie resumed")
    else
        self.movie:Stop()
        print("movie paused")
    end
    io.stdout:flush()
end

function MovieScreen:close()
    if self.closing then return end
    self.closing = true
    self.movie:StopMovie()
    setBackgroundSound(true)
    print("movie screen closed")
    io.stdout:flush()
    self:FadeOut()
end

function MovieScreen:onLeftMouseDown(x, y)
    if not isTopScreen(self) then return false end
    if self.movie:IsPlaying() then
        audio:PlayVoice("line", false)
        print("movie stopped")
    end
    self:close()
    return true
end

function MovieScreen:onKeyDown(key)
    if key == KEY_P then
        self:togglePause()
        return true
    end
    if key == KEY_ESCAPE then
        self:close()
        return true
    end
    return false
end

function openMovieScreen()
    local screen = CreateScreen("MovieScreen")
    APP:getMainScreenStack():Push(screen)
    screen:FadeIn()
    print("movie screen opened")
    io.stdout:flush()
    screen:start()
end

----------------------------------------------------------------------------------------------
-- Called once the first screen stands: loads the demo's sounds and starts the music and the
-- ambient loop. Without a sound device every load fails quietly and the demo runs silent.

function startMedia(screen)
    audio = GetAudioManager()
    LoadMusic("theme", SOUNDS .. "music.wav")
    LoadAmbient("wind", SOUNDS .. "ambient.wav")
    LoadVoice("line", SOUNDS .. "voice.wav")
    Console:RegisterCommand("volume")
    SetAmbientVolume(0.6)
    audio:PlayMusic("theme", true)
    ambientOn = true
    audio:resumeAmbient("wind")
    local loop = CreateTimer(0.05, keepAmbient)
    loop.cyclic = true
    screen:Add(loop)
end
