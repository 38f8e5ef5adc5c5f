#pragma once

// The program's one type for an ICC colour profile, over lcms2. It remembers
// where the profile lives (a file, or bytes it keeps), opens it on first use,
// and hands out the forms the rest of the program needs: the lcms2 profile
// (for matching bitmaps), the image engine's colour space, the ICC bytes and
// the colour model. It also lists the profiles installed in the freedesktop
// ICC folders, after the system's two standard spaces.
//
//   auto profile = ZVColorProfile::initWithData(bytes);     // null when lcms2 refuses it
//   profile->profileName();                                // never empty
//   ZVColorProfile::profilesWithSpace(ZVColorProfile::rgbSpace);
//
// Profiles are not copied and have no equality of their own: they are told
// apart by identity or by name. Main thread only.

#include "ci/ColorSpace.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ZVColorProfile {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Pointer = std::shared_ptr<ZVColorProfile>;

    // ICC signatures of profile classes, data colour spaces and uses.
    static constexpr std::uint32_t displayClass = 0x6D6E7472; // 'mntr'
    static constexpr std::uint32_t outputClass = 0x70727472;  // 'prtr'
    static constexpr std::uint32_t inputClass = 0x73636E72;   // 'scnr'
    static constexpr std::uint32_t rgbSpace = 0x52474220;     // 'RGB '
    static constexpr std::uint32_t graySpace = 0x47524159;    // 'GRAY'
    static constexpr std::uint32_t cmykSpace = 0x434D594B;    // 'CMYK'
    static constexpr std::uint32_t labSpace = 0x4C616220;     // 'Lab '
    static constexpr std::uint32_t displayUse = 0x64706C79;   // 'dply'

    enum class ColorModel { unknown, gray, rgb, cmyk, lab };

    // Listing.

    // Every profile the folders hold (after the standard Generic RGB and
    // sRGB spaces), in folder order and, within a folder, in sorted path
    // order; duplicates kept. Each call reads the folders again.
    static std::vector<Pointer> allAvailableProfiles();
    // Those of the space whose class is display or output and whose
    // description is set; order kept.
    static std::vector<Pointer> profilesWithSpace(std::uint32_t space);
    // The folders listed: $XDG_DATA_HOME/icc, ~/.color/icc, color/icc under
    // each of $XDG_DATA_DIRS, /var/lib/color/icc; or those set here (none
    // restores them).
    static QStringList profileFolders();
    static void setProfileFolders(std::optional<QStringList> folders);

    // Initialisers: null when lcms2 refuses the profile (after a beep), or,
    // for the standard and built-in ones, silently.

    // A profile without a description is refused, unless a name is given
    // for it.
    static Pointer initWithData(const QByteArray& iccData, const std::optional<QString>& undescribedName = {});
    static Pointer initWithLoc(const QString& path);
    // The default profile of a use; the display's is the X root window's
    // _ICC_PROFILE when set, else sRGB.
    static Pointer initWithUse(std::uint32_t use);
    static Pointer profileWithDeviceProfile() { return initWithUse(displayUse); }
    static Pointer initWithSRGB();
    static Pointer initWithGenericRGB();
    static Pointer initWithLinearRGB();

    // The built-in profiles' bytes (the image engine's linear and Generic
    // RGB spaces): the 544-byte linear RGB profile, and Generic RGB (its
    // primaries and white point with gamma 1.8).
    static QByteArray linearRGBProfileData();
    static QByteArray genericRGBProfileData();
    // The display profile the X server publishes on its root window; empty
    // when there is none or the platform is not X.
    static QByteArray displayProfileData();

    ZVColorProfile(ConstructionKey, QByteArray data, QString path);
    ~ZVColorProfile();
    ZVColorProfile(const ZVColorProfile&) = delete;
    ZVColorProfile& operator=(const ZVColorProfile&) = delete;

    // The lcms2 profile, opened from the location on first request (null
    // when that fails). Owned by this object.
    void* pReference();
    // The image engine's colour space, made once; null for profiles that
    // are not RGB.
    ci::ColorSpace colorspace();
    // The profile's bytes (read from its file when it lives in one).
    QByteArray iccProfileData() const;
    // Of the profile's data colour space; unknown when it cannot be opened.
    ColorModel colorSpaceModel();

    // The name; when unset, the profile's description; when that gives
    // nothing, the localised "[Unknown profile]".
    QString profileName();
    // The same without the fallback: unset stays empty.
    std::optional<QString> description();
    // Fills an unset or empty name only.
    void setAlternateProfileName(const QString& name);

    std::uint32_t classType() const { return m_class; }
    std::uint32_t spaceType() const { return m_space; }
    // The file the profile lives in; empty for profiles in memory.
    const QString& location() const { return m_path; }
    // The 128-byte ICC header, read when the profile is opened.
    const QByteArray& header() const { return m_header; }

private:
    static Pointer makeStandard(const ci::ColorSpace& space);
    static Pointer listedProfileAtPath(const QString& path);
    // The initialisation from an open profile: header and name.
    bool initializeWithRef(const std::optional<QString>& undescribedName = {});

    QByteArray m_data;
    QString m_path;
    void* m_reference = nullptr;
    ci::ColorSpace m_colorSpace;
    bool m_colorSpaceMade = false;
    std::uint32_t m_class = 0;
    std::uint32_t m_space = 0;
    QByteArray m_header;
    std::optional<QString> m_name;
};
