#include "framework/media/TheoraVideoClip.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wf {

namespace {

// Full-range (JFIF) YCbCr to RGB in fixed point with 6 fraction bits: one table per
// coefficient, indexed by the chroma byte.
struct ChromaTables {
    std::int16_t redFromCr[256];
    std::int16_t greenFromCb[256];
    std::int16_t greenFromCr[256];
    std::int16_t blueFromCb[256];

    ChromaTables()
    {
        for (int v = 0; v < 256; ++v) {
            // The cast truncates toward zero, after the half is added.
            redFromCr[v] = std::int16_t(int(1.402 * 64 * (v - 128) + 0.5));
            greenFromCb[v] = std::int16_t(int(-0.34414 * 64 * (v - 128) + 0.5));
            greenFromCr[v] = std::int16_t(int(-0.71414 * 64 * (v - 128) + 0.5));
            blueFromCb[v] = std::int16_t(int(1.772 * 64 * (v - 128) + 0.5));
        }
    }
};

const ChromaTables& chromaTables()
{
    static const ChromaTables tables;
    return tables;
}

inline unsigned char clampByte(int v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline unsigned word(unsigned char y, unsigned char cb, unsigned char cr)
{
    return unsigned(y) << 16 | unsigned(cb) << 8 | unsigned(cr);
}

// One row of luma with full-width chroma.
inline void packRowFull(const unsigned char* y, const unsigned char* cb, const unsigned char* cr, int width,
                        unsigned int* out)
{
    for (int x = 0; x < width; ++x)
        out[x] = word(y[x], cb[x], cr[x]);
}

// One row of luma with half-width chroma; firstX is the row's first column in the frame, so
// an odd offset starts in the middle of a chroma pair.
inline void packRowHalf(const unsigned char* y, const unsigned char* cb, const unsigned char* cr, int firstX,
                        int width, unsigned int* out)
{
    int x = 0;
    cb += firstX >> 1;
    cr += firstX >> 1;
    if (firstX & 1) {
        out[0] = word(y[0], *cb++, *cr++);
        x = 1;
    }
#if defined(__SSE2__)
    // Sixteen pixels at a time. The frame is read only when it is shown, ten frames later:
    // aligned rows bypass the cache so that they do not push out the decoder's pictures.
    const bool stream = (reinterpret_cast<std::uintptr_t>(out + x) & 15) == 0;
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= width; x += 16, cb += 8, cr += 8) {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
        const __m128i chroma = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)));
        const __m128i first = _mm_unpacklo_epi16(chroma, chroma);
        const __m128i second = _mm_unpackhi_epi16(chroma, chroma);
        const __m128i lumaLow = _mm_unpacklo_epi8(luma, zero);
        const __m128i lumaHigh = _mm_unpackhi_epi8(luma, zero);
        const __m128i words[4] = {_mm_unpacklo_epi16(first, lumaLow), _mm_unpackhi_epi16(first, lumaLow),
                                  _mm_unpacklo_epi16(second, lumaHigh), _mm_unpackhi_epi16(second, lumaHigh)};
        __m128i* dest = reinterpret_cast<__m128i*>(out + x);
        for (int k = 0; k < 4; ++k) {
            if (stream)
                _mm_stream_si128(dest + k, words[k]);
            else
                _mm_storeu_si128(dest + k, words[k]);
        }
    }
#endif
    // Pairs of pixels share one chroma sample.
    for (; x + 1 < width; x += 2) {
        const unsigned c = unsigned(*cb++) << 8 | unsigned(*cr++);
        out[x] = unsigned(y[x]) << 16 | c;
        out[x + 1] = unsigned(y[x + 1]) << 16 | c;
    }
    if (x < width)
        out[x] = word(y[x], *cb, *cr);
}

}  // namespace

TheoraVideoClip* TheoraVideoClip::create(ph::IInputStream* input, bool hasSound)
{
    return new TheoraVideoClip(input, hasSound);
}

TheoraVideoClip::TheoraVideoClip(ph::IInputStream* in, bool sound) : input(in), hasSound(sound)
{
    ogg_sync_init(&sync);
    th_info_init(&info);
    th_comment_init(&comment);
    if (!input)
        return;
    readHeaders();
    readRemainingHeaders();
}

TheoraVideoClip::~TheoraVideoClip()
{
    if (decoder)
        th_decode_free(decoder);
    if (setup)
        th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    videoStream = nullptr;
    streams.clear();
    ogg_sync_clear(&sync);
}

bool TheoraVideoClip::isValid()
{
    return videoStream != nullptr;
}

ph::Vector<int> TheoraVideoClip::size()
{
    return ph::Vector<int>(width, height);
}

bool TheoraVideoClip::isFinished()
{
    return endOfStream;
}

bool TheoraVideoClip::readPage(ogg_page* page)
{
    for (;;) {
        // 1: a page; 0: more data needed; -1: bytes skipped to find the next page.
        if (ogg_sync_pageout(&sync, page) == 1)
            return true;
        if (input->eof())
            return false;
        // Never ask for more than is left: some streams read nothing rather than a part.
        int want = ReadChunk;
        const int left = input->size() - input->tell();
        if (left >= 0 && left < want)
            want = left;
        if (want <= 0)
            return false;
        char* buffer = ogg_sync_buffer(&sync, want);
        if (!buffer)
            return false;
        const int got = input->read(buffer, want);
        if (got <= 0)
            return false;
        ogg_sync_wrote(&sync, got);
    }
}

bool TheoraVideoClip::nextPacket(OggStream* stream, ogg_packet* packet)
{
    for (;;) {
        const int result = stream->packetOut(packet);
        if (result == 1)
            return true;
        if (result < 0)
            continue;  // a hole in the data: the next call goes on after it
        ogg_page page;
        if (!readPage(&page))
            return false;
        auto found = streams.find(ogg_page_serialno(&page));
        if (found != streams.end())
            found->second->pageIn(&page);
    }
}

void TheoraVideoClip::readHeaders()
{
    ogg_page page;
    while (readPage(&page)) {
        if (!ogg_page_bos(&page)) {
            if (videoStream && ogg_page_serialno(&page) == videoStream->serial)
                videoStream->pageIn(&page);
            break;
        }
        ph::Pointer<OggStream> stream = ph::adopt(new OggStream(ogg_page_serialno(&page)));
        if (videoStream)
            continue;  // the first Theora stream is the one played
        th_info_clear(&info);
        th_info_init(&info);
        th_comment_clear(&comment);
        th_comment_init(&comment);
        if (setup) {
            th_setup_free(setup);
            setup = nullptr;
        }
        stream->pageIn(&page);
        ogg_packet packet;
        if (stream->packetOut(&packet) != 1)
            continue;
        const int result = th_decode_headerin(&info, &comment, &setup, &packet);
        if (result > 0) {
            stream->isTheora = true;
            videoStream = stream.get();
            streams[stream->serial] = stream;
        } else if (fault.empty()) {
            // A Theora identification header that the decoder refuses is still not a video
            // stream, but it is the one to tell about when no other one plays.
            fault = identificationFault(packet, result);
        }
    }
    if (!videoStream)
        return;
    fault.clear();
    const ph::string why = headerFault();
    if (!why.empty()) {
        dropVideoStream(why);
        return;
    }
    width = int(info.pic_width);
    height = int(info.pic_height);
    pictureX = int(info.pic_x);
    pictureY = int(info.pic_y);
    fpsNumerator = info.fps_numerator;
    fpsDenominator = info.fps_denominator;
    // At most 4096 x 4096: the word count fits its type.
    framePool = ph::adopt(new VideoFramePool(std::int32_t(std::int64_t(width) * height)));
}

ph::string TheoraVideoClip::identificationFault(const ogg_packet& packet, int result)
{
    // The identification header: 0x80 "theora", the version (3 bytes), frame and picture
    // sizes and offsets (12 bytes), then the frame rate as two big-endian 32-bit numbers.
    static const unsigned char magic[] = {0x80, 't', 'h', 'e', 'o', 'r', 'a'};
    const unsigned char* p = packet.packet;
    const long bytes = packet.bytes;
    if (result == TH_ENOTFORMAT || !p || bytes < long(sizeof magic) || std::memcmp(p, magic, sizeof magic) != 0)
        return ph::string();
    if (result == TH_EVERSION && bytes >= 10)
        return "has version " + std::to_string(p[7]) + "." + std::to_string(p[8]) + "." + std::to_string(p[9]) +
               ", which cannot be decoded";
    if (bytes >= 30) {
        const auto big32 = [p](int at) {
            return std::uint32_t(p[at]) << 24 | std::uint32_t(p[at + 1]) << 16 | std::uint32_t(p[at + 2]) << 8 |
                   std::uint32_t(p[at + 3]);
        };
        const std::uint32_t numerator = big32(22), denominator = big32(26);
        if (numerator == 0 || denominator == 0)
            return "has a frame rate of " + std::to_string(numerator) + "/" + std::to_string(denominator);
    }
    return "has a damaged identification header";
}

ph::string TheoraVideoClip::headerFault() const
{
    const auto sizeText = [](unsigned w, unsigned h) { return std::to_string(w) + "x" + std::to_string(h); };
    // A rate of n/0 has no frame period, and a picture size from the file must not decide how
    // much memory every frame takes.
    if (info.fps_numerator == 0 || info.fps_denominator == 0)
        return "has a frame rate of " + std::to_string(info.fps_numerator) + "/" + std::to_string(info.fps_denominator);
    if (info.pic_width == 0 || info.pic_height == 0)
        return "has an empty picture (" + sizeText(info.pic_width, info.pic_height) + ")";
    if (info.pic_width > unsigned(MaxPictureSide) || info.pic_height > unsigned(MaxPictureSide))
        return "has a picture of " + sizeText(info.pic_width, info.pic_height) + ", larger than " +
               sizeText(MaxPictureSide, MaxPictureSide);
    // The decoder allocates the whole coded frame: the picture, its offset (at most 255) and
    // the rounding to whole macroblocks, nothing more.
    const unsigned maxFrameSide = unsigned(MaxPictureSide) + 256 + 16;
    if (info.frame_width > maxFrameSide || info.frame_height > maxFrameSide)
        return "has a coded frame of " + sizeText(info.frame_width, info.frame_height) + " around a picture of " +
               sizeText(info.pic_width, info.pic_height);
    if (std::uint64_t(info.pic_x) + info.pic_width > info.frame_width ||
        std::uint64_t(info.pic_y) + info.pic_height > info.frame_height)
        return "has a picture that lies outside its coded frame";
    if (info.pixel_fmt != TH_PF_420 && info.pixel_fmt != TH_PF_422 && info.pixel_fmt != TH_PF_444)
        return "has an unknown pixel format";
    return ph::string();
}

void TheoraVideoClip::dropVideoStream(const ph::string& why)
{
    videoStream = nullptr;
    streams.clear();
    width = height = 0;
    pictureX = pictureY = 0;
    fpsNumerator = fpsDenominator = 0;
    fault = why;
}

void TheoraVideoClip::readRemainingHeaders()
{
    if (!videoStream)
        return;
    // The identification header has been read; the comment and the setup header follow.
    static const char* const headerNames[] = {"identification", "comment", "setup"};
    int headersRead = 1;
    ogg_packet packet;
    bool dataPacket = false;
    bool rejected = false;
    while (nextPacket(videoStream, &packet)) {
        const int result = th_decode_headerin(&info, &comment, &setup, &packet);
        if (result > 0) {
            ++headersRead;
            continue;
        }
        dataPacket = result == 0;
        rejected = result < 0;
        break;
    }
    decoder = th_decode_alloc(&info, setup);
    if (!decoder) {
        // Headers cut short or rejected: nothing could ever be decoded, so the file is not
        // playable rather than a movie that stays white.
        const char* header = headerNames[headersRead < 3 ? headersRead : 2];
        if (rejected)
            dropVideoStream(ph::string("has a damaged ") + header + " header");
        else if (headersRead < 3)
            dropVideoStream(ph::string("ends before its ") + header + " header");
        else
            dropVideoStream("has headers that the decoder refuses");
        return;
    }
    if (dataPacket)
        decodeFrame(&packet);
    prefetch();
}

void TheoraVideoClip::decodeFrame(ogg_packet* packet)
{
    if (!decoder)
        return;
    const int result = th_decode_packetin(decoder, packet, nullptr);
    if (result != 0 && result != TH_DUPFRAME)
        return;
    if (!framePool)
        return;
    if (result == TH_DUPFRAME && lastPacked) {
        // The same picture for one more frame period: the numbering keeps in step with time.
        ph::Pointer<VideoFrame> frame = ph::adopt(new VideoFrame(framePool.get(), nextFrameNumber++));
        std::memcpy(frame->data(), lastPacked->data(), std::size_t(framePool->words()) * sizeof(unsigned int));
        frames.push_back(frame);
        lastPacked = frame;
        return;
    }
    if (th_decode_ycbcr_out(decoder, ycbcr) != 0)
        return;
    ph::Pointer<VideoFrame> frame = ph::adopt(new VideoFrame(framePool.get(), nextFrameNumber));
    if (!packYCbCr(ycbcr, info.pixel_fmt, pictureX, pictureY, width, height, frame->data()))
        return;
    ++nextFrameNumber;
    frames.push_back(frame);
    lastPacked = frame;
}

bool TheoraVideoClip::packYCbCr(const th_img_plane* planes, th_pixel_fmt format, int px, int py, int w, int h,
                                unsigned int* out)
{
    if (!planes || !out || w <= 0 || h <= 0 || px < 0 || py < 0)
        return false;
    if (format != TH_PF_420 && format != TH_PF_422 && format != TH_PF_444)
        return false;
    const int xShift = (format & 1) ? 0 : 1;
    const int yShift = (format & 2) ? 0 : 1;
    for (int p = 0; p < 3; ++p)
        if (!planes[p].data)
            return false;
    if (std::int64_t(px) + w > planes[0].width || std::int64_t(py) + h > planes[0].height)
        return false;
    const int lastCx = (px + w - 1) >> xShift;
    const int lastCy = (py + h - 1) >> yShift;
    for (int p = 1; p < 3; ++p)
        if (lastCx >= planes[p].width || lastCy >= planes[p].height)
            return false;
    for (int y = 0; y < h; ++y) {
        // Strides may be negative (bottom-up buffers); rows are counted from the top.
        const unsigned char* luma = planes[0].data + std::ptrdiff_t(py + y) * planes[0].stride + px;
        const int cy = (py + y) >> yShift;
        const unsigned char* cb = planes[1].data + std::ptrdiff_t(cy) * planes[1].stride;
        const unsigned char* cr = planes[2].data + std::ptrdiff_t(cy) * planes[2].stride;
        unsigned int* row = out + std::size_t(y) * std::size_t(w);
        if (xShift)
            packRowHalf(luma, cb, cr, px, w, row);
        else
            packRowFull(luma, cb + px, cr + px, w, row);
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
    return true;
}

void TheoraVideoClip::prefetch()
{
    if (!videoStream || !decoder)
        return;
    while (frames.size() < ReadAhead && !endOfStream) {
        ogg_packet packet;
        if (nextPacket(videoStream, &packet))
            decodeFrame(&packet);
        else
            endOfStream = true;
    }
}

ph::Pointer<VideoFrame> TheoraVideoClip::selectFrame(float time)
{
    if (!videoStream || !decoder || fpsDenominator == 0)
        return nullptr;
    // Whole frame periods elapsed. Negative and NaN times count as the start; times beyond
    // the counter's range as its end.
    float product = float(fpsNumerator) * time;
    if (!(product > 0.0f))
        product = 0.0f;
    const double whole = std::floor(double(product));
    const std::uint64_t ticks = whole >= 4294967295.0 ? 4294967295ull : std::uint64_t(whole);
    const long long index = static_cast<long long>(ticks / fpsDenominator);
    if (index == 0 || index == lastFrameIndex)
        return nullptr;
    lastFrameIndex = index;
    ph::Pointer<VideoFrame> result;
    while (!frames.empty() && frames.front()->number <= index) {
        result = frames.front();
        frames.pop_front();
    }
    prefetch();
    return result;
}

ph::Pointer<ph::Data<unsigned int>> TheoraVideoClip::getFrame(float time)
{
    ph::Pointer<VideoFrame> frame = selectFrame(time);
    return ph::Pointer<ph::Data<unsigned int>>(frame.get());
}

void TheoraVideoClip::decodeToBuffer(float time, unsigned char* dest, int pitchInPixels)
{
    // The frame is consumed even when it cannot be written, as getFrame would.
    ph::Pointer<VideoFrame> frame = selectFrame(time);
    if (!frame || !dest || pitchInPixels < width)
        return;
    const ChromaTables& t = chromaTables();
    const unsigned int* src = frame->data();
    for (int y = 0; y < height; ++y) {
        unsigned char* px = dest + std::size_t(y) * std::size_t(pitchInPixels) * 4;
        for (int x = 0; x < width; ++x, px += 4) {
            const unsigned word = *src++;
            const int luma = int((word >> 16) & 0xFF);
            const int cb = int((word >> 8) & 0xFF);
            const int cr = int(word & 0xFF);
            px[0] = clampByte(luma + (t.blueFromCb[cb] >> 6));
            px[1] = clampByte(luma + ((t.greenFromCb[cb] + t.greenFromCr[cr]) >> 6));
            px[2] = clampByte(luma + (t.redFromCr[cr] >> 6));
        }
    }
}

}  // namespace wf
