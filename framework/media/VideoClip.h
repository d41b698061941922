#pragma once
// wf::VideoClip: an abstract source of decoded movie frames, asked for the frame that belongs
// to a playback time. wf::TheoraVideoClip (TheoraVideoClip.h) implements it.

#include "platform/Data.h"
#include "platform/Pointer.h"
#include "platform/RefCounter.h"
#include "platform/Vector.h"

namespace wf {

class VideoClip : public ph::RefCounter {
public:
    // False when the input holds no playable video.
    virtual bool isValid() = 0;
    // Picture width and height; 0 x 0 without video.
    virtual ph::Vector<int> size() = 0;
    // True once the video has no more packets (queued frames may still be handed out).
    virtual bool isFinished() = 0;
    // As getFrame, but the frame is written into dest as BGRA pixels (the fourth byte of each
    // pixel is left alone), width pixels a row, rows pitchInPixels apart. Nothing is written
    // when no new frame is due.
    virtual void decodeToBuffer(float time, unsigned char* dest, int pitchInPixels) = 0;
    // The frame due at `time` seconds from the start when it differs from the last one
    // handed out, else null.
    virtual ph::Pointer<ph::Data<unsigned int>> getFrame(float time) = 0;
};

}  // namespace wf
