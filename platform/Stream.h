#pragma once
// Byte streams: reference-counted readers and writers, and the helpers of the profile format.
//
// Profile format (little-endian, no header, no type tags; items are read back in the order they
// were written):
//   number   4 bytes, IEEE 754 single-precision float
//   string   4-byte signed byte length L, then L bytes of text without terminator
//   trailer  4-byte unsigned CRC-32 (ph::crc32) of every byte before it
// The trailer is appended by a FileWriter whose appendChecksum is set, when it is destroyed.

#include "platform/RefCounter.h"
#include "platform/String.h"

#include <cstdint>

namespace ph {

class IInputStream : public RefCounter {
public:
    // Copies up to n bytes and advances; returns the number of bytes consumed.
    virtual int read(void* buffer, int n) = 0;
    // Total length in bytes.
    virtual int size() = 0;
    // Moves to an absolute byte position.
    virtual bool seek(int position) = 0;
    // The whole contents as one block owned by the stream (valid while it lives), or null.
    virtual const char* data() = 0;
    virtual int tell() = 0;
    virtual bool eof() = 0;

    // True when the last four bytes are the CRC-32 of everything before them. The read
    // position is the same before and after; false for streams shorter than 4 bytes and for
    // streams whose contents cannot be read.
    bool testCheckSum();
};

class IOutputStream : public RefCounter {
public:
    // n when all n bytes were written, else 0.
    virtual int write(const void* buffer, int n) = 0;
    // Moves by offset bytes relative to the current position.
    virtual bool seek(int offset) = 0;
};

// Reads a 4-byte length L and then L bytes. True (and out = the text up to the first NUL)
// when L is at least 1 and that many bytes remain; false otherwise, which includes L = 0 (out
// then keeps its value), a negative L and one beyond the end of the stream.
bool readString(IInputStream* stream, string& out);

// Reads one line ending in CR, LF or CR LF (the line end is not stored). False at the end of
// the stream with nothing read. Works over any reader: it never asks for more bytes than remain.
bool readLine(IInputStream* stream, string& out);

// A 4-byte little-endian float; false on a short read (out unchanged).
bool readNumber(IInputStream* stream, float& out);

// A string item: the length of the text up to its first NUL, then those bytes. True when
// every byte was written.
bool writeString(IOutputStream* stream, const string& text);

// A number item: 4-byte little-endian float.
bool writeNumber(IOutputStream* stream, float value);

}  // namespace ph
