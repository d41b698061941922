/*
 * Exercises byte streams in both directions: a checksummed profile is written and verified, and
 * strings, numbers and lines are read from memory and from files. A profile is a run of items
 * followed by a CRC-32 of the bytes before it, which testCheckSum compares. Both readers serve the
 * same input interface, so the line table runs through each of them. They differ at the end of the
 * data: the memory reader refuses a read larger than what remains, while the file reader returns
 * the shorter rest.
 */
#include "platform/Crc32.h"
#include "platform/FileReader.h"
#include "platform/FileSystem.h"
#include "platform/MemoryReader.h"
#include "platform/Stream.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The profile with the string "abc" and the number 1.0: 11 bytes of items, then the CRC-32.
const Bytes kGoldenProfile = {0x03, 0x00, 0x00, 0x00, 'a',  'b',  'c', 0x00,
                              0x00, 0x80, 0x3F, 0x06, 0x86, 0xEF, 0xC9};

// The local block reference is dropped on return, so the reader has to keep the bytes alive by
// itself.
ph::Pointer<ph::MemoryReader> memoryReader(const Bytes& bytes)
{
    ph::Pointer<ph::Data<char>> block = ph::adopt(new ph::Data<char>(static_cast<int>(bytes.size())));
    // An empty block has a null buffer, and memcpy does not allow null pointers even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(block->buffer, bytes.data(), bytes.size());
    return ph::adopt(new ph::MemoryReader(block.get()));
}

TEST(Crc32Test, CheckValues)
{
    // The length comes before the data. This is the standard check value of CRC-32, and nine bytes
    // leave one over after an eight-byte round.
    EXPECT_EQ(ph::crc32(9, "123456789"), 0xCBF43926u);
    EXPECT_EQ(ph::crc32(0, ""), 0u);
    // Null data gives 0 whatever length is passed.
    EXPECT_EQ(ph::crc32(5, nullptr), 0u);
    // Lengths that are not a multiple of the eight-byte rounds.
    EXPECT_EQ(ph::crc32(43, "The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(ProfileTest, WriterProducesTheGoldenBytesAndTheyVerify)
{
    phtest::ScratchFolder folder;
    const ph::string path = folder / "profile.dat";
    {
        // The writer is released at the end of this block, which puts the file in place before it
        // is read back.
        ph::Pointer<ph::FileWriter> writer = ph::adopt(ph::FileSystem::instance().openWrite(path, true));
        writer->appendChecksum = true;
        EXPECT_TRUE(ph::writeString(writer.get(), "abc"));
        EXPECT_TRUE(ph::writeNumber(writer.get(), 1.0f));
    }
    // Fifteen bytes: a four-byte length, three characters, the number as 00 00 80 3F with its low
    // byte first, and the four-byte checksum.
    ASSERT_EQ(phtest::readFile(path), kGoldenProfile);

    ph::Pointer<ph::IInputStream> in = ph::adopt(ph::FileSystem::instance().openRead(path, true));
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->testCheckSum());
    // Verifying must not use up the stream, as the items are read right after it from the start.
    EXPECT_EQ(in->tell(), 0);
    ph::string text;
    float number = 0;
    EXPECT_TRUE(ph::readString(in.get(), text));
    EXPECT_TRUE(ph::readNumber(in.get(), number));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(number, 1.0f);
}

TEST(ProfileTest, EverySingleByteFlipFailsTheChecksum)
{
    EXPECT_TRUE(memoryReader(kGoldenProfile)->testCheckSum());
    // Tries all 15 * 8 = 120 single-bit changes, those in the stored checksum included; a CRC-32
    // detects every one of them.
    for (std::size_t i = 0; i < kGoldenProfile.size(); ++i) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            Bytes damaged = kGoldenProfile;
            damaged[i] ^= static_cast<unsigned char>(1u << bit);
            EXPECT_FALSE(memoryReader(damaged)->testCheckSum()) << "byte " << i << " bit " << bit;
        }
    }
}

TEST(ProfileTest, ChecksumOfShortOrUnreadableStreams)
{
    EXPECT_FALSE(memoryReader({})->testCheckSum());
    // Three bytes cannot even hold the checksum.
    EXPECT_FALSE(memoryReader({1, 2, 3})->testCheckSum());
    // Four bytes: the CRC of nothing is 0.
    EXPECT_TRUE(memoryReader({0, 0, 0, 0})->testCheckSum());

    // An empty file reader has no contents to check.
    phtest::ScratchFolder folder;
    phtest::writeFile(folder / "empty", Bytes{});
    ph::Pointer<ph::FileReader> reader = ph::adopt(new ph::FileReader(folder / "empty"));
    // The file does open, so the false below comes from its lack of contents.
    ASSERT_TRUE(reader->isOpen());
    EXPECT_FALSE(reader->testCheckSum());
}

TEST(ProfileTest, AWriterThatWroteNothingLeavesAnEmptyFile)
{
    phtest::ScratchFolder folder;
    const ph::string path = folder / "empty.dat";
    ph::FileWriter* writer = ph::FileSystem::instance().openWrite(path, true);
    writer->appendChecksum = true;
    writer->Release();
    EXPECT_TRUE(phtest::fileExists(path));
    // No trailer is added when nothing was written; the checksum of nothing would have left four
    // zero bytes here.
    EXPECT_TRUE(phtest::readFile(path).empty());
}

TEST(StreamTest, ReadStringRejectsLengthsItCannotHonour)
{
    // The input is a signed four-byte length, low byte first, and then the text: FF FF FF FF is -1
    // and FF FF FF 7F is 2147483647. The length has to be checked against what remains before
    // memory is reserved. A false result leaves the output string untouched.
    const struct { const char* name; Bytes bytes; bool result; const char* text; } cases[] = {
        {"plain", {2, 0, 0, 0, 'h', 'i'}, true, "hi"},
        {"stops at NUL", {3, 0, 0, 0, 'h', 0, 'i'}, true, "h"},
        {"zero length keeps the output", {0, 0, 0, 0}, false, "unchanged"},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 'x'}, false, "unchanged"},
        {"beyond the end", {5, 0, 0, 0, 'a', 'b'}, false, "unchanged"},
        {"huge length is not allocated", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, false, "unchanged"},
        {"short length field", {1, 0}, false, "unchanged"},
    };
    for (const auto& c : cases) {
        ph::string out = "unchanged";
        EXPECT_EQ(ph::readString(memoryReader(c.bytes).get(), out), c.result) << c.name;
        EXPECT_EQ(out, c.text) << c.name;
    }
}

// Stops at the first false, so readLine must return true for an empty line and false only when no
// line is left.
std::vector<ph::string> allLines(ph::IInputStream* in)
{
    std::vector<ph::string> lines;
    ph::string line;
    while (ph::readLine(in, line))
        lines.push_back(line);
    return lines;
}

Bytes bytesOf(const ph::string& s)
{
    return Bytes(s.begin(), s.end());
}

TEST(StreamTest, ReadLineTable)
{
    const ph::string seventy(70, 'x');
    // After 31 characters the CR is byte 32 and an LF would be byte 33, so the pair falls into two
    // chunks; the reader must still see one line end.
    const ph::string thirtyOne(31, 'y');
    // A line end closes a line and does not open another: "a\r\nb\rc\n" is three lines, not four.
    const struct { const char* name; ph::string input; std::vector<ph::string> lines; } cases[] = {
        {"CR LF, CR and LF endings", "a\r\nb\rc\n", {"a", "b", "c"}},
        {"long line without an end", seventy, {seventy}},
        {"empty lines are lines", "\n\nz", {"", "", "z"}},
        {"CR LF split across a chunk boundary", thirtyOne + "\r\nnext", {thirtyOne, "next"}},
        {"CR at a chunk boundary before text", thirtyOne + "\rnext", {thirtyOne, "next"}},
        {"CR as the very last byte", thirtyOne + "\r", {thirtyOne}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(allLines(memoryReader(bytesOf(c.input)).get()), c.lines) << c.name;

        phtest::ScratchFolder folder;
        phtest::writeFile(folder / "lines.txt", c.input);
        ph::FileReader* reader = new ph::FileReader(folder / "lines.txt");
        EXPECT_EQ(allLines(reader), c.lines) << c.name << " (file)";
        reader->Release();
    }
}

TEST(StreamTest, MemoryReaderBounds)
{
    ph::Pointer<ph::MemoryReader> in = memoryReader({1, 2, 3, 4, 5});
    char buffer[8];
    // Zero and negative counts read nothing and leave the position where it was.
    EXPECT_EQ(in->read(buffer, 0), 0);
    EXPECT_EQ(in->read(buffer, -3), 0);
    EXPECT_EQ(in->tell(), 0);
    EXPECT_EQ(in->read(buffer, 2), 2);
    // Three bytes remain and four are asked for.
    EXPECT_EQ(in->read(buffer, 4), 0);  // more than remains: nothing, and at the end
    EXPECT_TRUE(in->eof());
    EXPECT_EQ(in->tell(), 5);
    // The position just past the last byte is valid; anything beyond it, or below zero, is
    // refused.
    EXPECT_TRUE(in->seek(5));
    EXPECT_FALSE(in->seek(6));
    EXPECT_FALSE(in->seek(-1));
    EXPECT_TRUE(in->seek(1));
    EXPECT_EQ(in->read(buffer, 4), 4);
    EXPECT_EQ(buffer[3], 5);
}

TEST(StreamTest, FileReaderReadsShortAtTheEndAndCachesItsContents)
{
    phtest::ScratchFolder folder;
    phtest::writeFile(folder / "f.bin", "hello");
    ph::Pointer<ph::FileReader> in = ph::adopt(new ph::FileReader(folder / "f.bin"));
    ASSERT_TRUE(in->isOpen());
    EXPECT_EQ(in->size(), 5);
    char buffer[16];
    EXPECT_TRUE(in->seek(3));
    // From position 3 only "lo" is left, so 2 of the 16 bytes arrive.
    EXPECT_EQ(in->read(buffer, 16), 2);
    EXPECT_TRUE(in->eof());
    // Returns the whole file whatever the current position is; a second call gives the same
    // pointer, and the position stays at 5.
    const char* whole = in->data();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::string(whole, 5), "hello");
    EXPECT_EQ(in->data(), whole);
    EXPECT_EQ(in->tell(), 5);

    // A reader for a missing file is still an object to call: its operations report failure
    // through 0, null or false.
    ph::Pointer<ph::FileReader> missing = ph::adopt(new ph::FileReader(folder / "nope"));
    EXPECT_FALSE(missing->isOpen());
    EXPECT_EQ(missing->read(buffer, 4), 0);
    EXPECT_EQ(missing->data(), nullptr);
    EXPECT_FALSE(missing->seek(0));
}

}  // namespace
