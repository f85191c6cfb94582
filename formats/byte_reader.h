#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace kestrava {

// Little-endian reads over a byte span that refuse to run past its end.
// Positions are 64-bit so that offsets taken from a file cannot wrap.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint64_t size() const { return bytes_.size(); }
    // True when [offset, offset + count) lies inside the bytes, without overflow.
    bool has(std::uint64_t offset, std::uint64_t count) const
    {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    bool has(std::int64_t offset, std::int64_t count) const
    {
        return offset >= 0 && count >= 0 && has(std::uint64_t(offset), std::uint64_t(count));
    }

    // The callers check has() first; these assume the range is inside.
    std::uint8_t u8(std::uint64_t offset) const { return bytes_[offset]; }
    std::uint16_t u16(std::uint64_t offset) const
    {
        return std::uint16_t(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    std::int32_t i32(std::uint64_t offset) const
    {
        std::uint32_t v = std::uint32_t(bytes_[offset]) | (std::uint32_t(bytes_[offset + 1]) << 8) |
                          (std::uint32_t(bytes_[offset + 2]) << 16) | (std::uint32_t(bytes_[offset + 3]) << 24);
        return std::int32_t(v);
    }
    bool tag_is(std::uint64_t offset, std::string_view tag) const
    {
        return has(offset, std::uint64_t(tag.size())) && std::memcmp(bytes_.data() + offset, tag.data(), tag.size()) == 0;
    }
    std::span<const std::uint8_t> bytes(std::uint64_t offset, std::uint64_t count) const
    {
        return bytes_.subspan(offset, count);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// Appends little-endian fields to a growing buffer.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v)
    {
        out_.push_back(std::uint8_t(v));
        out_.push_back(std::uint8_t(v >> 8));
    }
    void i32(std::int32_t value)
    {
        auto v = std::uint32_t(value);
        for (int shift = 0; shift < 32; shift += 8)
            out_.push_back(std::uint8_t(v >> shift));
    }
    void tag(std::string_view t) { out_.insert(out_.end(), t.begin(), t.end()); }
    void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

private:
    std::vector<std::uint8_t>& out_;
};

} // namespace kestrava
