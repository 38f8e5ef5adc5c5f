/*
 * Starts mail and Flickr sends of a document and produces the JPEG data for an upload. The merged
 * layers are rendered once and kept in members, then each requested size is scaled from that
 * render, encoded into a file in the send's temporary folder and read back. The stages answer the
 * Step that failed, or nothing on success, and the caller logs it. The render, its colour space
 * and the folder name last until _cleanup(), and while a document is set canRunTag() refuses every
 * new send.
 */
#include "sharing/ZVSendToController.h"

#include "controls/UmbraPopUpButton.h"
#include "controls/ZVPlatformPopUpButtonCell.h"
#include "document/IMMagickWandOpenSave.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentSheets.h"
#include "document/ZVSavePanelController.h"
#include "imagelib/ChannelPermute.h"
#include "imagelib/ZVILResize.h"
#include "model/IMMagickWand.h"
#include "model/ZVLayerPixelsHolder.h"
#include "opensave/FlatImageWriters.h"
#include "platform/AtomicFile.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/PrivateFolder.h"
#include "sharing/ZVFlickrAPIContext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <cmath>

namespace {

// Lanczos, or area averaging below half size.
constexpr int kScaleInterpolation = 5;
// The name is the same for every size, so each encode replaces the file of the one before it.
const QString kWebImageName = QStringLiteral("web_image.jpg");

// One hook shared by all controllers, empty until a test sets it. Being a local static, it is
// created on first use.
std::function<bool(ZVSendToController::Step)>& failureInjection()
{
    static std::function<bool(ZVSendToController::Step)> injection;
    return injection;
}

} // namespace

ZVSendToController::ZVSendToController() = default;

ZVSendToController::~ZVSendToController()
{
    if (m_mailSheet && m_mailSheet->window && m_mailSheet->window->isVisible())
        ZVDocumentSheets::shared().endSheet(m_mailSheet->window);
    stopObservingActivation();
    // The request must lose its delegate before it is destroyed, so that it cannot call back into
    // a controller that is being taken down.
    if (m_flickr_request)
        m_flickr_request->setDelegate(nullptr);
    endAttachedFlickrSheet();
    m_flickr_request.reset();
    releaseDocument();
    _cleanup();
}

void ZVSendToController::runForTag(int tag, ZVDocument* document)
{
    switch (tag) {
    case Mail:
        mail_runForZVDocument(document);
        break;
    case Flickr:
        if (canRunTag(Flickr))
            flickr_runForZVDocument(document);
        break;
    default:
        // The photo libraries and the other web services have no sender on
        // this desktop.
        break;
    }
}

bool ZVSendToController::canRunTag(int tag) const
{
    // A document that is set marks a send in progress. releaseDocument() is what makes the tags
    // available again.
    if (documentToUse())
        return false;
    switch (tag) {
    case Mail:
        return true;
    case Flickr:
        // Without the application's key nothing could be sent.
        return ZVFlickrAPIContext::contextFromSettings()->hasCredentials();
    default:
        return false;
    }
}

// The document of a send.

void ZVSendToController::setDocumentToUse(ZVDocument* document)
{
    // The raw pointer and the weak pointer must change together: the first is used to reach the
    // document, the second only tells whether it still exists. Neither keeps it alive.
    m_zvDocumentToUse = document;
    m_documentLifetime = document ? document->weak_from_this() : std::weak_ptr<platform::Document>();
}

void ZVSendToController::releaseDocument() { setDocumentToUse(nullptr); }

// A document made without a shared owner (as some tests make them) has no
// lifetime to watch and counts as alive while set.
bool ZVSendToController::documentIsAlive() const
{
    if (!m_zvDocumentToUse)
        return false;
    const std::weak_ptr<platform::Document> none;
    // expired() is true both for a weak pointer that never had an owner and for one whose owner
    // has gone. Only the ownership order tells them apart: a pointer that is equivalent to an
    // empty one was never tied to an owner.
    const bool unwatched = !m_documentLifetime.owner_before(none) && !none.owner_before(m_documentLifetime);
    return unwatched || !m_documentLifetime.expired();
}

// The merged render.

std::optional<ZVSendToController::Step> ZVSendToController::ensureRenderedImage()
{
    // An existing render is used again for every size, so edits made to the document after the
    // first call do not show until _cleanup() has dropped it.
    if (m_renderedBuffer)
        return std::nullopt;
    if (!documentIsAlive())
        return Step::MergedHolder;
    IMMagickWand& model = m_zvDocumentToUse->magickWand();
    // An injected failure yields a null holder, so tests go through the same branch as a real
    // failure. The steps below do likewise.
    std::shared_ptr<ZVLayerPixelsHolder> holder
        = shouldFail(Step::MergedHolder) ? nullptr : model.pixelHolderOfMergedLayers(model.layers(), true);
    if (!holder)
        return Step::MergedHolder;
    holder->setResolution(model.imageResolution());
    holder->setResolutionUnits(model.imageUnits());
    const ZVImageBuffer::Pointer buffer = shouldFail(Step::MergedPixels) ? nullptr : holder->_imageBuffer();
    if (!buffer || buffer->bufferDescription().isEmpty())
        return Step::MergedPixels;
    // A document without a profile of its own shows in the display's
    // profile; its image goes out in Generic RGB.
    const ZVColorSyncPanelsController* colour = m_zvDocumentToUse->magickWandOpenSave().getColorSyncPanelsController();
    ci::ColorSpace space = colour && colour->_reallyHasProfile() ? model.workingColorSpace() : ci::ColorSpace();
    if (space.isNull())
        space = ci::ColorSpace::genericRGB();
    // The JPEG carries this profile, so a colour space that cannot supply one ends the render
    // here.
    if (shouldFail(Step::MergedImage) || space.iccProfile().isEmpty())
        return Step::MergedImage;
    // The members are set only after every check has passed. A failed attempt therefore leaves
    // m_renderedBuffer null, and the next call starts over instead of finding half a render.
    m_renderedHolder = std::move(holder);
    m_renderedBuffer = buffer;
    m_renderedColorSpace = space;
    m_renderedImageWidth = buffer->bufferDescription().width;
    m_renderedImageHeight = buffer->bufferDescription().height;
    ++m_renderCount;
    return std::nullopt;
}

platform::Size ZVSendToController::scaledSizeForLimit(platform::Size size, std::uint32_t limit, bool widenRatio)
{
    // A limit of 0 means no limit. Sizes that already fit come back unchanged, so an image is
    // never enlarged.
    if (limit == 0 || (size.width <= limit && size.height <= limit) || size.width <= 0 || size.height <= 0)
        return size;
    const float longer = float(std::max(size.width, size.height));
    const float shorter = float(std::min(size.width, size.height));
    const float ratio = shorter / longer;
    // The shorter side is rounded up to a whole pixel: 3000 x 1000 with a limit of 1024 gives
    // 341.33, so 1024 x 342. Rounding up also keeps a very thin image at least one pixel wide.
    const float other = widenRatio ? std::ceil(float(double(ratio) * double(limit))) : std::ceil(ratio * float(limit));
    // A square takes the second return, where the ratio of 1 makes both sides equal to the limit.
    if (size.width > size.height)
        return {double(limit), double(other)};
    return {double(other), double(limit)};
}

std::uint32_t ZVSendToController::webLimitForServiceAndSizeTag(std::int64_t service, std::int64_t sizeTag)
{
    // The answer is the longest side in pixels, with 0 for full size. For Flickr, size tag 0 gives
    // 1024, tag 2 gives 0 and every other tag 3048. Facebook has one limit whatever the tag.
    switch (service) {
    case Flickr:
        return sizeTag == 0 ? 1024 : sizeTag == 2 ? 0 : 3048;
    case Facebook:
        return 720;
    case Picasa:
        return sizeTag == 0 ? 1600 : sizeTag == 2 ? 0 : 1000;
    default:
        return 0;
    }
}

std::optional<ZVSendToController::Step> ZVSendToController::pixelsForLimit(std::uint32_t limit, bool widenRatio,
                                                                           PixelsToEncode* out) const
{
    // The size comes from the stored render, so ensureRenderedImage() must have succeeded first.
    const platform::Size full{double(m_renderedImageWidth), double(m_renderedImageHeight)};
    const platform::Size target = scaledSizeForLimit(full, limit, widenRatio);
    // Exact comparison of doubles works here because scaledSizeForLimit() hands back the very same
    // size when nothing has to shrink.
    if (target.width == full.width && target.height == full.height) {
        if (!m_renderedBuffer || shouldFail(Step::UnscaledImage))
            return Step::UnscaledImage;
        // The description points into the controller's own render, and out->scaled stays empty.
        // The pixels are valid only until _cleanup().
        out->pixels = m_renderedBuffer->bufferDescription();
        return std::nullopt;
    }
    ZVImageBuffer::Pointer scaled = shouldFail(Step::ScaleBuffer) ? nullptr : ZVImageBuffer::initWithSize(target);
    if (!scaled || !m_renderedBuffer)
        return Step::ScaleBuffer;
    ZVILResize::sharedInstance()->imageLibScaleRGBA8888(m_renderedBuffer->bufferDescription(),
                                                        scaled->bufferDescription(), kScaleInterpolation);
    if (shouldFail(Step::ScaledImage))
        return Step::ScaledImage;
    // The description is taken before the move, which leaves the local pointer null. The caller
    // has to keep the whole structure while it encodes, as out->scaled owns the memory that
    // out->pixels describes.
    out->pixels = scaled->bufferDescription();
    out->scaled = std::move(scaled);
    return std::nullopt;
}

// Encoding.

std::optional<std::uint64_t> ZVSendToController::writeJPEGFile(const imagelib::BufferDescription& pixels,
                                                               const QVariantMap& properties,
                                                               const QByteArray& keywordsBlock, const QString& path,
                                                               platform::Error* error) const
{
    opensave::FlatImageToSave image;
    image.width = pixels.width;
    image.height = pixels.height;
    image.hasTransparency = false;
    image.iccProfile = m_renderedColorSpace.iccProfile();
    opensave::setPropertiesAndMetadata(image, properties, keywordsBlock);
    // The writer takes red, green, blue, alpha: each band is reordered into
    // its own buffer, the render stays as it is for the next size.
    image.readRows = [pixels](std::size_t firstRow, std::size_t rowCount, std::uint8_t* rgba) {
        // The source keeps its own row stride, which may be longer than the pixels need, while the
        // destination is tightly packed: a width of 100 gives rows of 400 bytes. Only the
        // description is captured, so the pixel memory must last until the writer is done.
        const imagelib::BufferDescription source{pixels.row(firstRow), rowCount, pixels.width, pixels.rowBytes};
        const imagelib::BufferDescription destination{rgba, rowCount, pixels.width, pixels.width * 4};
        imagelib::permuteChannels(source, destination, imagelib::kSwapFirstAndThirdChannel);
        return true;
    };

    platform::AtomicFile file(path);
    if (!file.open(error))
        return std::nullopt;
    // The injected failure comes after the file was opened, because encodingError() builds its
    // error from that file.
    if (shouldFail(Step::Encoding)) {
        if (error)
            *error = opensave::encodingError(file, ZVLocalizedString("The image could not be encoded."));
        return std::nullopt;
    }
    if (std::optional<platform::Error> written = opensave::writeJPEG(image, file)) {
        if (error)
            *error = *written;
        return std::nullopt;
    }
    if (!file.commit(error))
        return std::nullopt;
    // The size is read after the commit, when the finished file is at its path. Failure is
    // answered by no value, so it cannot be mistaken for a size of 0.
    return std::uint64_t(QFileInfo(path).size());
}

QByteArray ZVSendToController::_generateImageDataForService(std::int64_t service, std::int64_t sizeTag,
                                                            std::int64_t)
{
    // Facebook and Picasa Web Albums have no sender here.
    if (service != Flickr || !documentIsAlive())
        return {};
    // The caller sees an empty array for every failure. Which stage failed is found only in the
    // log.
    const auto failed = [](Step step) {
        logStepFailure(step);
        return QByteArray();
    };
    if (const std::optional<Step> step = ensureRenderedImage())
        return failed(*step);
    PixelsToEncode pixels;
    if (const std::optional<Step> step = pixelsForLimit(webLimitForServiceAndSizeTag(service, sizeTag), true, &pixels))
        return failed(*step);

    QVariantMap properties = m_zvDocumentToUse->ZVOSF_documentIPT_EXIFpropertiesForUTI(QStringLiteral("public.jpeg"));
    // Inserted after the document's properties, so it replaces a quality that the document may
    // have brought along.
    properties.insert(opensave::kLossyCompressionQualityKey, 1.0);
    const QByteArray keywords
        = m_zvDocumentToUse->magickWandOpenSave().ZVOSF_Save_GetIPTCKeywordsData().value_or(QByteArray());
    platform::Error error;
    // The folder is created by the first encode that needs it and shared by the later ones.
    if (m_temp_folder.isEmpty() && !makeTempFolder(&error))
        return failed(Step::Encoding);
    const QString path = QDir(m_temp_folder).filePath(kWebImageName);
    if (!writeJPEGFile(pixels.pixels, properties, keywords, path, &error)) {
        ZV_LOG(error.localizedDescription() + QLatin1Char(' ') + error.localizedFailureReason());
        return failed(Step::Encoding);
    }
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        return failed(Step::Encoding);
    return written.readAll();
}

// The send's folder and the end of a send.

QString ZVSendToController::_fullPathToTempFolderWithName(const QString& name)
{
    // An empty name gives an empty path, so that it does not stand for the system's temporary
    // folder itself.
    return name.isEmpty() ? QString() : QDir(QDir::tempPath()).filePath(name);
}

bool ZVSendToController::makeTempFolder(platform::Error* error)
{
    const QString prefix = TempFolderPrefix
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QLatin1Char('_');
    m_temp_folder = platform::makePrivateFolder(QDir::tempPath(), prefix, error);
    // A failure leaves the name empty, so the next encode tries again to make a folder.
    return !m_temp_folder.isEmpty();
}

void ZVSendToController::_cleanup()
{
    // Dropping the buffer is what makes the next send render again, and clearing the folder name
    // below makes it create a folder of its own.
    m_renderedHolder.reset();
    m_renderedBuffer.reset();
    m_renderedColorSpace = ci::ColorSpace();
    m_renderedImageWidth = 0;
    m_renderedImageHeight = 0;
    m_mail_fileSize_small = 0;
    m_mail_fileSize_medium = 0;
    m_mail_fileSize_large = 0;
    m_mail_fileSize_original = 0;
    m_temp_folder.clear();
    m_mailFailure.clear();
}

// Sheets and texts.

void ZVSendToController::_resizeSheet(QWidget* window, platform::Size size)
{
    if (!window)
        return;
    const QRect frame = window->frameGeometry();
    const QRect content = window->geometry();
    // The frame geometry includes the window's borders, the plain geometry does not. move() places
    // the frame but resize() sets the content, so the borders are subtracted from the requested
    // width.
    const int sideFrames = frame.width() - content.width();
    const int frameWidth = size.width > 0 ? int(std::lround(size.width)) : frame.width();
    // Screens grow downward here: the frame's top edge stays where it is,
    // and the title bar comes on top of the content height.
    const double centre = frame.x() + frame.width() / 2.0;
    // The sheet stays centred. With the frame at x 100, 402 wide around 400 of content, a request
    // for 600 puts the centre at 301, the frame at x 1 and makes the content 598 wide.
    window->move(int(std::lround(centre - frameWidth / 2.0)), frame.y());
    window->resize(std::max(0, frameWidth - sideFrames), std::max(0, int(std::lround(size.height))));
}

bool ZVSendToController::validateMenuItem(const ZVMenuItem& item, const ZVPlatformPopUpButton* popup) const
{
    // The tags count only in Flickr's own size pop-up. Items with the same numbers in other menus
    // stay enabled.
    const bool flickrSizes = popup && m_flickrSheets && popup == m_flickrSheets->flickr_send_qualityPopup;
    if (flickrSizes && (item.tag == FlickrOptimized || item.tag == FlickrActualSize))
        return m_flickr_isProAccount;
    return true;
}

void ZVSendToController::validateItemsWhenPoppingUp(ZVPlatformPopUpButton* popup)
{
    // The items are checked each time the menu opens, so a change of the account's status shows
    // the next time. Call this once for each pop-up, since every call adds a connection.
    connect(popup, &ZVPlatformPopUpButton::willPopUp, this, [this, popup] {
        ZVPlatformPopUpButtonCell* cell = popup->popUpCell();
        QList<ZVMenuItem> items = cell->menu();
        for (ZVMenuItem& item : items)
            item.enabled = !item.separator && validateMenuItem(item, popup);
        // The loop changed a copy of the menu, so it has to be handed back to take effect.
        cell->setMenu(items);
    });
}

QString ZVSendToController::sizeStringFromValue(float bytes)
{
    // Negative values are raised to 0 first, because converting a negative float to an unsigned
    // integer is undefined.
    return ZVSavePanelController::sizeStringFromValue(std::uint64_t(std::max(0.0f, bytes)),
                                                      ZVSavePanelController::SizeTextStyle::Compact);
}

QString ZVSendToController::sizeNameByCount(int count) { return ZVSavePanelController::sizeNameByCount(count); }

// Failures.

void ZVSendToController::setFailureInjectionForTesting(std::function<bool(Step)> shouldFail)
{
    // This replaces the hook for every controller. An empty function turns injection off.
    failureInjection() = std::move(shouldFail);
}

bool ZVSendToController::shouldFail(Step step)
{
    const std::function<bool(Step)>& injection = failureInjection();
    // An empty function must not be called, so it is tested first and then counts as no failure.
    return injection && injection(step);
}

void ZVSendToController::logStepFailure(Step step)
{
    // The step's number is padded to three digits, so step 7 is logged as 007.
    ZV_LOG(QStringLiteral("ZVError: <%1> Code: %2")
               .arg(QStringLiteral("ZVSendToController::_generateImageDataForService"))
               .arg(int(step), 3, 10, QLatin1Char('0')));
}
