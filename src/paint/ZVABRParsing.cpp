/*
 * Picks a reader by the file's version word, walks the brush records and hands each sample or
 * computed preset to the delegate. Both readers check a record's bounds first and then let
 * uncompress charge the budget, which is shared by the whole read, before it delivers the sample.
 * The version 6 reader collects the presets from the descriptor block beforehand, because it pairs
 * the k-th sample with the k-th preset that is not computed and delivers computed presets in
 * between. A shortfall records a Fault, if the caller wants one, and makes the reader return 0.
 */
#include "paint/ZVABRParsing.h"

#include "paint/ZVBitmapBrushBuffer.h"
#include "platform/LocalizedString.h"

#include <QtEndian>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string.h> // memmem

namespace abr {

// The offset is wherever the reader stands at the call, so callers that want to point at the start
// of a field or record move the reader back first. The 0 lets the counting readers fail in a
// single return statement.
std::uint32_t fail(const ByteReader& reader, Fault* fault, const QString& what)
{
    if (fault)
        *fault = {Fault::Damaged, reader.position(), what, {}};
    return 0;
}

namespace {

// The size test comes first because memcmp would otherwise read past a short span.
bool startsWith(Bytes bytes, std::string_view text)
{
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

// The offset of the first occurrence of text in bytes, or empty.
std::optional<std::size_t> find(Bytes bytes, std::string_view text)
{
    // An empty span may carry a null pointer, which must not reach memmem.
    if (bytes.empty())
        return std::nullopt;
    const void* found = memmem(bytes.data(), bytes.size(), text.data(), text.size());
    if (!found)
        return std::nullopt;
    return std::size_t(static_cast<const std::uint8_t*>(found) - bytes.data());
}

Fault notABRFile(std::uint64_t offset, const QString& what) { return {Fault::NotAnABRFile, offset, what, {}}; }

// A version up to this is an ABR version this reader does not know; a
// larger first word means the file is something else.
constexpr std::uint16_t highestVersionNumber = 10;

// readBounds fills this only with sides from 1 to the largest tip, so the narrowing from 64 bits
// loses nothing.
struct Bounds {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The sample's sides from top, left, bottom, right, in 64 bits so that no
// difference overflows; a side outside 1 to the largest tip ends the read.
std::optional<Bounds> readBounds(ByteReader& reader, Fault* fault)
{
    const std::optional<std::int32_t> top = reader.signed32();
    const std::optional<std::int32_t> left = reader.signed32();
    const std::optional<std::int32_t> bottom = reader.signed32();
    const std::optional<std::int32_t> right = reader.signed32();
    if (!top || !left || !bottom || !right) {
        fail(reader, fault, ZVLocalizedString("the file ends inside a brush\u2019s bounds"));
        return std::nullopt;
    }
    // Right and bottom are exclusive: left 20 and right 70 make a width of 50. A right edge not
    // beyond the left gives 0 or less and is refused below.
    const std::int64_t width = std::int64_t(*right) - *left;
    const std::int64_t height = std::int64_t(*bottom) - *top;
    const auto usable = [](std::int64_t side) { return side >= 1 && side <= ZVBitmapBrushBuffer::maximumSide; };
    if (!usable(width) || !usable(height)) {
        // The four values just read take 16 bytes, so the fault points at the first of them and
        // not behind the last.
        ByteReader at(reader.bytes(), reader.position() - 16);
        fail(at, fault, ZVLocalizedString("a brush of %1 \u00d7 %2 pixels").arg(width).arg(height));
        return std::nullopt;
    }
    return Bounds{std::uint32_t(width), std::uint32_t(height)};
}

// Writes the run-length code into pixels and zeroes what it leaves. Never
// reads past the code nor writes past pixels: a run that would is cut.
void unpackBits(Bytes code, std::span<std::uint8_t> pixels)
{
    // A header n from 0 up copies the next n + 1 bytes, and a negative one repeats the next byte 1
    // - n times. The code 02 0A 0B 0C FE 07 gives 0A 0B 0C and then 07 three times.
    const std::size_t end = code.size();
    std::size_t in = 0;
    std::size_t out = 0;
    // A header needs at least one byte after it.
    while (in + 2 <= end && out < pixels.size()) {
        const auto header = std::int8_t(code[in++]);
        if (header >= 0) {
            const std::size_t count = std::size_t(header) + 1;
            // A literal run can pass the end of the code as well as the end of the pixels, so it
            // is cut to the shorter. The input position still moves by the full count, which ends
            // the loop when the code was the one to run out.
            const std::size_t copied = std::min({count, end - in, pixels.size() - out});
            std::memcpy(pixels.data() + out, code.data() + in, copied);
            out += copied;
            in += count;
        } else {
            // −128 repeats too: 129 times.
            const std::size_t count = std::min(std::size_t(1 - header), pixels.size() - out);
            // The loop condition has made sure of this one byte behind the header.
            std::memset(pixels.data() + out, code[in++], count);
            out += count;
        }
    }
    // uncompress passes in uninitialized memory, so without this a short code would hand leftover
    // bytes to the delegate.
    std::memset(pixels.data() + out, 0, pixels.size() - out);
}

// A computed brush of a preset: no sample, sides of the diameter rounded
// to a whole number as a single-precision value.
void deliverPreset(BrushDelegate* delegate, const QVariantMap& preset, std::int32_t brushIndex)
{
    if (!delegate)
        return;
    const double diameter = preset.value(QStringLiteral("radius")).toDouble();
    // Out of float's range the conversion is undefined; NaN stays NaN.
    const float single = float(std::isnan(diameter) ? diameter : std::clamp(diameter, double(-FLT_MAX), double(FLT_MAX)));
    // Rounding happens after the narrowing to float, and that can change the result: 12.49999999
    // becomes 12.5f and rounds to 13, where the double would give 12.
    const double side = std::round(single);
    delegate->didReadBrushData(nullptr, QSizeF(side, side), brushIndex, preset);
}

// A preset without the key counts as sampled, because an invalid QVariant converts to false.
bool isComputed(const QVariantMap& preset) { return preset.value(QStringLiteral("isComputed")).toBool(); }

} // namespace

// The bytes 96 01 give 0x16 + (1 << 7) = 150. On both failures the position goes back to the first
// byte, so a fault recorded next points at the number itself.
std::optional<std::uint32_t> read7BitPhotoshopBrushInt(ByteReader& reader)
{
    const std::uint64_t start = reader.position();
    std::uint32_t value = 0;
    for (int group = 0; group < 5; ++group) {
        const std::optional<std::uint8_t> byte = reader.unsigned8();
        if (!byte) {
            reader.setPosition(start);
            return std::nullopt;
        }
        // The fifth group is shifted by 28, so only its low four bits fit in the result.
        value |= std::uint32_t(*byte & 0x7F) << (7 * group);
        if ((*byte & 0x80) == 0)
            return value;
    }
    reader.setPosition(start);
    return unterminated7BitInt;
}

// The version is read here just to choose. Each reader gets the whole data, starts again at byte 0
// and checks the version itself, so it can also be called directly.
std::uint32_t readAbr(Bytes data, BrushDelegate* delegate, Fault* fault)
{
    ByteReader reader(data);
    const std::optional<std::uint16_t> version = reader.unsigned16();
    if (!version) {
        if (fault)
            *fault = notABRFile(0, ZVLocalizedString("it is too short to hold a version"));
        return 0;
    }
    switch (*version) {
    case 1:
    case 2: return readAbrVersion1And2(data, delegate, fault);
    case 6: return readAbrVersion6(data, delegate, fault);
    default:
        // A first word of 3 is reported as unread version "3", while 11 or more means that the
        // file is no ABR file.
        if (fault)
            *fault = *version <= highestVersionNumber
                         ? Fault{Fault::UnreadVersion, 0, {}, QString::number(*version)}
                         : notABRFile(0, ZVLocalizedString("its first word is %1").arg(*version));
        return 0;
    }
}

// Computed records are skipped but keep their number. With three records of which the second is
// computed, the delegate gets the indexes 0 and 2 and the result is 3.
std::uint32_t readAbrVersion1And2(Bytes data, BrushDelegate* delegate, Fault* fault)
{
    ByteReader reader(data);
    SampleBudget budget(data.size());
    const std::optional<std::uint16_t> version = reader.unsigned16();
    if (!version || (*version != 1 && *version != 2))
        return fail(reader, fault, ZVLocalizedString("it is not of version 1 or 2"));
    const std::optional<std::uint16_t> count = reader.unsigned16();
    if (!count)
        return fail(reader, fault, ZVLocalizedString("the file ends inside the brush count"));

    for (std::uint16_t index = 0; index < *count; ++index) {
        const std::uint64_t record = reader.position();
        const std::optional<std::uint16_t> type = reader.unsigned16();
        const std::optional<std::uint32_t> bodySize = reader.unsigned32();
        if (!type || !bodySize) {
            // Back to the start of the record, so that the fault does not point into the middle of
            // its header.
            reader.setPosition(record);
            return fail(reader, fault, ZVLocalizedString("the file ends inside a brush\u2019s header"));
        }
        if (*type == 1) {
            // A computed brush: its body is 14 bytes in version 1, whatever its size says.
            if (!reader.skip(*version == 2 ? *bodySize : 14))
                return fail(reader, fault, ZVLocalizedString("the file ends inside a computed brush"));
            continue;
        }
        if (*type != 2)
            continue;

        // From here on the fields themselves decide where the record ends; bodySize is not
        // consulted for a sampled brush.
        const std::optional<std::uint16_t> spacing = reader.unsigned16();
        if (!spacing)
            return fail(reader, fault, ZVLocalizedString("the file ends inside a brush\u2019s spacing"));
        if (*version == 2) {
            const std::optional<std::uint32_t> nameLength = reader.unsigned32();
            // The name is counted in units of two bytes. Widening before the doubling matters:
            // 0x80000000 units would wrap to 0 in 32 bits and the skip would seem to succeed.
            if (!nameLength || !reader.skip(2 * std::uint64_t(*nameLength)))
                return fail(reader, fault, ZVLocalizedString("the file ends inside a brush\u2019s name"));
        }
        if (!reader.skip(1))
            return fail(reader, fault, ZVLocalizedString("the file ends inside a brush\u2019s header"));
        const std::optional<Bounds> bounds = readBounds(reader, fault);
        // readBounds has already recorded the fault.
        if (!bounds)
            return 0;
        const std::optional<std::uint8_t> compression = reader.unsigned8();
        if (!compression)
            return fail(reader, fault, ZVLocalizedString("the file ends before a brush\u2019s sample"));
        // Versions 1 and 2 supply the spacing alone, as an int; the presets of version 6 carry
        // four entries and hold the spacing as a double.
        const QVariantMap settings{{QStringLiteral("spacing"), int(*spacing)}};
        if (!uncompress(reader, budget, *compression, bounds->width, bounds->height, delegate, index, settings, fault))
            return 0;
    }
    return *count;
}

std::uint32_t readAbrVersion6(Bytes data, BrushDelegate* delegate, Fault* fault)
{
    ByteReader reader(data);
    const std::optional<std::uint16_t> version = reader.unsigned16();
    if (!version || *version != 6)
        return fail(reader, fault, ZVLocalizedString("it is not of version 6"));
    const std::optional<std::uint16_t> subversion = reader.unsigned16();
    if (!subversion)
        return fail(reader, fault, ZVLocalizedString("the file ends inside its header"));
    if (*subversion != 1 && *subversion != 2) {
        // Offset 2 is that of the subversion word. A subversion of 3 is reported as "6.3".
        if (fault)
            *fault = {Fault::UnreadVersion, 2, {}, QStringLiteral("6.%1").arg(*subversion)};
        return 0;
    }

    // This searches the data on its own and leaves the reader where it is, so the sample section
    // is still read from right behind the subversion. An empty list is no failure: the samples are
    // then delivered without settings.
    const std::vector<QVariantMap> presets = BIMdescFromData(data);
    const std::vector<std::size_t> sampledPresets = sampledPresetPositions(presets);
    SampleBudget budget(data.size());

    const std::optional<Bytes> signature = reader.take(4);
    const std::optional<Bytes> tag = reader.take(4);
    if (!signature || !tag)
        return fail(reader, fault, ZVLocalizedString("the file ends inside its header"));
    if (!startsWith(*signature, "8BIM") || !startsWith(*tag, "samp")) {
        if (fault)
            *fault = notABRFile(4, ZVLocalizedString("it does not begin with its sample section"));
        return 0;
    }
    const std::optional<std::uint32_t> sectionLength = reader.unsigned32();
    if (!sectionLength)
        return fail(reader, fault, ZVLocalizedString("the file ends inside its header"));
    // The format's own end mark: short of 16 + L, as a wrapping 32-bit sum.
    const auto endMark = std::int32_t(*sectionLength + 11u);

    const std::uint64_t padAfterSample = *subversion == 2 ? 8 : 0;
    std::int32_t brushIndex = 0;
    std::span<const QVariantMap> computedBefore;
    // The section starts at offset 16. With a length of 100 it ends at 116 and the mark is 111, so
    // no record starts with fewer than six bytes left. With a length of 0 the mark is 11, the loop
    // never runs and the presets alone are delivered below.
    while (std::int64_t(reader.position()) < endMark) {
        const std::optional<std::uint32_t> recordLength = reader.unsigned32();
        if (!recordLength)
            return fail(reader, fault, ZVLocalizedString("the file ends inside a brush\u2019s length"));
        // Fills the record up to a multiple of four: a length of 5 gives 3, and the outer
        // remainder turns the 4 of a length of 8 into 0. The length serves no other purpose here.
        const std::uint64_t pad = (4 - *recordLength % 4) % 4;
        const std::optional<std::uint32_t> nameLength = read7BitPhotoshopBrushInt(reader);
        if (!nameLength)
            return fail(reader, fault, ZVLocalizedString("the file ends inside a brush\u2019s name"));
        if (*nameLength == unterminated7BitInt)
            return fail(reader, fault, ZVLocalizedString("a brush\u2019s name has a length that does not end"));
        if (!reader.skip(*nameLength))
            return fail(reader, fault, ZVLocalizedString("the file ends inside a brush\u2019s name"));
        if (*subversion == 2 && !reader.skip(264))
            return fail(reader, fault, ZVLocalizedString("the file ends inside a brush\u2019s header"));
        const std::optional<Bounds> bounds = readBounds(reader, fault);
        if (!bounds)
            return 0;
        if (!reader.skip(2))
            return fail(reader, fault, ZVLocalizedString("the file ends before a brush\u2019s sample"));
        const std::optional<std::uint8_t> compression = reader.unsigned8();
        if (!compression)
            return fail(reader, fault, ZVLocalizedString("the file ends before a brush\u2019s sample"));

        // With more samples than sampled presets this is empty, and the sample still goes out,
        // without settings.
        const std::optional<QVariantMap> settings =
            userInfoFromBIMdescArray(presets, sampledPresets, std::uint32_t(brushIndex), &computedBefore);
        // These presets come before the sample in the list and share its index. For computed,
        // sampled, computed, sampled, the delegate sees the indexes 0, 0, 1, 1. They stay
        // delivered even if the sample then fails.
        for (const QVariantMap& preset : computedBefore)
            deliverPreset(delegate, preset, brushIndex);
        if (!uncompress(reader, budget, *compression, bounds->width, bounds->height, delegate, brushIndex, settings,
                        fault))
            return 0;
        // The padding lies behind the sample, so it can be passed only after uncompress has moved
        // the reader there.
        reader.setPosition(reader.position() + pad + padAfterSample);
        ++brushIndex;
    }

    // Without any sample each preset is delivered under its own place in the list, whether it is
    // marked computed or not.
    if (brushIndex == 0 && !presets.empty()) {
        for (std::size_t i = 0; i < presets.size(); ++i)
            deliverPreset(delegate, presets[i], std::int32_t(i));
        return std::uint32_t(presets.size());
    }
    const auto lastSampled =
        std::find_if(presets.rbegin(), presets.rend(), [](const QVariantMap& preset) { return !isComputed(preset); });
    // base() of the reverse iterator is the element right behind the last sampled preset, so the
    // loop covers the computed ones that no sample follows. Unlike those before a sample, each
    // takes an index of its own: one sample with the presets sampled, computed, computed gives 0,
    // 1, 2 and a result of 3.
    if (lastSampled != presets.rend())
        for (auto preset = lastSampled.base(); preset != presets.end(); ++preset)
            deliverPreset(delegate, *preset, brushIndex++);
    return std::uint32_t(brushIndex);
}

bool uncompress(ByteReader& reader, SampleBudget& budget, std::uint8_t compression, std::uint32_t width,
                std::uint32_t height, BrushDelegate* delegate, std::int32_t brushIndex,
                const std::optional<QVariantMap>& userInfo, Fault* fault)
{
    const std::uint64_t area = std::uint64_t(width) * height;
    const QSizeF size(width, height);
    // Charged before the pixels are allocated, since width and height come from the file and a few
    // bytes of code could claim a huge area.
    if (!budget.take(area)) {
        fail(reader, fault,
             ZVLocalizedString("its samples would take more than %1 MB").arg(budget.limit() / (1024 * 1024)));
        return false;
    }
    if (compression == 0) {
        const std::optional<Bytes> pixels = reader.take(area);
        if (!pixels) {
            fail(reader, fault, ZVLocalizedString("a brush\u2019s sample passes the end of the file"));
            return false;
        }
        // The pointer goes straight into the file's bytes, without a copy.
        if (delegate)
            delegate->didReadBrushData(pixels->data(), size, brushIndex, userInfo);
        return true;
    }

    // A packed sample starts with one 16-bit byte count per row, all of them ahead of the code. A
    // height of 3 takes 6 bytes, and the counts 10, 4 and 6 mean 20 bytes of code.
    const std::optional<Bytes> rowCounts = reader.take(2 * std::uint64_t(height));
    if (!rowCounts) {
        fail(reader, fault, ZVLocalizedString("a brush\u2019s row counts pass the end of the file"));
        return false;
    }
    std::uint64_t codeLength = 0;
    for (std::uint32_t row = 0; row < height; ++row)
        codeLength += qFromBigEndian<std::uint16_t>(rowCounts->data() + 2 * row);
    const std::optional<Bytes> code = reader.take(codeLength);
    if (!code) {
        fail(reader, fault, ZVLocalizedString("a brush\u2019s packed sample passes the end of the file"));
        return false;
    }
    // Without a delegate the decoding is left out, but the reader has already moved behind the
    // code, so the count comes out the same.
    if (delegate) {
        QByteArray pixels(qsizetype(area), Qt::Uninitialized);
        // The rows are decoded as one stream. Their counts served only to find the total length,
        // so a run may cross from one row into the next.
        unpackBits(*code, {reinterpret_cast<std::uint8_t*>(pixels.data()), std::size_t(area)});
        delegate->didReadDecodedBrushData(std::move(pixels), size, brushIndex, userInfo);
    }
    return true;
}

// Finds the block by searching for its text instead of walking the sections. Each way to fail
// gives an empty list and records no fault, so a damaged descriptor costs the settings but not the
// samples.
std::vector<QVariantMap> BIMdescFromData(Bytes data)
{
    // The block must begin before the last eight bytes.
    if (data.size() < 9)
        return {};
    const std::optional<std::size_t> block = find(data.first(data.size() - 1), "8BIMdesc");
    if (!block)
        return {};
    ByteReader reader(data, *block + 8);
    const std::optional<std::uint32_t> length = reader.unsigned32();
    if (!length)
        return {};
    // A length past the end is cut to the file.
    const Bytes descriptor = data.subspan(std::size_t(reader.position()),
                                          std::size_t(std::min<std::uint64_t>(*length, reader.size() - reader.position())));

    // From here offsets count from the start of the descriptor, and the search cannot stray into
    // data behind it.
    const std::optional<std::size_t> countKey = find(descriptor, "BrshVlLs");
    if (!countKey)
        return {};
    ByteReader countReader(descriptor, *countKey + 8);
    const std::optional<std::uint32_t> count = countReader.unsigned32();
    if (!count)
        return {};

    // The literal is split because a hex escape takes every hex digit that follows, and the b of
    // the word would become part of it. The same holds for the c of the computed mark below.
    static constexpr std::string_view separator("\x0b" "brushPreset");
    std::vector<Bytes> parts;
    std::optional<std::size_t> start = find(descriptor, separator);
    while (start) {
        const Bytes rest = descriptor.subspan(*start + separator.size());
        const std::optional<std::size_t> next = find(rest, separator);
        // A part runs from behind its separator to the next one, the last to the end of the
        // descriptor; what precedes the first separator is dropped.
        parts.push_back(next ? rest.first(*next) : rest);
        start = next ? std::optional(*start + separator.size() + *next) : std::nullopt;
    }
    // Samples are paired with presets by order alone, so one part too many or too few would shift
    // settings onto the wrong brushes. No settings are preferred to that.
    if (*count != parts.size())
        return {};

    std::vector<QVariantMap> presets;
    presets.reserve(parts.size());
    for (const Bytes part : parts)
        presets.push_back({
            {QStringLiteral("isComputed"), find(part, std::string_view("\x0d" "computedBrush")).has_value()},
            {QStringLiteral("radius"), brushPresetDoubleValueOfId("DmtrUntF#Pxl", part)},
            {QStringLiteral("hardness"), brushPresetDoubleValueOfId("HrdnUntF#Prc", part)},
            {QStringLiteral("spacing"), brushPresetDoubleValueOfId("SpcnUntF#Prc", part)},
        });
    return presets;
}

// For sampled, computed, sampled the result is 0 and 2.
std::vector<std::size_t> sampledPresetPositions(const std::vector<QVariantMap>& presets)
{
    std::vector<std::size_t> positions;
    for (std::size_t position = 0; position < presets.size(); ++position)
        if (!isComputed(presets[position]))
            positions.push_back(position);
    return positions;
}

std::optional<QVariantMap> userInfoFromBIMdescArray(const std::vector<QVariantMap>& presets,
                                                    const std::vector<std::size_t>& sampled, std::uint32_t k,
                                                    std::span<const QVariantMap>* computedBefore)
{
    // Cleared before the range check because readAbrVersion6 passes the same span for each sample;
    // a stale one would deliver the previous computed presets again.
    if (computedBefore)
        *computedBefore = {};
    if (k >= sampled.size())
        return std::nullopt;
    // Everything between the previous sampled preset and this one is computed.
    const std::size_t found = sampled[k];
    // With the sampled positions 0 and 2 and k = 1, first is 1 and found is 2, so the span holds
    // just the preset at 1.
    const std::size_t first = k == 0 ? 0 : sampled[k - 1] + 1;
    // The span points into presets, which must outlive it unchanged, while the returned settings
    // are a copy.
    if (computedBefore)
        *computedBefore = std::span(presets).subspan(first, found - first);
    return presets[found];
}

// A result of 0 can mean a stored zero as well as a missing key or a value cut short; the caller
// cannot tell them apart.
double brushPresetDoubleValueOfId(std::string_view key, Bytes preset)
{
    const std::optional<std::size_t> at = find(preset, key);
    if (!at)
        return 0;
    ByteReader reader(preset, *at + key.size());
    return reader.float64().value_or(0);
}

} // namespace abr
