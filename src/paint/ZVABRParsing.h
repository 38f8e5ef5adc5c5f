#pragma once

// The plain functions that read ABR brush files of versions 1, 2 and 6 and
// hand each brush found to a delegate. The bytes come from outside the
// program, so every read goes through a reader that checks the end
// first: a read that would pass it is a shortfall, and a shortfall ends the
// whole read with a count of 0 and a Fault saying where. Brushes handed
// over before it stay handed over.
//
//   abr::Fault fault;
//   const std::uint32_t count = abr::readAbr(bytes, &delegate, &fault);

#include "opensave/BigEndianReader.h"
#include "paint/ZVBitmapBrushBuffer.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace abr {

using Bytes = std::span<const std::uint8_t>;

// Receives the brushes in file order. data is null for a brush without a
// sample, else width × height grey bytes, rows top first, that live only
// during the call. userInfo is the brush's settings when the file has them.
class BrushDelegate {
public:
    virtual ~BrushDelegate() = default;
    virtual void didReadBrushData(const std::uint8_t* data, QSizeF size, std::int32_t brushIndex,
                                  const std::optional<QVariantMap>& userInfo) = 0;
    // A decoded sample, which the delegate may keep instead of copying it;
    // by default it is handed over as bytes and let go.
    virtual void didReadDecodedBrushData(QByteArray pixels, QSizeF size, std::int32_t brushIndex,
                                         const std::optional<QVariantMap>& userInfo)
    {
        didReadBrushData(reinterpret_cast<const std::uint8_t*>(pixels.constData()), size, brushIndex, userInfo);
    }
};

// Why a read gave nothing, or where it ended early and what was wrong there.
struct Fault {
    enum Kind { Damaged, NotAnABRFile, UnreadVersion };
    Kind kind = Damaged;
    std::uint64_t offset = 0;
    QString what;
    // For UnreadVersion: the version, "3" or "6.3".
    QString version;
};

// Reads the file's bytes; a read that would pass the end answers nothing.
using ByteReader = opensave::BigEndianReader;

// Ends a read: records the reader's position and the reason, and answers
// the count of a failed read.
std::uint32_t fail(const ByteReader& reader, Fault* fault, const QString& what);

// Groups of 7 bits, lowest first; a byte without its top bit ends the
// number. When five bytes do not end it the answer is this value and the
// position stays.
inline constexpr std::uint32_t unterminated7BitInt = 0xFFFFFFFF;
std::optional<std::uint32_t> read7BitPhotoshopBrushInt(ByteReader& reader);

// The count of brushes read: 0 for no data, a version other than 1, 2 or 6,
// a sample side outside 1 to the largest tip, or a shortfall; fault then
// says why.
std::uint32_t readAbr(Bytes data, BrushDelegate* delegate, Fault* fault = nullptr);
std::uint32_t readAbrVersion1And2(Bytes data, BrushDelegate* delegate, Fault* fault = nullptr);
std::uint32_t readAbrVersion6(Bytes data, BrushDelegate* delegate, Fault* fault = nullptr);

// The sample bytes one read may hand over. A packed sample decodes to its
// full size whatever its code holds, so a small file could otherwise ask
// for gigabytes: the budget is one largest tip, plus what an honest code as
// long as the file can decode to, and never more than an import can hold.
class SampleBudget {
public:
    // A run of 129 bytes costs two bytes of code, so no code decodes to
    // more than 64.5 bytes a byte; raw samples hold one byte a byte.
    static constexpr std::uint64_t bytesPerFileByte = 65;
    static constexpr std::uint64_t largestTip =
        std::uint64_t(ZVBitmapBrushBuffer::maximumSide) * ZVBitmapBrushBuffer::maximumSide;
    // An import holds each tip about four times over.
    static constexpr std::uint64_t ceiling = std::uint64_t(1) << 30;

    explicit SampleBudget(std::uint64_t fileLength)
        : m_limit(std::min(ceiling, largestTip + bytesPerFileByte * fileLength))
    {
    }
    // Counts a sample of area bytes; false, counting nothing, when it would
    // pass the budget.
    bool take(std::uint64_t area)
    {
        if (area > m_limit - m_taken)
            return false;
        m_taken += area;
        return true;
    }
    std::uint64_t limit() const { return m_limit; }

private:
    std::uint64_t m_limit;
    std::uint64_t m_taken = 0;
};

// The sample at the reader's position, raw (compression 0) or packed,
// handed to the delegate with size (width, height); the reader moves
// behind it. False on a shortfall or past the budget, with nothing handed
// over.
bool uncompress(ByteReader& reader, SampleBudget& budget, std::uint8_t compression, std::uint32_t width,
                std::uint32_t height, BrushDelegate* delegate, std::int32_t brushIndex,
                const std::optional<QVariantMap>& userInfo, Fault* fault = nullptr);

// The brush presets of the file's descriptor block, in file order, each
// with "isComputed", "radius", "hardness" and "spacing"; empty when the
// file has none or their count does not match.
std::vector<QVariantMap> BIMdescFromData(Bytes data);
// Where the presets that are not computed stand in the list, in order:
// found once per file, so that pairing a sample is one look-up.
std::vector<std::size_t> sampledPresetPositions(const std::vector<QVariantMap>& presets);
// The k-th preset that is not computed, with the computed presets right
// before it in computedBefore; empty, leaving computedBefore empty, when
// there are not that many. sampled is sampledPresetPositions(presets).
std::optional<QVariantMap> userInfoFromBIMdescArray(const std::vector<QVariantMap>& presets,
                                                    const std::vector<std::size_t>& sampled, std::uint32_t k,
                                                    std::span<const QVariantMap>* computedBefore);
// The big-endian double right behind the first occurrence of key in the
// preset; 0 without the key or without eight bytes behind it.
double brushPresetDoubleValueOfId(std::string_view key, Bytes preset);

} // namespace abr
