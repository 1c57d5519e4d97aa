/*
 * Builds a byte buffer field by field and hands it out as a vector or a file. The small writers
 * append one value each and return the object, so calls chain in file order; Mass, Con and
 * ImageHeader string them together into records. Nothing is validated, so a caller can also write
 * broken records.
 */
#pragma once
// Little-endian bytes of a body file written by hand, for test fixtures and
// the fuzzer's seeds.

#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image.h"

class Bytes {
public:
    Bytes& Text(const std::string& s) {
        b_.insert(b_.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Line(const std::string& s) { return Text(s + "\r\n"); }
    Bytes& Int(int32_t v) {
        // Lowest byte first on any host: 1000 is 0x3E8 and becomes E8 03 00 00. The unsigned cast
        // keeps the shift free of sign bits.
        for (int i = 0; i < 4; ++i) b_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& Float(float v) { return Int(std::bit_cast<int32_t>(v)); }
    Bytes& Byte(int v) {
        b_.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& bytes) {
        b_.insert(b_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // slot, x, y, mass 1, radius 4, friction 0.5, group, name, not frozen, at rest
    Bytes& Mass(int slot, float x, float y, int group = 0, const std::string& name = "Mass") {
        return Int(slot).Float(x).Float(y).Float(1).Float(4).Float(0.5f).Int(group).Line(name).Byte(0)
            .Float(0).Float(0);
    }
    Bytes& Con(int slot, int m1, int m2, float rest = 0, float stiffness = 1) {
        return Int(slot).Int(m1).Int(m2).Float(rest).Float(stiffness).Line("Con");
    }
    // mask (0, 0, 0), flags, handle
    Bytes& ImageHeader(int slot, int flags = IMAGE_DEFAULT_FLAGS, float hx = 0, float hy = 0) {
        return Int(slot).Byte(0).Byte(0).Byte(0).Byte(flags).Float(hx).Float(hy);
    }
    const std::vector<uint8_t>& Data() const { return b_; }
    // The temporary stream closes at the end of the statement, so the file can be read on return.
    void WriteTo(const std::string& path) const {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b_.data()), static_cast<std::streamsize>(b_.size()));
    }

private:
    std::vector<uint8_t> b_;
};
