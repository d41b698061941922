#pragma once
// The picture of the demo movie: four seconds at 25 frames per second, 320 x 240. A ball
// crosses a dusk gradient, and the frame flashes at every whole second, in step with the
// chimes of its sound.

#include "tools/mediagen/TheoraEncoder.h"

namespace mediagen {

Stream demoMovie();

// A busy 1024 x 768 clip for measuring decoding: moving gradients, stripes and blocks.
Stream benchmarkClip(int frames);

}  // namespace mediagen
