#pragma once
// wf::OggStream: one logical bitstream of an Ogg file (libogg's stream state for one serial).

#include "platform/RefCounter.h"

#include <ogg/ogg.h>

namespace wf {

class OggStream : public ph::RefCounter {
public:
    explicit OggStream(int streamSerial);
    ~OggStream() override;

    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // ogg_stream_pagein; the result is kept in lastResult.
    int pageIn(ogg_page* page);
    // ogg_stream_packetout: 1 with a packet, 0 when more data is needed, -1 for a hole.
    int packetOut(ogg_packet* packet);

    int serial = 0;
    int lastResult = 0;
    ogg_stream_state state;
    bool isTheora = false;
};

}  // namespace wf
