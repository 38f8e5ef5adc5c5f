// The document's side of the layered format's custom metadata: the
// dictionary a layered save stores, and the guides, slices and print
// settings that a layered open restores from it.

#include "document/ZVDocument.h"
#include "document/ZVDocumentServices.h"

#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>

namespace {

// Names the guide list inside the rulers dictionary. The same key reads the list out of stored
// metadata and puts the checked guides back into the document.
const QString guidesArrayKey = QStringLiteral("ZVGuidesArrayKey");

// An empty set gives an empty list, so a caller that inserts the result still writes its key.
QVariantList indexList(const QList<qint64>& indexes)
{
    QVariantList list;
    for (qint64 index : indexes)
        list.append(index);
    return list;
}

} // namespace

// Gathers the palettes, the window, the slices, the print settings and the model into one
// dictionary without changing the document. Some entries get a neutral value when their source is
// absent, others are left out, so a reader has to cope with missing keys.
QVariantMap ZVDocument::ZVOSF_CustomClearedMetadata() const
{
    QVariantMap metadata;
    const QString version = QCoreApplication::applicationVersion();
    metadata.insert(QStringLiteral("_ZV_VERSION_"), version);
    // Index sets are stored as arrays of indexes.
    // The layers palette's values of this document, when it has them.
    const ZVDocumentLayersPalette* layers = ZVDocumentLayersPalette::shared();
    // No palette, or no values for this document's ID, leaves the key out. That stays distinct
    // from an empty selection, which is stored as an empty list.
    if (const auto rows = layers ? layers->selectionIndexesForDocument(m_uniqueID) : std::nullopt)
        metadata.insert(QStringLiteral("_LAYERS_SELECTION_"), indexList(*rows));
    const ZVDocumentMasksPalette* masks = ZVDocumentMasksPalette::shared();
    metadata.insert(QStringLiteral("_MASKS_SELECTION_"),
                    indexList(masks ? masks->selectionIndexesWithoutQuickMask() : QList<qint64>()));
    // A document without a window or canvas view still saves: the zoom becomes 1 and the
    // rectangles become zero.
    const ZVDocumentWindowController* controller = mainWindowController();
    const ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr;
    metadata.insert(QStringLiteral("_IMAGE_ZOOM_"), double(view ? view->zoom() : 1.0f));
    metadata.insert(QStringLiteral("_IMAGE_VISIBLE_RECT_"),
                    stringFromRect(view ? view->clipViewVisibleRect() : platform::zeroRect));
    if (const auto rect = layers ? layers->tableVisibleRectForDocument(m_uniqueID) : std::nullopt)
        metadata.insert(QStringLiteral("_LAYERS_VISIBLE_RECT_"), stringFromRect(*rect));
    metadata.insert(QStringLiteral("_MASKS_VISIBLE_RECT_"),
                    stringFromRect(masks ? masks->tableVisibleRect() : platform::zeroRect));
    metadata.insert(QStringLiteral("_DOCUMENT_WINDOW_RECT_"),
                    stringFromRect(controller ? controller->windowFrame() : platform::zeroRect));
    metadata.insert(QStringLiteral("_DOCUMENT_SLICES_"), cleanSlicesArrayRepresentation());
    if (const std::optional<QVariantMap> last
        = m_slicesController ? m_slicesController->_documentLastSliceInfo() : std::nullopt)
        metadata.insert(QStringLiteral("_DOCUMENT_LAST_SLICE_INFO_"), *last);
    // These flags live in the rulers dictionary, which is stored only when there are guides.
    // Copying them here keeps them for a document that has none.
    QVariantMap slicesInfo;
    for (const char* key : {"ZVSlicesVisibleKey", "ZVSlicesPreviewEnabledKey"}) {
        const QString name = QString::fromLatin1(key);
        if (m_rulersDictionary.contains(name))
            slicesInfo.insert(name, m_rulersDictionary.value(name));
    }
    metadata.insert(QStringLiteral("_DOCUMENT_SLICES_INFO_"), slicesInfo);
    // Reads the member directly, because printInfo() would create default settings; settings that
    // were never made stay out of the file.
    if (m_printInfo)
        metadata.insert(QStringLiteral("_PRINT_INFO_"), *m_printInfo);

    const IMMagickWand& model = *m_magickWand;
    QVariantMap summary;
    summary.insert(QStringLiteral("canvasSize"), stringFromSize(model.imageSize()));
    if (const ZVDocumentInfoPanelController* info = documentInfoPanelController())
        summary.insert(QStringLiteral("keywords"), info->getDocumentKeywordList());
    // A resolution without a unit is replaced as a pair: unit 0 with a value of 300 is stored as
    // 72 with type 1, while unit 2 with 118 is stored unchanged.
    const bool hasUnit = model.imageUnits() != 0;
    summary.insert(QStringLiteral("resolution"), hasUnit ? model.imageResolution().width : 72.0);
    summary.insert(QStringLiteral("resolutionType"), qint64(hasUnit ? model.imageUnits() : 1));
    QStringList names;
    // Unnamed layers are skipped, so a position in this list need not match the layer's position
    // in the model.
    for (const IMBaseLayer::Pointer& layer : model.orderedLayersList()) {
        if (!layer->name().isEmpty())
            names.append(layer->name());
    }
    summary.insert(QStringLiteral("layersNames"), names);
    metadata.insert(QStringLiteral("__OLD_METADATA_FOR_SPOTLIGHT__"), summary);

    addGuidesToMetadataDictionaryIfNeeded(metadata);
    metadata.insert(QStringLiteral("_ORIGINAL_EXIF_"), documentIPT_EXIFproperties());
    return metadata;
}

void ZVDocument::addGuidesToMetadataDictionaryIfNeeded(QVariantMap& metadata) const
{
    if (hasGuides())
        metadata.insert(QStringLiteral("ZVRulersMetadataKey"), m_rulersDictionary);
}

// Absent metadata leaves the current guides alone. Metadata without a guide list yields an empty
// list, which is still set. Of the stored rulers dictionary only the guides are taken.
void ZVDocument::readGuidesFromMetadataIfNeeded(const std::optional<QVariantMap>& metadata, bool performMerge)
{
    if (!metadata)
        return;
    const QVariantList stored
        = metadata->value(QStringLiteral("ZVRulersMetadataKey")).toMap().value(guidesArrayKey).toList();
    QVariantList guides;
    // An entry that is not a dictionary becomes an empty map and goes through the same check; of
    // three entries with one refused, two are kept.
    for (const QVariant& entry : stored) {
        if (const std::optional<QVariantMap> guide = checkedGuide(entry.toMap()))
            guides.append(*guide);
    }
    setRulersValue(guides, guidesArrayKey);
}

void ZVDocument::loadSlicesFromFileInfo(const QVariantList& slices)
{
    if (!m_slicesController)
        return;
    // Counts only slices that were added, so refused entries do not use up the limit.
    qsizetype loaded = 0;
    for (const QVariant& entry : slices) {
        // Tested before the entry is read, so a file with exactly the maximum loads whole and logs
        // nothing.
        if (loaded == maximumLoadedSlices) {
            ZV_LOG(QStringLiteral("A file holds more than %1 slices; the rest are left out.").arg(maximumLoadedSlices));
            break;
        }
        QString problem;
        std::optional<ZVSavedSlice> slice
            = entry.typeId() == QMetaType::QVariantMap ? ZVSavedSlice::fromSavedForm(entry.toMap(), &problem)
                                                       : std::nullopt;
        if (!slice) {
            ZV_LOG(QStringLiteral("A slice of the file is left out: %1.")
                       .arg(problem.isEmpty() ? QStringLiteral("it is not a dictionary") : problem));
            continue;
        }
        // Two slices of one ID would make look-ups and undo act on the wrong one.
        if (slice->info.uniqueID && m_slicesController->sliceWithUniqueID(*slice->info.uniqueID))
            slice->info.uniqueID.reset();
        // Added one by one, so the ID check above also sees slices from earlier in this list; the
        // first keeps its ID and a later duplicate goes in without one.
        m_slicesController->addSliceWithRect(slice->rect, slice->info, false);
        ++loaded;
    }
}

void ZVDocument::loadSlicesInfo(const QVariantMap& slicesInfo)
{
    for (const char* key : {"ZVSlicesVisibleKey", "ZVSlicesPreviewEnabledKey"}) {
        const QVariant value = slicesInfo.value(QString::fromLatin1(key));
        // A missing key gives an invalid value and a number is not a Bool, so in both cases the
        // document's present flag stays.
        if (value.typeId() == QMetaType::Bool)
            setRulersValue(value, QString::fromLatin1(key));
    }
}

QVariantList ZVDocument::cleanSlicesArrayRepresentation() const
{
    QVariantList slices;
    if (m_slicesController) {
        for (const ZVSliceRecord::Pointer& slice : m_slicesController->slices())
            slices.append(slice->sliceWithoutCacheInfo());
    }
    return slices;
}
