#pragma once

// What the file manager asks of the image model while it opens or saves: the
// load callbacks (flat images, the layered format in its current and old
// forms, Photoshop files) and the data-source callbacks of a save. Every
// callback arrives on the thread that called open or save, before that call
// returns.
//
// The two flat-image callbacks that the readers use are required. The others
// are optional: their defaults say "not implemented", a load callback by
// answering ZVOS_notImplementedError(), a data-source callback by answering
// nothing (an empty std::optional), a callback without an answer by answering
// false. An implemented callback answers a value; a nil answer of the
// original is the type's null value (a null QString, QByteArray, an empty map).
//
// Pixel buffers handed to a load callback as ZVOS_PixelsBuffer pass to the
// delegate, which frees them with std::free (the layer's buffer takes them
// over); one the callback leaves in place is freed by the framework.

#include "imagelib/BufferDescription.h"
#include "imagelib/ChannelPermute.h"
#include "opensave/ZVOS_Errors.h"
#include "platform/Error.h"
#include "platform/Geometry.h"

#include <QByteArray>
#include <QColorSpace>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;
class ZVOS_FileManager;

struct ZVOS_FreeBytes {
    void operator()(void* bytes) const noexcept { std::free(bytes); }
};
// Bytes from malloc (or aligned_alloc), owned by whoever holds the pointer.
using ZVOS_PixelsBuffer = std::unique_ptr<std::uint8_t, ZVOS_FreeBytes>;

// The arguments of a layer of the current layered format, as the three layer
// callbacks share them.
struct ZVOS_ZVMLayerInfo {
    QString name;
    platform::Size layerSize;
    platform::Point layerOrigin;
    int layerOpacity = 100; // percent
    QString uniqueID;
    int compositeOp = 39;
    bool preserveTransparency = false;
    bool isClippingLayer = false;
    bool isVisble = true;
    int fileArchitecture = 0; // 0: blue, green, red, alpha; otherwise red and blue exchanged
    std::int64_t layerRowBytes = 0;
    ZVOS_PixelsBuffer architectureBytes; // premultiplied; taken over
    QVariantMap layerCustomInfoDict;
    bool hasLayerMask = false;
    bool linkedWithMask = false;
    bool maskVisible = false;
    bool isEditingMask = false;
    platform::Size maskSize;
    platform::Point maskOrigin;
    QString maskName;
    QString maskID;
    std::int64_t maskRowBytes = 0;
    std::int64_t maskPixelsDataLength = 0;
    ZVOS_PixelsBuffer maskArchitectureBytes; // taken over
    std::int64_t layerMaskEdgeType = 0;
    QVariantMap layerMaskCustomInfoDict;
};

// What the text layer callback adds to a layer.
struct ZVOS_ZVMTextLayerInfo {
    platform::Rect textViewFrame;
    float docZoomValue = 1.0f;
    std::shared_ptr<QTextDocument> layerAttributedString;
    platform::Point layerDrawOffsetPoint;
    std::int64_t layerDrawCenter100 = 0;
};

// The pixels a text layer of the stored size and draw offset opens with. A
// stored side of 0 becomes 5 (width) or 12 (height); a layer stored without a
// draw offset gains a margin all round of a tenth of each side (at least 50),
// which becomes its draw offset, and its origin moves out by as much. None
// when the size is not a text layer's (both sides unset, or one negative or
// beyond 1e6). The reader budgets these pixels before the callback makes them.
struct ZVOS_ZVMTextLayerFrame {
    platform::Size size;
    platform::Point drawOffset;
    platform::Point originShift;
};
inline std::optional<ZVOS_ZVMTextLayerFrame> ZVOS_ZVMTextLayerFrameOf(platform::Size size, platform::Point drawOffset)
{
    if (!(size.width > 0) && !(size.height > 0))
        return std::nullopt;
    if (size.width == 0)
        size.width = 5;
    if (size.height == 0)
        size.height = 12;
    if (!(size.width > 0 && size.height > 0 && size.width <= 1e6 && size.height <= 1e6))
        return std::nullopt;
    ZVOS_ZVMTextLayerFrame frame{size, drawOffset, {0, 0}};
    if (drawOffset.x == 0 && drawOffset.y == 0) {
        const double dx = std::max(50.0, double(std::round(float(size.width * 0.1))));
        const double dy = std::max(50.0, double(std::round(float(size.height * 0.1))));
        frame.size = {size.width + 2 * dx, size.height + 2 * dy};
        frame.drawOffset = {dx, dy};
        frame.originShift = {-dx, -dy};
    }
    return frame;
}

// The rulers, grid, snapping and guide flags a layered file keeps besides its
// guides; they arrive just before the document callback.
struct ZVOS_ZVMRulersInfo {
    bool rulersVisible = false;
    std::int64_t rulersMeasurementUnits = 0;
    platform::Point rulersOffset;
    bool gridVisible = false;
    bool snapToGuides = false;
    bool snapToGrid = false;
    bool snapToLayers = false;
    bool snapToBounds = false;
    bool guidesHidden = false;
    bool guidesLocked = false;
};

// A layer of the old layered format: pixels are straight (not premultiplied)
// red, green, blue, alpha in rows of width × 4 bytes and stay the framework's.
struct ZVOS_OldZVMLayerInfo {
    QString layerName;
    platform::Size layerSize;
    platform::Point layerOrigin;
    int layerOpacity = 100;
    QString uniqueID;
    int compositeOp = 39;
    bool preserveTransparency = false;
    bool isClippingLayer = false;
    bool isVisble = true;
    bool hasLayerMask = false;
    bool isEditingLayerMask = false;
    bool layerMaskIsVisble = false;
    const std::uint8_t* layerRGBApixels = nullptr;
    QStringList linkedIDs;
};

// The layer mask of an old-format layer, stored as a layer of its own.
struct ZVOS_OldZVMLayerMaskInfo {
    platform::Size size;
    const std::uint8_t* rgbaPixels = nullptr;
    QString name;
    int compositeOp = 39;
    bool isClipping = false;
    int opacity = 100;
    platform::Point origin;
    bool preserveTransparency = false;
    QString uniqueID;
    bool visible = true;
    bool hasLayerMask = false;
    bool isEditingMask = false;
    bool isLayerMaskVisible = false;
};

// The arguments of a Photoshop layer or group record.
struct ZVOS_PSDLayerRecord {
    platform::Size size;
    QString name;
    ZVOS_PixelsBuffer nativePixelsBuffer; // premultiplied blue, green, red, alpha; taken over
    std::uint64_t rowBytes = 0;
    platform::Point layerOrigin;
    std::uint8_t layerOpacity = 255; // 0 to 255
    int compositeOP = 39;
    bool preserveTransparency = false;
    bool isCLippingLayer = false;
    bool isVisible = true;
    int linkedGroupID = 0;
    bool hasLayerMask = false;
    bool isLinkedWithLayer = false;
    bool maskIsVisible = false;
    bool isEditingMask = false;
    platform::Size maskSize;
    platform::Point maskOrigin;
    std::uint64_t maskRowBytes = 0;
    ZVOS_PixelsBuffer maskNativePixelsBuffer; // taken over
    // What the mask is outside its rectangle: 255 shows the layer, 0 hides it.
    std::uint8_t maskDefaultColor = 255;
};

class ZVOS_OpenSaveDelegate {
public:
    using LoadAnswer = std::optional<platform::Error>; // nothing: success

    virtual ~ZVOS_OpenSaveDelegate() = default;

    // ---- Flat images ----

    // A flat image or one page of a multi-page file: premultiplied 8-bit red,
    // green, blue, alpha. The page number and count are in the properties
    // (ZVOS_ImageProperty::MultiPageNumber, MultiPageCount).
    virtual LoadAnswer ZVOS_LoadImageWith_width(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow,
                                                ZVOS_PixelsBuffer pixelsBuffer, const QByteArray& colorSyncProfileData,
                                                const QVariantMap& filePropertiesDictionary,
                                                bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB) = 0;

    // The same image with blue and red exchanged (blue, green, red, alpha),
    // offered to a delegate that says it takes it: readers that can decode
    // into that order for nothing spare such a delegate a pass over the
    // pixels. By default the order is put back and the image goes to
    // ZVOS_LoadImageWith_width.
    virtual bool ZVOS_takesBlueGreenRedAlphaImages() const { return false; }
    virtual LoadAnswer ZVOS_LoadBlueGreenRedAlphaImageWith_width(std::uint64_t width, std::uint64_t height,
        std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer, const QByteArray& colorSyncProfileData,
        const QVariantMap& filePropertiesDictionary, bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB)
    {
        if (pixelsBuffer) {
            const imagelib::BufferDescription pixels{pixelsBuffer.get(), height, width, bytesPerRow};
            imagelib::permuteChannels(pixels, pixels, imagelib::kSwapFirstAndThirdChannel);
        }
        return ZVOS_LoadImageWith_width(width, height, bytesPerRow, std::move(pixelsBuffer), colorSyncProfileData,
                                        filePropertiesDictionary, colorSpaceChngedToGenericRGB, fileIsNotRGB);
    }

    // One rendered PDF page, in the same pixel layout as ZVOS_LoadImageWith_width;
    // it opens as a document of its own.
    virtual LoadAnswer ZVOS_LoadNewPDFImageWith_size(platform::Size size, float imageResolution,
                                                     int imageResolutionType, std::uint32_t bytesPerRow,
                                                     ZVOS_PixelsBuffer pixelsBuffer,
                                                     const QVariantMap& filePropertiesDictionary,
                                                     const QString& imageName) = 0;

    virtual LoadAnswer ZVOS_LoadRAWImageWith_width(std::uint64_t width, std::uint64_t height,
                                                   std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
                                                   const QByteArray& colorSyncProfileData,
                                                   const QVariantMap& filePropertiesDictionary,
                                                   bool colorSpaceChngedToGenericRGB, bool fileWasNotRGB)
    {
        return ZVOS_notImplementedError("ZVOS_LoadRAWImageWith_width");
    }

    // An image the framework drew itself, straight (not premultiplied) red,
    // green, blue, alpha. With drawedToDeviceRGB exactly 1 the delegate takes
    // the bytes (moves them out of RGBApixels); otherwise it copies them and
    // they stay the framework's.
    virtual LoadAnswer ZVOS_LoadIMImageWith_size(platform::Size size, std::uint64_t rowBytes, int drawedToDeviceRGB,
                                                 double resolution, int resolutionType, int orientation,
                                                 bool convertedToRGB, bool fileIsNotRGBMode,
                                                 const QByteArray& colorProfileData, ZVOS_PixelsBuffer& RGBApixels)
    {
        return ZVOS_notImplementedError("ZVOS_LoadIMImageWith_size");
    }

    // Blue, green, red, alpha pixels: the delegate takes the descriptor and
    // the bytes it points at (from malloc).
    virtual LoadAnswer ZVOSF_Open_LoadGenericImageWithBGRAvImageBuffer(
        std::unique_ptr<imagelib::BufferDescription> buffer)
    {
        if (buffer)
            std::free(buffer->data);
        return ZVOS_notImplementedError("ZVOSF_Open_LoadGenericImageWithBGRAvImageBuffer");
    }

    virtual LoadAnswer ZVOSF_CreateNewTempDocument() { return ZVOS_notImplementedError("ZVOSF_CreateNewTempDocument"); }
    virtual LoadAnswer ZVOSF_FinalizeNewTempDocument()
    {
        return ZVOS_notImplementedError("ZVOSF_FinalizeNewTempDocument");
    }
    // False when not implemented.
    virtual bool ZVOS_CancelImageShouldFitOnSTartup() { return false; }
    virtual std::optional<bool> ZVOSF_Open_CheckIfURLIsInIphotoApertureLibrary(const QUrl& url)
    {
        return std::nullopt;
    }
    // An invalid colour space for empty data.
    virtual std::optional<QColorSpace> ZVOS_CGColorSpaceRefFromNSData(const QByteArray& iccData)
    {
        return std::nullopt;
    }

    // ---- Layered format, current ----

    virtual LoadAnswer ZVOS_ZVM_AddImageLayer_Name(ZVOS_ZVMLayerInfo& layer)
    {
        return ZVOS_notImplementedError("ZVOS_ZVM_AddImageLayer_Name");
    }
    // Size, preserve transparency, clipping and pixels are not used.
    virtual LoadAnswer ZVOS_ZVM_AddGroupLayer_Name(ZVOS_ZVMLayerInfo& layer)
    {
        return ZVOS_notImplementedError("ZVOS_ZVM_AddGroupLayer_Name");
    }
    virtual LoadAnswer ZVOS_ZVM_AddTextLayer_Name(ZVOS_ZVMLayerInfo& layer, const ZVOS_ZVMTextLayerInfo& text)
    {
        return ZVOS_notImplementedError("ZVOS_ZVM_AddTextLayer_Name");
    }
    virtual LoadAnswer ZVOS_ZVM_AddMask_Name(const QString& name, platform::Size layerSize,
                                             platform::Point layerOrigin, const QString& uniqueID,
                                             int fileArchitecture, std::int64_t layerRowBytes,
                                             ZVOS_PixelsBuffer architectureBytes)
    {
        return ZVOS_notImplementedError("ZVOS_ZVM_AddMask_Name");
    }
    virtual LoadAnswer ZVOS_ZVM_LoadRulersInfo(const ZVOS_ZVMRulersInfo& rulers)
    {
        return ZVOS_notImplementedError("ZVOS_ZVM_LoadRulersInfo");
    }
    virtual LoadAnswer ZVOS_ZVM_LoadImage_ofImageSize(
        platform::Size imageSize, float imageResolution, int imageResolutionType, float zoomValue,
        const QByteArray& colorsyncProfileData, platform::Rect documentVisibleRect,
        const QList<qint64>& masksInfo_selection, platform::Rect masksVisibleRect,
        const QList<qint64>& layersInfo_selection, platform::Rect layersVisibleRect, const QStringList& keywordsList,
        const QVariantMap& customMetadataDict, const QVariantMap& layersLinkingInfo)
    {
        return ZVOS_notImplementedError("ZVOS_ZVM_LoadImage_ofImageSize");
    }

    // ---- Layered format, old ----

    virtual LoadAnswer ZVOS_OldZVM_addLayerWitInfo_layerName(const ZVOS_OldZVMLayerInfo& layer,
                                                             const ZVOS_OldZVMLayerMaskInfo& andLayerMaskInfo)
    {
        return ZVOS_notImplementedError("ZVOS_OldZVM_addLayerWitInfo_layerName");
    }
    virtual LoadAnswer ZVOS_OldZVM_addTextLayerWitInfo_layerName(const ZVOS_OldZVMLayerInfo& layer,
                                                                 platform::Rect textViewFrame, float docZoomValue,
                                                                 std::shared_ptr<QTextDocument> layerAttributedString,
                                                                 const ZVOS_OldZVMLayerMaskInfo& andLayerMaskInfo)
    {
        return ZVOS_notImplementedError("ZVOS_OldZVM_addTextLayerWitInfo_layerName");
    }
    // A saved selection mask with a full set of layer properties.
    virtual LoadAnswer ZVOS_OldZVM_addMaskWithInfo_size(const ZVOS_OldZVMLayerMaskInfo& mask)
    {
        return ZVOS_notImplementedError("ZVOS_OldZVM_addMaskWithInfo_size");
    }
    virtual LoadAnswer ZVOS_LoadOldZVMImage_ofImageSize(platform::Size imageSize, float imageResolution,
                                                        int imageResolutionType, float zoomValue,
                                                        const QByteArray& colorsyncProfileData,
                                                        const QVariantMap& zvmFileMetaData,
                                                        platform::Rect documentVisibleRect,
                                                        const QList<qint64>& masksInfo_selection,
                                                        platform::Rect masksVisibleRect,
                                                        const QList<qint64>& layersInfo_selection,
                                                        platform::Rect layersVisibleRect)
    {
        return ZVOS_notImplementedError("ZVOS_LoadOldZVMImage_ofImageSize");
    }

    // ---- Photoshop files ----

    // The program's blend code for a four-character key. Records arrive in
    // the file's order, bottom first; a group's start comes before its
    // members and the group's own record after them.
    virtual std::optional<int> ZVOSF_Open_PSD_Layer_CompositeOperatorFromPSDstring(const QString& key)
    {
        return std::nullopt;
    }
    virtual bool ZVOSF_Open_PSD_StartNewGroup() { return false; }
    virtual LoadAnswer ZVOS_PSD_AddLayerWithSize(ZVOS_PSDLayerRecord& record)
    {
        return ZVOS_notImplementedError("ZVOS_PSD_AddLayerWithSize");
    }
    virtual LoadAnswer ZVOS_PSD_AddLayerGroupWithSize(ZVOS_PSDLayerRecord& record, bool isExpanded)
    {
        return ZVOS_notImplementedError("ZVOS_PSD_AddLayerGroupWithSize");
    }
    virtual LoadAnswer ZVOSF_Open_PSD_LoadImage_Size(platform::Size size, float imageResolution, int resolutionType,
                                                     const QByteArray& colorSyncData,
                                                     const QVariantMap& filePropertiesDict,
                                                     const QStringList& keywords, const QVariantList& guidesInfo,
                                                     bool modeChangedToRGB, bool fileModeIsNotRGB)
    {
        return ZVOS_notImplementedError("ZVOSF_Open_PSD_LoadImage_Size");
    }

    // ---- Saving: progress ----

    // False when not implemented.
    virtual bool fileManager(ZVOS_FileManager* fileManager, float didReportSaveProgress) { return false; }

    // ---- Saving: the flattened image, asked for every format ----

    virtual std::optional<bool> ZVOSF_Save_ShouldUseExistingFile() { return std::nullopt; }
    virtual std::optional<QString> ZVOSF_Save_TempExistingFilePath() { return std::nullopt; }
    virtual std::optional<platform::Size> ZVOSF_Save_ImageSize() { return std::nullopt; }
    virtual std::optional<std::uint32_t> ZVOSF_Save_BitsPerComponent() { return std::nullopt; }
    virtual std::optional<std::uint32_t> ZVOSF_Save_NumberOfComponents() { return std::nullopt; }
    virtual std::optional<std::uint32_t> ZVOSF_Save_BytesPerRow() { return std::nullopt; }
    virtual std::optional<QColorSpace> ZVOSF_Save_CGColorSpace() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Should_Strip_ColorSpace() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_hasTransparency() { return std::nullopt; }
    // Copies count bytes from offset of the image as packed red, green, blue,
    // alpha rows; answers the bytes copied.
    virtual std::optional<std::uint64_t> ZVOSF_Save_GetPremultipliedRGBABytesToBuffer(void* buffer,
                                                                                      std::uint64_t atOffset,
                                                                                      std::uint64_t count)
    {
        return std::nullopt;
    }
    virtual std::optional<QVariantMap> ZVOSF_Save_GetExifIptcDictionaryIncludingOriginalForUTI(const QString& uti)
    {
        return std::nullopt;
    }
    virtual std::optional<QStringList> ZVOSF_Save_GetDocumentKeywordsList() { return std::nullopt; }
    virtual std::optional<QByteArray> ZVOSF_Save_GetDocumentColorSyncICCData() { return std::nullopt; }
    // The profile every format writes: none for a document that carries none
    // (whose profile data is only the display's stand-in).
    QByteArray profileToSave()
    {
        if (ZVOSF_Should_Strip_ColorSpace().value_or(false))
            return {};
        return ZVOSF_Save_GetDocumentColorSyncICCData().value_or(QByteArray());
    }
    virtual std::optional<double> ZVOSF_Save_GetImageResolutionValue() { return std::nullopt; }
    virtual std::optional<int> ZVOSF_Save_GetImageResolutionType() { return std::nullopt; }
    // The title a PDF carries; without one, the name of the file written.
    virtual std::optional<QString> ZVOSF_Save_DocumentTitle() { return std::nullopt; }
    // Width × height packed pixels of blue, green, red and 255 − alpha.
    virtual std::optional<bool> ZVOSF_Save_FillBuffer(void* buffer, std::uint64_t withNativeRGBOpixelsForWidth,
                                                      std::uint64_t andHeight)
    {
        return std::nullopt;
    }
    virtual std::optional<QByteArray> ZVOSF_Save_GetIPTCKeywordsData() { return std::nullopt; }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_Preview_Width() { return std::nullopt; }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_Preview_Height() { return std::nullopt; }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_Preview_RowBytes() { return std::nullopt; }
    virtual std::optional<QByteArray> ZVOSF_Save_ZVM_Preview_NativePixelsData() { return std::nullopt; }

    // ---- Saving: the layered format ----
    // Layer indexes run over the image model's layer order; mask indexes over
    // its saved masks.

    virtual std::optional<QVariantMap> ZVOSF_Save_ZVM_GetRulersInfoDictionary() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_RulersVisible() { return std::nullopt; }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_RulersMeasurementUnits() { return std::nullopt; }
    virtual std::optional<platform::Point> ZVOSF_Save_ZVM_RulersOffset() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_GridVisible() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_SnapTo_Guides() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_SnapTo_Grid() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_SnapTo_Layers() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_SnapTo_Bounds() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_GuidesHidden() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_GuidesLocked() { return std::nullopt; }
    virtual std::optional<QVariantList> ZVOSF_Save_ZVM_GuidesArray() { return std::nullopt; }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_LayersCount() { return std::nullopt; }
    virtual std::optional<platform::Size> ZVOSF_Save_ZVM_LayerSizeAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<platform::Point> ZVOSF_Save_ZVM_LayerOriginAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> ZVOSF_Save_ZVM_LayernameAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_LayerVisibleAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_LayerOpacityAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_LayerBlendingModeAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> ZVOSF_Save_ZVM_LayerIsClippingAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_LayerPreserveTransparencyAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> ZVOSF_Save_ZVM_LayerIDAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<QList<qint64>> ZVOSF_Save_ZVM_LayerLinkedIndexesAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> ZVOSF_Save_ZVM_LayerIsTextAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_LayerHasPixelDataAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<std::shared_ptr<QTextDocument>> ZVOSF_Save_ZVM_LayerAttributedStringAtIndex(
        std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<float> ZVOSF_Save_ZVM_DocumentZoom() { return std::nullopt; }
    virtual std::optional<QVariantMap> ZVOSF_Save_ZVM_CustomMetaDataDict() { return std::nullopt; }
    virtual std::optional<QVariantMap> ZVOSF_Save_ZVM_LayerCustomInfoDictAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<platform::Rect> ZVOSF_Save_ZVM_LayerTextViewFrameAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_LayerRowBytesAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<QByteArray> ZVOSF_Save_ZVM_LayerNativePixelsDataAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> ZVOSF_Save_ZVM_LayerLinkedWithmaskAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> ZVOSF_Save_ZVM_LayerHasMaskAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_LayerMaskVisibleAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_ZVM_LayerIsEditingMaskAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<platform::Size> ZVOSF_Save_ZVM_LayerMaskSizeAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<platform::Point> ZVOSF_Save_ZVM_LayerMaskOriginAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> ZVOSF_Save_ZVM_LayerMaskNameAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<QString> ZVOSF_Save_ZVM_LayerMaskIDAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_LayerMaskEdgeTypeAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_LayerMaskRowBytesAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<QByteArray> ZVOSF_Save_ZVM_LayerMaskNativePixelsDataAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<platform::Point> ZVOSF_Save_ZVM_LayerDrawOffsetPointAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_LayerCenterPointAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_MasksCount() { return std::nullopt; }
    virtual std::optional<platform::Size> ZVOSF_Save_ZVM_MaskSizeAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<platform::Point> ZVOSF_Save_ZVM_MaskOriginAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> ZVOSF_Save_ZVM_MaskNameAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<QString> ZVOSF_Save_ZVM_MaskIDAtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<std::int64_t> ZVOSF_Save_ZVM_MaskRowBytesAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<QByteArray> ZVOSF_Save_ZVM_MaskNativePixelsDataAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }

    // ---- Saving: Photoshop, TIFF and WebP ----
    // Photoshop indexes run over the delegate's Photoshop layer list, in which
    // an entry may be a group's end marker.

    virtual std::optional<bool> ZVOSF_Save_PSD_UnpremultiplyLayers() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_PSD_PremultiplyLayers() { return std::nullopt; }
    virtual std::optional<std::int64_t> ZVOSF_Save_PSD_LayersCount() { return std::nullopt; }
    virtual std::optional<platform::Point> ZVOSF_Save_PSD_Layer_Origin_atIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<platform::Size> ZVOSF_Save_PSD_Layer_Size_atIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> ZVOSF_Save_PSD_Layer_HasLayerMask_atIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> ZVOSF_Save_PSD_Layer_CompositeString_atIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<int> ZVOSF_Save_PSD_Layer_Opacity_atIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_PSD_Layer_isClipping_atIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_PSD_Layer_preserveTr_atIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_PSD_Layer_visible_atIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<QString> ZVOSF_Save_PSD_Layer_name_atIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<platform::Point> ZVOSF_Save_PSD_Layer_Mask_Origin_atIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<platform::Size> ZVOSF_Save_PSD_Layer_Mask_Size_atIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> ZVOSF_Save_PSD_Layer_MaskVisible_atIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    // The grey outside the mask's rectangle (255 shows, 0 hides) and whether
    // the mask moves with its layer, which the file holds beside the rest.
    virtual std::optional<int> ZVOSF_Save_PSD_Layer_MaskDefaultColor_atIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> ZVOSF_Save_PSD_Layer_MaskLinked_atIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    // Planes of width × height packed bytes; channel 0 red, 1 green, 2 blue, 3 alpha.
    virtual std::optional<bool> ZVOSF_Save_PSD_Preview_GetBytesOfRGBAForChannel(int channel,
                                                                                std::uint8_t* intoBuffer)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> ZVOSF_Save_PSD_Layer_GetBytesOfLayerAtIndex(std::int32_t index,
                                                                            int ofRGBAForChannel,
                                                                            std::uint8_t* intoBuffer)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> ZVOSF_Save_PSD_Layer_GetMaskBytesOfLayerAtIndex(std::int32_t index,
                                                                                std::uint8_t* intoBuffer)
    {
        return std::nullopt;
    }
    // Horizontal resolution as the width, vertical as the height.
    virtual std::optional<platform::Size> ZVOSF_Save_PSD_GetImageResolution() { return std::nullopt; }
    virtual std::optional<int> ZVOSF_Save_PSD_GetImageResolutionUnits() { return std::nullopt; }
    virtual std::optional<QVariantList> ZVOSF_Save_PSD_GuidesArray() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_PSD_PrepareRasterizedVersionIfNeededAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> ZVOSF_Save_PSD_RelaseRasterizedVersionIfNeededAtIndex(std::int32_t index)
    {
        return std::nullopt;
    }
    // One 16-bit link group number per entry of the list.
    virtual std::optional<std::vector<std::uint16_t>> ZVOSF_Save_PSD_LinkedLayersGroupsIDs() { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_PSD_LayerIsGroup_AtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_PSD_LayerIsGroupEnd_AtIndex(std::int32_t index) { return std::nullopt; }
    virtual std::optional<bool> ZVOSF_Save_PSD_LayerIsExpanded_AtIndex(std::int32_t index) { return std::nullopt; }
    // Stores width × height × 3 packed red, green, blue bytes, which the
    // framework then owns, in *intoBuffer.
    virtual std::optional<bool> ZVOSF_Save_TIFF_GetBytesOfRGB_IntoBuffer(ZVOS_PixelsBuffer* intoBuffer)
    {
        return std::nullopt;
    }
    // A descriptor over the merged image's own bytes, turned to alpha first.
    virtual std::optional<imagelib::BufferDescription> ZVOSF_Save_RenderedABGRvImageBuffer()
    {
        return std::nullopt;
    }
    virtual std::optional<int> ZVOSF_Save_WebPQuality() { return std::nullopt; }
};
