#pragma once

// Small ICC profiles made with lcms2 for the colour tests, a folder of
// installed profiles the listing reads instead of the system's, and lcms2
// conversions of straight pixels to compare the program's results with.

#include "document/ZVColorProfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace colortest {

inline QByteArray savedProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

inline void setDescription(cmsHPROFILE profile, const char* name)
{
    if (!name) {
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, nullptr);
        return;
    }
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", name);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
}

// A wide-gamut RGB profile (D65, gamma 2.2) of the class and name; a null
// name leaves the description out.
inline QByteArray wideGamutProfile(const char* name = "Wide Gamut Test",
                                   cmsProfileClassSignature profileClass = cmsSigDisplayClass)
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1.0}, {0.1152, 0.8264, 1.0}, {0.1566, 0.0177, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsSetDeviceClass(profile, profileClass);
    setDescription(profile, name);
    return savedProfile(profile);
}

inline QByteArray grayProfile(const char* name)
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    setDescription(profile, name);
    return savedProfile(profile);
}

// sRGB under another name.
inline QByteArray renamedSRGBProfile(const char* name)
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    setDescription(profile, name);
    return savedProfile(profile);
}

// A folder of installed profiles for the listing, removed with the object.
class InstalledProfiles {
public:
    InstalledProfiles() { ZVColorProfile::setProfileFolders(QStringList{m_folder.path()}); }
    ~InstalledProfiles() { ZVColorProfile::setProfileFolders(std::nullopt); }

    QString install(const QString& fileName, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(fileName);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

private:
    QTemporaryDir m_folder;
};

// Straight red, green, blue bytes from one profile to the other, as lcms2
// converts them directly.
inline std::vector<std::uint8_t> convertedRGB(const std::vector<std::uint8_t>& rgb, const QByteArray& from,
                                              const QByteArray& to)
{
    cmsHPROFILE source = cmsOpenProfileFromMem(from.constData(), cmsUInt32Number(from.size()));
    cmsHPROFILE destination = cmsOpenProfileFromMem(to.constData(), cmsUInt32Number(to.size()));
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, TYPE_RGB_8, destination, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    std::vector<std::uint8_t> out(rgb.size());
    cmsDoTransform(transform, rgb.data(), out.data(), cmsUInt32Number(rgb.size() / 3));
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(destination);
    return out;
}

} // namespace colortest
