#pragma once
// The sounds the devices play: a whole sound decoded into memory, or a stream decoded ahead
// while it plays.

#include "compat/audio/Device.h"
#include "compat/audio/Mixer.h"
#include "compat/audio/audiere.h"

#include <memory>

namespace audiere::detail {

class Sound : public RefImplementation<OutputStream> {
public:
    // Null, with an error record, when the source cannot be played.
    static Sound* open(DeviceCore& device, SampleSource* source, bool streaming);

    void play() override;
    void stop() override;
    bool isPlaying() override;
    void reset() override;
    void setRepeat(bool repeat) override;
    bool getRepeat() override;
    void setVolume(float volume) override;
    float getVolume() override;
    bool isSeekable() override;
    int getLength() override;
    void setPosition(int position) override;
    int getPosition() override;

private:
    Sound(std::shared_ptr<Mixer> mixer, std::shared_ptr<Voice> voice);
    ~Sound() override;

    std::shared_ptr<Mixer> mixer;
    std::shared_ptr<Voice> voice;
};

}  // namespace audiere::detail
