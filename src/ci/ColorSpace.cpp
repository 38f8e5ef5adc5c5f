#include "ci/ColorSpace.h"

#include "platform/Log.h"

#include <QCryptographicHash>

#include <lcms2.h>

namespace ci {

struct ColorSpace::Data {
    QByteArray profile;
    QByteArray identity;
    QString name;
};

namespace {


QByteArray builtInSRGBProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    QByteArray bytes;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(qsizetype(size));
        cmsSaveProfileToMem(profile, bytes.data(), &size);
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

} // namespace

ColorSpace ColorSpace::sRGB()
{
    // Made once: the profile's header carries its creation date.
    static const ColorSpace space = [] {
        auto data = std::make_shared<Data>();
        data->profile = builtInSRGBProfile();
        data->identity = QCryptographicHash::hash(data->profile, QCryptographicHash::Sha1);
        data->name = QStringLiteral("sRGB IEC61966-2.1");
        ColorSpace s;
        s.data_ = std::move(data);
        return s;
    }();
    return space;
}

ColorSpace ColorSpace::genericRGB()
{
    return sRGB();
}

ColorSpace ColorSpace::deviceRGB()
{
    return sRGB();
}

ColorSpace ColorSpace::fromICCProfile(const QByteArray& iccProfile, const QString& name)
{
    if (iccProfile.isEmpty()) {
        ZV_LOG(QStringLiteral("Colour space: empty ICC profile"));
        return {};
    }
    cmsHPROFILE profile = cmsOpenProfileFromMem(iccProfile.constData(), cmsUInt32Number(iccProfile.size()));
    if (!profile) {
        ZV_LOG(QStringLiteral("Colour space: unreadable ICC profile"));
        return {};
    }
    const bool rgb = cmsGetColorSpace(profile) == cmsSigRgbData;
    cmsCloseProfile(profile);
    if (!rgb) {
        ZV_LOG(QStringLiteral("Colour space: the ICC profile is not an RGB profile"));
        return {};
    }
    auto data = std::make_shared<Data>();
    data->profile = iccProfile;
    data->identity = QCryptographicHash::hash(iccProfile, QCryptographicHash::Sha1);
    data->name = name;
    ColorSpace space;
    space.data_ = std::move(data);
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
    return data_ ? data_->identity : QByteArray();
}

} // namespace ci
