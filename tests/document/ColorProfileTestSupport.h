#pragma once

// Small ICC profiles made with lcms2 for the colour tests, a folder of
// installed profiles the listing reads instead of the system's, and lcms2
// conversions of straight pixels to compare the program's results with.

#include "document/ZVColorProfile.h"
#include "support/SavedProfile.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <lcms2.h>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace colortest {

using zvtest::savedProfile;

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

// The display's profile published on the X root window for the object's
// lifetime (or an empty one: the property removed). The X server is shared by
// the tests running at once, so keep the object alive for as short a time as
// the test allows: documents take the display's profile when they are made.
class PublishedDisplayProfile {
public:
    explicit PublishedDisplayProfile(const QByteArray& profile)
    {
#if __has_include(<xcb/xcb.h>)
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        m_connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        static const char name[] = "_ICC_PROFILE";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            return;
        m_atom = atom->atom;
        std::free(atom);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        if (profile.isEmpty())
            xcb_delete_property(m_connection, m_root, m_atom);
        else
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_atom, XCB_ATOM_CARDINAL, 8,
                                std::uint32_t(profile.size()), profile.constData());
        sync();
#endif
    }
    ~PublishedDisplayProfile()
    {
#if __has_include(<xcb/xcb.h>)
        if (!isPublished())
            return;
        xcb_delete_property(m_connection, m_root, m_atom);
        sync();
#endif
    }
    PublishedDisplayProfile(const PublishedDisplayProfile&) = delete;
    PublishedDisplayProfile& operator=(const PublishedDisplayProfile&) = delete;

    bool isPublished() const { return m_atom != 0; }

private:
#if __has_include(<xcb/xcb.h>)
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
#endif
    std::uint32_t m_atom = 0;
};

} // namespace colortest
