/*
 * Turns planar frames into an Ogg Theora file held in memory as one string, which writeFile can
 * then store. encodeOgg first sets up one libtheora encoder and one Ogg stream per video and
 * collects the header packets, then pages all headers, then encodes the frames index by index
 * across the streams. Packets go into an OggOut, and its flush appends the finished pages to the
 * shared string, so the order of the flush calls is the order of pages in the file.
 */
#include "tools/mediagen/TheoraEncoder.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

namespace mediagen {

namespace {

// Owns one logical Ogg stream. Copying is deleted because a second owner would clear the same
// libogg buffers again.
struct OggOut {
    explicit OggOut(int serial) { ogg_stream_init(&state, serial); }
    ~OggOut() { ogg_stream_clear(&state); }
    OggOut(const OggOut&) = delete;
    OggOut& operator=(const OggOut&) = delete;

    // The vector may die on return because ogg_stream_packetin copies the bytes into the stream
    // state. Nothing reaches the file until flush.
    void packet(std::vector<std::uint8_t> bytes, bool bos, std::int64_t granule, bool eos = false)
    {
        ogg_packet op = {};
        op.packet = bytes.data();
        op.bytes = long(bytes.size());
        op.b_o_s = bos ? 1 : 0;
        op.granulepos = granule;
        op.e_o_s = eos ? 1 : 0;
        op.packetno = packetNumber++;
        ogg_stream_packetin(&state, &op);
    }

    // Every packet given so far goes out, in as many pages as it takes.
    void flush(std::string& file)
    {
        // The page only points into the stream's own buffers, so header and body are appended
        // before the next libogg call can reuse them.
        ogg_page page;
        while (ogg_stream_flush(&state, &page) > 0) {
            file.append(reinterpret_cast<const char*>(page.header), std::size_t(page.header_len));
            file.append(reinterpret_cast<const char*>(page.body), std::size_t(page.body_len));
        }
    }

    ogg_stream_state state;
    // Runs on through headers and data: a video's three headers take 0 to 2, so its first frame
    // packet is number 3.
    std::int64_t packetNumber = 0;
};

struct EncoderDeleter {
    void operator()(th_enc_ctx* e) const { th_encode_free(e); }
};

// Copies the packet, since libtheora owns op.packet and may overwrite it at the next call that
// produces one.
std::vector<std::uint8_t> bytesOf(const ogg_packet& op)
{
    return std::vector<std::uint8_t>(op.packet, op.packet + op.bytes);
}

struct VideoOut {
    std::unique_ptr<th_enc_ctx, EncoderDeleter> encoder;
    std::unique_ptr<OggOut> ogg;
    std::vector<std::vector<std::uint8_t>> headers;
};

}  // namespace

// For a 32x32 picture at offset 0 in 4:2:0 this gives 1024 luma bytes and 256 in each chroma
// plane, stored without row padding.
Image makeImage(const VideoFormat& format, std::uint8_t y, std::uint8_t cb, std::uint8_t cr)
{
    Image image;
    image.width = format.frameWidth();
    image.height = format.frameHeight();
    image.chromaWidth = format.chromaWidth();
    image.chromaHeight = format.chromaHeight();
    image.y.assign(std::size_t(image.width) * image.height, y);
    image.cb.assign(std::size_t(image.chromaWidth) * image.chromaHeight, cb);
    image.cr.assign(std::size_t(image.chromaWidth) * image.chromaHeight, cr);
    return image;
}

std::string encodeOgg(const std::vector<Stream>& videoStreams, const FileLayout& layout, std::string* error)
{
    // Every failure returns the empty string, dropping pages already built; the unique_ptrs
    // release encoders and streams on the way out.
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return std::string();
    };
    std::vector<VideoOut> videos(videoStreams.size());
    for (std::size_t s = 0; s < videoStreams.size(); ++s) {
        const VideoFormat& f = videoStreams[s].format;
        th_info info;
        th_info_init(&info);
        // The frame size is the coded size, the pic size the visible part: a 100x50 picture at
        // offset 0 is coded as 112x64.
        info.frame_width = ogg_uint32_t(f.frameWidth());
        info.frame_height = ogg_uint32_t(f.frameHeight());
        info.pic_width = ogg_uint32_t(f.width);
        info.pic_height = ogg_uint32_t(f.height);
        info.pic_x = ogg_uint32_t(f.pictureX);
        info.pic_y = ogg_uint32_t(f.pictureY);
        info.colorspace = TH_CS_UNSPECIFIED;
        info.pixel_fmt = f.pixelFormat;
        // The encoder wants a valid rate; a header that says otherwise is made by editHeader.
        info.fps_numerator = ogg_uint32_t(f.fpsNumerator > 0 ? f.fpsNumerator : 25);
        info.fps_denominator = ogg_uint32_t(f.fpsDenominator > 0 ? f.fpsDenominator : 1);
        info.aspect_numerator = 1;
        info.aspect_denominator = 1;
        info.quality = f.quality;
        info.target_bitrate = 0;
        info.keyframe_granule_shift = 6;
        videos[s].encoder.reset(th_encode_alloc(&info));
        // The encoder keeps its own copy of the settings, so the info can be cleared even before
        // the result is checked.
        th_info_clear(&info);
        if (!videos[s].encoder)
            return fail("libtheora refuses the video format");
        bool duplicates = false;
        for (const Frame& frame : videoStreams[s].frames)
            duplicates = duplicates || frame.duplicates > 0;
        // Duplicates need a keyframe interval longer than their run.
        if (f.allKeyframes && !duplicates) {
            ogg_uint32_t every = 1;
            th_encode_ctl(videos[s].encoder.get(), TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &every, sizeof every);
        }
        th_comment comment;
        th_comment_init(&comment);
        ogg_packet op;
        // Each call yields one header until 0 is returned. All of them must be drained before the
        // first frame is submitted.
        while (th_encode_flushheader(videos[s].encoder.get(), &comment, &op) > 0)
            videos[s].headers.push_back(bytesOf(op));
        th_comment_clear(&comment);
        if (videos[s].headers.size() != 3)
            return fail("libtheora made no headers");
        // The edit changes only the copied bytes that go into the file; the encoder goes on
        // working with the settings it was given.
        if (videoStreams[s].editHeader)
            for (int h = 0; h < 3; ++h)
                videoStreams[s].editHeader(h, videos[s].headers[std::size_t(h)]);
        // Serial numbers tell the logical streams apart, so they must differ: videos count up from
        // 0x1000, the other stream has 0x77.
        videos[s].ogg = std::make_unique<OggOut>(int(0x1000 + s));
    }

    std::string file;
    std::unique_ptr<OggOut> other;
    if (layout.otherStreamFirst) {
        other = std::make_unique<OggOut>(0x77);
        std::vector<std::uint8_t> id = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
        id.resize(30, 0x11);
        other->packet(id, true, 0);
        other->flush(file);
    }
    // Every stream begins before any stream's other pages.
    for (VideoOut& v : videos) {
        // Flushing at once puts the first header alone on its page, as the Ogg mapping of Theora
        // requires.
        v.ogg->packet(v.headers[0], true, 0);
        v.ogg->flush(file);
    }
    if (other) {
        std::vector<std::uint8_t> setup = {0x03, 'v', 'o', 'r', 'b', 'i', 's'};
        setup.resize(60, 0x22);
        other->packet(setup, false, 0);
        other->flush(file);
    }
    // The flush after the remaining two headers makes the frame data start on a fresh page.
    for (VideoOut& v : videos) {
        v.ogg->packet(v.headers[1], false, 0);
        v.ogg->packet(v.headers[2], false, 0);
        v.ogg->flush(file);
    }

    // Streams may differ in length. With 3 and 5 frames the loop runs five times and the shorter
    // stream is skipped in the last two.
    std::size_t longest = 0;
    for (const Stream& s : videoStreams)
        longest = std::max(longest, s.frames.size());
    for (std::size_t i = 0; i < longest; ++i) {
        if (other) {
            // The fill is the low byte of the index, so it starts again at 0 for index 256. The
            // granule position rises by 1024 a packet.
            std::vector<std::uint8_t> audio(200, std::uint8_t(i));
            other->packet(audio, false, std::int64_t(i) * 1024);
            other->flush(file);
        }
        for (std::size_t s = 0; s < videos.size(); ++s) {
            if (i >= videoStreams[s].frames.size())
                continue;
            const Frame& frame = videoStreams[s].frames[i];
            const VideoFormat& f = videoStreams[s].format;
            // A working copy, because libtheora's plane struct takes non-const pointers while the
            // caller's streams are const. Each plane vector must hold width times height bytes, as
            // makeImage arranges; the check below compares only the dimensions.
            Image image = frame.image;
            if (image.width != f.frameWidth() || image.height != f.frameHeight() ||
                image.chromaWidth != f.chromaWidth() || image.chromaHeight != f.chromaHeight())
                return fail("a frame does not have the coded frame size");
            th_ycbcr_buffer buffer;
            std::uint8_t* planes[3] = {image.y.data(), image.cb.data(), image.cr.data()};
            for (int p = 0; p < 3; ++p) {
                buffer[p].width = p == 0 ? image.width : image.chromaWidth;
                buffer[p].height = p == 0 ? image.height : image.chromaHeight;
                // Rows are packed, so the distance between rows equals the plane width.
                buffer[p].stride = buffer[p].width;
                buffer[p].data = planes[p];
            }
            th_enc_ctx* enc = videos[s].encoder.get();
            // The count applies to the next submitted frame only, so it has to be set before
            // th_encode_ycbcr_in and again for each frame that wants repeats.
            if (frame.duplicates > 0) {
                int dups = frame.duplicates;
                th_encode_ctl(enc, TH_ENCCTL_SET_DUP_COUNT, &dups, sizeof dups);
            }
            if (th_encode_ycbcr_in(enc, buffer) != 0)
                return fail("libtheora refuses a frame");
            ogg_packet op;
            // Telling the encoder which frame is last lets it mark the final packet as end of
            // stream. A frame with 2 duplicates yields three packets here, and the loop must take
            // them all before the next frame goes in.
            const bool last = i + 1 == videoStreams[s].frames.size();
            while (th_encode_packetout(enc, last ? 1 : 0, &op) > 0)
                videos[s].ogg->packet(bytesOf(op), false, op.granulepos, op.e_o_s != 0);
            // Flushing per frame keeps the streams interleaved in the file, at the cost of at
            // least one page per frame.
            videos[s].ogg->flush(file);
        }
    }
    return file;
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps newline bytes in the data unchanged on Windows. If the open fails, the
    // stream is already in a failed state, the write does nothing and the result is false.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace mediagen
