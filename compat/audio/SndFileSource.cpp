#include "compat/audio/SndFileSource.h"

#include "platform/LogRecord.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace audiere::detail {

namespace {

// libsndfile's Opus seek decodes from the page before the target and counts the 48 kHz ticks
// it still has to skip in an int: 2^31 ticks or more and it spins for ever. Seeks stay this far
// below that, leaving room for the largest pre-skip and the pre-roll it adds.
constexpr std::int64_t OpusSeekTicks = (std::int64_t(1) << 31) - 65536 - 3840;

// An Opus packet takes at least a byte and lasts at most 120 ms.
constexpr std::int64_t OpusMostMillisecondsPerByte = 120;

// libsndfile quietly shortens a RIFF/AIFF data chunk that the file cuts off; its log says so
// with "data : <announced> (should be <present>)". Such a file lost the end of its sound.
bool dataChunkIsCut(SNDFILE* file)
{
    std::vector<char> log(8192);
    sf_command(file, SFC_GET_LOG_INFO, log.data(), int(log.size()));
    log.back() = 0;
    // Walks the log line by line; the last line may lack a newline, which ends the loop through
    // the null pointer.
    for (const char* line = log.data(); line && *line;) {
        const char* end = std::strchr(line, '\n');
        std::string text(line, end ? std::size_t(end - line) : std::strlen(line));
        if ((text.rfind("data", 0) == 0 || text.rfind("SSND", 0) == 0) &&
            text.find("(should be") != std::string::npos) {
            unsigned long long announced = 0, present = 0;
            std::size_t colon = text.find(':');
            std::size_t should = text.find("(should be");
            if (colon != std::string::npos &&
                std::sscanf(text.c_str() + colon + 1, "%llu", &announced) == 1 &&
                std::sscanf(text.c_str() + should + 10, "%llu", &present) == 1 && present < announced)
                return true;
        }
        line = end ? end + 1 : nullptr;
    }
    return false;
}

}  // namespace

SndFileSource* SndFileSource::open(const char* path)
{
    if (!path || !*path) {
        PH_LOG(ph::LogError) << "Cannot open sound file: no file name given";
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file) {
        PH_LOG(ph::LogError) << "Cannot open sound file \"" << path << "\": " << sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        PH_LOG(ph::LogError) << "Cannot open sound file \"" << path << "\": bad format ("
                                 << info.channels << " channels, " << info.samplerate << " Hz)";
        sf_close(file);
        return nullptr;
    }
    if (dataChunkIsCut(file)) {
        PH_LOG(ph::LogError) << "Cannot open sound file \"" << path << "\": the file is truncated";
        sf_close(file);
        return nullptr;
    }
    std::error_code ec;
    auto bytes = std::filesystem::file_size(path, ec);
    return new SndFileSource(file, info, path, ec ? -1 : std::int64_t(bytes));
}

bool SndFileSource::lengthIsExact() const
{
    return (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;
}

bool SndFileSource::isOpus() const
{
    return (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS;
}

std::int64_t SndFileSource::mostFrames() const
{
    if (!isOpus() || fileBytes < 0)
        return -1;
    return fileBytes * OpusMostMillisecondsPerByte * info.samplerate / 1000;
}

SndFileSource::SndFileSource(SNDFILE* f, const SF_INFO& i, std::string p, std::int64_t bytes)
    : file(f), info(i), filePath(std::move(p)), fileBytes(bytes)
{
}

SndFileSource::~SndFileSource()
{
    sf_close(file);
}

void SndFileSource::getFormat(int& channelCount, int& sampleRate, SampleFormat& sampleFormat)
{
    channelCount = info.channels;
    sampleRate = info.samplerate;
    sampleFormat = SF_S16;
}

int SndFileSource::read(int frameCount, void* buffer)
{
    if (frameCount <= 0 || atEnd)
        return 0;
    untouched = false;
    sf_count_t got = sf_readf_short(file, static_cast<short*>(buffer), frameCount);
    if (got < frameCount) {
        int code = sf_error(file);
        if (code != SF_ERR_NO_ERROR) {
            if (!failed.exchange(true)) {
                PH_LOG(ph::LogError) << "Error decoding sound file \"" << filePath << "\": "
                                     << sf_error_number(code);
            }
        }
    }
    if (got <= 0)
        return 0;
    position += got;
    return int(got);
}

bool SndFileSource::reopen()
{
    SF_INFO fresh{};
    SNDFILE* again = sf_open(filePath.c_str(), SFM_READ, &fresh);
    if (!again || fresh.channels != info.channels || fresh.samplerate != info.samplerate) {
        if (again)
            sf_close(again);
        if (!failed.exchange(true)) {
            PH_LOG(ph::LogError) << "Cannot rewind sound file \"" << filePath << "\": it cannot be opened again";
        }
        atEnd = true;
        return false;
    }
    sf_close(file);
    file = again;
    position = 0;
    untouched = true;
    atEnd = false;
    failed = false;
    return true;
}

void SndFileSource::reset()
{
    // A handle that has not been read yet is still at the first frame.
    if (untouched && !atEnd)
        return;
    reopen();
}

bool SndFileSource::isSeekable()
{
    return info.seekable != 0;
}

int SndFileSource::getLength()
{
    if (info.frames <= 0)
        return 0;
    // libsndfile counts frames in 64 bits, so longer files report INT_MAX and do not overflow.
    return info.frames > INT_MAX ? INT_MAX : int(info.frames);
}

void SndFileSource::setPosition(int target)
{
    if (!info.seekable)
        return;
    if (target <= 0) {
        reset();
        return;
    }
    if (isOpus() && std::int64_t(target) * (48000 / std::max(1, info.samplerate)) >= OpusSeekTicks) {
        PH_LOG(ph::LogWarning) << "Cannot seek sound file \"" << filePath << "\" to frame " << target
                               << ": too far for its decoder";
        atEnd = true;
        return;
    }
    untouched = false;
    sf_count_t reached = sf_seek(file, target, SEEK_SET);
    if (reached == target) {
        position = target;
        atEnd = false;
        failed = false;
        return;
    }
    PH_LOG(ph::LogWarning) << "Cannot seek sound file \"" << filePath << "\" to frame " << target
                           << ": its sound ends before it";
    if (reached >= 0) {
        // The decoder stopped where the data ends.
        position = reached;
        atEnd = true;
        return;
    }
    // Nobody knows where the decoder stands now: start again, with nothing more to deliver
    // until the next rewind or seek.
    if (reopen())
        atEnd = true;
}

int SndFileSource::getPosition()
{
    return int(std::clamp<std::int64_t>(position, 0, INT_MAX));
}

}  // namespace audiere::detail
