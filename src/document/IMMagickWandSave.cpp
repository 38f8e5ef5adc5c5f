// The image model's side of a save: the flattened image made for it and the
// callbacks that describe it, for every format, and those of TIFF and WebP.

#include "document/IMMagickWandOpenSave.h"

#include "document/ZVDocument.h"
#include "imagelib/ChannelPermute.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "opensave/ZVOS_Errors.h"
#include "platform/LocalizedString.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Without an application object there is no main thread to compare with, so the answer is true and
// the caller takes its main-thread path.
bool isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

} // namespace

namespace {

// A document of one plain layer covering the canvas merges into that layer's
// own pixels: the flattened image is then a holder over the same buffer, and
// the save skips the render. Nothing in a save writes to the buffer.
std::shared_ptr<ZVLayerPixelsHolder> holderOfSinglePlainLayer(const IMMagickWand& model)
{
    const std::shared_ptr<IMRootLayer>& root = model.rootLayer();
    // Each check here and below can only reject. A null result isn't an error: it makes beginSave
    // go on to the rendered image.
    if (!root || root->sublayers().size() != 1 || model.isQuickMaskMode()
        || (model.renderer() && model.renderer()->overlayLayer()))
        return nullptr;
    // The cast gives null when the one sublayer is of another type, so the next condition tests
    // the pointer before it reads the layer.
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(root->sublayers().front());
    if (!layer || !layer->isBitmapLayer() || layer->isTextLayer() || !layer->isVisible() || layer->opacity() != 100
        || layer->compositeOperator() != 39 || layer->hasLayerMask() || layer->layerEditor()
        || layer->isClippingMaskLayer() || layer->_hasAttachedMoveLayer())
        return nullptr;
    // The buffer must match the canvas exactly in origin and size. On an 800 by 600 canvas, an 800
    // by 600 buffer at (0, 0) passes, while one at (1, 0) or one 801 wide would save the wrong
    // area and is left to the render. The comparison is made in double, so a fractional canvas
    // size never equals a whole pixel count.
    const platform::Size canvas = model.imageSize();
    if (layer->layerOrigin() != platform::Point{0, 0} || !layer->layerPixelsHolder())
        return nullptr;
    ZVImageBuffer::Pointer pixels = layer->layerPixelsHolder()->_imageBuffer();
    if (!pixels || double(pixels->bufferWidth()) != canvas.width || double(pixels->bufferHeight()) != canvas.height)
        return nullptr;
    return ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(pixels));
}

} // namespace

// Chooses the one image that the callbacks below describe, trying three sources in order and
// stopping at the first that isn't null. An unset result means success. The image stays in
// m_saveImagePixelsHolder until endSave, so size, row bytes and pixels come from the same buffer
// during the save.
std::optional<platform::Error> IMMagickWandOpenSave::beginSave(const QUrl& url)
{
    // The dictionary is cached per save; dropping it here too keeps an earlier save's metadata out
    // of this one, even if endSave didn't run.
    m_saveProperties.reset();
    // While the Export sheet is open every write takes its one image, even
    // when the layers changed since.
    m_saveImagePixelsHolder = m_magickWand._export_getExportWand();
    if (m_saveImagePixelsHolder)
        return std::nullopt;
    m_saveImagePixelsHolder = holderOfSinglePlainLayer(m_magickWand);
    if (m_saveImagePixelsHolder) {
        // This holder was made from a bare buffer and knows nothing of the document's resolution.
        // The resolution callbacks read it from the holder, so it has to be filled in before they
        // run.
        m_saveImagePixelsHolder->setResolution(m_magickWand.imageResolution());
        m_saveImagePixelsHolder->setResolutionUnits(m_magickWand.imageUnits());
        return std::nullopt;
    }
    // The last source is the full render. Null from it is reported below as a lack of memory.
    m_saveImagePixelsHolder = m_magickWand.pixelHolderForSaveOperation();
    if (m_saveImagePixelsHolder)
        return std::nullopt;
    // Nothing is written: the file stays as it was. The errno code, as the
    // atomic file's own failures have, shows the reason to the person.
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    // The message shows the bare file name and the error's path entry keeps the full one: for
    // /home/u/cat.tiff they are "cat.tiff" and the whole path. A URL that isn't local is used in
    // its string form.
    return platform::Error(ZVSaveErrorDomain, ENOMEM,
                           {{platform::Error::LocalizedDescriptionKey,
                             ZVLocalizedString("The file \u201c%1\u201d couldn\u2019t be saved.")
                                 .arg(QFileInfo(path).fileName())},
                            {platform::Error::LocalizedFailureReasonKey,
                             ZVLocalizedString("There is not enough memory.")},
                            {platform::Error::FilePathKey, path}});
}

// Gives up this object's hold on the image, which may share its buffer with a layer. Callbacks
// that run afterwards answer with their fallbacks, such as the model's size, 0 bytes per row or no
// pixels.
void IMMagickWandOpenSave::endSave()
{
    m_saveImagePixelsHolder.reset();
    m_saveProperties.reset();
}

bool IMMagickWandOpenSave::fileManager(ZVOS_FileManager*, float didReportSaveProgress)
{
    // Progress goes to the document when there is one; the result is true either way.
    if (m_documentToUse)
        m_documentToUse->currentSaveOperationDidReportProgress(didReportSaveProgress);
    return true;
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ShouldUseExistingFile()
{
    // The panel controller is reached through the document, so without a document the pointer is
    // null and the answer is false.
    const ZVDocumentSavePanelController* options = m_documentToUse ? m_documentToUse->savepanelController() : nullptr;
    // Without a file of the sheet's (the Other tab), the framework writes the format itself.
    return options && options->export_inProgress() && !options->isUsingOSFforExport()
        && !options->export_tempFilePath().isEmpty();
}

std::optional<QString> IMMagickWandOpenSave::ZVOSF_Save_TempExistingFilePath()
{
    // Without a document the path is empty rather than unset. ZVOSF_Save_ShouldUseExistingFile
    // refuses an empty path, so the two answers agree.
    const ZVDocumentSavePanelController* options = m_documentToUse ? m_documentToUse->savepanelController() : nullptr;
    return options ? options->export_tempFilePath() : QString();
}

namespace {

// Lets the callbacks make one null check that covers both a missing holder and a holder without a
// buffer.
ZVImageBuffer::Pointer pixelsOf(const std::shared_ptr<ZVLayerPixelsHolder>& holder)
{
    return holder ? holder->_imageBuffer() : nullptr;
}

} // namespace

std::optional<platform::Size> IMMagickWandOpenSave::ZVOSF_Save_ImageSize()
{
    // The image's own size comes first, because the pixel callbacks deliver that buffer; the
    // model's canvas size serves only when there is no image.
    const ZVImageBuffer::Pointer pixels = pixelsOf(m_saveImagePixelsHolder);
    if (!pixels)
        return m_magickWand.imageSize();
    return platform::Size{double(pixels->bufferWidth()), double(pixels->bufferHeight())};
}

std::optional<std::uint32_t> IMMagickWandOpenSave::ZVOSF_Save_BytesPerRow()
{
    // This is the stride of the stored rows. Code that walks the pixels must step by it and not by
    // width times four, as the two may differ.
    const ZVImageBuffer::Pointer pixels = pixelsOf(m_saveImagePixelsHolder);
    return pixels ? std::uint32_t(pixels->rowBytes()) : 0;
}

std::optional<QColorSpace> IMMagickWandOpenSave::ZVOSF_Save_CGColorSpace()
{
    // Taken from the model and not from the flattened image. A null working space gives a default
    // QColorSpace, which is invalid, but the optional itself is still set.
    const ci::ColorSpace working = m_magickWand.workingColorSpace();
    if (working.isNull())
        return QColorSpace();
    return QColorSpace::fromIccProfile(working.iccProfile());
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_hasTransparency()
{
    // With no image to inspect the answer is true, so that alpha isn't ruled out.
    return m_saveImagePixelsHolder ? m_saveImagePixelsHolder->holderHasAnyTransparentPixel() : true;
}

std::optional<std::uint64_t> IMMagickWandOpenSave::ZVOSF_Save_GetPremultipliedRGBABytesToBuffer(void* buffer,
                                                                                              std::uint64_t atOffset,
                                                                                              std::uint64_t count)
{
    return m_saveImagePixelsHolder ? m_saveImagePixelsHolder->ZVOSF_CopyRGBABytesToBuffer(buffer, atOffset, count) : 0;
}

std::optional<QVariantMap> IMMagickWandOpenSave::ZVOSF_Save_GetExifIptcDictionaryIncludingOriginalForUTI(
    const QString& uti)
{
    // The first call in a save builds the dictionary and later calls get the same one, whatever
    // their uti, until beginSave or endSave clears it. An empty map is stored when there is no
    // document, so that case counts as cached too. The thread decides which of the document's two
    // getters is asked.
    if (!m_saveProperties) {
        if (!m_documentToUse)
            m_saveProperties = QVariantMap();
        else if (isMainThread())
            m_saveProperties = m_documentToUse->ZVOSF_documentIPT_EXIFpropertiesForUTI(uti);
        else
            m_saveProperties = m_documentToUse->documentIPT_EXIFpropertiesForUTIWithoutSaving(uti);
    }
    return *m_saveProperties;
}

std::optional<QStringList> IMMagickWandOpenSave::ZVOSF_Save_GetDocumentKeywordsList()
{
    return m_documentInfoController ? m_documentInfoController->getDocumentKeywordList() : QStringList();
}

std::optional<double> IMMagickWandOpenSave::ZVOSF_Save_GetImageResolutionValue()
{
    // Only the horizontal value is given: a resolution of 300 by 72 is reported as 300.
    return m_saveImagePixelsHolder ? m_saveImagePixelsHolder->resolution().width : 0.0;
}

std::optional<int> IMMagickWandOpenSave::ZVOSF_Save_GetImageResolutionType()
{
    return m_saveImagePixelsHolder ? m_saveImagePixelsHolder->resolutionUnits() : 0;
}

std::optional<QString> IMMagickWandOpenSave::ZVOSF_Save_DocumentTitle()
{
    // The Export sheet writes into a file of its own folder, whose name is
    // not the document's.
    const ZVDocumentSavePanelController* options = m_documentToUse ? m_documentToUse->savepanelController() : nullptr;
    // An unset result, as opposed to an empty title, says that this object has no title to offer.
    // Past this check m_documentToUse can't be null, since options was reached through it.
    if (!options || !options->export_inProgress())
        return std::nullopt;
    // Only the last suffix is cut: "photo.v2.tiff" gives the title "photo.v2".
    return QFileInfo(m_documentToUse->displayName()).completeBaseName();
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_FillBuffer(
    void* buffer, std::uint64_t withNativeRGBOpixelsForWidth, std::uint64_t andHeight)
{
    // The holder is asked only when it exists; without one the result is false and the buffer
    // isn't touched.
    return m_saveImagePixelsHolder
        && m_saveImagePixelsHolder->ZVOSF_GetNatviRGBOpixelsToBuffer(buffer, withNativeRGBOpixelsForWidth, andHeight);
}

std::optional<QByteArray> IMMagickWandOpenSave::ZVOSF_Save_GetIPTCKeywordsData()
{
    // A document without keywords still passes an empty list on, so the result is whatever the
    // profile builder makes of no keywords.
    return ZVDocument::getIPTCprofileDataForKeywords(ZVOSF_Save_GetDocumentKeywordsList().value_or(QStringList()),
                                                     false);
}

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_Preview_Width()
{
    // The four preview callbacks read the same buffer. Width, height, row bytes and data must stay
    // in step, because a reader finds row y at y times the row bytes. Without an image the numbers
    // are 0 and the data is empty.
    const ZVImageBuffer::Pointer pixels = pixelsOf(m_saveImagePixelsHolder);
    return pixels ? std::int64_t(pixels->bufferWidth()) : 0;
}

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_Preview_Height()
{
    const ZVImageBuffer::Pointer pixels = pixelsOf(m_saveImagePixelsHolder);
    return pixels ? std::int64_t(pixels->bufferHeight()) : 0;
}

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_Preview_RowBytes()
{
    const ZVImageBuffer::Pointer pixels = pixelsOf(m_saveImagePixelsHolder);
    return pixels ? std::int64_t(pixels->rowBytes()) : 0;
}

std::optional<QByteArray> IMMagickWandOpenSave::ZVOSF_Save_ZVM_Preview_NativePixelsData()
{
    const ZVImageBuffer::Pointer pixels = pixelsOf(m_saveImagePixelsHolder);
    return pixels ? pixels->ZVOSF_NativePixelsDataNoCopy() : QByteArray();
}

// TIFF and WebP.

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_TIFF_GetBytesOfRGB_IntoBuffer(ZVOS_PixelsBuffer* intoBuffer)
{
    const ZVImageBuffer::Pointer pixels = pixelsOf(m_saveImagePixelsHolder);
    if (intoBuffer == nullptr || !pixels)
        return false;
    // A holder that isn't the export image makes the RGB block itself. The raw pointer it hands
    // back is owned by nobody until reset gives it to intoBuffer.
    if (!m_saveImagePixelsHolder->isExportWandHolder()) {
        std::uint8_t* rgb = nullptr;
        if (!m_saveImagePixelsHolder->ZVOSF_Save_TIFF_GetBytesOfRGB_IntoBuffer(&rgb))
            return false;
        intoBuffer->reset(rgb);
        return true;
    }
    // The export image holds red, green, blue, alpha: its first three bytes.
    const std::size_t width = pixels->bufferWidth();
    const std::size_t height = pixels->bufferHeight();
    // The zero test comes first because height is a divisor. The last test keeps width times
    // height times 3 within size_t, so the allocation can't wrap round to a block smaller than the
    // loop fills.
    if (width == 0 || height == 0 || width > std::numeric_limits<std::size_t>::max() / 3 / height)
        return false;
    // The block is owned locally until it is full, so intoBuffer keeps its old content when the
    // allocation fails.
    ZVOS_PixelsBuffer rgb(static_cast<std::uint8_t*>(std::malloc(width * height * 3)));
    if (!rgb)
        return false;
    std::uint8_t* out = rgb.get();
    for (std::size_t y = 0; y < height; ++y) {
        // Source rows start rowBytes apart, while the output is packed without gaps. With width 2
        // and 16 bytes per row, row 1 is read from byte 16 and written from byte 6.
        const auto* row = static_cast<const std::uint8_t*>(pixels->bytes()) + y * pixels->rowBytes();
        // Pixel 1 of a row copies bytes 4, 5 and 6 and leaves out byte 7, its alpha. The colour
        // values are copied as stored.
        for (std::size_t x = 0; x < width; ++x, out += 3)
            std::memcpy(out, row + x * 4, 3);
    }
    *intoBuffer = std::move(rgb);
    return true;
}

// The permute works on a copy: the flattened image is read again by the
// other callbacks of the same save.
std::optional<imagelib::BufferDescription> IMMagickWandOpenSave::ZVOSF_Save_RenderedABGRvImageBuffer()
{
    const ZVImageBuffer::Pointer pixels = pixelsOf(m_saveImagePixelsHolder);
    if (!pixels || pixels->bytes() == nullptr)
        return imagelib::BufferDescription{};
    // The copy keeps the source's stride, so both descriptions have the same layout. The block
    // comes from malloc and isn't freed here on success: whoever receives the description has to
    // free it.
    const std::size_t size = pixels->bufferHeight() * pixels->rowBytes();
    void* copy = std::malloc(size);
    if (copy == nullptr)
        return imagelib::BufferDescription{};
    const imagelib::BufferDescription alphaFirst{copy, pixels->bufferHeight(), pixels->bufferWidth(),
                                                 pixels->rowBytes()};
    // Alpha, blue, green, red from either byte order.
    const imagelib::ChannelMap map = m_saveImagePixelsHolder->isExportWandHolder() ? imagelib::ChannelMap{3, 2, 1, 0}
                                                                                  : imagelib::ChannelMap{3, 0, 1, 2};
    // Each map entry names the source byte for that place in the result. For red 10, green 20,
    // blue 30, alpha 255, the export image stores 10, 20, 30, 255 and {3, 2, 1, 0} gives 255, 30,
    // 20, 10. The other holders store 30, 20, 10, 255, from which {3, 0, 1, 2} gives the same.
    imagelib::permuteChannels(pixels->bufferDescription(), alphaFirst, map);
    return alphaFirst;
}
