#pragma once
// Sound fixtures for the audio tests: files written with libsndfile whose samples encode the
// frame index, a temporary folder for them, and a capture of the log's error records.

#include <log4cplus/appender.h>
#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>

#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace audiotest {

// Frame i of a ramp: the left (or only) channel holds rampValue(i), the right one its negation.
inline std::int16_t rampValue(long i) { return std::int16_t(i % 30000 + 1); }

// The output sample a ramp value gives at full volume.
inline float level(long value) { return float(value) / 32768.0f; }

inline void writeFile(const std::string& path, int format, int channels, int rate,
                      const std::vector<std::int16_t>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        std::abort();
    }
    sf_writef_short(f, samples.data(), sf_count_t(samples.size() / channels));
    sf_close(f);
}

inline std::vector<std::int16_t> ramp(long frames, int channels)
{
    std::vector<std::int16_t> s;
    s.reserve(std::size_t(frames) * channels);
    for (long i = 0; i < frames; ++i) {
        s.push_back(rampValue(i));
        if (channels > 1)
            s.push_back(std::int16_t(-rampValue(i)));
        for (int c = 2; c < channels; ++c)
            s.push_back(0);
    }
    return s;
}

inline void writeRamp(const std::string& path, long frames, int channels = 1, int rate = 44100,
                      int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
{
    writeFile(path, format, channels, rate, ramp(frames, channels));
}

inline void writeConstant(const std::string& path, long frames, std::int16_t value, int rate = 44100)
{
    writeFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, rate,
              std::vector<std::int16_t>(std::size_t(frames), value));
}

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/halvex-audio-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Collects the messages of the records that reach the root logger while it lives.
class LogCapture {
public:
    LogCapture() : appender(new Appender(*this))
    {
        log4cplus::Logger::getRoot().addAppender(appender);
    }
    ~LogCapture() { log4cplus::Logger::getRoot().removeAppender(appender); }

    std::vector<std::string> errors()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return errorMessages;
    }
    bool contains(const std::string& text)
    {
        for (const auto& m : errors())
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    class Appender : public log4cplus::Appender {
    public:
        explicit Appender(LogCapture& c) : capture(c) {}
        ~Appender() override { destructorImpl(); }
        void close() override {}

    protected:
        void append(const log4cplus::spi::InternalLoggingEvent& event) override
        {
            if (event.getLogLevel() < log4cplus::ERROR_LOG_LEVEL)
                return;
            std::lock_guard<std::mutex> lock(capture.mutex);
            capture.errorMessages.push_back(event.getMessage());
        }

    private:
        LogCapture& capture;
    };

    std::mutex mutex;
    std::vector<std::string> errorMessages;
    log4cplus::SharedAppenderPtr appender;
};

}  // namespace audiotest
