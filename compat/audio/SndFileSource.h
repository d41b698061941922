#pragma once
// A sample source that decodes a sound file with libsndfile, as 16-bit frames. The file format
// is detected from the file's contents.

#include "compat/audio/audiere.h"

#include <sndfile.h>

#include <atomic>
#include <string>

namespace audiere::detail {

class SndFileSource : public RefImplementation<SampleSource> {
public:
    // Null, with an error record, when the file cannot be opened as a sound.
    static SndFileSource* open(const char* path);

    void getFormat(int& channelCount, int& sampleRate, SampleFormat& sampleFormat) override;
    int read(int frameCount, void* buffer) override;
    void reset() override;
    bool isSeekable() override;
    int getLength() override;
    void setPosition(int position) override;
    int getPosition() override;

    // True once a read failed with a decoding error (not merely at the end of the file).
    bool hasFailed() const { return failed.load(); }
    const std::string& path() const { return filePath; }
    // False for formats whose length is only an estimate (MPEG).
    bool lengthIsExact() const;

private:
    SndFileSource(SNDFILE* file, const SF_INFO& info, std::string path);
    ~SndFileSource() override;

    SNDFILE* file;
    SF_INFO info;
    std::string filePath;
    std::atomic<bool> failed{false};
};

}  // namespace audiere::detail
