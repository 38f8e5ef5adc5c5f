/*
 * Sorts the repository's compositions into menu groups and runs one of them for a palette.
 * loadQCCompositionsInfo() fills the groups; collectInfoForCompositionsWithID() then starts a run
 * and createRendererAndFillDefaultValuesForSize() gives it a renderer. The state of a run lives in
 * the map that getGuiInfo() returns: defaults, current and last used values are written there, and
 * setCurrentValuesToRenderer_setLasts() carries the current ones to the renderer. Rendering moves
 * the layer image to the origin, feeds it in and moves the result back. Without a started run or a
 * renderer, the image comes back unchanged.
 */
#include "plugins/compositions/ZVQCFrei0rCompositionsPlugIn.h"

#include "model/IMBaseLayer.h"
#include "plugins/compositions/QCCompositionRepository.h"

#include <QColor>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>

#include <algorithm>

namespace {

// Keys of the map shared with the palette. For a point, the value keys take the axis as a suffix,
// as in "_currentValueX" and "_currentValueY".
const QString kInputs = QStringLiteral("_compositionInputs");
const QString kKind = QStringLiteral("_mainObjectClass");
const QString kDefault = QStringLiteral("_defaultValue");
const QString kCurrent = QStringLiteral("_currentValue");
const QString kLastUsed = QStringLiteral("_lastUsedValue");
const QString kControl = QStringLiteral("_UIobject_1");
// Asked of compositions without an image output: the frame is read back whatever the key.
const QString kSnapshotKey = QStringLiteral("_zvSnapshot");
constexpr double renderTime = 0.5;

// The map holds plain values such as "_imageX" beside the inputs' entries; only an entry is itself
// a map.
bool isEntry(const QVariant& value) { return value.typeId() == QMetaType::QVariantMap; }

// The control's own property shows the value (switch state, slider value, colour).
void showOnControl(const QVariantMap& entry, const QVariant& value)
{
    // Writing the user property lets one call serve switches, sliders and colour controls without
    // knowing their classes. An entry without a control is left alone.
    if (auto* control = entry.value(kControl).value<QObject*>())
        control->metaObject()->userProperty().write(control, value);
}

} // namespace

ZVQCFrei0rCompositionsPlugIn::ZVQCFrei0rCompositionsPlugIn()
    : ZVQCFrei0rCompositionsPlugIn(QCCompositionRepository::sharedCompositionRepository())
{
}

// The repository is held by reference and must outlive the plug-in.
ZVQCFrei0rCompositionsPlugIn::ZVQCFrei0rCompositionsPlugIn(QCCompositionRepository& repository)
    : m_repository(repository)
{
}

ZVQCFrei0rCompositionsPlugIn::~ZVQCFrei0rCompositionsPlugIn() = default;

// The menus.

bool ZVQCFrei0rCompositionsPlugIn::hasCompositionParamsWithInputKeys(const QStringList& inputKeys,
                                                                     const QVariant& timeDependent)
{
    // Only a real bool counts; an absent or differently typed attribute does not make a
    // composition time-dependent.
    if (timeDependent.typeId() == QMetaType::Bool && timeDependent.toBool())
        return true;
    // Two inputs are enough even if the plug-in feeds both: a transition with just a source and a
    // destination image counts as having parameters.
    if (inputKeys.size() >= 2)
        return true;
    QStringList remaining = inputKeys;
    for (const QString& fed : {QCCompositionInputImageKey, QCCompositionInputSourceImageKey,
                               QCCompositionInputDestinationImageKey, QCCompositionInputScreenImageKey})
        remaining.removeAll(fed);
    // At most one input is left to judge here. A lone input image gives false, a lone input of
    // another key gives true, and no inputs at all give false.
    return !remaining.isEmpty();
}

void ZVQCFrei0rCompositionsPlugIn::loadQCCompositionsInfo()
{
    // Emptying everything first lets the menus be loaded again: old records would otherwise stay,
    // and old titles would push the numbering up. Titles handed out before no longer lead to an
    // identifier until titleOfCompositionWithID() gives them out again.
    for (Records* records :
         {&_distortionComposition, &_stylizeComposition, &_generatorComposition, &_transitionComposition,
          &_utilityComposition, &_distortionCompositionWithoutParams, &_stylizeCompositionWithoutParams,
          &_generatorCompositionWithoutParams, &_transitionCompositionWithoutParams, &_utilityCompositionWithoutParams})
        records->clear();
    _title2IDdict.clear();
    _allCompositionsTitles.clear();

    // One protocol at a time: a composition of two protocols comes twice.
    QCCompositionRepository::CompositionList compositions;
    for (const QString& protocol : {QCCompositionProtocolImageFilter, QCCompositionProtocolGraphicAnimation,
                                    QCCompositionProtocolGraphicTransition, QCCompositionProtocolScreenSaver}) {
        const auto found = m_repository.compositionsWithProtocols({protocol});
        compositions.insert(compositions.end(), found.begin(), found.end());
    }

    for (const auto& composition : compositions) {
        const QVariantMap& attributes = composition->attributes();
        const QString category = attributes.value(QCCompositionAttributeCategoryKey).toString();
        QString name = attributes.value(QCCompositionAttributeNameKey).toString();
        // A composition without a name is titled by its identifier less the first character.
        if (name.isEmpty())
            name = composition->identifier().mid(1);
        QString title = name;
        // Numbering starts at 2 and goes on until the title is free: three compositions named
        // "Blur" become "Blur", "Blur 2" and "Blur 3".
        for (int n = 2; _allCompositionsTitles.contains(title); ++n)
            title = QStringLiteral("%1 %2").arg(name).arg(n);
        _allCompositionsTitles << title;

        const QStringList inputs = composition->inputKeys();
        QVariantMap record{{QStringLiteral("_title"), title}, {QStringLiteral("_id"), composition->identifier()}};
        // Inputs and category are recorded only when there are some, so a record may lack either
        // key.
        if (!inputs.isEmpty())
            record[QStringLiteral("_inputs")] = inputs;
        if (!category.isEmpty())
            record[QStringLiteral("_category")] = category;
        const bool hasParameters =
            hasCompositionParamsWithInputKeys(inputs, attributes.value(QCCompositionAttributeIsTimeDependentKey));
        // A later record of the same identifier replaces the earlier.
        recordsFor(*composition, hasParameters).insert(composition->identifier(), record);
    }
}

// A category decides before any protocol does, and one that is neither distortion nor stylize goes
// to the utility group. Without a category the first protocol decides, and image filters fall
// through to the last line. The result refers to a member, so the caller inserts straight into the
// group.
ZVQCFrei0rCompositionsPlugIn::Records& ZVQCFrei0rCompositionsPlugIn::recordsFor(const QCComposition& composition,
                                                                               bool hasParameters)
{
    const auto pick = [hasParameters](Records& with, Records& without) -> Records& {
        return hasParameters ? with : without;
    };
    const QString category = composition.attributes().value(QCCompositionAttributeCategoryKey).toString();
    if (!category.isEmpty()) {
        if (category == QCCompositionCategoryDistortion)
            return pick(_distortionComposition, _distortionCompositionWithoutParams);
        if (category == QCCompositionCategoryStylize)
            return pick(_stylizeComposition, _stylizeCompositionWithoutParams);
        return pick(_utilityComposition, _utilityCompositionWithoutParams);
    }
    // Every composition here follows one of the four protocols listed.
    const QString protocol = composition.protocols().value(0);
    if (protocol == QCCompositionProtocolGraphicTransition)
        return pick(_transitionComposition, _transitionCompositionWithoutParams);
    if (protocol == QCCompositionProtocolGraphicAnimation || protocol == QCCompositionProtocolScreenSaver)
        return pick(_generatorComposition, _generatorCompositionWithoutParams);
    return pick(_utilityComposition, _utilityCompositionWithoutParams);
}

const ZVQCFrei0rCompositionsPlugIn::Records* ZVQCFrei0rCompositionsPlugIn::recordsHolding(
    const QString& identifier) const
{
    // Groups with parameters come first, so an identifier held by both kinds is found there.
    for (const Records* records :
         {&_distortionComposition, &_stylizeComposition, &_generatorComposition, &_transitionComposition,
          &_utilityComposition, &_distortionCompositionWithoutParams, &_stylizeCompositionWithoutParams,
          &_generatorCompositionWithoutParams, &_transitionCompositionWithoutParams, &_utilityCompositionWithoutParams}) {
        if (records->contains(identifier))
            return records;
    }
    return nullptr;
}

QString ZVQCFrei0rCompositionsPlugIn::titleOfCompositionWithID(const QString& identifier, const QStringList& inTitles)
{
    // Only a null identifier is turned away; an empty but non-null one is looked up like any
    // other.
    if (identifier.isNull())
        return {};
    const Records* records = recordsHolding(identifier);
    const QString recordTitle =
        records ? records->value(identifier).toMap().value(QStringLiteral("_title")).toString() : QString();
    // An identifier in no group serves as its own title, and is still entered so that
    // IDofCompositionWithTitle() finds the way back.
    if (recordTitle.isNull()) {
        _title2IDdict.insert(identifier, identifier);
        return identifier;
    }
    QString title = recordTitle;
    if (inTitles.contains(title))
        title = recordTitle + QStringLiteral(" (QC)");
    // Runs only if the title with " (QC)" is taken too. With "Blur" and "Blur (QC)" in the list
    // the result is "Blur 1 (QC)", and if that is taken as well, "Blur 2 (QC)".
    for (int n = 1; inTitles.contains(title); ++n)
        title = QStringLiteral("%1 %2 (QC)").arg(recordTitle).arg(n);
    // This is what makes the title resolvable: IDofCompositionWithTitle() knows only titles that
    // were given out here since the last load.
    _title2IDdict.insert(title, identifier);
    return title;
}

QString ZVQCFrei0rCompositionsPlugIn::IDofCompositionWithTitle(const QString& title)
{
    return title.isNull() ? QString() : _title2IDdict.value(title);
}

// A palette run.

void ZVQCFrei0rCompositionsPlugIn::collectInfoForCompositionsWithID(const QString& identifier)
{
    // The renderer, the image copy and the flags belong to the run before. Were the flags kept,
    // the next render would skip choosing the keys and feeding the image for the new composition.
    _zvqcRenderer.reset();
    _inputImageAccumulator.reset();
    _inputOutputKeysDefined = _inputsHasBeenSet = _accumulatorCreated = false;
    _zvQCCompositionsInfoCollector = std::make_unique<QCCOmpositionsInfoCollector>(m_repository);
    _zvQCCompositionsInfoCollector->collectInfoForCompositionsWithID(identifier);
    // The map is shared and not copied, so what is inserted below shows up in every later
    // getGuiInfo().
    const std::shared_ptr<QVariantMap>& info = _zvQCCompositionsInfoCollector->getGuiInfo();
    if (!info)
        return;
    // The title is that of the composition the collector settled on, while "_compositionID" is the
    // identifier asked for and is left out when that is null.
    info->insert(QStringLiteral("_panelTitle"),
                 titleOfCompositionWithID(_zvQCCompositionsInfoCollector->workComposition()->identifier(), {}));
    if (!identifier.isNull())
        info->insert(QStringLiteral("_compositionID"), identifier);
}

std::shared_ptr<QVariantMap> ZVQCFrei0rCompositionsPlugIn::getGuiInfo()
{
    return _zvQCCompositionsInfoCollector ? _zvQCCompositionsInfoCollector->getGuiInfo() : nullptr;
}

// Needs a run started by collectInfoForCompositionsWithID(); without its map nothing happens. It
// makes the renderer, then copies the renderer's input values into the entries and onto the
// controls.
void ZVQCFrei0rCompositionsPlugIn::createRendererAndFillDefaultValuesForSize(
    const platform::Size& size, const platform::Point& origin, std::int32_t maxVGAsize,
    const ci::Image& transparentBGImage, const ci::ColorSpace& imageColorSyncProfile, QOpenGLContext*)
{
    const std::shared_ptr<QVariantMap> info = getGuiInfo();
    if (!info)
        return;
    _bgImage = transparentBGImage;
    // The renderer gets whole pixels, with any fraction cut off: a width of 640.9 becomes 640.
    const auto width = std::int64_t(size.width);
    const auto height = std::int64_t(size.height);
    _zvqcRenderer = ZVQCRenderer::initWithComposition(_zvQCCompositionsInfoCollector->workComposition(), width, height,
                                                      maxVGAsize, imageColorSyncProfile, m_repository.host());
    // Place and size are noted even if no renderer could be made. The render method later reads
    // them as the extent of the layer image.
    info->insert(QStringLiteral("_imageX"), float(origin.x));
    info->insert(QStringLiteral("_imageY"), float(origin.y));
    info->insert(QStringLiteral("_imageWidth"), float(size.width));
    info->insert(QStringLiteral("_imageHeight"), float(size.height));
    if (!_zvqcRenderer)
        return;

    for (const QString& key : _zvqcRenderer->inputKeys()) {
        if (!isEntry(info->value(key)))
            continue;
        QVariantMap entry = info->value(key).toMap();
        const QVariant value = _zvqcRenderer->valueForInputKey(key);
        if (!value.isValid())
            continue;
        const QString kind = entry.value(kKind).toString();
        if (kind == QLatin1String("_rope_")) {
            // One entry holds both axes of a point: the value of the loop's key is X, and Y is
            // read under a key of its own.
            entry[kDefault + "X"] = std::clamp(value.toDouble(), 0.0, 1.0);
            entry[kDefault + "Y"] = _zvqcRenderer->valueForInputKey(QCCompositionInputYKey);
            for (const char* axis : {"X", "Y"}) {
                // A point that already has a current value keeps it when a new renderer is made,
                // unlike the other kinds below; only a missing axis takes the default.
                if (!entry.contains(kCurrent + axis))
                    entry[kCurrent + axis] = entry.value(kDefault + axis);
            }
            entry[QStringLiteral("_layerWidth")] = float(width);
            entry[QStringLiteral("_layerHeight")] = float(height);
            // The control gets a pointer to this local point. The direct connection runs its
            // method before the call returns, so the change can be compared with the copy in the
            // next line.
            platform::Point point{entry.value(kCurrent + "X").toFloat(), entry.value(kCurrent + "Y").toFloat()};
            const platform::Point asked = point;
            // The point control may move it into the visible part of the canvas.
            if (auto* control = entry.value(kControl).value<QObject*>())
                QMetaObject::invokeMethod(control, "setToVisibleScales", Qt::DirectConnection,
                                          Q_ARG(platform::Point*, &point));
            // A point that was not moved keeps its stored value, instead of one rounded through
            // float.
            if (point.x != asked.x || point.y != asked.y) {
                entry[kCurrent + "X"] = point.x;
                entry[kCurrent + "Y"] = point.y;
            }
        } else {
            // Each new renderer starts the palette at the composition's defaults.
            entry[kDefault] = value;
            entry[kCurrent] = value;
            if (kind == QLatin1String("_checkbox_"))
                showOnControl(entry, value.toInt());
            else if (kind == QLatin1String("_slider_"))
                showOnControl(entry, value.toFloat());
            else if (kind == QLatin1String("_color_"))
                showOnControl(entry, value.value<QColor>());
        }
        // The entry is a copy taken out of the map; without putting it back, the changes above
        // would be lost.
        info->insert(key, entry);
    }
}

// The two flags work independently: setLasts remembers the current values as the last used ones,
// setToRender passes them to the renderer if there is one. Inputs are taken in the order of the
// map's own input list, and those without an entry are passed over.
void ZVQCFrei0rCompositionsPlugIn::setCurrentValuesToRenderer_setLasts(bool setLasts, bool setToRender)
{
    const std::shared_ptr<QVariantMap> info = getGuiInfo();
    if (!info)
        return;
    const bool toRenderer = setToRender && _zvqcRenderer;
    for (const QString& key : info->value(kInputs).toStringList()) {
        if (!isEntry(info->value(key)))
            continue;
        QVariantMap entry = info->value(key).toMap();
        if (entry.value(kKind).toString() == QLatin1String("_rope_")) {
            if (setLasts) {
                for (const char* axis : {"X", "Y"}) {
                    if (entry.contains(kCurrent + axis))
                        entry[kLastUsed + axis] = entry.value(kCurrent + axis);
                }
            }
            if (toRenderer && entry.contains(kCurrent + "X")) {
                // The point is a part of the visible rectangle; the effect wants it of the whole image.
                const auto scaled = [](double origin, double fraction, double visible, double zoomed) {
                    // For example, with the visible part starting at 100 and 400 wide in an image
                    // zoomed to 1000, a fraction of 0.5 gives (100 + 0.5 * 400) / 1000 = 0.3.
                    // Origin and sizes come from setViewInfoDict(), which therefore has to run
                    // before a point is sent.
                    return float(float(origin + fraction * visible) / zoomed);
                };
                _zvqcRenderer->setValue(scaled(_visibleOrigin.x, entry.value(kCurrent + "X").toDouble(),
                                               _visibleSize.width, _zoomedSize.width),
                                        QCCompositionInputXKey);
                _zvqcRenderer->setValue(scaled(_visibleOrigin.y, entry.value(kCurrent + "Y").toDouble(),
                                               _visibleSize.height, _zoomedSize.height),
                                        QCCompositionInputYKey);
            }
        } else if (entry.contains(kCurrent)) {
            if (setLasts)
                entry[kLastUsed] = entry.value(kCurrent);
            // A value the effect refuses leaves it as it was.
            if (toRenderer)
                _zvqcRenderer->setValue(entry.value(kCurrent), key);
        }
        info->insert(key, entry);
    }
}

void ZVQCFrei0rCompositionsPlugIn::setViewInfoDict(const QVariantMap& viewInfo)
{
    // An unchanged dictionary is not parsed again, so calling this repeatedly costs only the
    // comparison.
    if (viewInfo == _viewInfoDict)
        return;
    _viewInfoDict = viewInfo;
    _visibleOrigin = pointFromString(viewInfo.value(QStringLiteral("_origin_")).toString());
    _visibleSize = sizeFromString(viewInfo.value(QStringLiteral("_visibleSize_")).toString());
    _zoomedSize = sizeFromString(viewInfo.value(QStringLiteral("_zoomSize_")).toString());
}

// Rendering.

void ZVQCFrei0rCompositionsPlugIn::defineImageKeys()
{
    // Needs a renderer, as the keys follow from the first protocol of its composition. A key in
    // the input list receives the layer image, one in the transparent list the background image.
    _inputImageKeys.clear();
    _inputTransparentKeys.clear();
    _outputImageKeys.clear();
    const QString protocol = _zvqcRenderer->composition()->protocols().value(0);
    if (protocol == QCCompositionProtocolImageFilter) {
        _inputImageKeys << QCCompositionInputImageKey;
        _outputImageKeys << QCCompositionOutputImageKey;
    } else if (protocol == QCCompositionProtocolGraphicTransition) {
        // A transition has two images but the palette only one layer: the layer is the source, and
        // the transparent background stands in as the destination.
        _inputImageKeys << QCCompositionInputSourceImageKey;
        _inputTransparentKeys << QCCompositionInputDestinationImageKey;
        _outputImageKeys << kSnapshotKey;
    } else if (protocol == QCCompositionProtocolScreenSaver) {
        _inputImageKeys << QCCompositionInputScreenImageKey;
        _outputImageKeys << kSnapshotKey;
    } else {
        // A composition of another protocol takes no image at all; only its output is read.
        _outputImageKeys << kSnapshotKey;
    }
    _inputOutputKeysDefined = true;
}

ci::Image ZVQCFrei0rCompositionsPlugIn::renderCIImageWithCurrentSettingsForCIImage(const ci::Image& image,
                                                                                   bool forOKAction,
                                                                                   const ci::ColorSpace&)
{
    const std::shared_ptr<QVariantMap> info = getGuiInfo();
    // Nothing to render with, so the caller gets its own image back.
    if (!_zvqcRenderer || !info)
        return image;
    // Previews feed the image only once, since it stays the same while values change; a final
    // render feeds it each time.
    if (!_inputsHasBeenSet || forOKAction) {
        if (!_inputOutputKeysDefined)
            defineImageKeys();
        // Previews keep the copy of the first; the final render takes the image as it is now.
        if (forOKAction || !_accumulatorCreated) {
            const ci::Rect extent(info->value(QStringLiteral("_imageX")).toDouble(),
                                  info->value(QStringLiteral("_imageY")).toDouble(),
                                  info->value(QStringLiteral("_imageWidth")).toDouble(),
                                  info->value(QStringLiteral("_imageHeight")).toDouble());
            _inputImageAccumulator = std::make_unique<ci::ImageAccumulator>(extent, ci::PixelFormat::ARGB8);
            _inputImageAccumulator->setImage(image);
            _accumulatorCreated = true;
        }
        const ci::Rect extent = _inputImageAccumulator->extent();
        // The renderer works on an image that starts at 0,0. A layer at (30, 20) is moved by (-30,
        // -20) here, and the result is moved by (30, 20) at the end.
        const ci::Image atOrigin = _inputImageAccumulator->image().imageByApplyingTransform(
            ci::AffineTransform::translation(-extent.origin.x, -extent.origin.y));
        for (const QString& key : _inputImageKeys)
            _zvqcRenderer->setValue(atOrigin, key);
        for (const QString& key : _inputTransparentKeys)
            _zvqcRenderer->setValue(_bgImage, key);
        _inputsHasBeenSet = true;
    }
    _zvqcRenderer->renderAtTime(renderTime, {});
    // The fallback key applies only if no output key was chosen.
    const ci::Image rendered =
        _zvqcRenderer->valueForOutputKey(_outputImageKeys.value(0, kSnapshotKey), QStringLiteral("CIImage"));
    // A failed render shows the layer unchanged instead of nothing.
    if (!rendered)
        return image;
    // The accumulator exists by now: the flag that lets the block above be skipped is set only
    // after one was made, and both are cleared together.
    const ci::Rect extent = _inputImageAccumulator->extent();
    return rendered.imageByApplyingTransform(ci::AffineTransform::translation(extent.origin.x, extent.origin.y));
}

// The identifier and the size limit are ignored: this is a final render of the run already set up.
// Without an earlier collectInfoForCompositionsWithID() and a renderer, it returns the image it
// was given.
ci::Image ZVQCFrei0rCompositionsPlugIn::renderImageWithoutInterfaceFromCompositionID(const QString&,
                                                                                     const ci::Image& fromCIImage,
                                                                                     std::int32_t,
                                                                                     const ci::ColorSpace& imageColorSpace)
{
    return renderCIImageWithCurrentSettingsForCIImage(fromCIImage, true, imageColorSpace);
}

// Ends the run and lets go of its images. The menu groups, the titles and the view information
// stay, so another run can start without loading the menus again; until then getGuiInfo() is null
// and rendering returns its input.
void ZVQCFrei0rCompositionsPlugIn::resetMemory()
{
    _inputImageKeys.clear();
    _inputTransparentKeys.clear();
    _outputImageKeys.clear();
    _inputOutputKeysDefined = _inputsHasBeenSet = _accumulatorCreated = false;
    _zvQCCompositionsInfoCollector.reset();
    _bgImage = {};
    _inputImageAccumulator.reset();
    _zvqcRenderer.reset();
}
