#pragma once

// Binary property lists made by hand, for inputs no writer would make:
// shared objects, cycles, counts past the data.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace propertylisttest {

// A hand-made binary property list: each object is given encoded, references
// `referenceSize` bytes wide; offsets are eight bytes wide.
inline QByteArray binaryList(const std::vector<QByteArray>& objects, unsigned referenceSize, std::uint64_t root = 0)
{
    QByteArray bytes("bplist00");
    std::vector<std::uint64_t> offsets;
    for (const QByteArray& object : objects) {
        offsets.push_back(std::uint64_t(bytes.size()));
        bytes.append(object);
    }
    auto appendBigEndian = [&](std::uint64_t value, unsigned width) {
        for (int shift = int(width - 1) * 8; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xFF));
    };
    const std::uint64_t tableOffset = std::uint64_t(bytes.size());
    for (std::uint64_t offset : offsets)
        appendBigEndian(offset, 8);
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(8));
    bytes.append(char(referenceSize));
    appendBigEndian(objects.size(), 8);
    appendBigEndian(root, 8);
    appendBigEndian(tableOffset, 8);
    return bytes;
}

// An object's marker with its count, the count following when past 14.
inline QByteArray countedMarker(unsigned kind, std::uint64_t count)
{
    QByteArray marker;
    if (count < 15) {
        marker.append(char((kind << 4) | count));
    } else {
        marker.append(char((kind << 4) | 0xF));
        marker.append(char(0x13)); // an eight-byte count follows
        for (int shift = 56; shift >= 0; shift -= 8)
            marker.append(char((count >> shift) & 0xFF));
    }
    return marker;
}

inline QByteArray arrayObject(const std::vector<std::uint64_t>& references, unsigned referenceSize)
{
    QByteArray object = countedMarker(0xA, references.size());
    for (std::uint64_t reference : references) {
        for (int shift = int(referenceSize - 1) * 8; shift >= 0; shift -= 8)
            object.append(char((reference >> shift) & 0xFF));
    }
    return object;
}

// Kind 0x4 data, 0x5 ASCII text, 0x6 UTF-16 text of `units` units.
inline QByteArray filledObject(unsigned kind, std::uint64_t units)
{
    return countedMarker(kind, units) + QByteArray(qsizetype(units * (kind == 0x6 ? 2 : 1)), 'a');
}

} // namespace propertylisttest
