/*
 * Turns the port attributes of one composition into the map a palette is built from, in two
 * passes. The first pass, processInputParameter, reduces each input's port to an options map in
 * _compositionOptions; the second, generateGUIinfo, reads those options, measures the captions and
 * writes one entry per visible input into _guiInfo. collectInfoForCompositionsWithID runs both in
 * that order after clearing the results of the collection before.
 */
#include "plugins/compositions/QCCOmpositionsInfoCollector.h"

#include "controls/UmbraStyle.h"
#include "plugins/compositions/QCCompositionRepository.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// Keys of the options map between the two passes. The bounds and popup titles keep their names in
// the result; the title, kind and composition entries are renamed there.
const QString kTitle = QStringLiteral("_title");
const QString kKind = QStringLiteral("_ownType");
const QString kMinimum = QStringLiteral("_minimum");
const QString kMaximum = QStringLiteral("_maximum");
const QString kPopupTitles = QStringLiteral("_popupTitles");
// These two lie in _compositionOptions beside the entries keyed by input, so no input may use
// either name as its key.
const QString kCompositionTitle = QStringLiteral("_QCTitle");
const QString kCompositionInputs = QStringLiteral("_QCInput");

// Where the caption column starts beyond the widest caption.
constexpr double captionsMargin = 15;

// An empty result means no control fits the type, and the input then gets no row. Only the pair
// "inputX" and "inputY" becomes a point: "inputParameter3X" is a slider even with
// "inputParameter3Y" beside it.
QString kindOfPort(const QString& key, const QVariantMap& port, const QVariantMap& attributes)
{
    const QString type = port.value(QCPortAttributeTypeKey).toString();
    if (type == QCPortTypeBoolean)
        return QStringLiteral("_checkbox_");
    if (type == QCPortTypeIndex)
        return port.contains(QCPortAttributeMenuItemsKey) ? QStringLiteral("_popup_") : QStringLiteral("_slider_");
    if (type == QCPortTypeNumber) {
        // X with a Y beside it is one point; the Y goes with it.
        return key == QCCompositionInputXKey && attributes.contains(QCCompositionInputYKey) ? QStringLiteral("_rope_")
                                                                                           : QStringLiteral("_slider_");
    }
    if (type == QCPortTypeString)
        return QStringLiteral("_string_");
    if (type == QCPortTypeColor)
        return QStringLiteral("_color_");
    if (type == QCPortTypeImage)
        return QStringLiteral("_image_");
    if (type == QCPortTypeStructure)
        return QStringLiteral("_structure_");
    return {};
}

} // namespace

// Keeps a reference to the repository, which must therefore outlive the collector.
QCCOmpositionsInfoCollector::QCCOmpositionsInfoCollector(QCCompositionRepository& repository)
    : m_repository(repository)
{
}

// Releases only the collector's own hold on the results; a caller that copied the shared pointer
// from getGuiInfo keeps its map.
void QCCOmpositionsInfoCollector::resetValues()
{
    _workComposition.reset();
    _compositionAttributes.clear();
    _compositionOptions.clear();
    _guiInfo.reset();
}

// A protocol not named here adds nothing, so a graphic animation yields an empty list.
QStringList QCCOmpositionsInfoCollector::defaultImageInputsForprotocols(const QStringList& protocols)
{
    QStringList inputs;
    for (const QString& protocol : protocols) {
        if (protocol == QCCompositionProtocolGraphicTransition)
            inputs << QCCompositionInputSourceImageKey << QCCompositionInputDestinationImageKey;
        else if (protocol == QCCompositionProtocolImageFilter)
            inputs << QCCompositionInputImageKey;
        else if (protocol == QCCompositionProtocolScreenSaver)
            inputs << QCCompositionInputScreenImageKey;
    }
    return inputs;
}

float QCCOmpositionsInfoCollector::widthOfCaptionWithString(const QString& string)
{
    // Only a null string skips measuring; an empty one that is not null still goes through the
    // font.
    if (string.isNull())
        return 0;
    QFont font = UmbraStyle::systemFontOfSize(11);
    font.setBold(true);
    return float(QFontMetricsF(font).horizontalAdvance(string));
}

void QCCOmpositionsInfoCollector::collectInfoForCompositionsWithID(const QString& identifier)
{
    // Clearing comes before the lookup, so an unknown identifier leaves getGuiInfo null instead of
    // showing the previous composition.
    resetValues();
    _workComposition = m_repository.compositionWithIdentifier(identifier);
    if (!_workComposition)
        return;
    // A new map for each collection, so one handed out earlier is not rewritten.
    _guiInfo = std::make_shared<QVariantMap>();
    _compositionAttributes = _workComposition->attributes();

    const QString name = _compositionAttributes.value(QCCompositionAttributeNameKey).toString();
    // A composition without a name attribute gives a null string here and is titled by its
    // identifier.
    _compositionOptions[kCompositionTitle] = name.isNull() ? identifier : name;
    // The stored list keeps every input, including those that get no row, such as "inputY" or the
    // source image of a transition.
    const QStringList inputs = _workComposition->inputKeys();
    if (!inputs.isEmpty())
        _compositionOptions[kCompositionInputs] = inputs;

    const QStringList fedByThePlugIn = defaultImageInputsForprotocols(_workComposition->protocols());
    for (const QString& key : inputs) {
        if (!fedByThePlugIn.contains(key) && key != QCCompositionInputPreviewModeKey)
            processInputParameter(key, _compositionAttributes);
    }
    generateGUIinfo();
}

void QCCOmpositionsInfoCollector::processInputParameter(const QString& key, const QVariantMap& attributes)
{
    // The point's row is made under "inputX", so its partner is not recorded.
    if (key == QCCompositionInputYKey)
        return;
    const QVariantMap port = attributes.value(key).toMap();
    QVariantMap options;
    // Copies an attribute only when the port has it, because the second pass tells a missing title
    // or bound from a present one with contains.
    const auto copy = [&](const QString& from, const QString& to) {
        if (port.contains(from))
            options[to] = port.value(from);
    };
    copy(QCPortAttributeTypeKey, QStringLiteral("_type"));
    copy(QCPortAttributeNameKey, kTitle);
    copy(QCPortAttributeMinimumValueKey, kMinimum);
    copy(QCPortAttributeMaximumValueKey, kMaximum);
    const QString kind = kindOfPort(key, port, attributes);
    if (!kind.isEmpty())
        options[kKind] = kind;
    if (kind == QLatin1String("_popup_"))
        copy(QCPortAttributeMenuItemsKey, kPopupTitles);
    _compositionOptions[key] = options;
}

// Needs _guiInfo and _workComposition set and the options already filled; it dereferences both
// pointers without a check.
void QCCOmpositionsInfoCollector::generateGUIinfo()
{
    QVariantMap& info = *_guiInfo;
    info[QStringLiteral("_panelTitle")] = _compositionOptions.value(kCompositionTitle);
    const QStringList inputs = _compositionOptions.value(kCompositionInputs).toStringList();
    if (_compositionOptions.contains(kCompositionInputs))
        info[QStringLiteral("_compositionInputs")] = inputs;

    const QStringList fedByThePlugIn = defaultImageInputsForprotocols(_workComposition->protocols());
    const auto described = [&](const QString& key) {
        return !fedByThePlugIn.contains(key) && key != QCCompositionInputPreviewModeKey &&
            key != QCCompositionInputYKey;
    };
    // Checkboxes and points carry their own title, so they take no part in the width of the
    // caption column.
    const auto titledOnTheControl = [](const QString& kind) {
        return kind == QLatin1String("_checkbox_") || kind == QLatin1String("_rope_");
    };

    // Stays at -1 when no row has a caption.
    double widest = -1;
    for (const QString& key : inputs) {
        const QVariantMap options = _compositionOptions.value(key).toMap();
        const QString kind = options.value(kKind).toString();
        if (!described(key) || kind.isEmpty() || titledOnTheControl(kind))
            continue;
        const QString title = options.value(kTitle).toString();
        // The colon is counted in the width though the stored title lacks it. A null title stays
        // null and measures 0; adding the colon would have made it a real string.
        widest = std::max(widest, double(widthOfCaptionWithString(title.isNull() ? title : title + QLatin1Char(':'))));
    }
    // A widest caption of 72.4 gives 72 + 15 = 87; with no captions at all the width is 15.
    info[QStringLiteral("_captionsWidth")] = float(widest < 0 ? captionsMargin : std::round(widest) + captionsMargin);

    bool needCaptions = false;
    for (const QString& key : inputs) {
        const QVariantMap options = _compositionOptions.value(key).toMap();
        const QString kind = options.value(kKind).toString();
        // An input of a type no control shows gets no row.
        if (!described(key) || kind.isEmpty())
            continue;
        QVariantMap entry;
        if (options.contains(kTitle)) {
            if (titledOnTheControl(kind)) {
                entry[QStringLiteral("_parameterTitle")] = options.value(kTitle);
            } else {
                entry[QStringLiteral("_captionTitle")] = options.value(kTitle);
                needCaptions = true;
            }
        }
        if (kind == QLatin1String("_popup_") && options.contains(kPopupTitles))
            entry[kPopupTitles] = options.value(kPopupTitles);
        // The kind chosen in the first pass tells the palette which control to create.
        entry[QStringLiteral("_mainObjectClass")] = kind;
        for (const QString& bound : {kMinimum, kMaximum}) {
            if (options.contains(bound))
                entry[bound] = options.value(bound);
        }
        // Input entries share the map with general ones such as "_panelTitle", so a reader finds
        // them through "_compositionInputs" and must expect some keys there to have no entry.
        info[key] = entry;
    }
    info[QStringLiteral("_needCaptions")] = needCaptions;
}
