#pragma once

// The image model's side of the open/save framework: the delegate that the
// framework's file manager calls back while it opens or saves a file for one
// image model, and the two entries the document uses. One per document, beside
// its image model. The flat-image callbacks load the picture of a plain image
// file, a framework-drawn image or a BGRA buffer into this model; PDF pages
// and RAW images open as new documents, as do the temporary documents the
// framework asks for. The layered callbacks build the layer tree, saved
// masks and document state of a layered file (IMMagickWandLayeredOpen.cpp)
// and describe them when one is saved (IMMagickWandLayeredSave.cpp); the
// Photoshop callbacks build the tree of a Photoshop file
// (IMMagickWandPSDOpen.cpp). The old layered format's callbacks arrive with
// that format, so until then the framework hears "not implemented" from them.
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
// for content that no callback can take yet; a Photoshop file the reader
// refuses, "ZVPSDErrorDomain" 10101 to 10103 with the path and the reason.

#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocumentInfoPanelController.h"
#include "opensave/ZVOS_FileManager.h"
#include "opensave/ZVOS_OpenSaveDelegate.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QColorSpace>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class IMBaseLayer;
class IMBitmapLayer;
class IMMagickWand;
class ZVDocument;
class ZVImageBuffer;
class ZVLayerPixelsHolder;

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
    // The groups' expansion states as the layers palette shows them now, by
    // layer; main thread only. A Photoshop save off the main thread takes
    // them from such a snapshot (not owned; none: every group closed).
    std::map<const void*, bool> groupExpansionSnapshot() const;
    void setGroupExpansionToUse(const std::map<const void*, bool>* snapshot) { m_groupExpansionToUse = snapshot; }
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
    // Without the memory for the flattened image nothing is written and the
    // error says so.
    bool ZVOSF_SaveFileAtURL(const QUrl& url, const QString& uti, const char* magickType, platform::Error* error);

    // The side the flat-image callback builds in: the temporary document's
    // while one exists, else this one.
    IMMagickWandOpenSave& ZVOSF_magickWandToUse();
    // The temporary document, between its creation and its finalisation.
    ZVDocument* tempNewDocumentToOpen() const { return m_tempNewDocumentToOpen.get(); }

    // Load callbacks.

    // Page 0 replaces the layer tree with one "Untitled Layer" and sets the
    // resolution; each further page is a layer "Untitled Layer <page + 2>" on
    // top. Every page is turned upright, the canvas takes its size, and the
    // last page redraws. The profile goes to the colour controller and the
    // properties to the info controller and the document. While a temporary
    // document exists, the call goes to its model instead.
    LoadAnswer ZVOS_LoadImageWith_width(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow,
                                        ZVOS_PixelsBuffer pixelsBuffer, const QByteArray& colorSyncProfileData,
                                        const QVariantMap& filePropertiesDictionary, bool colorSpaceChngedToGenericRGB,
                                        bool fileIsNotRGB) override;
    // The model's own order: the same without the exchange of red and blue.
    bool ZVOS_takesBlueGreenRedAlphaImages() const override { return true; }
    LoadAnswer ZVOS_LoadBlueGreenRedAlphaImageWith_width(std::uint64_t width, std::uint64_t height,
                                                         std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
                                                         const QByteArray& colorSyncProfileData,
                                                         const QVariantMap& filePropertiesDictionary,
                                                         bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB) override;
    // A RAW image opens in a new untitled document, titled with the file's
    // name without its extension ("Untitled" when that is empty), added to
    // the document controller and shown.
    LoadAnswer ZVOS_LoadRAWImageWith_width(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow,
                                           ZVOS_PixelsBuffer pixelsBuffer, const QByteArray& colorSyncProfileData,
                                           const QVariantMap& filePropertiesDictionary,
                                           bool colorSpaceChngedToGenericRGB, bool fileWasNotRGB) override;
    // A page of a PDF opens like a RAW image, titled with the page's name
    // ("Untitled" when it has none), as drawn into generic RGB without a
    // profile; the file becomes a recent document.
    LoadAnswer ZVOS_LoadNewPDFImageWith_size(platform::Size size, float imageResolution, int imageResolutionType,
                                             std::uint32_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
                                             const QVariantMap& filePropertiesDictionary,
                                             const QString& imageName) override;
    // An image the framework drew, straight red, green, blue, alpha: one
    // "Untitled Layer" at the given resolution and orientation. Drawn into
    // device RGB (exactly 1) its bytes are taken with the given row length;
    // otherwise packed rows are copied and stay the framework's.
    LoadAnswer ZVOS_LoadIMImageWith_size(platform::Size size, std::uint64_t rowBytes, int drawedToDeviceRGB,
                                         double resolution, int resolutionType, int orientation, bool convertedToRGB,
                                         bool fileIsNotRGBMode, const QByteArray& colorProfileData,
                                         ZVOS_PixelsBuffer& RGBApixels) override;
    // Premultiplied blue, green, red, alpha pixels taken without a copy: one
    // "Untitled Layer" at 72 pixels per inch, as converted to generic RGB.
    LoadAnswer ZVOSF_Open_LoadGenericImageWithBGRAvImageBuffer(
        std::unique_ptr<imagelib::BufferDescription> buffer) override;
    // A new untitled document that receives the flat-image callbacks until
    // it is finalised: then it is titled like a RAW image, added, shown and
    // the file becomes a recent document.
    LoadAnswer ZVOSF_CreateNewTempDocument() override;
    LoadAnswer ZVOSF_FinalizeNewTempDocument() override;
    bool ZVOS_CancelImageShouldFitOnSTartup() override;
    // Whether the photo browser opened the picture from a photo library and
    // nobody asked about it yet; asking uses the answer up.
    std::optional<bool> ZVOSF_Open_CheckIfURLIsInIphotoApertureLibrary(const QUrl& url) override;

    // Saving: the colour controller's profile. A document that carries no
    // profile is written without one.
    std::optional<bool> ZVOSF_Should_Strip_ColorSpace() override;
    std::optional<QByteArray> ZVOSF_Save_GetDocumentColorSyncICCData() override;

    // Save callbacks: the flattened image, asked for every format. Between
    // the start and the end of ZVOSF_SaveFileAtURL the flattened image is
    // the document merged at canvas size; without one the callbacks answer
    // the zero values.

    bool fileManager(ZVOS_FileManager* fileManager, float didReportSaveProgress) override;
    std::optional<bool> ZVOSF_Save_ShouldUseExistingFile() override;
    std::optional<QString> ZVOSF_Save_TempExistingFilePath() override;
    std::optional<platform::Size> ZVOSF_Save_ImageSize() override;
    std::optional<std::uint32_t> ZVOSF_Save_BitsPerComponent() override { return 8; }
    std::optional<std::uint32_t> ZVOSF_Save_NumberOfComponents() override { return 4; }
    std::optional<std::uint32_t> ZVOSF_Save_BytesPerRow() override;
    std::optional<QColorSpace> ZVOSF_Save_CGColorSpace() override;
    std::optional<bool> ZVOSF_Save_hasTransparency() override;
    std::optional<std::uint64_t> ZVOSF_Save_GetPremultipliedRGBABytesToBuffer(void* buffer, std::uint64_t atOffset,
                                                                              std::uint64_t count) override;
    // Asked once per save: a save on the main thread is a real write and
    // updates the document's quality fields; any other only measures.
    std::optional<QVariantMap> ZVOSF_Save_GetExifIptcDictionaryIncludingOriginalForUTI(const QString& uti) override;
    std::optional<QStringList> ZVOSF_Save_GetDocumentKeywordsList() override;
    std::optional<double> ZVOSF_Save_GetImageResolutionValue() override;
    std::optional<int> ZVOSF_Save_GetImageResolutionType() override;
    std::optional<QString> ZVOSF_Save_DocumentTitle() override;
    std::optional<bool> ZVOSF_Save_FillBuffer(void* buffer, std::uint64_t withNativeRGBOpixelsForWidth,
                                              std::uint64_t andHeight) override;
    std::optional<QByteArray> ZVOSF_Save_GetIPTCKeywordsData() override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_Preview_Width() override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_Preview_Height() override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_Preview_RowBytes() override;
    std::optional<QByteArray> ZVOSF_Save_ZVM_Preview_NativePixelsData() override;

    // Save callbacks of TIFF and WebP. Both reads follow the flattened
    // image's byte order, and neither changes its bytes.

    // Packed premultiplied red, green, blue.
    std::optional<bool> ZVOSF_Save_TIFF_GetBytesOfRGB_IntoBuffer(ZVOS_PixelsBuffer* intoBuffer) override;
    // A descriptor over a copy of the flattened image with each pixel's
    // alpha first, then blue, green, red; the caller frees both.
    std::optional<imagelib::BufferDescription> ZVOSF_Save_RenderedABGRvImageBuffer() override;
    std::optional<int> ZVOSF_Save_WebPQuality() override { return 80; }

    // The flattened image of the save in progress, or none.
    ZVLayerPixelsHolder* saveImagePixelsHolder() const { return m_saveImagePixelsHolder.get(); }

    // The layered format, opening. Each layer is appended below the layers
    // its group already holds, so the first delivered ends on top. Values a
    // document cannot hold (opacity outside 0 to 100, an unknown blend code,
    // a repeated unique ID, pixels missing or smaller than their size) are
    // refused with code 0, or 10003 for missing pixels, and nothing of the
    // layer is kept.
    LoadAnswer ZVOS_ZVM_AddImageLayer_Name(ZVOS_ZVMLayerInfo& layer) override;
    LoadAnswer ZVOS_ZVM_AddGroupLayer_Name(ZVOS_ZVMLayerInfo& layer) override;
    LoadAnswer ZVOS_ZVM_AddTextLayer_Name(ZVOS_ZVMLayerInfo& layer, const ZVOS_ZVMTextLayerInfo& text) override;
    // A saved selection mask (IMMask).
    LoadAnswer ZVOS_ZVM_AddMask_Name(const QString& name, platform::Size layerSize, platform::Point layerOrigin,
                                     const QString& uniqueID, int fileArchitecture, std::int64_t layerRowBytes,
                                     ZVOS_PixelsBuffer architectureBytes) override;
    // The saved rulers, grid, snapping and guide flags, into the rulers dictionary.
    LoadAnswer ZVOS_ZVM_LoadRulersInfo(const ZVOS_ZVMRulersInfo& rulers) override;
    LoadAnswer ZVOS_ZVM_LoadImage_ofImageSize(platform::Size imageSize, float imageResolution,
                                              int imageResolutionType, float zoomValue,
                                              const QByteArray& colorsyncProfileData,
                                              platform::Rect documentVisibleRect,
                                              const QList<qint64>& masksInfo_selection,
                                              platform::Rect masksVisibleRect,
                                              const QList<qint64>& layersInfo_selection,
                                              platform::Rect layersVisibleRect, const QStringList& keywordsList,
                                              const QVariantMap& customMetadataDict,
                                              const QVariantMap& layersLinkingInfo) override;

    // Photoshop files, opening. Records arrive bottom first and each goes
    // to the top of the root; a group's record gathers the layers delivered
    // since its start, the last delivered on top. A group record with no
    // group open is a pixel layer. Opacity 0 to 255 becomes a percentage. A
    // mask's default colour sets its edge type: 0 (hides the outside) gives
    // 1, any other 0. While a temporary document exists, all but the key
    // callback go to its model.
    std::optional<int> ZVOSF_Open_PSD_Layer_CompositeOperatorFromPSDstring(const QString& key) override;
    bool ZVOSF_Open_PSD_StartNewGroup() override;
    LoadAnswer ZVOS_PSD_AddLayerWithSize(ZVOS_PSDLayerRecord& record) override;
    LoadAnswer ZVOS_PSD_AddLayerGroupWithSize(ZVOS_PSDLayerRecord& record, bool isExpanded) override;
    // Guides, the fit flag, links by link group ID, profile, properties,
    // keywords, the groups' expansion states, resolution and canvas.
    LoadAnswer ZVOSF_Open_PSD_LoadImage_Size(platform::Size size, float imageResolution, int resolutionType,
                                             const QByteArray& colorSyncData, const QVariantMap& filePropertiesDict,
                                             const QStringList& keywords, const QVariantList& guidesInfo,
                                             bool modeChangedToRGB, bool fileModeIsNotRGB) override;
    // The percentage of an 8-bit opacity: 255 gives 100, 128 and 127 give 50.
    static int percentOfPSDOpacity(std::uint8_t opacity);

    // The layered format, saving: the rulers values and every layer's and
    // saved mask's values, by index into the layer order and the masks list.
    std::optional<QVariantMap> ZVOSF_Save_ZVM_GetRulersInfoDictionary() override;
    std::optional<bool> ZVOSF_Save_ZVM_RulersVisible() override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_RulersMeasurementUnits() override;
    std::optional<platform::Point> ZVOSF_Save_ZVM_RulersOffset() override;
    std::optional<bool> ZVOSF_Save_ZVM_GridVisible() override;
    std::optional<bool> ZVOSF_Save_ZVM_SnapTo_Guides() override;
    std::optional<bool> ZVOSF_Save_ZVM_SnapTo_Grid() override;
    std::optional<bool> ZVOSF_Save_ZVM_SnapTo_Layers() override;
    std::optional<bool> ZVOSF_Save_ZVM_SnapTo_Bounds() override;
    std::optional<bool> ZVOSF_Save_ZVM_GuidesHidden() override;
    std::optional<bool> ZVOSF_Save_ZVM_GuidesLocked() override;
    std::optional<QVariantList> ZVOSF_Save_ZVM_GuidesArray() override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_LayersCount() override;
    std::optional<platform::Size> ZVOSF_Save_ZVM_LayerSizeAtIndex(std::int32_t index) override;
    std::optional<platform::Point> ZVOSF_Save_ZVM_LayerOriginAtIndex(std::int32_t index) override;
    std::optional<QString> ZVOSF_Save_ZVM_LayernameAtIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_ZVM_LayerVisibleAtIndex(std::int32_t index) override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_LayerOpacityAtIndex(std::int32_t index) override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_LayerBlendingModeAtIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_ZVM_LayerIsClippingAtIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_ZVM_LayerPreserveTransparencyAtIndex(std::int32_t index) override;
    std::optional<QString> ZVOSF_Save_ZVM_LayerIDAtIndex(std::int32_t index) override;
    std::optional<QList<qint64>> ZVOSF_Save_ZVM_LayerLinkedIndexesAtIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_ZVM_LayerIsTextAtIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_ZVM_LayerHasPixelDataAtIndex(std::int32_t index) override;
    std::optional<std::shared_ptr<QTextDocument>> ZVOSF_Save_ZVM_LayerAttributedStringAtIndex(
        std::int32_t index) override;
    std::optional<float> ZVOSF_Save_ZVM_DocumentZoom() override;
    std::optional<QVariantMap> ZVOSF_Save_ZVM_CustomMetaDataDict() override;
    std::optional<QVariantMap> ZVOSF_Save_ZVM_LayerCustomInfoDictAtIndex(std::int32_t index) override;
    std::optional<platform::Rect> ZVOSF_Save_ZVM_LayerTextViewFrameAtIndex(std::int32_t index) override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_LayerRowBytesAtIndex(std::int32_t index) override;
    std::optional<QByteArray> ZVOSF_Save_ZVM_LayerNativePixelsDataAtIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_ZVM_LayerLinkedWithmaskAtIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_ZVM_LayerHasMaskAtIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_ZVM_LayerMaskVisibleAtIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_ZVM_LayerIsEditingMaskAtIndex(std::int32_t index) override;
    std::optional<platform::Size> ZVOSF_Save_ZVM_LayerMaskSizeAtIndex(std::int32_t index) override;
    std::optional<platform::Point> ZVOSF_Save_ZVM_LayerMaskOriginAtIndex(std::int32_t index) override;
    std::optional<QString> ZVOSF_Save_ZVM_LayerMaskNameAtIndex(std::int32_t index) override;
    std::optional<QString> ZVOSF_Save_ZVM_LayerMaskIDAtIndex(std::int32_t index) override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_LayerMaskEdgeTypeAtIndex(std::int32_t index) override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_LayerMaskRowBytesAtIndex(std::int32_t index) override;
    std::optional<QByteArray> ZVOSF_Save_ZVM_LayerMaskNativePixelsDataAtIndex(std::int32_t index) override;
    std::optional<platform::Point> ZVOSF_Save_ZVM_LayerDrawOffsetPointAtIndex(std::int32_t index) override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_LayerCenterPointAtIndex(std::int32_t index) override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_MasksCount() override;
    std::optional<platform::Size> ZVOSF_Save_ZVM_MaskSizeAtIndex(std::int32_t index) override;
    std::optional<platform::Point> ZVOSF_Save_ZVM_MaskOriginAtIndex(std::int32_t index) override;
    std::optional<QString> ZVOSF_Save_ZVM_MaskNameAtIndex(std::int32_t index) override;
    std::optional<QString> ZVOSF_Save_ZVM_MaskIDAtIndex(std::int32_t index) override;
    std::optional<std::int64_t> ZVOSF_Save_ZVM_MaskRowBytesAtIndex(std::int32_t index) override;
    std::optional<QByteArray> ZVOSF_Save_ZVM_MaskNativePixelsDataAtIndex(std::int32_t index) override;

    // Photoshop files, saving. The list holds each layer of the root from
    // the top, a group followed by its members and an end marker; it, the
    // groups' expansion states and the link numbers are taken at the first
    // request of a save. No callback changes a layer's pixels, so every one
    // may run on any thread; only a save on the main thread keeps the link
    // numbers in the layers. Answers for an end marker are the zero values,
    // "norm" and "End of layer group".
    std::optional<bool> ZVOSF_Save_PSD_UnpremultiplyLayers() override;
    std::optional<bool> ZVOSF_Save_PSD_PremultiplyLayers() override;
    std::optional<std::int64_t> ZVOSF_Save_PSD_LayersCount() override;
    std::optional<platform::Point> ZVOSF_Save_PSD_Layer_Origin_atIndex(std::int32_t index) override;
    std::optional<platform::Size> ZVOSF_Save_PSD_Layer_Size_atIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_PSD_Layer_HasLayerMask_atIndex(std::int32_t index) override;
    std::optional<QString> ZVOSF_Save_PSD_Layer_CompositeString_atIndex(std::int32_t index) override;
    std::optional<int> ZVOSF_Save_PSD_Layer_Opacity_atIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_PSD_Layer_isClipping_atIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_PSD_Layer_preserveTr_atIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_PSD_Layer_visible_atIndex(std::int32_t index) override;
    std::optional<QString> ZVOSF_Save_PSD_Layer_name_atIndex(std::int32_t index) override;
    std::optional<platform::Point> ZVOSF_Save_PSD_Layer_Mask_Origin_atIndex(std::int32_t index) override;
    std::optional<platform::Size> ZVOSF_Save_PSD_Layer_Mask_Size_atIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_PSD_Layer_MaskVisible_atIndex(std::int32_t index) override;
    std::optional<int> ZVOSF_Save_PSD_Layer_MaskDefaultColor_atIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_PSD_Layer_MaskLinked_atIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_PSD_Preview_GetBytesOfRGBAForChannel(int channel, std::uint8_t* intoBuffer) override;
    // Straight (unpremultiplied) samples; a text layer's from its rasterized copy.
    std::optional<bool> ZVOSF_Save_PSD_Layer_GetBytesOfLayerAtIndex(std::int32_t index, int ofRGBAForChannel,
                                                                    std::uint8_t* intoBuffer) override;
    std::optional<bool> ZVOSF_Save_PSD_Layer_GetMaskBytesOfLayerAtIndex(std::int32_t index,
                                                                        std::uint8_t* intoBuffer) override;
    std::optional<platform::Size> ZVOSF_Save_PSD_GetImageResolution() override;
    std::optional<int> ZVOSF_Save_PSD_GetImageResolutionUnits() override;
    std::optional<QVariantList> ZVOSF_Save_PSD_GuidesArray() override;
    std::optional<bool> ZVOSF_Save_PSD_PrepareRasterizedVersionIfNeededAtIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_PSD_RelaseRasterizedVersionIfNeededAtIndex(std::int32_t index) override;
    std::optional<std::vector<std::uint16_t>> ZVOSF_Save_PSD_LinkedLayersGroupsIDs() override;
    std::optional<bool> ZVOSF_Save_PSD_LayerIsGroup_AtIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_PSD_LayerIsGroupEnd_AtIndex(std::int32_t index) override;
    std::optional<bool> ZVOSF_Save_PSD_LayerIsExpanded_AtIndex(std::int32_t index) override;
    // The format's key of a blend code; "norm", with a log line, for a code without one.
    static QString psdKeyOfCompositeOperator(int code);

private:
    // The flattened image made at the start of a save, and all it leaves
    // behind dropped at the end. The error when it cannot be made.
    std::optional<platform::Error> beginSave(const QUrl& url);
    void endSave();
    // The info controller's answers, or the properties' own without one.
    int fileOrientation(const QVariantMap& properties) const;
    std::pair<double, std::int32_t> fileResolution(const QVariantMap& properties) const;
    // Both flat-image callbacks; `blueFirst`: the pixels are in the model's order already.
    LoadAnswer loadFlatImage(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow,
                             ZVOS_PixelsBuffer pixelsBuffer, const QByteArray& colorSyncProfileData,
                             const QVariantMap& filePropertiesDictionary, bool colorSpaceChngedToGenericRGB,
                             bool fileIsNotRGB, bool blueFirst);
    // The buffer turned upright becomes the one layer of a new tree, on a
    // canvas of its size.
    LoadAnswer loadNewTreeWithBuffer(std::shared_ptr<ZVImageBuffer> buffer, int orientation, bool redraw);
    // A picture of the file opened in a document of its own.
    LoadAnswer openInNewDocument(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow,
                                 ZVOS_PixelsBuffer pixelsBuffer, const QByteArray& colorSyncProfileData,
                                 const QVariantMap& filePropertiesDictionary, bool colorSpaceChngedToGenericRGB,
                                 bool fileWasNotRGB, const QString& title, bool noteRecentDocument);
    void showNewDocument(const std::shared_ptr<ZVDocument>& document, const QString& title,
                         bool noteRecentDocument) const;
    // The file's name without its extension, or the localised "Untitled".
    QString titleFromOpenURL() const;

    IMMagickWand& m_magickWand;
    ZVDocument* m_documentToUse = nullptr;
    ZVDocumentInfoPanelController* m_documentInfoController = nullptr;
    ZVColorSyncPanelsController* m_colorSyncController = nullptr;
    QUrl m_openURL;
    std::shared_ptr<ZVDocument> m_tempNewDocumentToOpen;
    std::shared_ptr<ZVLayerPixelsHolder> m_saveImagePixelsHolder;
    // The save properties, computed once per save.
    std::optional<QVariantMap> m_saveProperties;

    // The layered format's state for one open or save.
    void beginLayeredOpenIfNeeded();
    LoadAnswer placeLoadedLayer(const std::shared_ptr<IMBaseLayer>& layer, const QVariantMap& customInfo);
    std::shared_ptr<IMBaseLayer> layerAtSaveIndex(std::int32_t index);
    std::shared_ptr<IMBitmapLayer> maskAtSaveIndex(std::int32_t index) const;
    void endLayeredOpenOrSave();
    // _layerID2LayerMapping: unique ID to layer, for one open.
    std::map<QString, std::shared_ptr<IMBaseLayer>> m_layerID2LayerMapping;
    bool m_layeredOpenStarted = false;
    // The pixels one open has built, text layers' renderings at their
    // laid-out size included, which the budget of a file's pixels bounds.
    double m_layeredPixelsTaken = 0;
    bool takeLayeredPixels(platform::Size size);
    // The layer order, for one save.
    std::vector<std::shared_ptr<IMBaseLayer>> m_saveLayers;

    // A Photoshop open: _layerGroupsStack, the members of each group opened
    // and not yet closed, innermost last; _expandedGroups, newest first.
    std::vector<std::vector<std::shared_ptr<IMBaseLayer>>> m_layerGroupsStack;
    std::vector<std::pair<std::shared_ptr<IMBaseLayer>, bool>> m_expandedGroups;

    // A Photoshop save: _save_psd_layers (none for an end marker), and what
    // was read of the palette and the links when it was made.
    void beginPSDSaveIfNeeded();
    std::shared_ptr<IMBaseLayer> psdLayerAtSaveIndex(std::int32_t index);
    bool m_savePSDStarted = false;
    std::vector<std::shared_ptr<IMBaseLayer>> m_savePSDLayers;
    std::vector<bool> m_savePSDExpanded;
    const std::map<const void*, bool>* m_groupExpansionToUse = nullptr;
    std::vector<std::int32_t> m_savePSDLinkIDs;
};
