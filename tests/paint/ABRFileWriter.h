#pragma once

// Writes ABR brush files of versions 1, 2 and 6 for the reader's tests, its
// fuzz run and its benchmark: raw and packed samples, version 6 presets.
// Every field can be bent to make a malformed file.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace abrfile {

// Big-endian fields appended one after another.
class Fields {
public:
    Fields& u8(std::uint8_t value) { return raw(&value, 1); }
    Fields& u16(std::uint16_t value) { return bigEndian(value); }
    Fields& u32(std::uint32_t value) { return bigEndian(value); }
    Fields& i32(std::int32_t value) { return bigEndian(value); }
    Fields& f64(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bigEndian(bits);
    }
    Fields& text(const char* letters) { return bytes(QByteArray(letters)); }
    Fields& bytes(const QByteArray& data)
    {
        m_data += data;
        return *this;
    }
    Fields& zeros(int count) { return bytes(QByteArray(count, '\0')); }
    const QByteArray& data() const { return m_data; }

private:
    Fields& raw(const void* data, int count)
    {
        m_data.append(static_cast<const char*>(data), count);
        return *this;
    }
    template <typename Value>
    Fields& bigEndian(Value value)
    {
        const Value swapped = qToBigEndian(value);
        return raw(&swapped, sizeof swapped);
    }
    QByteArray m_data;
};

// Run-length code of one row: copies of up to 128 bytes and repeats of 2 to
// 128, so never the header −128, which other decoders skip.
inline QByteArray packBits(const std::uint8_t* row, int count)
{
    QByteArray code;
    int at = 0;
    while (at < count) {
        int run = 1;
        while (at + run < count && run < 128 && row[at + run] == row[at])
            ++run;
        if (run >= 2) {
            code += char(1 - run);
            code += char(row[at]);
            at += run;
            continue;
        }
        const int start = at;
        while (at < count && at - start < 128 && !(at + 1 < count && row[at] == row[at + 1]))
            ++at;
        code += char(at - start - 1);
        code.append(reinterpret_cast<const char*>(row + start), at - start);
    }
    return code;
}

// A sample with its bounds. packed writes row counts and run-length code,
// made from grey unless code or rowCounts say otherwise; with both given,
// grey is not read.
struct Tip {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    QByteArray grey;
    bool packed = false;
    std::optional<QByteArray> code;
    std::optional<std::vector<std::uint16_t>> rowCounts;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// A width × height tip of a pattern with runs and changing bytes, placed at
// (left, top); seed varies the pattern.
inline Tip tip(int width, int height, bool packed = false, int seed = 0, int left = 0, int top = 0)
{
    Tip made{top, left, top + height, left + width, QByteArray(width * height, '\0'), packed, {}, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            made.grey[y * width + x] = char(x < width / 3 ? 0 : (x * 37 + y * 11 + seed * 5) % 251 + 1);
    return made;
}

// The compression byte and the sample.
inline QByteArray sample(const Tip& tip)
{
    Fields fields;
    fields.u8(tip.packed ? 1 : 0);
    if (!tip.packed)
        return fields.bytes(tip.grey).data();
    // Given whole, grey is not needed: large tips need not hold their pixels.
    if (tip.code && tip.rowCounts) {
        for (const std::uint16_t count : *tip.rowCounts)
            fields.u16(count);
        return fields.bytes(*tip.code).data();
    }
    const int width = tip.width();
    const int height = tip.height();
    std::vector<std::uint16_t> counts;
    QByteArray code;
    for (int y = 0; y < height; ++y) {
        const QByteArray row = packBits(reinterpret_cast<const std::uint8_t*>(tip.grey.constData()) + y * width, width);
        counts.push_back(std::uint16_t(row.size()));
        code += row;
    }
    for (const std::uint16_t count : tip.rowCounts.value_or(counts))
        fields.u16(count);
    return fields.bytes(tip.code.value_or(code)).data();
}

inline Fields& bounds(Fields& fields, const Tip& tip)
{
    return fields.i32(tip.top).i32(tip.left).i32(tip.bottom).i32(tip.right);
}

// Versions 1 and 2. Type 2 is sampled, 1 computed (a body of 14 bytes in
// version 1, of bodySize in version 2; its size field says bodySize in
// both), any other only its header.
struct Brush {
    Brush(std::uint16_t type, std::uint16_t spacing = 25, QString name = {}, Tip tip = {}, std::uint32_t bodySize = 14)
        : type(type), spacing(spacing), name(std::move(name)), tip(std::move(tip)), bodySize(bodySize)
    {
    }
    std::uint16_t type;
    std::uint16_t spacing;
    QString name;
    Tip tip;
    std::uint32_t bodySize;
};

inline QByteArray version1Or2(std::uint16_t version, const std::vector<Brush>& brushes,
                              std::optional<std::uint16_t> count = std::nullopt)
{
    Fields file;
    file.u16(version).u16(count.value_or(std::uint16_t(brushes.size())));
    for (const Brush& brush : brushes) {
        Fields body;
        if (brush.type == 2) {
            body.u16(brush.spacing);
            if (version == 2) {
                body.u32(std::uint32_t(brush.name.size()));
                for (const QChar letter : brush.name)
                    body.u16(letter.unicode());
            }
            body.u8(1);
            bounds(body, brush.tip).bytes(sample(brush.tip));
        } else if (brush.type == 1) {
            body.zeros(version == 1 ? 14 : int(brush.bodySize));
        }
        file.u16(brush.type).u32(brush.type == 1 ? brush.bodySize : std::uint32_t(body.data().size()));
        file.bytes(body.data());
    }
    return file.data();
}

// Version 6. A preset's values are written as the file's keys; a missing
// one is left out.
struct Preset {
    bool computed = false;
    std::optional<double> diameter = 10;
    std::optional<double> hardness = 100;
    std::optional<double> spacing = 25;
};

struct Version6 {
    Version6(std::uint16_t subversion, std::vector<Tip> samples, std::vector<Preset> presets = {},
             bool descriptor = true)
        : subversion(subversion), samples(std::move(samples)), presets(std::move(presets)), descriptor(descriptor)
    {
    }
    std::uint16_t subversion;
    std::vector<Tip> samples;
    std::vector<Preset> presets;
    bool descriptor;
    // The count written after "BrshVlLs", when not the number of presets.
    std::optional<std::uint32_t> presetCount;
    // The section length, when not the length of the records.
    std::optional<std::uint32_t> sectionLength;
    QByteArray name = "tip";
    // Written before the name in place of its length, when set.
    std::optional<QByteArray> nameLength;

    Version6 withPresetCount(std::uint32_t count) const
    {
        Version6 changed = *this;
        changed.presetCount = count;
        return changed;
    }
    Version6 withSectionLength(std::uint32_t length) const
    {
        Version6 changed = *this;
        changed.sectionLength = length;
        return changed;
    }
    Version6 withName(QByteArray length, QByteArray letters) const
    {
        Version6 changed = *this;
        changed.nameLength = std::move(length);
        changed.name = std::move(letters);
        return changed;
    }
};

inline QByteArray descriptor(const Version6& file)
{
    Fields text;
    text.u32(16).zeros(4).text("null").text("BrshVlLs").u32(file.presetCount.value_or(std::uint32_t(file.presets.size())));
    for (const Preset& preset : file.presets) {
        text.text("Objc").zeros(3).text("\x0b" "brushPreset").zeros(4);
        if (preset.diameter)
            text.text("DmtrUntF#Pxl").f64(*preset.diameter);
        text.text("Brsh").text("Objc").zeros(3);
        text.text(preset.computed ? "\x0d" "computedBrush" : "\x0c" "sampledBrush");
        if (preset.hardness)
            text.text("HrdnUntF#Prc").f64(*preset.hardness);
        if (preset.spacing)
            text.text("SpcnUntF#Prc").f64(*preset.spacing);
        text.text("Angl").text("UntF#Ang").f64(0);
    }
    return text.data();
}

inline QByteArray version6(const Version6& file)
{
    Fields records;
    for (const Tip& tip : file.samples) {
        Fields record;
        record.bytes(file.nameLength.value_or(QByteArray(1, char(file.name.size())))).bytes(file.name);
        if (file.subversion == 2)
            record.zeros(264);
        bounds(record, tip).u16(8).bytes(sample(tip));
        const auto length = std::uint32_t(record.data().size());
        records.u32(length).bytes(record.data()).zeros(int((4 - length % 4) % 4));
        if (file.subversion == 2)
            records.zeros(8);
    }
    Fields out;
    out.u16(6).u16(file.subversion).text("8BIM").text("samp");
    out.u32(file.sectionLength.value_or(std::uint32_t(records.data().size()))).bytes(records.data());
    if (file.descriptor) {
        const QByteArray block = descriptor(file);
        out.text("8BIM").text("desc").u32(std::uint32_t(block.size())).bytes(block);
    }
    return out.data();
}

} // namespace abrfile
