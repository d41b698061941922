/*
 * Reads and writes the items of the profile format through the virtual stream calls. Strings,
 * floats and the checksum trailer share one pair of word helpers, so the byte order is fixed in a
 * single place. The item readers start at the current position and move it on, so the caller must
 * ask for items in the order they were written. The checksum test needs the whole contents as one
 * block and puts the position back afterwards.
 */
#include "platform/Stream.h"

#include "platform/Crc32.h"

#include <cstring>
#include <memory>
#include <new>

namespace ph {

namespace {

// Built from shifts, so the result does not depend on the host's byte order: 01 02 00 00 gives
// 0x0201 = 513.
std::uint32_t fromLittleEndian(const unsigned char* b)
{
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
}

void toLittleEndian(std::uint32_t v, unsigned char* b)
{
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v >> 16);
    b[3] = static_cast<unsigned char>(v >> 24);
}

bool readWord(IInputStream* stream, std::uint32_t& out)
{
    unsigned char b[4];
    if (stream->read(b, 4) != 4)
        return false;
    out = fromLittleEndian(b);
    return true;
}

bool writeWord(IOutputStream* stream, std::uint32_t v)
{
    unsigned char b[4];
    toLittleEndian(v, b);
    return stream->write(b, 4) == 4;
}

}  // namespace

bool IInputStream::testCheckSum()
{
    const int n = size();
    if (n < 4)
        return false;
    const char* bytes = data();
    if (!bytes)
        return false;
    // In a 20-byte stream the sum covers bytes 0 to 15 and the stored word is read at 16.
    const std::uint32_t computed = crc32(static_cast<std::size_t>(n - 4), bytes);
    const int saved = tell();
    std::uint32_t stored = 0;
    const bool got = seek(n - 4) && readWord(this, stored);
    // Runs even when the seek or the read failed, so a caller may test a stream it is already
    // reading.
    seek(saved);
    return got && computed == stored;
}

bool readString(IInputStream* stream, string& out)
{
    std::uint32_t word = 0;
    if (!readWord(stream, word))
        return false;
    // Seen as signed, a word such as 0xFFFFFFFF is -1 and is refused below instead of asking for a
    // huge buffer.
    const std::int32_t length = static_cast<std::int32_t>(word);
    // The length comes from the file: check it against what is left before allocating.
    if (length <= 0)
        return false;
    const long long remaining = static_cast<long long>(stream->size()) - stream->tell();
    if (length > remaining)
        return false;
    // One byte more than the text, for the terminator that strlen relies on; a failed allocation
    // turns into false, not an exception.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<std::size_t>(length) + 1]);
    if (!buffer)
        return false;
    const int got = stream->read(buffer.get(), length);
    if (got <= 0)
        return false;
    buffer[static_cast<std::size_t>(got)] = '\0';
    out.assign(buffer.get(), std::strlen(buffer.get()));
    return true;
}

bool readLine(IInputStream* stream, string& out)
{
    constexpr int chunkSize = 32;
    out.clear();
    for (;;) {
        char chunk[chunkSize];
        const int start = stream->tell();
        // Never ask for more than remains: a memory reader reads all or nothing.
        const int remaining = stream->size() - start;
        const int want = remaining < chunkSize ? (remaining > 0 ? remaining : 0) : chunkSize;
        const int got = want > 0 ? stream->read(chunk, want) : 0;
        if (got <= 0)
            return !out.empty();

        int end = got;  // where the text of this chunk stops
        bool lineEnd = false;
        for (int i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                end = i;
                lineEnd = true;
                stream->seek(start + i + 1);
                break;
            }
            if (chunk[i] == '\r') {
                end = i;
                lineEnd = true;
                // The LF of a CR LF pair may lie in the next chunk. When CR is the last byte read,
                // one more byte is fetched and, unless it is LF, given back by the seek.
                if (i + 1 < got) {
                    stream->seek(start + i + (chunk[i + 1] == '\n' ? 2 : 1));
                } else {
                    char next;
                    if (stream->read(&next, 1) == 1 && next != '\n')
                        stream->seek(start + i + 1);
                }
                break;
            }
        }
        const void* nul = std::memchr(chunk, '\0', static_cast<std::size_t>(end));
        if (nul)
            end = static_cast<int>(static_cast<const char*>(nul) - chunk);
        out.append(chunk, static_cast<std::size_t>(end));
        // A chunk shorter than 32 bytes with no line end is the last line; a full one means that
        // the line goes on.
        if (lineEnd || got < chunkSize)
            return true;
    }
}

bool readNumber(IInputStream* stream, float& out)
{
    std::uint32_t word = 0;
    if (!readWord(stream, word))
        return false;
    std::memcpy(&out, &word, sizeof out);
    return true;
}

bool writeString(IOutputStream* stream, const string& text)
{
    const std::size_t length = std::strlen(text.c_str());
    if (!writeWord(stream, static_cast<std::uint32_t>(length)))
        return false;
    // Empty text is only the zero length word. readString answers false for it but has consumed
    // those 4 bytes, so the next item still lines up.
    return length == 0 || stream->write(text.data(), static_cast<int>(length)) ==
                              static_cast<int>(length);
}

bool writeNumber(IOutputStream* stream, float value)
{
    std::uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return writeWord(stream, word);
}

}  // namespace ph
