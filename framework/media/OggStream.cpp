/*
 * Feeds pages into one libogg stream state and takes packets out, keeping the latest result in
 * lastResult for the caller to inspect.
 */
#include "framework/media/OggStream.h"

namespace wf {

OggStream::OggStream(int streamSerial) : serial(streamSerial)
{
    lastResult = ogg_stream_init(&state, streamSerial);
}

OggStream::~OggStream()
{
    ogg_stream_clear(&state);
}

int OggStream::pageIn(ogg_page* page)
{
    lastResult = ogg_stream_pagein(&state, page);
    return lastResult;
}

int OggStream::packetOut(ogg_packet* packet)
{
    lastResult = ogg_stream_packetout(&state, packet);
    return lastResult;
}

}  // namespace wf
