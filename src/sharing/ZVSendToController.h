#pragma once

// ZVSendToController: File > Send To of one document window. It runs each
// service's sheets on the window, makes the image file or data the service
// receives from one merged render of the document, and keeps the state of
// one send at a time. Mail is built here (ZVSendToControllerMail.cpp); the
// web services add their routines to the same controller.
//
//   auto controller = std::make_unique<ZVSendToController>();
//   controller->runForTag(0, document); // the Mail sheet on the document's window
//
// Every send's files go into a new private folder of the temporary folder,
// which stays after the send: the receiving program reads the file later.
// Main thread only.

#include "app/ZVShellServices.h"
#include "ci/ColorSpace.h"
#include "model/ZVImageBuffer.h"
#include "platform/Error.h"
#include "platform/Geometry.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class UmbraButton;
class UmbraPopUpButton;
class UmbraSheet;
class UmbraTextField;
class ZVDocument;
class ZVLayerPixelsHolder;
struct ZVMenuItem;
namespace opensave {
struct FlatImageToSave;
}
namespace platform {
class Document;
}

class ZVSendToController : public QObject, public ZVShellSendTo {
    Q_OBJECT

public:
    // The services by the tags of their menu items, and the service argument
    // of the image routine.
    enum Service { Mail = 0, IPhoto = 1, Flickr = 2, Facebook = 3, Picasa = 4, Aperture = 5 };
    // The Mail sizes, the tags of its size pop-up's items.
    enum MailSize { MailSmall = 0, MailMedium = 1, MailLarge = 2, MailActualSize = 3 };
    // The steps of making an image, numbered as the log lines are ("Code: 001"...).
    enum class Step {
        MergedHolder = 1,
        MergedPixels = 2,
        MergedImage = 3,
        ScaleBuffer = 4,
        ScaledImage = 5,
        UnscaledImage = 6,
        Encoding = 7,
    };

    static inline const QString MailSizeDefaultsKey = QStringLiteral("SavedValue_Menu_File_SendTo_Mail_Size");
    static inline const QString TempFolderPrefix = QStringLiteral("Zanvora_SendTo_");
    static constexpr int MailHelpTag = 10313;

    ZVSendToController();
    // Ends a send in progress with _cleanup; its sheets go with it.
    ~ZVSendToController() override;

    // Tag 0 starts Mail; every other tag starts nothing here.
    void runForTag(int tag, ZVDocument* document) override;
    // Mail, while no send is in progress.
    bool canRunTag(int tag) const override;

    // The image for a web service (2 Flickr) at a size tag: written to the
    // send's folder and answered as its bytes; empty when a step failed
    // (logged with its code) and for services without a sender here. The
    // format tag is not read.
    QByteArray _generateImageDataForService(std::int64_t service, std::int64_t sizeTag, std::int64_t formatTag = 0);

    // The path of the folder of that name in the temporary folder; empty for
    // an empty name. Nothing is made: each send's folder is made new.
    static QString _fullPathToTempFolderWithName(const QString& name);
    // Forgets the merged render, its size, the Mail file sizes and the
    // send's folder (which stays on disk).
    void _cleanup();

    // Resizes a sheet to a content size (width 0 keeps the width), keeping
    // its top edge and horizontal centre.
    static void _resizeSheet(QWidget* window, platform::Size size);
    // Whether an item of the controller's pop-ups is enabled: every one.
    bool validateMenuItem(const ZVMenuItem& item) const;
    // "0.00bytes", "1.50KB", "1.00MB"...; unit indexes outside 0 to 5 give
    // an empty unit.
    static QString sizeStringFromValue(float bytes);
    static QString sizeNameByCount(int count);

    // The longest side allowed and the size an image of the size is scaled
    // to under it: the longer side becomes the limit, the other the ceiling
    // of the ratio (single precision) times it; widened to double before
    // the product when asked, as the web services do. No limit (0) or an
    // image within it keeps its size.
    static platform::Size scaledSizeForLimit(platform::Size size, std::uint32_t limit, bool widenRatio);
    // The longest side a web service gets at a size tag; 0 for actual size.
    static std::uint32_t webLimitForServiceAndSizeTag(std::int64_t service, std::int64_t sizeTag);

    // ---- Mail ----
    struct MailSheetOutlets {
        // Gone when a window it was on took it along; the sheet is then built again.
        QPointer<UmbraSheet> window;
        UmbraTextField* infoField = nullptr;
        UmbraPopUpButton* sizePopup = nullptr;
        UmbraButton* helpButton = nullptr;
        UmbraButton* cancelButton = nullptr;
        UmbraButton* composeButton = nullptr;
    };
    // Built on first use.
    const MailSheetOutlets& mailSheet();
    void mail_runForZVDocument(ZVDocument* document);
    void mail_action_sizeChanged();
    void mail_action_compose();
    void mail_action_cancel();
    void mail_action_help();
    QString mail_filePathForSize(int sizeTag) const;
    static std::uint32_t mailLimitForSizeTag(int sizeTag);
    void _makeFileForSizeType(int sizeTag);
    // The byte size of the Mail file of the tag made in this send; 0 when none.
    std::uint64_t mailFileSize(int sizeTag) const;

    // The document a service works on, set when it starts; not owned, and
    // forgotten when the document goes.
    void setDocumentToUse(ZVDocument* document);
    // State, for the sheets and the tests.
    ZVDocument* documentToUse() const { return documentIsAlive() ? m_zvDocumentToUse : nullptr; }
    QString tempFolder() const { return m_temp_folder; }
    bool hasRenderedImage() const { return m_renderedBuffer != nullptr; }
    std::uint64_t renderedImageWidth() const { return m_renderedImageWidth; }
    std::uint64_t renderedImageHeight() const { return m_renderedImageHeight; }
    // How many times the document was merged since the controller was made.
    int renderCount() const { return m_renderCount; }

    // Tests: answering true makes that step fail as if it had, for both the
    // web image and the Mail files; empty restores normal behaviour. The
    // wait for xdg-email (5 s) can be shortened.
    static void setFailureInjectionForTesting(std::function<bool(Step)> shouldFail);
    static void setHandOverWaitForTesting(int milliseconds);

    // Makes the merged render of the document to use unless one is held;
    // the failed step when it could not.
    std::optional<Step> ensureRenderedImage();

private:
    // The pixels to encode at the limit: the render, or a new scaled buffer.
    struct PixelsToEncode {
        imagelib::BufferDescription pixels; // premultiplied blue, green, red, alpha
        ZVImageBuffer::Pointer scaled;      // holds the scaled pixels, when scaled
    };
    std::optional<Step> pixelsForLimit(std::uint32_t limit, bool widenRatio, PixelsToEncode* out) const;
    // A JPEG of the pixels at the path, in the render's colour space; the
    // file's byte size, or the error.
    std::optional<std::uint64_t> writeJPEGFile(const imagelib::BufferDescription& pixels, const QVariantMap& properties,
                                               const QByteArray& keywordsBlock, const QString& path,
                                               platform::Error* error) const;
    // A new private folder for this send; false, with the error, when none could be made.
    bool makeTempFolder(platform::Error* error);
    void releaseDocument();
    bool documentIsAlive() const;
    void setMailInfoText(const QString& fileSize);
    // Runs xdg-email with the file and the name; empty when it took the
    // message, else the reason for the person.
    QString handMailOver(const QString& path, const QString& name);
    void endMailSendWithAlert(const QString& reason);

    static bool shouldFail(Step step);
    static void logStepFailure(Step step);

    ZVDocument* m_zvDocumentToUse = nullptr;
    std::weak_ptr<platform::Document> m_documentLifetime;
    std::shared_ptr<ZVLayerPixelsHolder> m_renderedHolder;
    ZVImageBuffer::Pointer m_renderedBuffer;
    ci::ColorSpace m_renderedColorSpace;
    std::uint64_t m_renderedImageWidth = 0;
    std::uint64_t m_renderedImageHeight = 0;
    std::uint64_t m_mail_fileSize_small = 0;
    std::uint64_t m_mail_fileSize_medium = 0;
    std::uint64_t m_mail_fileSize_large = 0;
    std::uint64_t m_mail_fileSize_original = 0;
    // The send's folder, a full path; empty between sends.
    QString m_temp_folder;
    // Why the last Mail file could not be made; empty when it was.
    QString m_mailFailure;
    int m_renderCount = 0;
    std::shared_ptr<MailSheetOutlets> m_mailSheet;
};
