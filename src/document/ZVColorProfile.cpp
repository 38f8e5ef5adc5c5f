/*
 * Makes ICC profile objects from bytes, from a file, from the image engine's standard spaces or
 * from the X display, and lists those installed in the profile folders. The paths that need the
 * lcms2 handle go through pReference, which opens it on demand and keeps it until the destructor
 * closes it; listing instead opens each file briefly and stores what it read. Names and colour
 * spaces are also filled in late and then kept, so accessors that look plain may open a file. When
 * an object has bytes, they take precedence over its path. The folder override is one setting
 * shared by the whole process.
 */
#include "document/ZVColorProfile.h"

#include "opensave/ColorConversion.h"
#include "platform/LocalizedString.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>

#include <lcms2.h>

#if __has_include(<xcb/xcb.h>)
// Defined only when the xcb header is there at build time. Without it displayProfileData gives no
// bytes and the display use falls back to sRGB.
#define ZV_HAS_XCB 1
#include <xcb/xcb.h>
#endif

#include <cstdlib>

namespace {

// Counted in QString units and applied only to names found by listing: a 40-character description
// loses its last four there, but stays whole when the same file is opened with initWithLoc.
constexpr int kListedNameLength = 36;

// Unset means the default folders, while a set but empty list means no folders at all. The static
// is made on first call, so it is ready even for callers that run during start-up.
std::optional<QStringList>& profileFoldersOverride()
{
    static std::optional<QStringList> folders;
    return folders;
}

QString wideString(const std::vector<wchar_t>& buffer)
{
    // No length is passed, so reading stops at the first null character; the buffer must contain
    // one.
    return QString::fromWCharArray(buffer.data()).trimmed();
}

// The localised string of a multi-localised tag ('desc' or 'dscm').
std::optional<QString> localizedTagString(cmsHPROFILE profile, cmsTagSignature tag)
{
    if (!cmsIsTag(profile, tag))
        return std::nullopt;
    // The string object belongs to the profile. It must not be freed here and is valid only while
    // the profile is open.
    const auto* mlu = static_cast<const cmsMLU*>(cmsReadTag(profile, tag));
    if (!mlu)
        return std::nullopt;
    // With no buffer the call only measures, and it counts bytes, not characters. When there is no
    // US English text, lcms2 picks another translation from the tag.
    const cmsUInt32Number bytes = cmsMLUgetWide(mlu, "en", "US", nullptr, 0);
    if (bytes == 0)
        return std::nullopt;
    // The extra element keeps the text terminated. With a 4-byte wchar_t, "sRGB" and its
    // terminator measure 20 bytes, which gives 20 / 4 + 1 = 6 elements.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    cmsMLUgetWide(mlu, "en", "US", buffer.data(), cmsUInt32Number(buffer.size() * sizeof(wchar_t)));
    const QString text = wideString(buffer);
    // Blank text counts as no text, so the caller can go on to the other tag or to a substitute
    // name.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> profileDescription(cmsHPROFILE profile)
{
    // The ordinary description tag wins; the multi-localised one is read only when the first gives
    // nothing.
    if (auto text = localizedTagString(profile, cmsSigProfileDescriptionTag))
        return text;
    return localizedTagString(profile, cmsSigProfileDescriptionMLTag);
}

QByteArray profileHeader(cmsHPROFILE profile)
{
    // lcms2 answers the header's fields one by one; the raw header is the
    // first 128 bytes of the saved profile.
    cmsUInt32Number size = 0;
    // The first call asks for the size alone. A result under 128 bytes can't contain a full
    // header, so the header is left empty.
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size < 128)
        return {};
    QByteArray bytes(qsizetype(size), '\0');
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    return bytes.left(128);
}

} // namespace

// Listing.

QStringList ZVColorProfile::profileFolders()
{
    // An override replaces the whole list and the environment isn't read.
    if (profileFoldersOverride())
        return *profileFoldersOverride();
    QStringList folders;
    const QString home = QDir::homePath();
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An empty variable is treated like an unset one, as the XDG base directory rules require.
    if (dataHome.isEmpty())
        dataHome = home + QStringLiteral("/.local/share");
    folders << dataHome + QStringLiteral("/icc") << home + QStringLiteral("/.color/icc");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    // Empty parts are skipped, since they would turn into /color/icc at the root of the file
    // system: "/opt/share::/usr/share" adds two folders, not three.
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << dir + QStringLiteral("/color/icc");
    folders << QStringLiteral("/var/lib/color/icc");
    return folders;
}

void ZVColorProfile::setProfileFolders(std::optional<QStringList> folders)
{
    profileFoldersOverride() = std::move(folders);
}

std::vector<ZVColorProfile::Pointer> ZVColorProfile::allAvailableProfiles()
{
    std::vector<Pointer> profiles;
    for (Pointer standard : {initWithGenericRGB(), initWithSRGB()}) {
        // A standard space whose profile couldn't be made is null and is left out, so callers
        // never meet a null entry.
        if (standard)
            profiles.push_back(std::move(standard));
    }
    for (const QString& folder : profileFolders()) {
        QStringList paths;
        QDirIterator files(folder, {QStringLiteral("*.icc"), QStringLiteral("*.icm"), QStringLiteral("*.ICC"),
                                    QStringLiteral("*.ICM")},
                           QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
        while (files.hasNext())
            paths << files.next();
        // The iterator promises no order, so the paths are sorted for a stable list. Sorting
        // happens per folder, before the next one is read, which keeps the folders' own order.
        paths.sort();
        for (const QString& path : paths) {
            // A file that lcms2 can't open is passed over without a beep.
            if (Pointer profile = listedProfileAtPath(path))
                profiles.push_back(std::move(profile));
        }
    }
    return profiles;
}

std::vector<ZVColorProfile::Pointer> ZVColorProfile::profilesWithSpace(std::uint32_t space)
{
    std::vector<Pointer> chosen;
    for (const Pointer& profile : allAvailableProfiles()) {
        // The standard spaces pass this test because makeStandard marks them as display class and
        // RGB; a scanner profile ('scnr') doesn't. The description is asked for last, since for an
        // entry without a name it opens the file again.
        const bool displayOrOutput = profile->classType() == displayClass || profile->classType() == outputClass;
        if (profile->spaceType() == space && displayOrOutput && profile->description())
            chosen.push_back(profile);
    }
    return chosen;
}

// A listed profile keeps its location, class, space and the name the folder
// reading found; the profile is opened again when it is used.
ZVColorProfile::Pointer ZVColorProfile::listedProfileAtPath(const QString& path)
{
    // The handle is closed on return, so a long listing doesn't keep a file open for every entry.
    opensave::LittleCMSProfile opened(cmsOpenProfileFromFile(QFile::encodeName(path).constData(), "r"));
    if (!opened)
        return nullptr;
    auto profile = std::make_shared<ZVColorProfile>(ConstructionKey(), QByteArray(), path);
    // Class and space are stored as raw ICC signatures, comparable with the constants in the
    // header. Only this method and makeStandard set them; objects made by the other initialisers
    // report 0 for both.
    profile->m_class = std::uint32_t(cmsGetDeviceClass(opened.get()));
    profile->m_space = std::uint32_t(cmsGetColorSpace(opened.get()));
    if (const std::optional<QString> name = profileDescription(opened.get()))
        profile->m_name = name->left(kListedNameLength);
    return profile;
}

// Initialisers.

ZVColorProfile::ZVColorProfile(ConstructionKey, QByteArray data, QString path)
    : m_data(std::move(data)), m_path(std::move(path))
{
}

// The handle is closed here and nowhere else; since the class can't be copied, it is closed once.
ZVColorProfile::~ZVColorProfile()
{
    if (m_reference)
        cmsCloseProfile(m_reference);
}

ZVColorProfile::Pointer ZVColorProfile::initWithData(const QByteArray& iccData,
                                                     const std::optional<QString>& undescribedName)
{
    auto profile = std::make_shared<ZVColorProfile>(ConstructionKey(), iccData, QString());
    // Empty bytes are refused before any attempt to open them. On failure the local pointer drops
    // the half-made object, whose destructor closes a handle that was already open.
    if (iccData.isEmpty() || !profile->initializeWithRef(undescribedName)) {
        QApplication::beep();
        return nullptr;
    }
    return profile;
}

ZVColorProfile::Pointer ZVColorProfile::initWithLoc(const QString& path)
{
    auto profile = std::make_shared<ZVColorProfile>(ConstructionKey(), QByteArray(), path);
    // No substitute name is passed, so a file without a description is refused even if lcms2 can
    // open it.
    if (!profile->initializeWithRef()) {
        QApplication::beep();
        return nullptr;
    }
    return profile;
}

ZVColorProfile::Pointer ZVColorProfile::initWithUse(std::uint32_t use)
{
    if (use == displayUse) {
        // The object is set up directly and not through initWithData, so an unusable display
        // profile leads to sRGB without a beep.
        const QByteArray published = displayProfileData();
        if (!published.isEmpty()) {
            auto profile = std::make_shared<ZVColorProfile>(ConstructionKey(), published, QString());
            if (profile->initializeWithRef())
                return profile;
        }
    }
    // Every other use, and a display without a usable profile of its own.
    if (Pointer sRGB = initWithSRGB())
        return sRGB;
    QApplication::beep();
    return nullptr;
}

// The standard profiles are the image engine's own spaces, bytes and name
// (the name the assign modes are recognised by), so a document in one of
// them renders, converts and saves with exactly that profile.
ZVColorProfile::Pointer ZVColorProfile::makeStandard(const ci::ColorSpace& space)
{
    auto profile = std::make_shared<ZVColorProfile>(ConstructionKey(), space.iccProfile(), QString());
    // The pReference call also opens the handle that profileHeader reads from below, so it has to
    // come first.
    if (space.iccProfile().isEmpty() || !profile->pReference())
        return nullptr;
    profile->m_class = displayClass;
    profile->m_space = rgbSpace;
    profile->m_header = profileHeader(profile->m_reference);
    profile->m_name = space.name();
    // Storing the space and setting the flag together makes colorspace() return the engine's own
    // object, not one rebuilt from the ICC bytes.
    profile->m_colorSpace = space;
    profile->m_colorSpaceMade = true;
    return profile;
}

ZVColorProfile::Pointer ZVColorProfile::initWithSRGB()
{
    return makeStandard(ci::ColorSpace::sRGB());
}

ZVColorProfile::Pointer ZVColorProfile::initWithGenericRGB()
{
    return makeStandard(ci::ColorSpace::genericRGB());
}

ZVColorProfile::Pointer ZVColorProfile::initWithLinearRGB()
{
    return makeStandard(ci::ColorSpace::linearRGB());
}

bool ZVColorProfile::initializeWithRef(const std::optional<QString>& undescribedName)
{
    // Opens m_reference, which the next lines use directly.
    if (!pReference())
        return false;
    m_header = profileHeader(m_reference);
    // The profile's own description comes before the caller's name. With neither, the result is
    // false and the caller drops the object.
    std::optional<QString> name = profileDescription(m_reference);
    if (!name)
        name = undescribedName;
    if (!name)
        return false;
    m_name = *name;
    return true;
}

// The built-in profiles.

QByteArray ZVColorProfile::linearRGBProfileData()
{
    return ci::ColorSpace::linearRGB().iccProfile();
}

QByteArray ZVColorProfile::genericRGBProfileData()
{
    return ci::ColorSpace::genericRGB().iccProfile();
}

QByteArray ZVColorProfile::displayProfileData()
{
#ifdef ZV_HAS_XCB
    // Without a GUI application, or on a platform such as Wayland, there is no X connection to
    // ask.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    static const char atomName[] = "_ICC_PROFILE";
    // The 1 asks for an atom that already exists, so a missing one comes back as XCB_ATOM_NONE and
    // isn't created on the server. The length leaves out the terminating null: 12 characters.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::uint16_t(sizeof atomName - 1), atomName), nullptr);
    if (!atom)
        return {};
    const xcb_atom_t profileAtom = atom->atom;
    // Replies from xcb are allocated with malloc and must be freed by the receiver, so the atom's
    // value is copied out first.
    std::free(atom);
    if (profileAtom == XCB_ATOM_NONE)
        return {};
    // This is the first screen of the setup; its root window is the one read.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return {};
    // Up to 64 MB, in 32-bit units.
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, profileAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 24),
        nullptr);
    if (!property)
        return {};
    QByteArray bytes;
    const int length = xcb_get_property_value_length(property);
    // Only a property made of 8-bit items is accepted as profile bytes. The data lies inside the
    // reply, so it is copied before the reply is freed.
    if (property->format == 8 && length > 0)
        bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(property)), length);
    std::free(property);
    return bytes;
#else
    return {};
#endif
}

// Accessors.

void* ZVColorProfile::pReference()
{
    // An open handle is reused. A failed attempt leaves it null, so the next call tries again, and
    // an object with neither bytes nor a path keeps answering null.
    if (m_reference)
        return m_reference;
    if (!m_data.isEmpty())
        m_reference = opensave::openLittleCMSProfile(m_data).release();
    else if (!m_path.isEmpty())
        m_reference = cmsOpenProfileFromFile(QFile::encodeName(m_path).constData(), "r");
    return m_reference;
}

ci::ColorSpace ZVColorProfile::colorspace()
{
    if (!m_colorSpaceMade) {
        // Set before the attempt, so a null result is remembered too and the work isn't repeated
        // for a profile that isn't RGB or that the engine refuses.
        m_colorSpaceMade = true;
        if (colorSpaceModel() == ColorModel::rgb)
            m_colorSpace = ci::ColorSpace::fromICCProfile(iccProfileData(), profileName());
    }
    return m_colorSpace;
}

QByteArray ZVColorProfile::iccProfileData() const
{
    // Bytes in memory are returned directly. A profile in a file is read afresh on each call and
    // nothing is kept, so the result follows changes to the file and is empty when it can't be
    // opened.
    if (!m_data.isEmpty() || m_path.isEmpty())
        return m_data;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

ZVColorProfile::ColorModel ZVColorProfile::colorSpaceModel()
{
    void* profile = pReference();
    if (!profile)
        return ColorModel::unknown;
    // Asks the open profile and not m_space, which is 0 for many objects. Any other data space,
    // XYZ for one, ends as unknown.
    switch (cmsGetColorSpace(profile)) {
    case cmsSigGrayData: return ColorModel::gray;
    case cmsSigRgbData: return ColorModel::rgb;
    case cmsSigCmykData: return ColorModel::cmyk;
    case cmsSigLabData: return ColorModel::lab;
    default: break;
    }
    return ColorModel::unknown;
}

QString ZVColorProfile::profileName()
{
    if (const std::optional<QString> name = description())
        return *name;
    // Not kept: the description stays unset.
    return ZVLocalizedString("[Unknown profile]");
}

std::optional<QString> ZVColorProfile::description()
{
    // A description that is found is kept. When none is found the name stays unset, and the next
    // call looks again.
    if (!m_name && pReference())
        m_name = profileDescription(m_reference);
    return m_name;
}

void ZVColorProfile::setAlternateProfileName(const QString& name)
{
    // A null string is ignored, while an empty one that isn't null can be stored. Only m_name is
    // tested and the profile isn't read: a name given before description() has run takes the place
    // of the profile's own.
    if (!name.isNull() && (!m_name || m_name->isEmpty()))
        m_name = name;
}
