// The demo's movie screen in a real window: an Xvfb server of its own, keys and clicks from
// xdotool. M opens the screen and the movie plays (its picture replaces the frame's black), P
// pauses and resumes it, a click stops it and goes back, and no media error is logged.

#include "WindowTestFixture.h"

#include <gtest/gtest.h>

// Last: Xlib's macros would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using gametest::readFile;

class MediaWindowTest : public gametest::WindowTestFixture {
protected:
    // The window's pixel (RGB).
    unsigned long pixel(int x, int y)
    {
        Display* d = XOpenDisplay(display.c_str());
        if (!d)
            return 0;
        unsigned long value = 0;
        if (XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
            value = XGetPixel(image, 0, 0) & 0xFFFFFFul;
            XDestroyImage(image);
        }
        XCloseDisplay(d);
        return value;
    }
};

TEST_F(MediaWindowTest, MKeyPlaysTheMoviePausesOnPAndAClickStopsIt)
{
    ASSERT_NO_FATAL_FAILURE(startDemo({}, "demo"));
    ASSERT_TRUE(outputHas("scene ready", 60)) << readFile(game.out);

    focus();
    xdotool("key m");
    ASSERT_TRUE(outputHas("movie started", 10)) << readFile(game.out) << readFile(game.err);
    // The movie's sky, top left of the picture (the frame there is black without it).
    pause(2.0);
    const unsigned long sky = pixel(260, 150);
    EXPECT_NE(sky, 0ul);
    EXPECT_NE(sky, 0xFFFFFFul);
    xdotool("key p");
    EXPECT_TRUE(outputHas("movie paused", 10)) << readFile(game.out);
    xdotool("key p");
    EXPECT_TRUE(outputHas("movie resumed", 10)) << readFile(game.out);
    clickAt(512, 360);
    EXPECT_TRUE(outputHas("movie stopped", 10)) << readFile(game.out);
    EXPECT_TRUE(outputHas("movie screen closed", 10)) << readFile(game.out);
    pause(1.0);
    EXPECT_EQ(quitWithEscape(), 0) << readFile(game.err);

    // Nothing about the movie or the sounds went wrong.
    for (const auto& entry : fs::recursive_directory_iterator(temp.path))
        if (entry.path().filename() == "Log.log") {
            const std::string log = readFile(entry.path());
            for (const char* word : {"movie", "Theora", "sound", "Cannot load"})
                EXPECT_EQ(log.find(word), std::string::npos) << log;
        }
}

}  // namespace
