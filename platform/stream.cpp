/*
 * Implements the byte streams over an open file and over a memory buffer, with the typed reads and
 * writes built on them. The fixed-size and text readers go through ReadFully and the writers
 * through WriteFully, which repeat the stream's own Read or Write until the count is met, while
 * ReadLine takes single bytes from Read itself. Running out of data is no error: the missing bytes
 * become zeros. A stream that moves no byte when it should raises an exception, which the two line
 * functions catch.
 */
#include "platform/stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// A buffered stream over one open file, for reading or for writing.
class FileStream : public TStream {
public:
    // Takes over the open file, which Close or the destructor closes. The size is the file's
    // length for reading and 0 for a new file.
    FileStream(FILE* file, int64_t size, bool writing)
        : file_(file), size_(size), writing_(writing) {}
    ~FileStream() override { Close(); }

    size_t Read(void* buffer, size_t n) override {
        if (!file_ || writing_) return 0;
        size_t got = std::fread(buffer, 1, n, file_);
        pos_ += static_cast<int64_t>(got);
        return got;
    }
    size_t Write(const void* buffer, size_t n) override {
        if (!file_ || !writing_) return 0;
        size_t put = std::fwrite(buffer, 1, n, file_);
        pos_ += static_cast<int64_t>(put);
        // The size follows the furthest position written.
        size_ = std::max(size_, pos_);
        return put;
    }
    // Compares counted bytes with the size taken at opening, so it turns true right after the last
    // byte, with no failed read needed first.
    bool Eof() override { return !file_ || writing_ || pos_ >= size_; }
    int64_t Position() override { return pos_; }
    int64_t Size() override { return size_; }
    bool Flush() override { return !file_ || std::fflush(file_) == 0; }
    // Clearing file_ makes a second call, such as the destructor's, return true without closing
    // the file again.
    bool Close() override {
        if (!file_) return true;
        bool ok = std::fclose(file_) == 0;
        file_ = nullptr;
        return ok;
    }

private:
    FILE* file_;
    int64_t size_;
    int64_t pos_ = 0;
    bool writing_;
};

template <typename T>
T FromLittleEndian(const uint8_t (&b)[4]) {
    // Shifts give the same value on hosts of either byte order: bytes 1, 2, 0, 0 make 1 + 2 * 256
    // = 513.
    uint32_t v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return std::bit_cast<T>(v);
}

template <typename T>
void ToLittleEndian(T value, uint8_t (&b)[4]) {
    uint32_t v = std::bit_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

int64_t TStream::Remaining() {
    // Seek can put a memory stream's position past its end; the difference is then negative and
    // counts as 0.
    return std::max<int64_t>(0, Size() - Position());
}

size_t MemoryStream::Read(void* buffer, size_t n) {
    // The position is tested first because the unsigned subtraction would wrap when it lies past
    // the end.
    size_t got = pos_ < data_.size() ? std::min(n, data_.size() - pos_) : 0;
    if (got) std::memcpy(buffer, data_.data() + pos_, got);
    pos_ += got;
    return got;
}

size_t MemoryStream::Write(const void* buffer, size_t n) {
    // After a Seek past the end, resize fills the gap with zeros: 4 bytes, Seek(6) and a write of
    // 2 give 8 bytes, with bytes 4 and 5 zero.
    if (pos_ + n > data_.size()) data_.resize(pos_ + n);
    if (n) std::memcpy(data_.data() + pos_, buffer, n);
    pos_ += n;
    return n;
}

StreamPtr OpenForReading(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    struct stat st {};
    // Only a regular file has a st_size that Eof can rely on; a directory or pipe is refused.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return std::make_shared<FileStream>(f, static_cast<int64_t>(st.st_size), false);
}

StreamPtr OpenForWriting(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    return std::make_shared<FileStream>(f, 0, true);
}

size_t ReadFully(TStream& s, void* buffer, size_t n) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n && !s.Eof()) {
        size_t got = s.Read(out + done, n - done);
        // Without this exception, a stream that delivers nothing before its end would keep the
        // loop running forever.
        if (got == 0) throw StreamReadError();
        done += got;
    }
    // With only the bytes 0x34 0x12 left, ReadInt therefore returns 0x1234.
    std::memset(out + done, 0, n - done);
    return done;
}

void WriteFully(TStream& s, const void* buffer, size_t n) {
    auto* in = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        size_t put = s.Write(in + done, n - done);
        if (put == 0) throw StreamWriteError();
        done += put;
    }
}

int32_t ReadInt(TStream& s) {
    uint8_t b[4];
    ReadFully(s, b, 4);
    return FromLittleEndian<int32_t>(b);
}

float ReadFloat(TStream& s) {
    uint8_t b[4];
    ReadFully(s, b, 4);
    return FromLittleEndian<float>(b);
}

int ReadByte(TStream& s) {
    uint8_t b = 0;
    ReadFully(s, &b, 1);
    return b;
}

std::string ReadText(TStream& s, int n) {
    std::string text;
    if (n <= 0) return text;
    // Grow with what really arrives, so a huge n on a short stream costs
    // nothing; the missing characters are zeros, as for every short read.
    constexpr size_t CHUNK = 4096;
    size_t want = static_cast<size_t>(n);
    while (text.size() < want && !s.Eof()) {
        size_t part = std::min(CHUNK, want - text.size());
        size_t at = text.size();
        text.resize(at + part);
        size_t got = ReadFully(s, text.data() + at, part);
        text.resize(at + got);
        if (got < part) break;
    }
    text.resize(want, '\0');
    return text;
}

std::string ReadLine(TStream& s) {
    std::string line;
    try {
        while (!s.Eof()) {
            char c = 0;
            if (s.Read(&c, 1) != 1) break;
            if (c == '\n' || c == '\0') break;
            if (c != '\r') line.push_back(c);
        }
    } catch (...) {
        // A line read never raises; what arrived is the line.
    }
    return line;
}

void WriteInt(TStream& s, int32_t v) {
    uint8_t b[4];
    ToLittleEndian(v, b);
    WriteFully(s, b, 4);
}

void WriteFloat(TStream& s, float v) {
    uint8_t b[4];
    ToLittleEndian(v, b);
    WriteFully(s, b, 4);
}

void WriteByte(TStream& s, int v) {
    // Keeps the low byte, so -1 goes out as 255 and 256 as 0.
    uint8_t b = static_cast<uint8_t>(v & 0xFF);
    WriteFully(s, &b, 1);
}

void WriteText(TStream& s, const std::string& text) {
    // No length is stored either, so the reader must know the count to pass to ReadText.
    WriteFully(s, text.data(), text.size());
}

bool WriteLine(TStream& s, const std::string& text) {
    try {
        WriteFully(s, text.data(), text.size());
        WriteFully(s, "\r\n", 2);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace platform
