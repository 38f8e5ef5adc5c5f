#pragma once

// The image model's side of the open/save framework: the delegate that the
// framework's file manager calls back while it opens or saves a file for one
// image model, and the two entries the document uses. One per document, beside
// its image model. The flat-image callback loads the picture of a plain image
// file; the other load callbacks and the save data source arrive with their
// formats, so until then the framework hears "not implemented" from them.
//
//   IMMagickWandOpenSave openSave(model);
//   openSave.setZVDocumentToUse(&document);
//   platform::Error error;
//   bool opened = openSave.openFileAtURL(url, type, &error);
//   openSave.setZVDocumentToUse(nullptr);
//
// Every failure to open reaches the caller as an error of
// "ZVOpenSaveErrorDomain" with the file's path under "_filePath": codes
// 10001 to 10003 as the framework and the callbacks answer them, and 10002
// for content that no callback can take yet.

#include "opensave/ZVOS_FileManager.h"
#include "opensave/ZVOS_OpenSaveDelegate.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class IMMagickWand;
class ZVDocument;
class ZVLayerPixelsHolder;

// The document's colour-profile side, as an open hands it the file's profile.
class ZVColorSyncPanelsController {
public:
    virtual ~ZVColorSyncPanelsController() = default;
    // The file's ICC profile; empty when it has none.
    virtual void setProfileData(const QByteArray& profileData) = 0;
    // Called right after the profile: whether the pixels were converted to
    // generic RGB, and whether the file was not RGB to begin with.
    virtual void colorSpaceWasChangedToGenericRGB(bool colorSpaceWasChanged, bool fileWasNotRGB) = 0;
};

// The document's file-information side: it keeps the opened file's
// properties and answers the orientation and resolution found in them.
class ZVDocumentInfoPanelController {
public:
    virtual ~ZVDocumentInfoPanelController() = default;
    virtual void setDocumentPropertiesDict(const QVariantMap& properties) = 0;
    virtual double loadedDPIvalue() const = 0;
    // 1 pixels per inch, 2 pixels per centimetre.
    virtual std::int32_t loadedDPItype() const = 0;
    // 1 to 8, as the TIFF and EXIF orientation tag.
    virtual std::int32_t getFileOrientation() const = 0;
};

class IMMagickWandOpenSave : public ZVOS_OpenSaveDelegate {
public:
    // How a file manager is driven once it is made with this delegate, and
    // before it is cleaned up: the real readers and writers, or a test's.
    struct FileManagerCalls {
        std::function<std::optional<platform::Error>(ZVOS_FileManager& manager, ZVOS_OpenSaveDelegate& delegate,
                                                     const QUrl& url)>
            openFileAtURL;
        std::function<std::optional<platform::Error>(ZVOS_FileManager& manager, ZVOS_OpenSaveDelegate& delegate,
                                                     const QUrl& url, const QString& uti, const char* magickType)>
            saveFileToURL;
    };
    // Empty members restore the framework's own. Answers the calls it replaces.
    static FileManagerCalls setFileManagerCallsForTesting(FileManagerCalls calls);

    // The model is not owned: the document owns both and this goes first.
    explicit IMMagickWandOpenSave(IMMagickWand& magickWand);

    IMMagickWand& magickWand() const { return m_magickWand; }
    // The document the callbacks report to (not owned), or none.
    void setZVDocumentToUse(ZVDocument* document) { m_documentToUse = document; }
    ZVDocument* getZVDocumentToUse() const { return m_documentToUse; }
    // Neither is owned. Without an info controller the orientation and the
    // resolution are read from the properties' top-level entries (72 pixels
    // per inch when there is none).
    void setDocumentInfoController(ZVDocumentInfoPanelController* controller) { m_documentInfoController = controller; }
    ZVDocumentInfoPanelController* getDocumentInfoController() const { return m_documentInfoController; }
    void setColorSyncPanelsController(ZVColorSyncPanelsController* controller) { m_colorSyncController = controller; }
    ZVColorSyncPanelsController* getColorSyncPanelsController() const { return m_colorSyncController; }

    // Turns the pixels upright for an orientation code of the TIFF and EXIF
    // tag; other codes leave them as they are.
    static void checkAndFixPixelsHolder(ZVLayerPixelsHolder& holder, int orientation);

    // The type is not used: the framework knows files by their bytes. True
    // when the framework reported no error; the error otherwise.
    bool openFileAtURL(const QUrl& url, const QString& type, platform::Error* error);
    bool ZVOSF_SaveFileAtURL(const QUrl& url, const QString& uti, const char* magickType, platform::Error* error);

    // Load callbacks.

    // Page 0 replaces the layer tree with one "Untitled Layer" and sets the
    // resolution; each further page is a layer "Untitled Layer <page + 2>" on
    // top. Every page is turned upright, the canvas takes its size, and the
    // last page redraws. The profile goes to the colour controller and the
    // properties to the info controller and the document.
    LoadAnswer ZVOS_LoadImageWith_width(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow,
                                        ZVOS_PixelsBuffer pixelsBuffer, const QByteArray& colorSyncProfileData,
                                        const QVariantMap& filePropertiesDictionary, bool colorSpaceChngedToGenericRGB,
                                        bool fileIsNotRGB) override;
    // A page of a PDF opens as a document of its own, which comes with PDF
    // opening; until then it is content that cannot be opened.
    LoadAnswer ZVOS_LoadNewPDFImageWith_size(platform::Size size, float imageResolution, int imageResolutionType,
                                             std::uint32_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
                                             const QVariantMap& filePropertiesDictionary,
                                             const QString& imageName) override;
    bool ZVOS_CancelImageShouldFitOnSTartup() override;

private:
    // The info controller's answers, or the properties' own without one.
    int fileOrientation(const QVariantMap& properties) const;
    std::pair<double, std::int32_t> fileResolution(const QVariantMap& properties) const;

    IMMagickWand& m_magickWand;
    ZVDocument* m_documentToUse = nullptr;
    ZVDocumentInfoPanelController* m_documentInfoController = nullptr;
    ZVColorSyncPanelsController* m_colorSyncController = nullptr;
    QUrl m_openURL;
};
