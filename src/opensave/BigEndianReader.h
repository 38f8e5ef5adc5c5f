#pragma once

// Reading big-endian values from bytes that came from outside the program.
// Every read checks the end first: one that would pass it answers nothing
// and leaves the position where it was. The position may be set past the
// end; every read from there answers nothing. A reader over part of the bytes
// (section()) cannot read past that part, so a length that a file gets
// wrong is caught where it is used.
//
//   opensave::BigEndianReader reader(bytes);
//   const std::optional<std::uint32_t> length = reader.unsigned32();
//   std::optional<opensave::BigEndianReader> section = reader.section(*length);

#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace opensave {

class BigEndianReader {
public:
    using Bytes = std::span<const std::uint8_t>;

    explicit BigEndianReader(Bytes bytes, std::uint64_t position = 0) : m_bytes(bytes), m_position(position) {}

    Bytes bytes() const { return m_bytes; }
    std::uint64_t size() const { return m_bytes.size(); }
    std::uint64_t position() const { return m_position; }
    void setPosition(std::uint64_t position) { m_position = position; }
    std::uint64_t remaining() const { return m_position < size() ? size() - m_position : 0; }
    bool atEnd() const { return m_position >= size(); }
    bool has(std::uint64_t count) const { return count <= remaining(); }

    // The count bytes at the position, which moves behind them.
    std::optional<Bytes> take(std::uint64_t count)
    {
        if (!has(count))
            return std::nullopt;
        const Bytes taken = m_bytes.subspan(std::size_t(m_position), std::size_t(count));
        m_position += count;
        return taken;
    }
    bool skip(std::uint64_t count) { return take(count).has_value(); }
    // A reader over the next count bytes, which this one moves behind.
    std::optional<BigEndianReader> section(std::uint64_t count)
    {
        const std::optional<Bytes> taken = take(count);
        if (!taken)
            return std::nullopt;
        return BigEndianReader(*taken);
    }

    std::optional<std::uint8_t> unsigned8() { return value<std::uint8_t>(); }
    std::optional<std::uint16_t> unsigned16() { return value<std::uint16_t>(); }
    std::optional<std::int16_t> signed16() { return value<std::int16_t>(); }
    std::optional<std::uint32_t> unsigned32() { return value<std::uint32_t>(); }
    std::optional<std::int32_t> signed32() { return value<std::int32_t>(); }
    std::optional<std::uint64_t> unsigned64() { return value<std::uint64_t>(); }
    std::optional<double> float64()
    {
        const std::optional<std::uint64_t> bits = unsigned64();
        if (!bits)
            return std::nullopt;
        double number;
        std::memcpy(&number, &*bits, sizeof number);
        return number;
    }

private:
    template <typename Value>
    std::optional<Value> value()
    {
        const std::optional<Bytes> taken = take(sizeof(Value));
        if (!taken)
            return std::nullopt;
        return qFromBigEndian<Value>(taken->data());
    }

    Bytes m_bytes;
    std::uint64_t m_position = 0;
};

} // namespace opensave
