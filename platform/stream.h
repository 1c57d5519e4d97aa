#pragma once
/// @file
/// Byte streams over files and memory, with the little-endian encodings used
/// by every file format of the system.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

/// A read that delivers no byte while the stream is not at its end.
class StreamReadError : public std::runtime_error {
public:
    StreamReadError() : std::runtime_error("Error reading from stream") {}
};

/// A write that accepts no byte.
class StreamWriteError : public std::runtime_error {
public:
    StreamWriteError() : std::runtime_error("Error writing to stream") {}
};

/// A byte stream: files and memory. Multi-byte values are little-endian.
class TStream {
public:
    virtual ~TStream() = default;
    /// Reads up to n bytes; returns how many arrived (0 at the end).
    virtual size_t Read(void* buffer, size_t n) = 0;
    /// Writes up to n bytes; returns how many were accepted.
    virtual size_t Write(const void* buffer, size_t n) = 0;
    /// True once every byte has been read.
    virtual bool Eof() = 0;
    virtual int64_t Position() = 0;  ///< bytes before the read/write position
    virtual int64_t Size() = 0;      ///< bytes in the stream
    /// Flushes; false when buffered bytes could not be written.
    virtual bool Flush() { return true; }
    /// Flushes and releases what the stream holds; false when the flush failed.
    virtual bool Close() { return Flush(); }
    /// Bytes between the position and the end, for loaders checking counts.
    int64_t Remaining();
};

/// Streams are shared.
using StreamPtr = std::shared_ptr<TStream>;

/// A stream over a growable byte buffer; writing past the end extends it.
class MemoryStream : public TStream {
public:
    MemoryStream() = default;
    /// A stream over these bytes, positioned at the start.
    explicit MemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
    size_t Read(void* buffer, size_t n) override;
    size_t Write(const void* buffer, size_t n) override;
    bool Eof() override { return pos_ >= data_.size(); }
    int64_t Position() override { return static_cast<int64_t>(pos_); }  ///< see TStream
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }  ///< see TStream
    void Seek(size_t pos) { pos_ = pos; }  ///< moves the position
    const std::vector<uint8_t>& Data() const { return data_; }  ///< every byte written or given

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
};

/// A readable stream on the file, or nullptr when it cannot be opened.
StreamPtr OpenForReading(const std::string& path);
/// A writeable stream on a new or truncated file, or nullptr on failure.
StreamPtr OpenForWriting(const std::string& path);

/// Fixed-size reads deliver zeros for the bytes past the end of the stream.
int32_t ReadInt(TStream& s);
float ReadFloat(TStream& s);              ///< IEEE single, 4 bytes
int ReadByte(TStream& s);                  ///< 0..255
std::string ReadText(TStream& s, int n);   ///< n bytes, one character each
/// Up to LF (consumed) or a 0 byte or the end; every CR is dropped. Never throws.
std::string ReadLine(TStream& s);
/// Reads exactly n bytes into buffer, zero-filling what the stream lacks;
/// returns the number of bytes that really arrived.
size_t ReadFully(TStream& s, void* buffer, size_t n);

///@{
/// Fixed-size writes; a stream that accepts no byte throws StreamWriteError.
void WriteInt(TStream& s, int32_t v);
void WriteFloat(TStream& s, float v);
///@}
void WriteByte(TStream& s, int v);         ///< low 8 bits
void WriteText(TStream& s, const std::string& text);  ///< the text's bytes, no terminator
/// The text's bytes, then CR LF once they all went out; never throws.
bool WriteLine(TStream& s, const std::string& text);
void WriteFully(TStream& s, const void* buffer, size_t n);  ///< all n bytes, or StreamWriteError

}  // namespace platform
