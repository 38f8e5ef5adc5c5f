#pragma once

// The open/save framework's file manager: one per open or save, made for the
// image model just before it and released after it. Opening decodes the file
// and calls the delegate back with what it found, before openFileAtURL
// returns; saving pulls every value through the delegate's data-source
// callbacks.
//
//   auto manager = ZVOS_FileManager::initWithDelegate(&imageModel);
//   if (std::optional<platform::Error> error = manager->openFileAtURL(url))
//       ...; // copied into the caller's error
//   manager->cleanupOpenSaveManagers();
//
// Files are recognised by their first bytes: the layered format ZVM, JPEG,
// PNG, TIFF, GIF, WebP, BMP, PDF and Photoshop. A layered file arrives
// through the layered callbacks, a Photoshop file through the Photoshop
// ones (PSDFormat.h); each image of a flat file through the flat-image
// callback: the pages of a TIFF and the frames of an animated GIF or WebP in
// order, as pages of one document; a file of one image without the page keys. Every page of a PDF
// goes to the PDF callback, which opens it as a document of its own, and the
// open then ends with the error 10004, which shows nothing. Nothing is handed
// over unless the whole file decoded.

#include "opensave/ZVOS_Errors.h"
#include "opensave/ZVOS_OpenSaveDelegate.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ci {
class ColorSpace;
}

// Takes the pixels of a quick open: premultiplied blue, green, red, alpha in
// the asked colour space, handed over with their buffer.
class ZVOS_QuickOpenProtocol {
public:
    virtual ~ZVOS_QuickOpenProtocol() = default;
    virtual void ZVOSF_QO_ProcessInfo_bytesBuffer(ZVOS_PixelsBuffer bytes, std::uint32_t width, std::uint32_t height,
                                                  std::size_t rowBytes, const QByteArray& colorSpaceData,
                                                  bool wasConvertedToGenericRGB) = 0;
};

class ZVOS_FileManager {
    struct ConstructionKey {};

public:
    // The delegate is not owned: the image model outlives the open or save it
    // makes this manager for.
    static std::unique_ptr<ZVOS_FileManager> initWithDelegate(ZVOS_OpenSaveDelegate* delegate);
    ZVOS_FileManager(ConstructionKey, ZVOS_OpenSaveDelegate* delegate);
    // For quick opens only; the delegate is not owned.
    static std::unique_ptr<ZVOS_FileManager> initQuickOpenWithDelegate(ZVOS_QuickOpenProtocol* delegate);
    ZVOS_FileManager(ConstructionKey, ZVOS_QuickOpenProtocol* delegate);

    // The first image of a flat file (the first page or frame), converted
    // into the colour space, goes to the quick-open delegate before this
    // returns; nothing goes for a file that cannot be decoded, which answers
    // an error of "ZVOpenSaveErrorDomain" (10001 to 10003) instead.
    std::optional<platform::Error> QuickOpenImageAtPath(const QUrl& url, const ci::ColorSpace& withDestinationCGColorSpace);

    // Nothing on success. Failures of the file or its decoding are errors of
    // "ZVOpenSaveErrorDomain" 10001 to 10003 with "_filePath" (of
    // "ZVPSDErrorDomain" 10101 to 10103 for a Photoshop file); an error a
    // callback answers ends the open and is answered as it is.
    std::optional<platform::Error> openFileAtURL(const QUrl& url);
    // The URL being opened, while an open runs and until the clean-up.
    QUrl getOpenURL() const { return m_openURL; }

    // Writes the layered format ("ZVM"), a Photoshop file ("PSD") of the
    // delegate's Photoshop layer list, or the delegate's flattened image in
    // a flat format ("JPG", "PNG", "TIFF", "WEBP"), or copies the file the
    // delegate already made when it asks for that. Flat files are written
    // beside the target and renamed over it only when complete, so a failure
    // leaves the previous file as it was. Flat failures are errors of
    // "ZVSaveErrorDomain" with "_filePath" and the reason: 10402 for a format
    // that cannot be written (JPEG 2000 has no codec here), a Photoshop
    // layer or mask larger than the format holds or an image the delegate
    // cannot give, and the system's error number for a file that cannot be
    // written. "PDF" writes one page of the flattened image at its
    // resolution, titled with the file's name; a page that cannot be drawn
    // is "ZVPDFErrorDomain" 10301 with "_filePath".
    std::optional<platform::Error> saveFileToURL(const QUrl& url, const QString& uti, const char* magickType);

    void cleanupOpenSaveManagers();

    // For browsing a layered file without opening it: the file is checked as
    // an open checks it and no layer is decoded. None for another format or
    // a damaged file. The document's custom metadata dictionary (its
    // "_ORIGINAL_EXIF_" holds the image properties):
    static std::optional<QVariantMap> ZVOSF_ZVM_MetadataForFIleAtURL(const QUrl& url);
    // The flattened image the file keeps as its preview:
    static QImage ZVOSF_ZVM_PreviewImageForFileAtURL(const QUrl& url);

private:
    // One page of the flattened image; any thread.
    std::optional<platform::Error> savePDF(const QString& path, const QString& uti);

    ZVOS_OpenSaveDelegate* m_delegate = nullptr;
    ZVOS_QuickOpenProtocol* m_quickOpenDelegate = nullptr;
    QUrl m_openURL;
};
