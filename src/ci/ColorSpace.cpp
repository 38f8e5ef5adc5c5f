/*
 * Makes the built-in RGB profiles, checks ICC bytes handed in by callers, and wraps either kind in
 * an immutable record that copies of a space share. Each non-null space comes from withProfile,
 * which derives the identity from the profile bytes. The linear profile is written field by field,
 * sRGB comes from lcms2, and the generic profile takes its colour tags from the linear one, so
 * genericRGB() makes linearRGB() first. A space without a record is null, and its accessors answer
 * with empty values.
 */
#include "ci/ColorSpace.h"

#include "platform/Log.h"

#include <QCryptographicHash>

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

namespace ci {

struct ColorSpace::Data {
    QByteArray profile;
    // SHA-1 of the profile bytes alone. The name is left out, so the same profile under two names
    // still compares equal.
    QByteArray identity;
    QString name;
};

namespace {

// Big-endian ICC fields, written in order.
class ICCWriter {
public:
    void u8(std::uint8_t value) { bytes.append(char(value)); }
    void u16(std::uint16_t value)
    {
        u8(std::uint8_t(value >> 8));
        u8(std::uint8_t(value));
    }
    void u32(std::uint32_t value)
    {
        u16(std::uint16_t(value >> 16));
        u16(std::uint16_t(value));
    }
    void signature(const char* four) { bytes.append(four, 4); }
    // Signed 16.16 fixed point: 1.0 becomes 0x00010000, and -0.0502 rounds to -3290, stored in
    // two's complement as 0xFFFFF326.
    void s15Fixed16(double value) { u32(std::uint32_t(std::int32_t(std::lround(value * 65536.0)))); }
    void zeros(int count) { bytes.append(QByteArray(count, '\0')); }
    // Type signature, four reserved bytes and three numbers: 4 + 4 + 12 = 20 bytes, the size the
    // tag table gives for these elements.
    void xyz(double x, double y, double z)
    {
        signature("XYZ ");
        zeros(4);
        s15Fixed16(x);
        s15Fixed16(y);
        s15Fixed16(z);
    }
    // Alignment counts from the start of the profile, as the tag offsets do.
    void padTo4()
    {
        while (bytes.size() % 4 != 0)
            u8(0);
    }

    QByteArray bytes;
};

struct TagEntry {
    const char* signature;
    std::uint32_t offset;
    std::uint32_t size;
};

// The offsets and sizes in the table are constants, not measured from what is written, so a change
// to the length or order of an element below means changing the table and kSize too. The first
// offset is the 128-byte header, the 4-byte tag count and ten 12-byte entries: 128 + 4 + 120 =
// 252.
QByteArray linearRGBProfileData()
{
    constexpr std::uint32_t kSize = 544;
    const TagEntry tags[] = {
        {"rXYZ", 252, 20}, {"gXYZ", 272, 20}, {"bXYZ", 292, 20}, {"wtpt", 312, 20}, {"chad", 332, 44},
        {"rTRC", 376, 14}, {"gTRC", 376, 14}, {"bTRC", 376, 14}, {"desc", 392, 109}, {"cprt", 504, 40},
    };
    ICCWriter icc;
    // Header: version 2.2, display class, RGB data, XYZ connection space.
    icc.u32(kSize);
    icc.signature("appl");
    icc.u32(0x02200000);
    icc.signature("mntr");
    icc.signature("RGB ");
    icc.signature("XYZ ");
    // The creation time is fixed, so these bytes, and the identity hashed from them, are the same
    // in every run.
    for (std::uint16_t field : {2002, 5, 13, 12, 0, 0})
        icc.u16(field);
    icc.signature("acsp");
    icc.signature("APPL");
    icc.u32(0);              // flags
    icc.signature("appl");   // device manufacturer
    icc.u32(0);              // device model
    icc.zeros(8);            // device attributes
    icc.u32(0);              // perceptual
    icc.s15Fixed16(0.9642);  // D50
    icc.s15Fixed16(1.0);
    icc.s15Fixed16(0.8249);
    icc.signature("appl");   // creator
    icc.zeros(16 + 28);      // profile ID, reserved
    icc.u32(std::uint32_t(std::size(tags)));
    for (const TagEntry& tag : tags) {
        icc.signature(tag.signature);
        icc.u32(tag.offset);
        icc.u32(tag.size);
    }
    icc.xyz(0.45427, 0.24263, 0.01482);
    icc.xyz(0.35332, 0.67441, 0.09042);
    icc.xyz(0.15662, 0.08336, 0.71953);
    icc.xyz(0.95047, 1.0, 1.0891);
    icc.signature("sf32");
    icc.zeros(4);
    for (double value : {1.04788, 0.02292, -0.0502, 0.02957, 0.99049, -0.01706, -0.00923, 0.01508, 0.75165})
        icc.s15Fixed16(value);
    // One curve for the three channels: a single entry of gamma 1.0.
    icc.signature("curv");
    icc.zeros(4);
    icc.u32(1);
    // With a count of 1 the entry is a gamma in 8.8 fixed point: 0x0100 / 256 = 1.0.
    icc.u16(0x0100);
    // The curve ends at 376 + 14 = 390; two zeros bring the next element to its offset of 392. The
    // tag size leaves such padding out.
    icc.padTo4();
    const QByteArray description = QByteArrayLiteral("Linear RGB Profile");
    icc.signature("desc");
    icc.zeros(4);
    // The length counts the terminating zero: 18 characters + 1 = 19.
    icc.u32(std::uint32_t(description.size() + 1));
    icc.bytes.append(description);
    icc.u8(0);
    icc.zeros(4 + 4);      // no Unicode description
    icc.zeros(2 + 1 + 67); // no script description
    icc.padTo4();
    QByteArray copyright = QByteArrayLiteral("No copyright, use freely.");
    // Zeros fill the 25 characters up to 32, which ends the string and makes the element 8 + 32 =
    // 40 bytes.
    copyright.resize(32, '\0');
    icc.signature("text");
    icc.zeros(4);
    icc.bytes.append(copyright);
    Q_ASSERT(icc.bytes.size() == qsizetype(kSize));
    return icc.bytes;
}

// The bytes of an lcms2 profile, which is closed; empty when lcms2 cannot save it.
QByteArray savedAndClosed(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    QByteArray bytes;
    // The first save has no buffer and only asks for the size; the second one writes the bytes.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(qsizetype(size));
        // A failed save must not pass on a partly filled buffer.
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

void writeText(cmsHPROFILE profile, cmsTagSignature tag, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", text);
    // lcms2 stores its own copy of the text, so the MLU is still ours to free.
    cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
}

// lcms2's sRGB under the name the profile is known by, so that a file saved
// with it opens in the sRGB mode again.
QByteArray sRGBProfileData()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (profile)
        writeText(profile, cmsSigProfileDescriptionTag, "sRGB IEC61966-2.1");
    return savedAndClosed(profile);
}

// The linear profile's colorants, white point and adaptation with one
// gamma-1.8 curve for the three channels.
QByteArray genericRGBProfileData(const QByteArray& linearProfile)
{
    cmsHPROFILE linear = cmsOpenProfileFromMem(linearProfile.constData(), cmsUInt32Number(linearProfile.size()));
    if (!linear)
        return {};
    cmsHPROFILE generic = cmsCreateProfilePlaceholder(nullptr);
    if (!generic) {
        cmsCloseProfile(linear);
        return {};
    }
    cmsSetProfileVersion(generic, 2.2);
    cmsSetDeviceClass(generic, cmsSigDisplayClass);
    cmsSetColorSpace(generic, cmsSigRgbData);
    cmsSetPCS(generic, cmsSigXYZData);
    for (cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag,
                                cmsSigMediaWhitePointTag, cmsSigChromaticAdaptationTag}) {
        // The value belongs to the linear profile, which has to stay open until the tag is copied.
        // A tag that cannot be read is skipped.
        if (void* value = cmsReadTag(linear, tag))
            cmsWriteTag(generic, tag, value);
    }
    cmsCloseProfile(linear);
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsWriteTag(generic, cmsSigRedTRCTag, gamma);
    // Green and blue link to red's curve, so the profile stores it once.
    cmsLinkTag(generic, cmsSigGreenTRCTag, cmsSigRedTRCTag);
    cmsLinkTag(generic, cmsSigBlueTRCTag, cmsSigRedTRCTag);
    cmsFreeToneCurve(gamma);
    writeText(generic, cmsSigProfileDescriptionTag, "Generic RGB Profile");
    writeText(generic, cmsSigCopyrightTag, "No copyright, use freely.");
    return savedAndClosed(generic);
}

} // namespace

// Each built-in space is made once: the profiles lcms2 saves carry their
// time of creation, and the identity must not change within a run.

ColorSpace ColorSpace::sRGB()
{
    static const ColorSpace space =
        withProfile(sRGBProfileData(), QStringLiteral("sRGB IEC61966-2.1"));
    return space;
}

ColorSpace ColorSpace::linearRGB()
{
    static const ColorSpace space = withProfile(linearRGBProfileData(), QStringLiteral("Linear RGB Profile"));
    return space;
}

ColorSpace ColorSpace::genericRGB()
{
    static const ColorSpace space =
        withProfile(genericRGBProfileData(linearRGB().iccProfile()), QStringLiteral("Generic RGB Profile"));
    return space;
}

ColorSpace ColorSpace::deviceRGB()
{
    // Shares sRGB()'s record, so the two compare equal.
    return sRGB();
}

ColorSpace ColorSpace::fromICCProfile(const QByteArray& iccProfile, const QString& name)
{
    if (iccProfile.isEmpty()) {
        ZV_LOG(QStringLiteral("Colour space: empty ICC profile"));
        return {};
    }
    // Opened only to check it. The space keeps the caller's bytes as they came, so its identity is
    // that of the given profile, not of one saved again by lcms2.
    cmsHPROFILE profile = cmsOpenProfileFromMem(iccProfile.constData(), cmsUInt32Number(iccProfile.size()));
    if (!profile) {
        ZV_LOG(QStringLiteral("Colour space: unreadable ICC profile"));
        return {};
    }
    const bool rgb = cmsGetColorSpace(profile) == cmsSigRgbData;
    // Closed before the verdict is acted on, so the refusal below leaks no handle.
    cmsCloseProfile(profile);
    if (!rgb) {
        ZV_LOG(QStringLiteral("Colour space: the ICC profile is not an RGB profile"));
        return {};
    }
    return withProfile(iccProfile, name);
}

ColorSpace ColorSpace::withProfile(QByteArray iccProfile, QString name)
{
    // The hash has to be taken before the bytes are moved into the record.
    QByteArray identity = QCryptographicHash::hash(iccProfile, QCryptographicHash::Sha1);
    ColorSpace space;
    space.data_ = std::make_shared<const Data>(Data{std::move(iccProfile), std::move(identity), std::move(name)});
    return space;
}

QByteArray ColorSpace::iccProfile() const
{
    return data_ ? data_->profile : QByteArray();
}

QString ColorSpace::name() const
{
    return data_ ? data_->name : QString();
}

QByteArray ColorSpace::identity() const
{
    // Null spaces all answer with an empty identity, so two of them compare equal.
    return data_ ? data_->identity : QByteArray();
}

} // namespace ci
