#pragma once
// wf::TheoraVideoClip: the video clip over an Ogg file with a Theora stream (libogg for pages
// and packets, libtheora for headers and pictures).
//
// The first Theora stream of the file is played; every other logical stream is skipped. The
// input is read in 8192-byte pieces only as pages are needed, and decoding runs up to ten
// frames ahead of the caller. A caller that falls behind gets the newest due frame and the
// ones it missed are dropped.

#include "framework/media/OggStream.h"
#include "framework/media/VideoClip.h"
#include "framework/media/VideoFrame.h"
#include "platform/Pointer.h"
#include "platform/Stream.h"
#include "platform/String.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>
#include <deque>
#include <map>

namespace wf {

class TheoraVideoClip : public VideoClip {
public:
    // Pictures larger than this on either side are refused.
    static constexpr int MaxPictureSide = 4096;
    static constexpr std::size_t ReadAhead = 10;
    static constexpr int ReadChunk = 8192;

    // A new clip (count 1, owned by the caller) that has read the headers and decoded its
    // first frames. It keeps its own reference to input. hasSound is recorded only.
    static TheoraVideoClip* create(ph::IInputStream* input, bool hasSound);
    ~TheoraVideoClip() override;

    TheoraVideoClip(const TheoraVideoClip&) = delete;
    TheoraVideoClip& operator=(const TheoraVideoClip&) = delete;

    // A Theora stream with a usable header was found and its decoder is running.
    bool isValid() override;
    ph::Vector<int> size() override;
    bool isFinished() override;
    void decodeToBuffer(float time, unsigned char* dest, int pitchInPixels) override;
    ph::Pointer<ph::Data<unsigned int>> getFrame(float time) override;

    // Packs the picture region (offset pictureX, pictureY; width x height) of decoded planes
    // into width x height words. The chroma planes are subsampled as format says (4:2:0,
    // 4:2:2 or 4:4:4). False, and nothing written, when the region does not lie inside the
    // planes.
    static bool packYCbCr(const th_img_plane* planes, th_pixel_fmt format, int pictureX, int pictureY, int width,
                          int height, unsigned int* out);

    // What is wrong with the Theora stream that was found when it cannot be played, as the end
    // of a sentence about the stream ("has a frame rate of 25/0", "has a damaged setup
    // header"); empty when the clip is valid or the file has no Theora stream at all.
    const ph::string& streamFault() const { return fault; }

    // The number of frames decoded and not handed out yet.
    std::size_t queuedFrames() const { return frames.size(); }
    bool getHasSound() const { return hasSound; }
    // The stream's frame rate (0/0 without a stream).
    unsigned frameRateNumerator() const { return fpsNumerator; }
    unsigned frameRateDenominator() const { return fpsDenominator; }

private:
    TheoraVideoClip(ph::IInputStream* input, bool hasSound);

    bool readPage(ogg_page* page);
    bool nextPacket(OggStream* stream, ogg_packet* packet);
    void readHeaders();
    void readRemainingHeaders();
    static ph::string identificationFault(const ogg_packet& packet, int result);
    ph::string headerFault() const;
    void decodeFrame(ogg_packet* packet);
    void prefetch();
    ph::Pointer<VideoFrame> selectFrame(float time);
    void dropVideoStream(const ph::string& why);

    ph::Pointer<ph::IInputStream> input;
    ogg_sync_state sync;
    OggStream* videoStream = nullptr;
    std::map<int, ph::Pointer<OggStream>> streams;
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    th_ycbcr_buffer ycbcr = {};
    int width = 0;
    int height = 0;
    int pictureX = 0;
    int pictureY = 0;
    unsigned fpsNumerator = 0;
    unsigned fpsDenominator = 0;
    int nextFrameNumber = 0;
    long long lastFrameIndex = -1;
    std::deque<ph::Pointer<VideoFrame>> frames;
    // The picture packed last: a duplicate frame shows it again.
    ph::Pointer<VideoFrame> lastPacked;
    // Buffers for the frames; made once the picture size is known.
    ph::Pointer<VideoFramePool> framePool;
    bool hasSound = false;
    bool endOfStream = false;
    ph::string fault;
};

}  // namespace wf
