// mediagen: writes the demo game's movie and sounds into a game folder:
//   data/movies/demo.ogv   the movie (Ogg Theora, made by our encoder)
//   data/sounds/movie.wav  its sound
//   data/sounds/music.wav, ambient.wav, voice.wav
// The build runs it when it assembles the demo game folder, so no media is kept in the
// repository.

#include "tools/mediagen/DemoMovie.h"
#include "tools/mediagen/SoundSynth.h"
#include "tools/mediagen/TheoraEncoder.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mediagen <game folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    std::error_code ec;
    fs::create_directories(root / "data/movies", ec);
    fs::create_directories(root / "data/sounds", ec);

    std::string error;
    const std::string movie = mediagen::encodeOgg(mediagen::demoMovie(), &error);
    if (movie.empty() || !mediagen::writeFile((root / "data/movies/demo.ogv").string(), movie)) {
        std::fprintf(stderr, "mediagen: cannot write the movie: %s\n", error.c_str());
        return 1;
    }
    const struct {
        const char* name;
        std::vector<float> (*make)();
    } sounds[] = {
        {"movie.wav", &mediagen::synthMovieSound},
        {"music.wav", &mediagen::synthMusic},
        {"ambient.wav", &mediagen::synthAmbient},
        {"voice.wav", &mediagen::synthVoice},
    };
    for (const auto& s : sounds) {
        if (!mediagen::writeWav((root / "data/sounds" / s.name).string(), s.make())) {
            std::fprintf(stderr, "mediagen: cannot write %s\n", s.name);
            return 1;
        }
    }
    return 0;
}
