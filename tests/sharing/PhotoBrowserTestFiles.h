/*
 * Builds pictures as bytes in memory, or as files on disk, and a place for them to be found. The
 * flat formats come from small builders that return encoded bytes, which a test writes where it
 * needs them, while the layered format goes through a real document and its save code. The folder
 * class redirects the Pictures location of the standard paths through a file in the configuration
 * folder, so a browser has to be created while the object lives.
 */
#pragma once

// The picture files the photo browser tests browse: flat files made with
// the open/save tests' encoders, a layered file saved by a document, and a
// Pictures folder the browser finds through the user-dirs file.

#include "../opensave/OpenSaveTestSupport.h"
#include "document/IMMagickWandOpenSave.h"
#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "model/ZVColor.h"
#include "render/ZVRenderer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace photobrowsertest {

// Written as Exif writes dates, with colons in the day part too.
inline const QString kOriginalDate = QStringLiteral("2021:03:04 05:06:07");

inline opensavetest::Image solidImage(std::size_t width, std::size_t height, std::uint8_t red, std::uint8_t green,
                                      std::uint8_t blue)
{
    // Four bytes for each pixel, red first: a 24 x 16 image takes 1536 bytes.
    opensavetest::Image image{width, height, std::vector<std::uint8_t>(width * height * 4)};
    for (std::size_t i = 0; i < width * height; ++i) {
        image.rgba[i * 4] = red;
        image.rgba[i * 4 + 1] = green;
        image.rgba[i * 4 + 2] = blue;
        // Fully opaque, so the colour stays as given in formats without alpha.
        image.rgba[i * 4 + 3] = 255;
    }
    return image;
}

inline QByteArray jpegWithOriginalDate(std::size_t width, std::size_t height)
{
    opensavetest::JPEGOptions options;
    opensavetest::ExifValues exif;
    exif.dateTimeOriginal = kOriginalDate;
    options.exif = opensavetest::exifBlock(exif);
    return opensavetest::encodeJPEG(solidImage(width, height, 200, 40, 30), options);
}

inline QByteArray rgbPNG(std::size_t width, std::size_t height)
{
    opensavetest::PNGOptions options;
    options.type = opensavetest::PNGOptions::Type::rgb;
    return opensavetest::encodePNG(opensavetest::patternImage(width, height, false), options);
}

inline QByteArray greyTIFF16(std::size_t width, std::size_t height)
{
    opensavetest::TIFFPage page;
    page.image = opensavetest::patternImage(width, height, false);
    page.type = opensavetest::TIFFPage::Type::grey;
    page.bitsPerSample = 16;
    return opensavetest::encodeTIFF({page});
}

// A one-layer document of the size saved in the layered format, preview
// included; false when it could not be written.
inline bool writeLayeredFile(const QString& path, platform::Size size)
{
    // The collaborators are shared by the whole process. The previous ones are kept and put back
    // at the end, or later tests would get models with this renderer.
    const IMMagickWand::Collaborators previous = IMMagickWand::setCollaborators(
        {[](IMMagickWand& model) { return std::make_shared<ZVRenderer>(&model); }, nullptr});
    bool saved = false;
    {
        // The block ends the document's life before the collaborators are put back.
        auto document = std::make_shared<ZVDocument>();
        const ZVColor::Pointer green = ZVColor::colorWithRed(0.1f, 0.8f, 0.3f, 1);
        document->magickWand().newImageWithSize(size, 72, 1, green.get(), false);
        // Set for the save and cleared after it, so the open/save object keeps no pointer to a
        // document that is going away.
        document->magickWandOpenSave().setZVDocumentToUse(document.get());
        platform::Error error;
        saved = document->magickWandOpenSave().ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(path),
                                                                    ZVDocument::layeredFormatUTI, "ZVM", &error);
        document->magickWandOpenSave().setZVDocumentToUse(nullptr);
    }
    IMMagickWand::setCollaborators(previous);
    return saved;
}

// A fresh folder named "Pictures" that the standard paths answer as the
// user's Pictures folder until the object goes.
class TestPicturesFolder {
public:
    // The random part keeps two runs apart, and the parent folder lets the inner one be called
    // exactly "Pictures".
    TestPicturesFolder() : m_parent(QDir(zvtest::isolatedRoot()).filePath(QStringLiteral("pictures-XXXXXX")))
    {
        QDir(m_parent.path()).mkdir(QStringLiteral("Pictures"));
        m_path = QDir(m_parent.path()).filePath(QStringLiteral("Pictures"));
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // Opening a file for writing does not create its folders.
        QDir().mkpath(config);
        // QStandardPaths reads this file on Linux to find the user's folders. There is one for
        // each configuration folder, so a second object alive at the same time would overwrite the
        // first one's entry.
        m_userDirs = QDir(config).filePath(QStringLiteral("user-dirs.dirs"));
        QFile file(m_userDirs);
        if (file.open(QIODevice::WriteOnly))
            file.write("XDG_PICTURES_DIR=\"" + m_path.toUtf8() + "\"\n");
    }
    // Only the redirection needs removing by hand; the temporary parent takes the pictures with
    // it.
    ~TestPicturesFolder() { QFile::remove(m_userDirs); }

    const QString& path() const { return m_path; }
    QString filePath(const QString& relative) const { return QDir(m_path).filePath(relative); }
    bool write(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(filePath(relative));
        // A short write counts as a failure. The subfolder has to exist already, so call
        // makeFolder() first for a nested path.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    bool makeFolder(const QString& relative) const { return QDir(m_path).mkpath(relative); }

private:
    QTemporaryDir m_parent;
    QString m_path;
    QString m_userDirs;
};

} // namespace photobrowsertest
