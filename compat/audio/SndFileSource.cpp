/*
 * Reads sound files through libsndfile and hands them out as interleaved 16-bit frames. open()
 * checks the file, its format and its log for a cut-off data chunk before it creates the object,
 * which then owns the handle until destruction. Reading and seeking share the handle's single
 * position, so callers must not use one source from two threads at once.
 */
#include "compat/audio/SndFileSource.h"

#include "platform/LogRecord.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace audiere::detail {

namespace {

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
        // There is no handle after a failed open, and sf_strerror(nullptr) reports the error of
        // the last sf_open.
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
    return new SndFileSource(file, info, path);
}

bool SndFileSource::lengthIsExact() const
{
    return (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;
}

SndFileSource::SndFileSource(SNDFILE* f, const SF_INFO& i, std::string p)
    : file(f), info(i), filePath(std::move(p))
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
    if (frameCount <= 0)
        return 0;
    sf_count_t got = sf_readf_short(file, static_cast<short*>(buffer), frameCount);
    // A short read is normal at the end of the file; only the error code tells a decoding failure
    // from it.
    if (got < frameCount) {
        int code = sf_error(file);
        if (code != SF_ERR_NO_ERROR) {
            // exchange() lets the first failure through to the log and keeps repeated reads quiet
            // until a successful seek clears the flag.
            if (!failed.exchange(true))
                PH_LOG(ph::LogError) << "Error decoding sound file \"" << filePath << "\": "
                                                               << sf_error_number(code);
        }
    }
    return got > 0 ? int(got) : 0;
}

void SndFileSource::reset()
{
    setPosition(0);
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

void SndFileSource::setPosition(int position)
{
    if (!info.seekable)
        return;
    if (position < 0)
        position = 0;
    if (sf_seek(file, position, SEEK_SET) >= 0)
        failed = false;
}

int SndFileSource::getPosition()
{
    // Moving by 0 from the current place changes nothing and returns the position.
    sf_count_t p = sf_seek(file, 0, SEEK_CUR);
    return p < 0 ? 0 : (p > INT_MAX ? INT_MAX : int(p));
}

}  // namespace audiere::detail
