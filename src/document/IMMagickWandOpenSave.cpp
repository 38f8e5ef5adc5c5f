/*
 * Runs the opening and saving of a picture through a ZVOS_FileManager that calls back into this
 * object as its delegate. While a file opens, the load callbacks check the pixels, bring them to
 * blue, green, red, alpha order, turn them upright and build the model's layer tree, either here
 * or in a new document. m_openURL and m_tempNewDocumentToOpen are shared by those callbacks and
 * are valid only during one open. A temporary document, once created, receives the flat pictures
 * until it is finalised. Saving is bracketed by beginSave and endSave.
 */
#include "document/IMMagickWandOpenSave.h"

#include "document/ZVDocument.h"
#include "imagelib/ChannelPermute.h"
#include "imagelib/Premultiply.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/DocumentController.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <QFileInfo>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// One set of replacement calls serves the whole program and is created on first use. While a
// member is empty, the helpers below call the real file manager.
IMMagickWandOpenSave::FileManagerCalls& fileManagerCallsForTesting()
{
    static IMMagickWandOpenSave::FileManagerCalls calls;
    return calls;
}

std::optional<platform::Error> openWithFileManager(ZVOS_FileManager& manager, ZVOS_OpenSaveDelegate& delegate,
                                                   const QUrl& url)
{
    // The delegate is passed on just for the replacement's sake; the real manager already received
    // it in initWithDelegate.
    if (const auto& open = fileManagerCallsForTesting().openFileAtURL)
        return open(manager, delegate, url);
    return manager.openFileAtURL(url);
}

std::optional<platform::Error> saveWithFileManager(ZVOS_FileManager& manager, ZVOS_OpenSaveDelegate& delegate,
                                                   const QUrl& url, const QString& uti, const char* magickType)
{
    if (const auto& save = fileManagerCallsForTesting().saveFileToURL)
        return save(manager, delegate, url, uti, magickType);
    return manager.saveFileToURL(url, uti, magickType);
}

QString pathOf(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(); }

// The open alert names the file, and content that no callback takes yet is
// content the program cannot open.
platform::Error openErrorForPresentation(const platform::Error& error, const QUrl& url)
{
    // This case is tested first because it replaces the whole error, code included, whereas the
    // code below keeps the error and at most adds a path.
    if (ZVOS_isNotImplementedError(error))
        return ZVOS_openError(ZVOSUnknownFormatError, pathOf(url));
    const bool isAlertCode = error.code() == ZVOSFileUnreadableError || error.code() == ZVOSUnknownFormatError
        || error.code() == ZVOSDamagedImageError;
    // A callback of another document's model does not know the file.
    if (error.domain() != ZVOpenSaveErrorDomain || !isAlertCode
        || !error.userInfo().value(ZVOSFilePathKey).toString().isEmpty())
        return error;
    // Reached just for an alert error that has no path. One way to get here is openInNewDocument:
    // the new document's own m_openURL is empty, so an error raised there names no file until this
    // copy adds it.
    QVariantMap userInfo = error.userInfo();
    userInfo.insert(ZVOSFilePathKey, pathOf(url));
    return platform::Error(error.domain(), error.code(), userInfo);
}

qint64 integerProperty(const QVariantMap& properties, const QString& key, qint64 fallback)
{
    const QVariant value = properties.value(key);
    bool isNumber = false;
    // The conversion flag separates a real 0 from a missing or unreadable value. A text such as
    // "3" still converts to 3, while an absent key gives the fallback.
    const qint64 number = value.toLongLong(&isNumber);
    return isNumber ? number : fallback;
}

// A side given as a double: a whole number of pixels that a row length of
// four bytes a pixel can hold, else none.
std::optional<std::uint64_t> wholeSide(double side)
{
    // The limit is 4294967295 / 4 = 1073741823 pixels, whose row of 4294967292 bytes still fits in
    // 32 bits.
    constexpr double largest = double(std::numeric_limits<std::uint32_t>::max() / 4);
    // The range test is written in negated form so that NaN, which fails every comparison, is
    // refused as well. A side of 640.5 is in range but differs from its floor, so it gives none.
    if (!(side >= 1 && side <= largest) || side != std::floor(side))
        return std::nullopt;
    return std::uint64_t(side);
}

// True when rows of the row length hold width pixels and height rows fit in memory.
bool rowsHoldPixels(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow)
{
    constexpr std::uint64_t largest = std::numeric_limits<std::size_t>::max();
    // The checks divide instead of multiplying, so they cannot overflow themselves. Their order
    // matters: width is limited before width * 4 is computed, and bytesPerRow is known to be at
    // least 4 before it divides. A width of 100 needs rows of 400 bytes or more; 399 is refused.
    return width != 0 && height != 0 && width <= largest / 4 && bytesPerRow >= width * 4
        && height <= largest / bytesPerRow;
}

// A new untitled document of the document controller's default type, marked
// as created on open.
std::shared_ptr<ZVDocument> makeUntitledDocument(platform::Error* error)
{
    platform::DocumentController* controller = platform::DocumentController::sharedDocumentController();
    std::shared_ptr<ZVDocument> document;
    if (controller)
        document = std::dynamic_pointer_cast<ZVDocument>(
            controller->makeUntitledDocumentOfType(controller->defaultType(), error));
    if (!document) {
        // An error is made here just when there is no controller. Otherwise the controller's call
        // was given the pointer and its report is left as it is.
        if (!controller && error)
            *error = platform::Error::withDescription(platform::DocumentControllerErrorDomain,
                                                      platform::DocumentClassMissingError,
                                                      ZVLocalizedString("No document could be created."));
        return nullptr;
    }
    document->setIsCreatedNewOnOpen(true);
    return document;
}

} // namespace

IMMagickWandOpenSave::FileManagerCalls IMMagickWandOpenSave::setFileManagerCallsForTesting(FileManagerCalls calls)
{
    // The previous set is returned so that a test can put it back when it ends.
    return std::exchange(fileManagerCallsForTesting(), std::move(calls));
}

IMMagickWandOpenSave::IMMagickWandOpenSave(IMMagickWand& magickWand) : m_magickWand(magickWand) {}

bool IMMagickWandOpenSave::openFileAtURL(const QUrl& url, const QString& type, platform::Error* error)
{
    // The callbacks that run inside openWithFileManager read this URL for error paths, window
    // titles and recent documents, so it must be set before the call and cleared after it.
    m_openURL = url;
    std::unique_ptr<ZVOS_FileManager> manager = ZVOS_FileManager::initWithDelegate(this);
    const std::optional<platform::Error> reported = openWithFileManager(*manager, *this, url);
    // The manager cleans up and is destroyed while this delegate still exists, and before the
    // layered state it may have used is ended.
    manager->cleanupOpenSaveManagers();
    manager.reset();
    endLayeredOpenOrSave();
    // A temporary document the framework did not finalise must not receive
    // the next open's pictures.
    if (m_tempNewDocumentToOpen) {
        // The temporary document's open-save object holds a plain pointer back to the document. It
        // is cleared while the document is still alive, before the reset below may destroy it.
        m_tempNewDocumentToOpen->magickWandOpenSave().setZVDocumentToUse(nullptr);
        m_tempNewDocumentToOpen.reset();
    }
    m_openURL = QUrl();
    if (!reported)
        return true;
    // The parameter is used here because m_openURL has already been cleared.
    if (error)
        *error = openErrorForPresentation(*reported, url);
    return false;
}

bool IMMagickWandOpenSave::ZVOSF_SaveFileAtURL(const QUrl& url, const QString& uti, const char* magickType,
                                               platform::Error* error)
{
    std::unique_ptr<ZVOS_FileManager> manager = ZVOS_FileManager::initWithDelegate(this);
    // If beginSave reports an error, the file manager is not asked to write. The cleanup below
    // runs in both cases, so endSave must cope with a save that never got past its beginning.
    std::optional<platform::Error> reported = beginSave(url);
    if (!reported)
        reported = saveWithFileManager(*manager, *this, url, uti, magickType);
    manager->cleanupOpenSaveManagers();
    manager.reset();
    endSave();
    endLayeredOpenOrSave();
    if (!reported)
        return true;
    ZV_LOG(QStringLiteral("\t Error: %1").arg(reported->localizedDescription()));
    // Unlike an open error, a save error is passed on unchanged, without a path being added.
    if (error)
        *error = *reported;
    return false;
}

// Load callbacks.

IMMagickWandOpenSave& IMMagickWandOpenSave::ZVOSF_magickWandToUse()
{
    return m_tempNewDocumentToOpen ? m_tempNewDocumentToOpen->magickWandOpenSave() : *this;
}

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::ZVOS_LoadImageWith_width(
    std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
    const QByteArray& colorSyncProfileData, const QVariantMap& filePropertiesDictionary,
    bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB)
{
    // The last argument says whether blue comes first in the bytes. False makes loadFlatImage swap
    // red and blue; the next callback passes true and its bytes keep their order.
    return loadFlatImage(width, height, bytesPerRow, std::move(pixelsBuffer), colorSyncProfileData,
                         filePropertiesDictionary, colorSpaceChngedToGenericRGB, fileIsNotRGB, false);
}

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::ZVOS_LoadBlueGreenRedAlphaImageWith_width(
    std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
    const QByteArray& colorSyncProfileData, const QVariantMap& filePropertiesDictionary,
    bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB)
{
    return loadFlatImage(width, height, bytesPerRow, std::move(pixelsBuffer), colorSyncProfileData,
                         filePropertiesDictionary, colorSpaceChngedToGenericRGB, fileIsNotRGB, true);
}

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::loadFlatImage(
    std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
    const QByteArray& colorSyncProfileData, const QVariantMap& filePropertiesDictionary,
    bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB, bool blueFirst)
{
    // While a temporary document is open, the picture belongs to it, so the whole call moves to
    // that document's own open-save object, along with ownership of the pixels. Nothing in this
    // model is touched.
    if (m_tempNewDocumentToOpen)
        return ZVOSF_magickWandToUse().loadFlatImage(width, height, bytesPerRow, std::move(pixelsBuffer),
                                                     colorSyncProfileData, filePropertiesDictionary,
                                                     colorSpaceChngedToGenericRGB, fileIsNotRGB, blueFirst);
    if (!pixelsBuffer || !rowsHoldPixels(width, height, bytesPerRow))
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    // Pages count from 0. In a file of three, pages 0 and 1 are not the last, and page 2 is,
    // because 2 + 1 >= 3. Without these properties the picture is page 0 of 1, which makes it both
    // first and last.
    const qint64 page = integerProperty(filePropertiesDictionary, ZVOS_ImageProperty::MultiPageNumber, 0);
    const qint64 pageCount = integerProperty(filePropertiesDictionary, ZVOS_ImageProperty::MultiPageCount, 1);
    // Only the last page redraws, so a multi-page file is drawn once, whole.
    const bool isLastPage = page + 1 >= pageCount;
    // A later page is added to an existing tree. If there is no root layer, it is loaded like a
    // first page and builds the tree instead.
    const bool isFurtherPage = page != 0 && m_magickWand.rootLayer();

    // The first page's profile is the document's; further pages are converted into it.
    if (m_colorSyncController && !isFurtherPage) {
        m_colorSyncController->setProfileData(colorSyncProfileData);
        m_colorSyncController->colorSpaceWasChangedToGenericRGB(colorSpaceChngedToGenericRGB, fileIsNotRGB);
    }
    // This has to come before fileOrientation and fileResolution, which ask this controller for
    // values instead of reading the dictionary when it is present.
    if (m_documentInfoController)
        m_documentInfoController->setDocumentPropertiesDict(filePropertiesDictionary);
    if (m_documentToUse)
        m_documentToUse->extractTiffCompressionFromPropDict(filePropertiesDictionary);

    // The framework's red, green, blue, alpha become the model's blue, green, red, alpha.
    if (!blueFirst) {
        // Source and target are the same memory, so the swap happens in place: a pixel of 10, 20,
        // 30, 255 becomes 30, 20, 10, 255. It must be done before release() below empties
        // pixelsBuffer.
        const imagelib::BufferDescription pixels{pixelsBuffer.get(), height, width, bytesPerRow};
        imagelib::permuteChannels(pixels, pixels, imagelib::kSwapFirstAndThirdChannel);
    }
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithPixelsData(pixelsBuffer.release(), width, height, bytesPerRow);
    if (!buffer)
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    const int orientation = fileOrientation(filePropertiesDictionary);

    if (!isFurtherPage) {
        // One value serves both directions, so the horizontal and vertical resolutions are equal
        // after a load.
        const auto [resolution, unit] = fileResolution(filePropertiesDictionary);
        m_magickWand.setImageResolution({resolution, resolution});
        m_magickWand.setImageUnits(unit);
        return loadNewTreeWithBuffer(std::move(buffer), orientation, isLastPage);
    }
    const std::shared_ptr<ZVLayerPixelsHolder> holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
    checkAndFixPixelsHolder(*holder, orientation);
    // The buffer is read again from the holder because turning the picture may have replaced it;
    // the size taken for the canvas below must be that of the upright picture.
    buffer = holder->_imageBuffer();
    if (!buffer)
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    const QString name = QStringLiteral("%1 %2").arg(ZVLocalizedString("Untitled Layer")).arg(page + 2);
    const IMBitmapLayer::Pointer layer = IMBitmapLayer::initWithWandContainer(holder, name);
    layer->setOpacity(100);
    layer->setCompositeOperator(39);
    layer->setVisible(true);
    if (m_colorSyncController)
        m_colorSyncController->matchFurtherPage(*layer, colorSyncProfileData, colorSpaceChngedToGenericRGB,
                                                fileIsNotRGB);
    // Each further page sets the canvas to its own size, so after a multi-page file the size is
    // that of the page loaded last.
    m_magickWand.setImageSize({double(buffer->bufferWidth()), double(buffer->bufferHeight())});
    // Inserting at 0 puts a page in front of those already loaded: after pages 1 and 2, page 2 is
    // at index 0 and page 1 at index 1.
    m_magickWand.rootLayer()->insertSublayer(layer, 0);
    if (isLastPage)
        m_magickWand.imageChanged();
    return std::nullopt;
}

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::loadNewTreeWithBuffer(ZVImageBuffer::Pointer buffer,
                                                                              int orientation, bool redraw)
{
    // Orientation 1 is already upright, so the buffer is used directly and no holder is made.
    if (orientation != 1) {
        const std::shared_ptr<ZVLayerPixelsHolder> holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
        checkAndFixPixelsHolder(*holder, orientation);
        buffer = holder->_imageBuffer();
    }
    if (!buffer)
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    // A new tree and masks, the canvas of the buffer's size, one "Untitled Layer".
    m_magickWand._newLoadCommonWithBuffer(std::move(buffer), redraw);
    return std::nullopt;
}

void IMMagickWandOpenSave::checkAndFixPixelsHolder(ZVLayerPixelsHolder& holder, int orientation)
{
    // The values are those of the standard TIFF and EXIF orientation tag. In cases 5 and 7 the
    // order of the two steps matters. For rows AB over CD, a clockwise quarter turn gives CA over
    // DB, and the flop then gives AC over BD, as 5 needs. Flopping first would give DB over CA,
    // which is the result for 7.
    switch (orientation) {
    case 2:
        holder.flopImage();
        break;
    case 3:
        holder.rotateImageByDegreees(180);
        break;
    case 4:
        holder.flipImage();
        break;
    case 5:
        holder.rotateImageByDegreees(90);
        holder.flopImage();
        break;
    case 6:
        holder.rotateImageByDegreees(90);
        break;
    case 7:
        holder.rotateImageByDegreees(90);
        holder.flipImage();
        break;
    case 8:
        holder.rotateImageByDegreees(270);
        break;
    // Orientation 1 and values outside 1 to 8 leave the pixels as they were read.
    default:
        break;
    }
}

int IMMagickWandOpenSave::fileOrientation(const QVariantMap& properties) const
{
    // The controller's answer is that of the current file just because the callers have already
    // given it the file's properties.
    if (m_documentInfoController)
        return m_documentInfoController->getFileOrientation();
    // A missing or unreadable orientation counts as 1, upright.
    return int(integerProperty(properties, ZVOS_ImageProperty::Orientation, 1));
}

std::pair<double, std::int32_t> IMMagickWandOpenSave::fileResolution(const QVariantMap& properties) const
{
    double resolution = 72;
    std::int32_t unit = 1;
    if (m_documentInfoController) {
        resolution = m_documentInfoController->loadedDPIvalue();
        unit = m_documentInfoController->loadedDPItype();
    } else {
        // The readers give the resolution in pixels per inch.
        bool isNumber = false;
        // Just the width's resolution is read, as the result is used for both directions; the unit
        // keeps its starting value of 1.
        const double dpi = properties.value(ZVOS_ImageProperty::DPIWidth).toDouble(&isNumber);
        if (isNumber)
            resolution = dpi;
    }
    // A canvas with no usable resolution would divide by it later.
    if (!std::isfinite(resolution) || resolution <= 0) {
        // Value and unit are reset together so that the pair stays consistent. A zero, negative,
        // infinite or NaN resolution ends as 72 with unit 1.
        resolution = 72;
        unit = 1;
    }
    return {resolution, unit};
}

// Pictures that open in documents of their own.

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::ZVOS_LoadRAWImageWith_width(
    std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
    const QByteArray& colorSyncProfileData, const QVariantMap& filePropertiesDictionary,
    bool colorSpaceChngedToGenericRGB, bool fileWasNotRGB)
{
    // This is just a first check. A row length too short for the width, such as 300 bytes for 100
    // pixels, is refused later by the new document's loadFlatImage, before that document is shown.
    if (width == 0 || height == 0 || bytesPerRow == 0 || !pixelsBuffer)
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    return openInNewDocument(width, height, bytesPerRow, std::move(pixelsBuffer), colorSyncProfileData,
                             filePropertiesDictionary, colorSpaceChngedToGenericRGB, fileWasNotRGB,
                             titleFromOpenURL(), false);
}

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::ZVOS_LoadNewPDFImageWith_size(
    platform::Size size, float imageResolution, int imageResolutionType, std::uint32_t bytesPerRow,
    ZVOS_PixelsBuffer pixelsBuffer, const QVariantMap& filePropertiesDictionary, const QString& imageName)
{
    // The size arrives as doubles, so both sides must be whole and in range before they can be
    // used as pixel counts.
    const std::optional<std::uint64_t> width = wholeSide(size.width);
    const std::optional<std::uint64_t> height = wholeSide(size.height);
    if (!width || !height || bytesPerRow == 0 || !pixelsBuffer)
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    // The page was drawn into generic RGB; its resolution is in the properties.
    const QString title = imageName.isEmpty() ? ZVLocalizedString("Untitled") : imageName;
    return openInNewDocument(*width, *height, bytesPerRow, std::move(pixelsBuffer), QByteArray(),
                             filePropertiesDictionary, true, false, title, true);
}

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::openInNewDocument(
    std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
    const QByteArray& colorSyncProfileData, const QVariantMap& filePropertiesDictionary,
    bool colorSpaceChngedToGenericRGB, bool fileWasNotRGB, const QString& title, bool noteRecentDocument)
{
    platform::Error error;
    const std::shared_ptr<ZVDocument> document = makeUntitledDocument(&error);
    if (!document)
        return error;
    document->_startupFitImage();
    // A document without its picture is never shown.
    if (LoadAnswer failed = document->magickWandOpenSave().ZVOS_LoadImageWith_width(
            width, height, bytesPerRow, std::move(pixelsBuffer), colorSyncProfileData, filePropertiesDictionary,
            colorSpaceChngedToGenericRGB, fileWasNotRGB))
        return failed;
    // Reached just when the load answered with no error, since a filled LoadAnswer is a failure.
    // Until this call the code here has neither added the document to the controller nor made its
    // windows.
    showNewDocument(document, title, noteRecentDocument);
    return std::nullopt;
}

void IMMagickWandOpenSave::showNewDocument(const std::shared_ptr<ZVDocument>& document, const QString& title,
                                           bool noteRecentDocument) const
{
    platform::DocumentController* controller = platform::DocumentController::sharedDocumentController();
    // Without a controller the document still gets its windows and title; it is just not
    // registered or noted as recent.
    if (controller)
        controller->addDocument(document);
    document->makeWindowControllers();
    document->showWindows();
    document->setTitleTo(title);
    // The URL is that of the object running the open, since the new document's own m_openURL was
    // not set.
    if (controller && noteRecentDocument)
        controller->noteNewRecentDocumentURL(m_openURL);
}

QString IMMagickWandOpenSave::titleFromOpenURL() const
{
    // Only the last suffix is removed: "a.b.raw" gives "a.b". A name such as ".raw" leaves
    // nothing, so the title falls back to "Untitled".
    const QString name = QFileInfo(m_openURL.fileName()).completeBaseName();
    return name.isEmpty() ? ZVLocalizedString("Untitled") : name;
}

// Pictures the framework hands over in other forms.

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::ZVOS_LoadIMImageWith_size(
    platform::Size size, std::uint64_t rowBytes, int drawedToDeviceRGB, double resolution, int resolutionType,
    int orientation, bool convertedToRGB, bool fileIsNotRGBMode, const QByteArray& colorProfileData,
    ZVOS_PixelsBuffer& RGBApixels)
{
    // This flag decides who owns the pixels. At 1 they are released into the image buffer and
    // RGBApixels is left empty; for other values the caller keeps them and the model works on a
    // copy.
    const bool takesBytes = drawedToDeviceRGB == 1;
    const std::optional<std::uint64_t> width = wholeSide(size.width);
    const std::optional<std::uint64_t> height = wholeSide(size.height);
    // For copied pixels the given rowBytes is ignored and rows are checked as tightly packed, four
    // bytes a pixel.
    if (!width || !height || !RGBApixels || !rowsHoldPixels(*width, *height, takesBytes ? rowBytes : *width * 4))
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));

    if (m_colorSyncController) {
        m_colorSyncController->setProfileData(colorProfileData);
        m_colorSyncController->colorSpaceWasChangedToGenericRGB(convertedToRGB, fileIsNotRGBMode);
    }
    // This form carries no properties, so an empty dictionary replaces whatever an earlier load
    // gave the controller.
    if (m_documentInfoController)
        m_documentInfoController->setDocumentPropertiesDict(QVariantMap());
    // A canvas with no usable resolution would divide by it later.
    const bool resolutionIsUsable = std::isfinite(resolution) && resolution > 0;
    m_magickWand.setImageResolution({resolutionIsUsable ? resolution : 72, resolutionIsUsable ? resolution : 72});
    // The unit falls back together with the resolution, so a unit from the file is not paired with
    // the default 72.
    m_magickWand.setImageUnits(resolutionIsUsable ? resolutionType : 1);

    // Bytes that stay the framework's are copied first and converted in the
    // copy, so the framework's stay as it drew them.
    ZVImageBuffer::Pointer buffer = takesBytes
        ? ZVImageBuffer::initWithPixelsData(RGBApixels.release(), *width, *height, rowBytes)
        : ZVImageBuffer::initWithSizeRGBA_pixels({double(*width), double(*height)}, RGBApixels.get());
    if (!buffer)
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    // The description points at the image buffer's own memory, so both steps below work in place
    // on what the model keeps. Alpha stays the fourth channel through the swap. loadFlatImage has
    // no premultiply step, so pixels arriving that way keep the values they came with.
    const imagelib::BufferDescription pixels = buffer->bufferDescription();
    imagelib::premultiply(pixels, pixels);
    imagelib::permuteChannels(pixels, pixels, imagelib::kSwapFirstAndThirdChannel);
    return loadNewTreeWithBuffer(std::move(buffer), orientation, true);
}

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::ZVOSF_Open_LoadGenericImageWithBGRAvImageBuffer(
    std::unique_ptr<imagelib::BufferDescription> buffer)
{
    if (!buffer || !buffer->data || !rowsHoldPixels(buffer->width, buffer->height, buffer->rowBytes)) {
        // Every refusal frees the pixel memory, because the unique_ptr owns the description and
        // not the data it points to. The null test is needed since a missing description also
        // leads here.
        if (buffer)
            std::free(buffer->data);
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    }
    if (m_colorSyncController) {
        m_colorSyncController->setProfileData(QByteArray());
        m_colorSyncController->colorSpaceWasChangedToGenericRGB(true, false);
    }
    if (m_documentInfoController)
        m_documentInfoController->setDocumentPropertiesDict(QVariantMap());
    // No resolution comes with this form, so the defaults that fileResolution uses are set
    // directly.
    m_magickWand.setImageResolution({72, 72});
    m_magickWand.setImageUnits(1);
    ZVImageBuffer::Pointer pixels = ZVImageBuffer::initWithBGRAvImageBuffer(buffer.get(), false, true);
    if (!pixels) {
        // When no image buffer was made, the pixels still have to be freed here. On success they
        // are left alone, because the image buffer uses them.
        std::free(buffer->data);
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    }
    // The orientation is passed as 1 because none is supplied, so the pixels are not turned, and a
    // single picture is redrawn at once.
    return loadNewTreeWithBuffer(std::move(pixels), 1, true);
}

// Temporary documents.

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::ZVOSF_CreateNewTempDocument()
{
    // A temporary document that was never finalised is dropped before a new one is made, so at
    // most one exists at a time.
    if (m_tempNewDocumentToOpen) {
        m_tempNewDocumentToOpen->magickWandOpenSave().setZVDocumentToUse(nullptr);
        m_tempNewDocumentToOpen.reset();
    }
    platform::Error error;
    std::shared_ptr<ZVDocument> document = makeUntitledDocument(&error);
    if (!document)
        return error;
    // The document's open-save object gets its document here so that the load callbacks can reach
    // it, for example to note the TIFF compression. It must happen before the move below, which
    // empties the local pointer.
    document->magickWandOpenSave().setZVDocumentToUse(document.get());
    m_tempNewDocumentToOpen = std::move(document);
    return std::nullopt;
}

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::ZVOSF_FinalizeNewTempDocument()
{
    // The member is emptied first, so on each way out of this method later pictures load into this
    // model again.
    const std::shared_ptr<ZVDocument> document = std::exchange(m_tempNewDocumentToOpen, nullptr);
    // Finalising without a temporary document does nothing and counts as success.
    if (!document)
        return std::nullopt;
    // A document that received no picture has nothing to show.
    if (!document->magickWand().rootLayer()) {
        document->magickWandOpenSave().setZVDocumentToUse(nullptr);
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    }
    document->_startupFitImage();
    showNewDocument(document, titleFromOpenURL(), true);
    // The link is needed just while pictures are loading, so it is removed after the document is
    // shown, as it is on the failure path above.
    document->magickWandOpenSave().setZVDocumentToUse(nullptr);
    return std::nullopt;
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Open_CheckIfURLIsInIphotoApertureLibrary(const QUrl& url)
{
    const auto& wasOpenedFromPhotoLibrary = ZVDocument::installedCollaborators().wasOpenedFromPhotoLibrary;
    // The function is tested before it is called, so with none installed the answer is a plain
    // false.
    return wasOpenedFromPhotoLibrary && wasOpenedFromPhotoLibrary(url);
}

bool IMMagickWandOpenSave::ZVOS_CancelImageShouldFitOnSTartup()
{
    // The answer is true even when there is no document whose flag could be cleared.
    if (m_documentToUse)
        m_documentToUse->_setShouldFitImageOnSTartup(false);
    return true;
}

// Saving.

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Should_Strip_ColorSpace()
{
    // Stripping is asked for just when a controller exists and reports no real profile. With no
    // controller the answer is false, although there is no profile to save either.
    return m_colorSyncController && !m_colorSyncController->_reallyHasProfile();
}

std::optional<QByteArray> IMMagickWandOpenSave::ZVOSF_Save_GetDocumentColorSyncICCData()
{
    const ZVColorProfile::Pointer profile =
        m_colorSyncController ? m_colorSyncController->getEmbededProfile() : nullptr;
    // A missing controller and a missing profile both give an empty byte array, not an empty
    // optional.
    return profile ? profile->iccProfileData() : QByteArray();
}
