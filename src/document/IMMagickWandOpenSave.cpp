#include "document/IMMagickWandOpenSave.h"

#include "document/ZVDocument.h"
#include "imagelib/ChannelPermute.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/LocalizedString.h"

#include <QFileInfo>

#include <cmath>
#include <limits>
#include <utility>

namespace {

IMMagickWandOpenSave::FileManagerCalls& fileManagerCallsForTesting()
{
    static IMMagickWandOpenSave::FileManagerCalls calls;
    return calls;
}

std::optional<platform::Error> openWithFileManager(ZVOS_FileManager& manager, ZVOS_OpenSaveDelegate& delegate,
                                                   const QUrl& url)
{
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
    if (ZVOS_isNotImplementedError(error))
        return ZVOS_openError(ZVOSUnknownFormatError, pathOf(url));
    const bool isAlertCode = error.code() == ZVOSFileUnreadableError || error.code() == ZVOSUnknownFormatError
        || error.code() == ZVOSDamagedImageError;
    if (error.domain() != ZVOpenSaveErrorDomain || !isAlertCode || error.userInfo().contains(ZVOSFilePathKey))
        return error;
    QVariantMap userInfo = error.userInfo();
    userInfo.insert(ZVOSFilePathKey, pathOf(url));
    return platform::Error(error.domain(), error.code(), userInfo);
}

qint64 integerProperty(const QVariantMap& properties, const QString& key, qint64 fallback)
{
    const QVariant value = properties.value(key);
    bool isNumber = false;
    const qint64 number = value.toLongLong(&isNumber);
    return isNumber ? number : fallback;
}

} // namespace

IMMagickWandOpenSave::FileManagerCalls IMMagickWandOpenSave::setFileManagerCallsForTesting(FileManagerCalls calls)
{
    return std::exchange(fileManagerCallsForTesting(), std::move(calls));
}

IMMagickWandOpenSave::IMMagickWandOpenSave(IMMagickWand& magickWand) : m_magickWand(magickWand) {}

bool IMMagickWandOpenSave::openFileAtURL(const QUrl& url, const QString& type, platform::Error* error)
{
    m_openURL = url;
    std::unique_ptr<ZVOS_FileManager> manager = ZVOS_FileManager::initWithDelegate(this);
    const std::optional<platform::Error> reported = openWithFileManager(*manager, *this, url);
    manager->cleanupOpenSaveManagers();
    manager.reset();
    m_openURL = QUrl();
    if (!reported)
        return true;
    if (error)
        *error = openErrorForPresentation(*reported, url);
    return false;
}

bool IMMagickWandOpenSave::ZVOSF_SaveFileAtURL(const QUrl& url, const QString& uti, const char* magickType,
                                               platform::Error* error)
{
    std::unique_ptr<ZVOS_FileManager> manager = ZVOS_FileManager::initWithDelegate(this);
    const std::optional<platform::Error> reported = saveWithFileManager(*manager, *this, url, uti, magickType);
    manager->cleanupOpenSaveManagers();
    if (!reported)
        return true;
    if (error)
        *error = *reported;
    return false;
}

// Load callbacks.

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::ZVOS_LoadImageWith_width(
    std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
    const QByteArray& colorSyncProfileData, const QVariantMap& filePropertiesDictionary,
    bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB)
{
    constexpr std::uint64_t maxWidth = std::numeric_limits<std::uint64_t>::max() / 4;
    if (!pixelsBuffer || width == 0 || height == 0 || width > maxWidth || bytesPerRow < width * 4)
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    const qint64 page = integerProperty(filePropertiesDictionary, ZVOS_ImageProperty::MultiPageNumber, 0);
    const qint64 pageCount = integerProperty(filePropertiesDictionary, ZVOS_ImageProperty::MultiPageCount, 1);

    if (m_colorSyncController) {
        m_colorSyncController->setProfileData(colorSyncProfileData);
        m_colorSyncController->colorSpaceWasChangedToGenericRGB(colorSpaceChngedToGenericRGB, fileIsNotRGB);
    }
    if (m_documentInfoController)
        m_documentInfoController->setDocumentPropertiesDict(filePropertiesDictionary);
    if (m_documentToUse)
        m_documentToUse->extractTiffCompressionFromPropDict(filePropertiesDictionary);

    // The framework's red, green, blue, alpha become the model's blue, green, red, alpha.
    const imagelib::BufferDescription pixels{pixelsBuffer.get(), height, width, bytesPerRow};
    imagelib::permuteChannels(pixels, pixels, imagelib::kSwapFirstAndThirdChannel);
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithPixelsData(pixelsBuffer.release(), width, height, bytesPerRow);
    if (!buffer)
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    const std::shared_ptr<ZVLayerPixelsHolder> holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
    checkAndFixPixelsHolder(*holder, fileOrientation(filePropertiesDictionary));
    buffer = holder->_imageBuffer();
    if (!buffer)
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));

    if (page == 0 || !m_magickWand.rootLayer()) {
        const auto [resolution, unit] = fileResolution(filePropertiesDictionary);
        m_magickWand.setImageResolution({resolution, resolution});
        m_magickWand.setImageUnits(unit);
        // A new tree and masks, the canvas of the buffer's size, one "Untitled Layer".
        m_magickWand._newLoadCommonWithBuffer(std::move(buffer));
        return std::nullopt;
    }
    const QString name = QStringLiteral("%1 %2").arg(ZVLocalizedString("Untitled Layer")).arg(page + 2);
    const IMBitmapLayer::Pointer layer = IMBitmapLayer::initWithWandContainer(holder, name);
    layer->setOpacity(100);
    layer->setCompositeOperator(39);
    layer->setVisible(true);
    m_magickWand.setImageSize({double(buffer->bufferWidth()), double(buffer->bufferHeight())});
    m_magickWand.rootLayer()->insertSublayer(layer, 0);
    if (page + 1 == pageCount)
        m_magickWand.imageChanged();
    return std::nullopt;
}

void IMMagickWandOpenSave::checkAndFixPixelsHolder(ZVLayerPixelsHolder& holder, int orientation)
{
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
    default:
        break;
    }
}

int IMMagickWandOpenSave::fileOrientation(const QVariantMap& properties) const
{
    if (m_documentInfoController)
        return m_documentInfoController->getFileOrientation();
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
        const double dpi = properties.value(ZVOS_ImageProperty::DPIWidth).toDouble(&isNumber);
        if (isNumber)
            resolution = dpi;
    }
    // A canvas with no usable resolution would divide by it later.
    if (!std::isfinite(resolution) || resolution <= 0) {
        resolution = 72;
        unit = 1;
    }
    return {resolution, unit};
}

ZVOS_OpenSaveDelegate::LoadAnswer IMMagickWandOpenSave::ZVOS_LoadNewPDFImageWith_size(
    platform::Size size, float imageResolution, int imageResolutionType, std::uint32_t bytesPerRow,
    ZVOS_PixelsBuffer pixelsBuffer, const QVariantMap& filePropertiesDictionary, const QString& imageName)
{
    return ZVOS_openError(ZVOSUnknownFormatError, pathOf(m_openURL));
}

bool IMMagickWandOpenSave::ZVOS_CancelImageShouldFitOnSTartup()
{
    if (m_documentToUse)
        m_documentToUse->_setShouldFitImageOnSTartup(false);
    return true;
}
