#pragma once
// A sample source that decodes a sound file with libsndfile, as 16-bit frames. The file format
// is detected from the file's contents.
//
// Going back to the first frame reopens the file instead of seeking: libsndfile's Opus seek
// can spin for ever on a damaged file, and a fresh handle is always at the start. Seeks to
// other frames are refused where the decoder cannot do them safely; a seek that is refused or
// fails leaves the source at the end of what it can deliver, never at a frame it is not at.

#include "compat/audio/audiere.h"

#include <sndfile.h>

#include <atomic>
#include <cstdint>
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
    // The frame the next read delivers (within the int range).
    int getPosition() override;

    // True once a read failed with a decoding error (not merely at the end of the file), or
    // the file could not be opened again to rewind it.
    bool hasFailed() const { return failed.load(); }
    const std::string& path() const { return filePath; }
    // False for formats whose length is only an estimate (MPEG).
    bool lengthIsExact() const;
    // The most frames the file can really hold, judged from its size where its format allows
    // (a damaged header can announce far more); -1 when there is no such bound.
    std::int64_t mostFrames() const;

private:
    SndFileSource(SNDFILE* file, const SF_INFO& info, std::string path, std::int64_t bytes);
    ~SndFileSource() override;

    bool isOpus() const;
    // A fresh handle on the file, at its first frame; false (with an error record) when the
    // file cannot be opened again as the same sound.
    bool reopen();

    SNDFILE* file;
    const SF_INFO info;
    const std::string filePath;
    const std::int64_t fileBytes;
    std::atomic<bool> failed{false};
    std::int64_t position = 0;  // frames read since the first frame
    bool untouched = true;      // nothing read or sought since the handle was opened
    bool atEnd = false;         // a seek could not be done: reads deliver nothing
};

}  // namespace audiere::detail
