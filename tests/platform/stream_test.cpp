/*
 * Checks the byte format of the stream helpers and what they do at the end of data or on failure.
 * Memory streams show the encoding, BrokenStream forces the error paths, and file streams cover
 * real paths and a full device. A stream at its end reads as zeros, while one that is not at its
 * end yet moves nothing raises an error.
 */
#include <gtest/gtest.h>

#include "platform/image.h"
#include "platform/stream.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

// Takes a plain function pointer, so the lambdas passed in must not capture anything.
std::vector<uint8_t> Written(void (*write)(MemoryStream&)) {
    MemoryStream s;
    write(s);
    return s.Data();
}

// A stream that claims more bytes than it ever delivers or accepts.
class BrokenStream : public TStream {
public:
    // Zero bytes while Eof stays false is what separates a failure from an ordinary end of data.
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void*, size_t) override { return 0; }
    bool Eof() override { return false; }
    int64_t Position() override { return 0; }
    int64_t Size() override { return 100; }
};

}  // namespace

TEST(StreamEncoding, WritesLittleEndianValues) {
    using Bytes = std::vector<uint8_t>;
    EXPECT_EQ(Written([](MemoryStream& s) { WriteInt(s, 1); }), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(Written([](MemoryStream& s) { WriteInt(s, -1); }), (Bytes{255, 255, 255, 255}));
    // 1.0f has the bit pattern 0x3F800000, stored lowest byte first.
    EXPECT_EQ(Written([](MemoryStream& s) { WriteFloat(s, 1.0f); }), (Bytes{0, 0, 0x80, 0x3F}));
    // Only the low eight bits are kept: 0x1FF becomes 0xFF.
    EXPECT_EQ(Written([](MemoryStream& s) { WriteByte(s, 0x1FF); }), (Bytes{0xFF}));
    EXPECT_EQ(Written([](MemoryStream& s) { WriteText(s, "abc"); }), (Bytes{0x61, 0x62, 0x63}));
    EXPECT_EQ(Written([](MemoryStream& s) { EXPECT_TRUE(WriteLine(s, "Hi")); }), (Bytes{'H', 'i', 13, 10}));
}

TEST(StreamEncoding, ReadsBackWhatWasWritten) {
    MemoryStream s;
    WriteInt(s, -123456);
    WriteFloat(s, -2.5f);
    WriteByte(s, 200);
    WriteText(s, "\xE9t\xE9");  // ISO 8859-1 bytes survive unchanged
    s.Seek(0);
    EXPECT_EQ(ReadInt(s), -123456);
    EXPECT_EQ(ReadFloat(s), -2.5f);
    EXPECT_EQ(ReadByte(s), 200);
    EXPECT_EQ(ReadText(s, 3), "\xE9t\xE9");
    EXPECT_TRUE(s.Eof());
}

TEST(StreamEncoding, ShortReadsFillWithZeros) {
    MemoryStream s({0x05, 0x01});
    // The two bytes present are the low ones, 5 + 1 * 256 = 261; the two that are absent count as
    // zero.
    EXPECT_EQ(ReadInt(s), 261);
    EXPECT_TRUE(s.Eof());
    EXPECT_EQ(ReadInt(s), 0);
    EXPECT_EQ(ReadByte(s), 0);
    EXPECT_EQ(ReadFloat(s), 0.0f);
    EXPECT_EQ(ReadText(s, 2), std::string(2, '\0'));
}

TEST(StreamEncoding, HugeTextOnAShortStreamCostsOnlyWhatArrives) {
    MemoryStream s({'o', 'k'});
    std::string text = ReadText(s, 1 << 20);
    ASSERT_EQ(text.size(), size_t(1) << 20);
    // The explicit length 3 is needed, as a string built from the literal alone would stop at the
    // zero byte.
    EXPECT_EQ(text.substr(0, 3), std::string("ok\0", 3));
}

TEST(StreamLines, SplitAtLineFeedAndDropEveryCarriageReturn) {
    MemoryStream s({0x41, 0x0D, 0x42, 0x0A, 0x43});
    EXPECT_EQ(ReadLine(s), "AB");
    EXPECT_EQ(ReadLine(s), "C");
    EXPECT_EQ(ReadLine(s), "");  // the end reads as an empty line
}

TEST(StreamLines, StopAtZeroByteAndKeepEmptyLines) {
    // The zero byte ends a line just as a line feed does, and the second 13, 10 pair directly
    // after the first yields the empty line.
    MemoryStream s({'a', 0, 'b', 13, 10, 13, 10, 'c'});
    EXPECT_EQ(ReadLine(s), "a");
    EXPECT_EQ(ReadLine(s), "b");
    EXPECT_EQ(ReadLine(s), "");
    EXPECT_EQ(ReadLine(s), "c");
}

TEST(StreamErrors, ReadAndWriteThatMoveNothingRaiseTheirErrors) {
    BrokenStream s;
    try {
        ReadInt(s);
        // Reached only if nothing was thrown; FAIL returns from the test, so a missing error
        // cannot pass unnoticed.
        FAIL() << "expected a read error";
    } catch (const StreamReadError& e) {
        EXPECT_STREQ(e.what(), "Error reading from stream");
    }
    try {
        WriteInt(s, 1);
        FAIL() << "expected a write error";
    } catch (const StreamWriteError& e) {
        EXPECT_STREQ(e.what(), "Error writing to stream");
    }
    // Lines never raise: a failed write line reports it.
    EXPECT_FALSE(WriteLine(s, "x"));
    // A read that fails gives the same empty line as the end of the data, so callers cannot tell
    // the two apart by the result.
    EXPECT_EQ(ReadLine(s), "");
}

TEST(FileStreams, RoundTripAndReportTheirSize) {
    TempDir dir;
    std::string path = dir.Path("data.bin");
    {
        StreamPtr out = OpenForWriting(path);
        ASSERT_TRUE(out);
        WriteInt(*out, 7);
        WriteLine(*out, "name");
        // Closing before the file is read back makes sure that buffered bytes have reached it.
        EXPECT_TRUE(out->Close());
    }
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{7, 0, 0, 0, 'n', 'a', 'm', 'e', 13, 10}));
    StreamPtr in = OpenForReading(path);
    ASSERT_TRUE(in);
    // Four bytes of integer, four of text and two of line ending.
    EXPECT_EQ(in->Size(), 10);
    EXPECT_EQ(ReadInt(*in), 7);
    EXPECT_EQ(in->Remaining(), 6);
    EXPECT_EQ(ReadLine(*in), "name");
    EXPECT_TRUE(in->Eof());
}

TEST(FileStreams, MissingFilesAndFoldersDoNotOpen) {
    TempDir dir;
    EXPECT_FALSE(OpenForReading(dir.Path("missing")));
    EXPECT_FALSE(OpenForReading(dir.Path()));
    // Opening for writing does not create absent folders.
    EXPECT_FALSE(OpenForWriting(dir.Path("no/such/folder/file")));
}

// A full disk: writes are buffered, so the failure may show only when the
// buffer goes out. A write that throws or a close that answers false both
// tell it; a file stream never reports a full disk as written.
TEST(FileStreams, AFullDiskIsReportedNotTakenAsWritten) {
    // On Linux this device opens normally but refuses written data for lack of space.
    StreamPtr out = OpenForWriting("/dev/full");
    ASSERT_TRUE(out);
    bool failed = false;
    try {
        for (int k = 0; k < 10000; ++k) WriteInt(*out, k);  // beyond any buffer
    } catch (const StreamWriteError&) {
        failed = true;
    }
    // Close stands first so that it runs even after a write has thrown. The check fails only if no
    // write threw and Close also claimed success.
    EXPECT_FALSE(out->Close() && !failed);
    // The PNG writer says so too.
    ImagePtr image = CreateImage(4, 4);
    ASSERT_TRUE(image);
    // An image this small may fit in the buffer whole, so the result of the save has to include
    // the final flush.
    EXPECT_FALSE(SavePNG(*image, "/dev/full", 5));
}
