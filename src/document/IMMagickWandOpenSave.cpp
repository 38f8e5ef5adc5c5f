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
    if (!pixelsBuffer || width == 0 || height == 0 || bytesPerRow < width * 4)
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));
    const qint64 page = integerProperty(filePropertiesDictionary, ZVOS_ImageProperty::MultiPageNumber, 0);
    const qint64 pageCount = integerProperty(filePropertiesDictionary, ZVOS_ImageProperty::MultiPageCount, 1);

    if (m_documentToUse)
        m_documentToUse->extractTiffCompressionFromPropDict(filePropertiesDictionary);

    // The framework's red, green, blue, alpha become the model's blue, green, red, alpha.
    const imagelib::BufferDescription pixels{pixelsBuffer.get(), height, width, bytesPerRow};
    imagelib::permuteChannels(pixels, pixels, imagelib::kSwapFirstAndThirdChannel);
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithPixelsData(pixelsBuffer.release(), width, height, bytesPerRow);
    if (!buffer)
        return ZVOS_openError(ZVOSDamagedImageError, pathOf(m_openURL));

    if (page == 0 || !m_magickWand.rootLayer()) {
        // No properties reader is in place yet, so a picture opens at the
        // resolution a file without one has.
        m_magickWand.setImageResolution({72, 72});
        m_magickWand.setImageUnits(1);
        m_magickWand._newLoadCommonWithBuffer(std::move(buffer));
    } else {
        const QString name = QStringLiteral("%1 %2").arg(ZVLocalizedString("Untitled Layer")).arg(page + 2);
        const IMBitmapLayer::Pointer layer =
            IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer), name);
        layer->setOpacity(100);
        layer->setCompositeOperator(39);
        layer->setVisible(true);
        m_magickWand.setImageSize({double(buffer->bufferWidth()), double(buffer->bufferHeight())});
        m_magickWand.rootLayer()->insertSublayer(layer, 0);
        if (page + 1 == pageCount)
            m_magickWand.imageChanged();
    }
    return std::nullopt;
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
