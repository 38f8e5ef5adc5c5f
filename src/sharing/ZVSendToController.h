#pragma once

// ZVSendToController: File > Send To of one document window. It runs each
// service's sheets on the window, makes the image file or data the service
// receives from one merged render of the document, and keeps the state of
// one send at a time. Mail (ZVSendToControllerMail.cpp) and Flickr
// (ZVSendToControllerFlickr.cpp) are built here.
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
#include "sharing/ZVFlickrAPIRequest.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QWidget;
class UmbraButton;
class UmbraPopUpButton;
class UmbraSheet;
class UmbraTextField;
class ZVActivityIndicatorView;
class ZVDocument;
class ZVFlickrAPIContext;
class ZVPlatformPopUpButton;
class ZVProgressView;
class ZVLayerPixelsHolder;
struct ZVMenuItem;
namespace opensave {
struct FlatImageToSave;
}
namespace platform {
class Document;
}

class ZVSendToController : public QObject, public ZVShellSendTo, public ZVFlickrAPIRequestDelegate {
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

    // Tag 0 starts Mail, tag 2 Flickr; every other tag starts nothing here.
    void runForTag(int tag, ZVDocument* document) override;
    // While no send is in progress: Mail, and Flickr with an API key and a
    // shared secret in the settings.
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
    // Whether an item of the controller's pop-ups is enabled: Flickr's
    // Optimized and Actual Size only for a pro account, every other one.
    bool validateMenuItem(const ZVMenuItem& item, const ZVPlatformPopUpButton* popup = nullptr) const;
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


    // ---- Flickr ----
    // The step a send waits for, the request's status.
    enum FlickrStatus : qint64 {
        FlickrIdle = 0,
        FlickrGetFrob = 1,
        FlickrGetFrobRetry = 2,
        FlickrGetFrobChange = 3,
        FlickrWaitingForBrowser = 4,
        FlickrGetToken = 5,
        FlickrGetUploadStatus = 6,
        FlickrGetSets = 7,
        FlickrSendSheet = 8,
        FlickrUpload = 9,
        FlickrCreateSet = 10,
        FlickrCheckToken = 11,
        FlickrAddPhoto = 13,
        FlickrGetInfo = 14,
    };
    // The failure paths, all shown as the one general error sheet.
    enum FlickrFailure : qint64 {
        FlickrNoLoginURL = 1001,
        FlickrFrobFailed = 1002,
        FlickrFrobRetryFailed = 1003,
        FlickrFrobChangeFailed = 1004,
        FlickrUnexpectedActivation = 1005,
        FlickrIncompleteToken = 1006,
        FlickrTokenCannotWrite = 1007,
        FlickrNoImageData = 1008,
        FlickrUploadFailed = 1009,
        FlickrNoPhotoID = 1010,
        FlickrCannotAddToSet = 1011,
        FlickrCannotCreateSet = 1012,
    };
    enum FlickrSize { FlickrWeb = 0, FlickrOptimized = 1, FlickrActualSize = 2 };

    static inline const QString FlickrKeychainService = QStringLiteral("Zanvora Flickr Authentication");
    static inline const QString FlickrUserIDKey = QStringLiteral("File_SendTo_Flickr_UserID");
    static inline const QString FlickrFreshKey = QStringLiteral("File_SendTo_Flickr_Fresh");
    static inline const QString FlickrLastUsedSetIDKey = QStringLiteral("File_SendTo_Flickr_LastUsedSetID");
    static inline const QString FlickrLastUsedVisibilityTagKey
        = QStringLiteral("File_SendTo_Flickr_LastUsedVisibilityTag");
    static inline const QString FlickrLastUsedQualityTagKey = QStringLiteral("File_SendTo_Flickr_LastUsedQualityTag");
    static constexpr int FlickrHelpTag = 10317;
    // The send sheet's content heights without and with the new set's fields.
    static constexpr int FlickrSendSheetHeight = 227;
    static constexpr int FlickrNewSetSheetHeight = 358;

    struct FlickrSheetOutlets {
        QPointer<UmbraSheet> flickr_ask_window;
        UmbraButton* flickr_ask_cancelButton = nullptr;
        UmbraButton* flickr_ask_setupButton = nullptr;
        UmbraButton* flickr_ask_helpButton = nullptr;
        ZVActivityIndicatorView* flickr_ask_activityView = nullptr;

        QPointer<UmbraSheet> flickr_send_window;
        UmbraPopUpButton* flickr_send_setsPopup = nullptr;
        QLabel* flickr_send_setTitleCaption = nullptr;
        UmbraTextField* flickr_send_setTitleField = nullptr;
        QLabel* flickr_send_setDescriptionCaption = nullptr;
        UmbraTextField* flickr_send_setDescriptionField = nullptr;
        QFrame* flickr_send_dashLine3 = nullptr;
        UmbraPopUpButton* flickr_send_visibilityPopup = nullptr;
        UmbraPopUpButton* flickr_send_qualityPopup = nullptr;
        ZVActivityIndicatorView* flickr_send_activityView = nullptr;
        UmbraButton* flickr_send_changeAccountsButton = nullptr;
        UmbraButton* flickr_send_cancelButton = nullptr;
        UmbraButton* flickr_send_sendButton = nullptr;
        // The controls below the new set's fields, moved down while those show.
        QList<QWidget*> lowerControls;

        QPointer<UmbraSheet> flickr_upload_window;
        ZVProgressView* flickr_upload_indicator = nullptr;
        UmbraButton* flickr_upload_stopButton = nullptr;

        QPointer<UmbraSheet> flickr_uploaded_window;
        UmbraButton* flickr_uploaded_viewPhotoButton = nullptr;
        UmbraButton* flickr_uploaded_okButton = nullptr;

        QPointer<UmbraSheet> flickr_error_default_window;
        UmbraButton* flickr_error_default_okButton = nullptr;
    };
    // Built on first use; built again when a window took a sheet along.
    const FlickrSheetOutlets& flickrSheets();

    void flickr_runForZVDocument(ZVDocument* document);
    void flickr_ask_setup();
    void flickr_ask_cancel();
    void flickr_ask_help();
    void flickr_send_setChangeAction();
    void flickr_send_changeAccountAction();
    void flickr_send_cancelAction();
    void flickr_send_sendAction();
    void flickr_upload_stopAction();
    void flickr_uploaded_okAction();
    void flickr_uploaded_viewPhotoAction();
    void flickr_error_default_ok();

    void _flickr_getFrob();
    void _flickr_getFrobRetry();
    void _flickr_getFrobChange();
    void _flickr_applicationDidBecomeActive();
    void _flickr_send_makeUI();
    void _flickr_send_hideControls(bool hide);
    void _flickr_send_setControlsEnabled(bool enabled);
    void _flickr_ask_setControlsEnabled(bool enabled);
    // "is_public", "is_friend" and "is_family"; none for a tag outside 0 to 4.
    static QVariantMap _flickr_upload_visibilityDictionaryByTag(std::int64_t tag);
    // Each non-empty keyword in double quotes followed by a blank.
    static QString _flickr_upload_tagsStringFromKeywords(const QStringList& keywords);
    void _flickr_upload_createNewSetWithTitle(const QString& title, const QString& description,
                                              const QString& primaryPhotoID);
    void _flickr_upload_assignPhotoWithID(const QString& photoID, const QString& setID);
    void _flickr_uploaded_showEndSheet();
    void _flickr_presentError(std::int64_t code);
    void _flickr_cleanup();

    void flickrAPIRequestDidCompleteWithResponse(ZVFlickrAPIRequest* request,
                                                 const ZVFlickrResponse& response) override;
    void flickrAPIRequestDidFailWithError(ZVFlickrAPIRequest* request, const platform::Error& error) override;
    void flickrAPIRequestImageUploadSentBytes(ZVFlickrAPIRequest* request, quint64 sentBytes,
                                              quint64 totalBytes) override;

    // The state of a send, for the sheets and the tests.
    qint64 flickr_requestStatus() const;
    const std::shared_ptr<ZVFlickrAPIContext>& flickr_context() const { return m_flickr_context; }
    ZVFlickrAPIRequest* flickr_request() const { return m_flickr_request.get(); }
    const QUrl& flickr_loginURL() const { return m_flickr_loginURL; }
    const QString& flickr_frobString() const { return m_flickr_frobString; }
    const QString& flickr_userID() const { return m_flickr_userID; }
    const QString& flickr_username() const { return m_flickr_username; }
    bool flickr_isProAccount() const { return m_flickr_isProAccount; }
    const QVariantList& flickr_sets() const { return m_flickr_sets; }
    std::int64_t flickr_lastUsedSetIndex() const { return m_flickr_lastUsedSetIndex; }
    const QVariantMap& flickr_selectedSetDictionary() const { return m_flickr_selectedSetDictionary; }
    const QString& flickr_uploadedPhotoID() const { return m_flickr_uploadedPhotoID; }
    const QUrl& flickr_photoURLtoOpen() const { return m_flickr_photoURLtoOpen; }
    // Whether the handler of the application's activation is installed.
    bool flickr_observesActivation() const { return bool(m_flickr_activation); }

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

Q_SIGNALS:
    void flickrRequestStatusChanged(qint64 status);
    // Each failure as the general error sheet begins, with its code (0 for
    // an answer no step waited for).
    void flickrErrorPresented(qint64 code);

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

    // Each time the pop-up opens, its items are enabled as validateMenuItem says.
    void validateItemsWhenPoppingUp(ZVPlatformPopUpButton* popup);
    void setFlickrStatus(qint64 status);
    bool callFlickr(const QString& method, const QVariantMap& arguments);
    // Begins a sheet on the document's window with the one ending, unless
    // it is the attached one; ends it when it is.
    void beginFlickrSheet(UmbraSheet* sheet);
    void endFlickrSheet(UmbraSheet* sheet);
    void endAttachedFlickrSheet();
    void flickrFrobAnswer(const ZVFlickrResponse& response);
    void flickrTokenAnswer(const ZVFlickrResponse& response);
    void flickrRefuseToken(std::int64_t code);
    void flickrRequestSets();
    void flickrShowSendSheet();
    void flickrRequestPhotoInfo();
    void flickrPhotoInfoAnswer(const ZVFlickrResponse& response);
    void flickrUploadAnswer(const ZVFlickrResponse& response);
    void flickrUnexpected(const char* operation);
    void flickrEndWithErrorSheet(std::int64_t code);
    void stopObservingActivation();
    bool flickrNewSetSelected() const;
    // Only the service's http and https pages are opened; any other is none.
    static QUrl webPageURL(const QString& text);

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

    std::shared_ptr<FlickrSheetOutlets> m_flickrSheets;
    // The Flickr sheet begun on the document's window, until it ends.
    QPointer<QWidget> m_flickrAttachedSheet;
    std::shared_ptr<ZVFlickrAPIContext> m_flickr_context;
    std::unique_ptr<ZVFlickrAPIRequest> m_flickr_request;
    QMetaObject::Connection m_flickr_activation;
    QUrl m_flickr_loginURL;
    QString m_flickr_frobString;
    QString m_flickr_userID;
    QString m_flickr_username;
    bool m_flickr_isProAccount = false;
    QVariantList m_flickr_sets;
    std::int64_t m_flickr_lastUsedSetIndex = -1;
    QVariantMap m_flickr_selectedSetDictionary;
    QString m_flickr_uploadedPhotoID;
    QUrl m_flickr_photoURLtoOpen;
};
