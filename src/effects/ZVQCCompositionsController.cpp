/*
 * Builds a settings panel from a composition's description, a map the host holds, and previews or
 * applies the composition with the values set there. Each generated control is noted in the entry
 * of its input. Actions find that entry through the control, write its current value and ask for a
 * preview, which runs when a current value differs from its last used one. OK runs the filter on
 * the edited layer; Cancel drops the preview. Either way the controls are stripped from the
 * description before the host resets its memory. Opening must collect the description, place the
 * rows, create the renderer and only then allow previews.
 */
#include "effects/ZVQCCompositionsController.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVShellServices.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVBlackButton.h"
#include "controls/ZVPlatformButtonCell.h"
#include "controls/ZVPlatformPopUpButtonCell.h"
#include "controls/ZVPreciseNumberField.h"
#include "controls/ZVRopeControl.h"
#include "document/ZVDocument.h"
#include "effects/ZVFilterColorWell.h"
#include "effects/ZVFilterPaletteImahgeView.h"
#include "filters/ZVFiltersController.h"
#include "filters/ZVFooCIFilter.h"
#include "filters/ZVQCCompositionsManager.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "window/ZVDrawWindowController.h"

#include <QFontMetricsF>
#include <QMetaObject>
#include <QOpenGLWidget>

#include <cmath>

namespace {

// Keys of the description. A point input keeps its two coordinates under the value keys with "X"
// or "Y" appended, such as "_currentValueX"; other kinds use the bare key.
const QString kInputs = QStringLiteral("_compositionInputs");
const QString kKind = QStringLiteral("_mainObjectClass");
const QString kCurrent = QStringLiteral("_currentValue");
const QString kDefault = QStringLiteral("_defaultValue");
const QString kLastUsed = QStringLiteral("_lastUsedValue");

// Slot 1 holds the main control of an input. Slider rows also fill 2 with the value field, 3 with
// the decrease button and 4 with the increase button. The slots are plain pointers and own
// nothing.
QString slotKey(int n) { return QStringLiteral("_UIobject_%1").arg(n); }

// Null when there is no application or its delegate is of another class, so callers must test it.
ZVApplicationDelegate* applicationDelegate()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    return application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr;
}

// The description mixes inputs with plain values such as the panel title and the layer origin;
// only a nested map counts as an input's entry.
bool isEntry(const QVariant& value) { return value.typeId() == QMetaType::QVariantMap; }

QVariant objectValue(QObject* object) { return QVariant::fromValue(object); }

// Every parameter entry without "_UIobject_1" to "_UIobject_4".
void removeControls(QVariantMap& description)
{
    for (auto it = description.begin(); it != description.end(); ++it) {
        if (!isEntry(it.value()))
            continue;
        QVariantMap entry = it.value().toMap();
        for (int n = 1; n <= 4; ++n)
            entry.remove(slotKey(n));
        // toMap() gave a copy, so the stripped entry has to be stored back to take effect.
        it.value() = entry;
    }
}

// The canvas's context, when the canvas draws through OpenGL.
QOpenGLContext* canvasContextOf(ZVDocument* document)
{
    // The view is reached through a cast to QObject first, because qobject_cast needs a QObject to
    // start from. No document, no view or a view of another type all end in null.
    auto* view = document ? dynamic_cast<QObject*>(document->magickWand().currentView()) : nullptr;
    auto* canvas = qobject_cast<QOpenGLWidget*>(view);
    return canvas ? canvas->context() : nullptr;
}

} // namespace

ZVQCCompositionsController::ZVQCCompositionsController() = default;

ZVQCCompositionsController::~ZVQCCompositionsController()
{
    // Goes before the panel is deleted: the generated controls are children of its content view,
    // and m_generated still points to them.
    cleanupVars();
    delete m_panel.panel;
}

// Space a row adds for its control; placeRow adds another 14 when there is a caption. A captioned
// slider thus takes 17 + 14 = 31. Points get 0 here since they grow the panel through
// placeTopRowPoint, and unlisted kinds need room for their caption only.
double ZVQCCompositionsController::spaceBelowGUItype(const QString& kind)
{
    if (kind == QLatin1String("_checkbox_") || kind == QLatin1String("_popup_"))
        return 20;
    if (kind == QLatin1String("_slider_"))
        return 17;
    if (kind == QLatin1String("_color_"))
        return 13;
    if (kind == QLatin1String("_image_"))
        return 86;
    return 0;
}

// Works on a copy, so the live description keeps its controls and geometry. What remains are the
// values and settings, without widget pointers that would dangle and without the size and origin
// entries tied to one layer.
QVariantMap ZVQCCompositionsController::paramsForRecord(const QVariantMap& description)
{
    QVariantMap params = description;
    for (const char* geometry : {"_imageHeight", "_imageWidth", "_layerOriginX", "_layerOriginY"})
        params.remove(QLatin1String(geometry));
    removeControls(params);
    return params;
}

ZVQCCompositionsManager* ZVQCCompositionsController::compositionsHost() const
{
    // A host set on this object takes precedence over the shared one.
    return m_host ? m_host : ZVFiltersController::sharedInstance()->compositionsHost();
}

// Gives the host's own map, not a copy: what is inserted here is seen by the next caller. Null
// without a host or when the host has no description, so each use needs a test unless the caller
// has made it.
std::shared_ptr<QVariantMap> ZVQCCompositionsController::description() const
{
    ZVQCCompositionsManager* host = compositionsHost();
    return host ? host->getGuiInfo() : nullptr;
}

// Returns a copy, empty for an unknown key. Changes to it are lost unless they go back through
// writeEntry.
QVariantMap ZVQCCompositionsController::entryOf(const QString& key) const
{
    const std::shared_ptr<QVariantMap> info = description();
    return info ? info->value(key).toMap() : QVariantMap();
}

// Replaces the whole entry. A caller must start from a fresh entryOf, or it overwrites values
// another control has stored in the meantime. Without a description nothing happens.
void ZVQCCompositionsController::writeEntry(const QString& key, const QVariantMap& entry)
{
    if (const std::shared_ptr<QVariantMap> info = description())
        info->insert(key, entry);
}

// Null when the slot is empty, the key is unknown or the object is not a widget.
QWidget* ZVQCCompositionsController::controlOf(const QString& inputKey, int n) const
{
    return qobject_cast<QWidget*>(entryOf(inputKey).value(slotKey(n)).value<QObject*>());
}

platform::Rect ZVQCCompositionsController::frameOf(const QWidget* widget) const
{
    return m_layout ? m_layout->frameOf(widget) : platform::Rect();
}

// Opening.

void ZVQCCompositionsController::loadNib()
{
    // The panel is built once and reused; only the rows inside it are made anew for each
    // composition.
    if (m_panel.panel)
        return;
    m_panel = ZVGeneratedPalette::makePanel(QStringLiteral("QCCompositions"), QStringLiteral("qc_"),
                                            [this] { qc_resetAction(); }, [this] { qc_cancelAction(); },
                                            [this] { qc_okAction(); });
}

void ZVQCCompositionsController::showPalleteForFilter(const QString& filterID)
{
    // Holds previews back while the panel is being assembled. runQCCompositionPanel lifts it when
    // the renderer is ready, and the early exit of showInterfaceForCompositionWithID lifts it as
    // well.
    __ignoringCompositionRendering__ = true;
    ZVFilterManager::showPalleteForFilter(filterID);
    showInterfaceForCompositionWithID(filterID);
}

// The order matters: collecting sets the frame of the panel, so loadNib comes first, and rows left
// from an earlier composition go before new ones are placed. A missing layer or document ends the
// opening in the same way as a missing description, with mask and host memory released.
void ZVQCCompositionsController::showInterfaceForCompositionWithID(const QString& identifier)
{
    loadNib();
    removeAllPaletteSubviews();
    collectQCCompositionGUIinterfaceInfo(identifier);
    // A composition the host does not know has nothing to show.
    if (!description() || !layerForEditing() || !currentDocument()) {
        __ignoringCompositionRendering__ = false;
        releaseLayerMask();
        if (ZVQCCompositionsManager* host = compositionsHost())
            host->resetMemory();
        return;
    }
    createGUIforQCComposition();
    runQCCompositionPanel();
}

void ZVQCCompositionsController::collectQCCompositionGUIinterfaceInfo(const QString& identifier)
{
    if (ZVQCCompositionsManager* host = compositionsHost())
        host->collectInfoForCompositionsWithID(identifier);
    // Starting size before any row: the 69 of height matches the first row position in
    // createGUIforQComposition. Both then grow by the same amounts, row by row.
    _paletteSize = {200, 69};
    m_panel.panel->setFrame(platform::Rect(0, 0, 200, 69), false);
    _topRowPoints = {};
    _colorWells.clear(), _imageViews.clear(), _sliders.clear(), _ropes.clear(), _captions.clear();
}

void ZVQCCompositionsController::removeAllPaletteSubviews()
{
    // These lists own their widgets by hand. The typed lists such as _sliders and _ropes point to
    // the same objects and must be cleared with them, which this method leaves to its callers.
    for (QWidget* generated : m_generated)
        delete generated;
    m_generated.clear();
}

// The rows, from the last input (lowest) to the first.

void ZVQCCompositionsController::createGUIforQCComposition()
{
    const std::shared_ptr<QVariantMap> info = description();
    const QStringList inputs = info->value(kInputs).toStringList();
    m_layout = std::make_unique<ZVFilterPaletteLayout>(m_panel.contentView,
                                                       info->value(QStringLiteral("_captionsWidth")).toDouble());
    // The lowest row starts above the 69 reserved at the bottom, and y grows upwards from there.
    _rowPosition = 69;
    // Tags go up by ten for each slider row: 10, 20, 30. qc_adjustAction tells the two buttons of
    // a row apart by the remainder.
    m_decreaseTag = 10;
    // Testing before decrementing lets the index run down to 0 and stop there. With three inputs i
    // is 2, 1, 0, and only i = 2 counts as the last input. Keys without an entry map are skipped
    // and take no space.
    for (qsizetype i = inputs.size(); i-- > 0;) {
        const QString& key = inputs[i];
        const QVariant entry = info->value(key);
        if (isEntry(entry))
            placeRow(key, entry.toMap(), i == inputs.size() - 1);
    }
    // Width and top points wait until every row is in: the width comes from the finished layout,
    // and the points are fixed against the final height.
    _paletteSize.height += 15;
    _paletteSize.width = m_layout->finalWidth();
    ZVGeneratedPalette::fixTopRowPoints(*m_layout, _ropes, _paletteSize.height);
}

// Adds the caption and the control of one input at the current height, then moves the height on.
// The entry arrives as a copy, collects the control slots and any filled-in defaults, and is
// stored by the writeEntry at the end; leaving earlier would make the control unfindable for
// keyOfControl.
void ZVQCCompositionsController::placeRow(const QString& key, QVariantMap entry, bool lastInput)
{
    const QString kind = entry.value(kKind).toString();
    const double y = _rowPosition;
    const double x1 = m_layout->x1();
    QWidget* contentView = m_panel.contentView;
    // Registers a widget for deletion by removeAllPaletteSubviews and shows it, since a child
    // added to a parent that is already visible stays hidden until shown.
    const auto own = [this](QWidget* widget) {
        m_generated.push_back(widget);
        widget->show();
        return widget;
    };

    const bool hasCaption = entry.contains(QStringLiteral("_captionTitle"));
    if (hasCaption) {
        // An image row is much taller than the others, so its caption is shifted by 36.
        const double delta = kind == QLatin1String("_image_") ? 36 : 0;
        own(m_layout->addCaption(entry.value(QStringLiteral("_captionTitle")).toString() + QLatin1Char(':'), y, delta));
    }

    if (kind == QLatin1String("_color_")) {
        auto* well = new ZVFilterColorWell(contentView);
        own(well);
        well->setObjectName(key);
        well->setColor(Qt::black);
        m_layout->place(well, {x1, y - 4, 50, 22.2});
        _colorWells.push_back(well);
        entry.insert(slotKey(1), objectValue(well));
    } else if (kind == QLatin1String("_image_")) {
        auto* well = new ZVFilterPaletteImahgeView(contentView);
        own(well);
        well->setObjectName(key);
        well->setImageScaling(ZVPlatformImageView::ImageScaling::ProportionallyDown);
        well->setImage(ZVGeneratedPalette::placeholderImage());
        m_layout->place(well, {x1, y, 87, 86});
        _imageViews.push_back(well);
        // The placeholder serves as both default and current value, in the same TIFF form that
        // qc_imageHasChanged stores, so the comparison in doPreviewOfFilter is between like
        // values.
        const QByteArray tiff = well->TIFFRepresentation();
        entry.insert(kDefault, tiff);
        entry.insert(kCurrent, tiff);
        entry.insert(slotKey(1), objectValue(well));
    } else if (kind == QLatin1String("_slider_")) {
        // The range is completed in the entry itself, not just on the slider, because
        // qc_adjustAction reads both limits from there. A slider without limits runs from 0 to
        // 360.
        if (!entry.contains(QStringLiteral("_minimum")))
            entry.insert(QStringLiteral("_minimum"), 0.0);
        if (!entry.contains(QStringLiteral("_maximum")))
            entry.insert(QStringLiteral("_maximum"), 360.0);
        const auto made = ZVGeneratedPalette::addSliderRow(
            *m_layout, contentView, y, m_decreaseTag, QStringLiteral("PowerMin"), QStringLiteral("PowerMax"),
            [this](QWidget* sender) { qc_sliderAction(sender); }, [this](QWidget* sender) { qc_adjustAction(sender); });
        UmbraTextField* field = made.valueField;
        for (QWidget* part : {static_cast<QWidget*>(made.decreaseButton), static_cast<QWidget*>(made.slider),
                              static_cast<QWidget*>(made.increaseButton), static_cast<QWidget*>(field)})
            own(part);
        made.slider->setObjectName(key);
        made.slider->setMinValue(entry.value(QStringLiteral("_minimum")).toDouble());
        made.slider->setMaxValue(entry.value(QStringLiteral("_maximum")).toDouble());
        // The host shows the default once the renderer exists.
        made.slider->setDoubleValue(entry.value(QStringLiteral("_minimum")).toDouble());
        _captions.push_back(field);
        _sliders.push_back(made.slider);
        entry.insert(slotKey(1), objectValue(made.slider));
        entry.insert(slotKey(2), objectValue(field));
        entry.insert(slotKey(3), objectValue(made.decreaseButton));
        entry.insert(slotKey(4), objectValue(made.increaseButton));
        m_decreaseTag += 10;
    } else if (kind == QLatin1String("_checkbox_")) {
        auto* box = new ZVBlackButton(contentView);
        own(box);
        box->setObjectName(key);
        const QString title = entry.value(QStringLiteral("_parameterTitle")).toString();
        box->setButtonType(ZVSwitchButton);
        box->setBezelStyle(2);
        box->setTitle(title);
        box->setState(ZVOffState);
        box->setAction([this](QWidget* sender) { qc_checkboxAction(sender); });
        box->awakeFromNib();
        const double width = QFontMetricsF(box->font()).horizontalAdvance(title) + 20;
        // The width is the text plus 20. The last input sits 2 lower: at y = 69 its box goes to 69
        // - 4 - 2 = 63, any other to y - 4.
        m_layout->place(box, {x1, y - 4 - (lastInput ? 2 : 0), width, 18});
        // A checkbox row takes 2 more than the table says; with a caption it comes to 2 + 20 + 14
        // = 36.
        _paletteSize.height += 2, _rowPosition += 2;
        entry.insert(slotKey(1), objectValue(box));
    } else if (kind == QLatin1String("_rope_")) {
        auto* rope = new ZVRopeControl(contentView);
        own(rope);
        rope->setObjectName(key);
        // The point control reports how much the panel has to grow for it, and that growth is
        // added to height and row position alike to keep them in step.
        const double grown = ZVGeneratedPalette::placeTopRowPoint(*m_layout, rope, _paletteSize, _topRowPoints);
        _paletteSize.height += grown, _rowPosition += grown;
        rope->awakeFromNib();
        rope->setLayer(layerForEditing());
        rope->setToCenter();
        _ropes.push_back(rope);
        entry.insert(slotKey(1), objectValue(rope));
        if (ZVQCCompositionsManager* host = compositionsHost())
            host->setViewInfoDict(rope->viewInfoDict());
    } else if (kind == QLatin1String("_popup_")) {
        auto* popup = new UmbraPopUpButton(contentView);
        own(popup);
        popup->setObjectName(key);
        for (const QString& title : entry.value(QStringLiteral("_popupTitles")).toStringList()) {
            // A lone dash in the titles stands for a separator line.
            if (title == QLatin1String("-"))
                popup->addItem(ZVMenuItem::separatorItem());
            else
                popup->addItemWithTitle(title);
        }
        popup->awakeFromNib();
        popup->cell()->setControlSize(1);
        popup->setAction([this](QWidget* sender) { qc_popupAction(sender); });
        m_layout->place(popup, {x1, y - 7, 150, 22});
        entry.insert(slotKey(1), objectValue(popup));
    }
    // "_string_" and "_structure_": the caption alone.

    const double step = spaceBelowGUItype(kind) + (hasCaption ? 14 : 0);
    _paletteSize.height += step, _rowPosition += step;
    writeEntry(key, entry);
}

// Running.

void ZVQCCompositionsController::observeControls()
{
    // The handlers receive the sender as an untyped address. It is matched against known controls
    // before being used as one.
    ZVGeneratedPalette::observeControls(
        m_observers, _ropes, _colorWells, _imageViews, [this](const void* point) { qc_centerHasChanged(point); },
        [this](const void* well) { qc_colorHasChanged(well); }, [this](const void* well) { qc_imageHasChanged(well); });
}

// Finishes the layout, sets up the renderer, shows the first preview and blocks in the modal run
// until the panel closes. The caller must have checked that description, layer and document exist,
// since they are used here without a test.
void ZVQCCompositionsController::runQCCompositionPanel()
{
    const std::shared_ptr<QVariantMap> info = description();
    m_panel.panel->setTitle(info->value(QStringLiteral("_panelTitle")).toString());
    const double width = _paletteSize.width;
    ZVGeneratedPalette::placeFixedViews(*m_layout, m_panel, width);
    m_layout->finish(_paletteSize.height);
    m_panel.panel->setFrame(platform::Rect(0, 0, width, _paletteSize.height), false);
    observeControls();

    const std::shared_ptr<IMBitmapLayer> layer = layerForEditing();
    for (QWidget* rope : _ropes)
        static_cast<ZVRopeControl*>(rope)->setLayer(layer);
    info->insert(QStringLiteral("_layerOriginX"), float(layer->layerOrigin().x));
    info->insert(QStringLiteral("_layerOriginY"), float(layer->layerOrigin().y));
    // Origin of this area is what qc_centerHasChanged subtracts and qc_resetAction adds back, so
    // it has to be known before a point is moved.
    _unionExtent = compositionAreaOfLayer(*currentDocument(), *layer);
    // A context set on this object wins over the one of the document's canvas; the latter may be
    // null when the canvas does not draw through OpenGL.
    if (ZVQCCompositionsManager* host = compositionsHost())
        createCompositionRenderer(*host, *currentDocument(), _unionExtent,
                                  m_viewContext ? m_viewContext : canvasContextOf(currentDocument()));

    // All three flags guard doPreviewOfFilter, so they must be set before the call below or the
    // first preview would be skipped.
    _threadDone = true;
    __ignoringCompositionRendering__ = false;
    m_open = true;
    updateGUIandPreview();
    ZVGeneratedPalette::chainNumberFields(_captions);

    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application)
        return;
    application->runModalForWindow(m_panel.panel);
    // A run ended by closing the window is a Cancel.
    if (m_open)
        qc_cancelAction();
}

void ZVQCCompositionsController::updateSliderValueFields()
{
    if (_sliders.empty())
        return;
    for (UmbraSlider* slider : _sliders) {
        // The field is found through the entry of its slider: slot 1 leads to the key, slot 2 of
        // that key to the field. A value of 7.5 is shown as 7.50.
        const QString key = keyOfControl(slider, QStringLiteral("_slider_"), {1});
        auto* field = qobject_cast<UmbraTextField*>(controlOf(key, 2));
        if (field)
            field->setStringValue(QString::asprintf("%.2f", slider->doubleValue()));
    }
}

void ZVQCCompositionsController::updateGUIandPreview()
{
    updateSliderValueFields();
    doPreviewOfFilter();
}

// Compares the last used with the current value of each input and runs the filter only on a
// difference. It returns at once while the panel is being built, while a preview or a reset is in
// progress, and after the panel has closed, which also makes a late queued call harmless to the
// released controls.
void ZVQCCompositionsController::doPreviewOfFilter()
{
    if (__ignoringCompositionRendering__ || !_threadDone || !m_open)
        return;
    const std::shared_ptr<QVariantMap> info = description();
    if (!info)
        return;
    int entries = 0;
    int unchanged = 0;
    for (const QString& key : info->value(kInputs).toStringList()) {
        const QVariant value = info->value(key);
        if (!isEntry(value))
            continue;
        ++entries;
        const QVariantMap entry = value.toMap();
        if (entry.value(kKind).toString() == QLatin1String("_rope_")) {
            const bool sameX = entry.value(kLastUsed + "X") == entry.value(kCurrent + "X");
            const bool sameY = entry.value(kLastUsed + "Y") == entry.value(kCurrent + "Y");
            // A point counts 1 only if both coordinates are unchanged, 0 if one moved, -1 if both
            // did. Since no input adds more than 1, the sum equals the entry count only when
            // nothing changed: an unchanged slider and a fully moved point give 1 - 1 = 0 against
            // 2 entries. Inputs with neither value compare two invalid variants, which are equal.
            unchanged += sameX && sameY ? 1 : (sameX || sameY ? 0 : -1);
        } else if (entry.value(kLastUsed) == entry.value(kCurrent)) {
            ++unchanged;
        }
    }
    if (unchanged != entries)
        applyFilterForPreview();
}

// Runs the filter on a preview copy of the layer and keeps that copy in _lastOperationLayer, which
// Cancel later drops.
void ZVQCCompositionsController::applyFilterForPreview()
{
    ZVQCCompositionsManager* host = compositionsHost();
    const std::shared_ptr<IMBitmapLayer> layer = layerForEditing();
    std::shared_ptr<IMBitmapLayer> preview =
        layer ? std::dynamic_pointer_cast<IMBitmapLayer>(layer->copyForPreviewOperation()) : nullptr;
    // Blocks nested previews: a control change handled while the filter runs still stores its
    // value, but its own preview request returns early.
    _threadDone = false;
    if (preview && currentDocument() && host) {
        ZVFilterOperation operation(currentDocument(), preview, delegateHandle(), getLayerMask());
        const ZVFilterOperation::FilterPointer foo = prepareCompositionRun(operation, *host, true);
        operation.applyCoreImageFilter(foo, true);
        preview->setHasFilterPreview(true);
        _lastOperationLayer = preview;
        if (auto* window = dynamic_cast<ZVDrawWindowController*>(mainWindowController()))
            window->redrawWithThreads(false);
    } else if (host) {
        // Nothing to show it on: the values still count as shown.
        host->setCurrentValuesToRenderer_setLasts(true, false);
    }
    _threadDone = true;
    // A value changed while this preview ran gets a preview of its own.
    QMetaObject::invokeMethod(&m_queue, [this] { doPreviewOfFilter(); }, Qt::QueuedConnection);
}

// Shared by preview and OK. It returns the filter with its defaults set and leaves the operation
// marked as a composition run; the caller then applies it.
ZVFilterOperation::FilterPointer ZVQCCompositionsController::prepareCompositionRun(ZVFilterOperation& operation,
                                                                                 ZVQCCompositionsManager& host,
                                                                                 bool preview)
{
    operation.setIsQuartzComposerFilter(true);
    ZVFooCIFilter::registerFilter();
    ZVFilterOperation::FilterPointer foo = ZVFooCIFilter::filterWithName();
    foo->setDefaults();
    // Every value becomes its last used one and goes to the renderer.
    host.setCurrentValuesToRenderer_setLasts(true, true);
    operation.setQChasInterface(true);
    operation.setRenderingPreview(preview);
    return foo;
}

// Actions.

QString ZVQCCompositionsController::keyOfControl(const void* control, const QString& kind,
                                                 std::initializer_list<int> slots) const
{
    const std::shared_ptr<QVariantMap> info = description();
    if (!info || !control)
        return {};
    for (const QString& key : info->value(kInputs).toStringList()) {
        const QVariantMap entry = info->value(key).toMap();
        if (entry.value(kKind).toString() != kind)
            continue;
        for (const int n : slots) {
            if (static_cast<const void*>(entry.value(slotKey(n)).value<QObject*>()) == control)
                return key;
        }
    }
    return {};
}

// Stores the value under the bare current key, so it does not suit points, which keep two
// coordinates. A control without an entry changes nothing.
void ZVQCCompositionsController::setCurrentValue(const void* control, const QString& kind,
                                                 std::initializer_list<int> slots, const QVariant& value)
{
    const QString key = keyOfControl(control, kind, slots);
    if (key.isEmpty())
        return;
    QVariantMap entry = entryOf(key);
    entry.insert(kCurrent, value);
    writeEntry(key, entry);
}

void ZVQCCompositionsController::qc_sliderAction(QWidget* sender)
{
    // A sender of another type leaves the values alone; the fields and the preview are still
    // brought up to date, as in the other actions.
    if (auto* slider = qobject_cast<UmbraSlider*>(sender))
        setCurrentValue(sender, QStringLiteral("_slider_"), {1}, slider->floatValue());
    updateGUIandPreview();
}

void ZVQCCompositionsController::qc_checkboxAction(QWidget* sender)
{
    if (auto* box = qobject_cast<ZVPlatformButton*>(sender))
        setCurrentValue(sender, QStringLiteral("_checkbox_"), {1}, box->state());
    updateGUIandPreview();
}

void ZVQCCompositionsController::qc_popupAction(QWidget* sender)
{
    if (auto* popup = qobject_cast<ZVPlatformPopUpButton*>(sender))
        setCurrentValue(sender, QStringLiteral("_popup_"), {1}, popup->indexOfSelectedItem());
    updateGUIandPreview();
}

void ZVQCCompositionsController::qc_adjustAction(QWidget* sender)
{
    auto* button = qobject_cast<ZVPlatformButton*>(sender);
    // A tag that is a multiple of ten marks the decrease button: 20 steps down and is looked up in
    // slot 3, while a tag such as 21 steps up and is looked up in slot 4.
    const bool increase = button && button->tag() % 10 != 0;
    const QString key = button ? keyOfControl(sender, QStringLiteral("_slider_"), {increase ? 4 : 3}) : QString();
    auto* slider = qobject_cast<UmbraSlider*>(controlOf(key, 1));
    if (slider) {
        QVariantMap entry = entryOf(key);
        const float stepped = ZVGeneratedPalette::steppedValue(
            slider->floatValue(), entry.value(QStringLiteral("_minimum")).toFloat(),
            entry.value(QStringLiteral("_maximum")).toFloat(), increase, kFineStep);
        // Slider and entry are both set here, so the stored value does not depend on the slider
        // announcing the change.
        slider->setDoubleValue(stepped);
        entry.insert(kCurrent, stepped);
        writeEntry(key, entry);
    }
    updateGUIandPreview();
}

void ZVQCCompositionsController::qc_centerHasChanged(const void* control)
{
    const QString key = keyOfControl(control, QStringLiteral("_rope_"), {1});
    if (!key.isEmpty()) {
        const ci::Vector vector = static_cast<const ZVRopeControl*>(control)->vector();
        QVariantMap entry = entryOf(key);
        const double width = entry.value(QStringLiteral("_layerWidth")).toDouble();
        const double height = entry.value(QStringLiteral("_layerHeight")).toDouble();
        // A point before the renderer gave it its reference size has none to be a part of.
        if (width != 0 && height != 0) {
            // Stored as a fraction of the reference size, measured from the origin of the
            // composition area. With x = 150, an origin of 50 and a width of 400 the value is (150
            // - 50) / 400 = 0.25.
            entry.insert(kCurrent + "X", float((vector.X() - _unionExtent.origin.x) / width));
            entry.insert(kCurrent + "Y", float((vector.Y() - _unionExtent.origin.y) / height));
            writeEntry(key, entry);
        }
    }
    updateGUIandPreview();
}

void ZVQCCompositionsController::qc_colorHasChanged(const void* well)
{
    // The cast to the well's class is made only on the list member whose address matches.
    for (QWidget* each : _colorWells) {
        if (each == well)
            setCurrentValue(well, QStringLiteral("_color_"), {1}, static_cast<ZVFilterColorWell*>(each)->color());
    }
    updateGUIandPreview();
}

void ZVQCCompositionsController::qc_imageHasChanged(const void* well)
{
    for (QWidget* each : _imageViews) {
        auto* view = static_cast<ZVFilterPaletteImahgeView*>(each);
        // An emptied view stores nothing, so the input keeps its previous image.
        if (each == well && !view->image().isNull())
            setCurrentValue(well, QStringLiteral("_image_"), {1}, view->TIFFRepresentation());
    }
    updateGUIandPreview();
}

// Works in three steps: copy each entry with its defaults as current values, set the controls to
// match, then write the defaults once more. The last step is needed because the controls' own
// actions may have stored rounded or converted values in between.
void ZVQCCompositionsController::qc_resetAction()
{
    const std::shared_ptr<QVariantMap> info = description();
    if (!info)
        return;
    std::vector<std::pair<QString, QVariantMap>> reset;
    for (const QString& key : info->value(kInputs).toStringList()) {
        if (!isEntry(info->value(key)))
            continue;
        QVariantMap entry = info->value(key).toMap();
        for (const QString& suffix : {QString(), QStringLiteral("X"), QStringLiteral("Y")}) {
            if (entry.contains(kDefault + suffix))
                entry.insert(kCurrent + suffix, entry.value(kDefault + suffix));
        }
        reset.emplace_back(key, entry);
    }
    // The controls announce their new values; what holds is the defaults,
    // and one preview follows.
    _threadDone = false;
    for (const auto& [key, entry] : reset) {
        const QString kind = entry.value(kKind).toString();
        const QVariant current = entry.value(kCurrent);
        QWidget* control = qobject_cast<QWidget*>(entry.value(slotKey(1)).value<QObject*>());
        if (kind == QLatin1String("_slider_")) {
            if (auto* slider = qobject_cast<UmbraSlider*>(control))
                slider->setDoubleValue(current.toFloat());
        } else if (kind == QLatin1String("_checkbox_")) {
            if (auto* box = qobject_cast<ZVPlatformButton*>(control))
                box->setState(current.toInt());
        } else if (kind == QLatin1String("_color_")) {
            if (auto* well = qobject_cast<ZVFilterColorWell*>(control))
                well->setColor(current.value<QColor>());
        } else if (kind == QLatin1String("_image_")) {
            if (auto* well = qobject_cast<ZVFilterPaletteImahgeView*>(control)) {
                // The default picture may be an image or encoded bytes; with neither, the
                // placeholder is shown.
                const QVariant image = entry.value(QStringLiteral("_defaultImage"));
                if (image.typeId() == QMetaType::QImage)
                    well->setImage(image.value<QImage>());
                else if (image.typeId() == QMetaType::QByteArray)
                    well->setImageData(image.toByteArray());
                else
                    well->setImage(ZVGeneratedPalette::placeholderImage());
            }
        } else if (kind == QLatin1String("_popup_")) {
            if (auto* popup = qobject_cast<ZVPlatformPopUpButton*>(control))
                popup->selectItemAtIndex(current.toInt());
        } else if (kind == QLatin1String("_rope_")) {
            if (auto* rope = qobject_cast<ZVRopeControl*>(control)) {
                const platform::Point p = rope->getLayerScalePointForVisibleScale(
                    {entry.value(kDefault + "X").toFloat(), entry.value(kDefault + "Y").toFloat()});
                // Turns a fraction back into a layer position, the reverse of qc_centerHasChanged:
                // 0.25 of a width of 400 with an origin of 50 gives 150. Rounding to whole units
                // can shift the fraction slightly, one reason the defaults are written again
                // below.
                rope->setRopePosToLayerPoint(
                    {std::round(entry.value(QStringLiteral("_layerWidth")).toDouble() * p.x + _unionExtent.origin.x),
                     std::round(entry.value(QStringLiteral("_layerHeight")).toDouble() * p.y + _unionExtent.origin.y)});
            }
        }
    }
    for (const auto& [key, entry] : reset) {
        // Read afresh, so that only the current values are replaced and anything else stored
        // during the control updates survives.
        QVariantMap kept = entryOf(key);
        for (const QString& suffix : {QString(), QStringLiteral("X"), QStringLiteral("Y")}) {
            if (entry.contains(kCurrent + suffix))
                kept.insert(kCurrent + suffix, entry.value(kCurrent + suffix));
        }
        writeEntry(key, kept);
    }
    _threadDone = true;
    updateGUIandPreview();
}

void ZVQCCompositionsController::endRun()
{
    // Cleared before the modal run ends, so runQCCompositionPanel does not take the end for a
    // closed window and cancel.
    m_open = false;
    ZVGeneratedPalette::endModalRun(m_panel.panel);
}

// Applies the composition to the layer itself instead of a copy. A second call finds m_open
// cleared and does nothing. The description is held through a shared pointer for the whole method.
void ZVQCCompositionsController::qc_okAction()
{
    if (!m_open)
        return;
    endRun();
    ZVQCCompositionsManager* host = compositionsHost();
    const std::shared_ptr<QVariantMap> info = description();
    const std::shared_ptr<IMBitmapLayer> layer = layerForEditing();
    if (layer && currentDocument() && host && info) {
        ZVFilterOperation operation(currentDocument(), layer, delegateHandle(), getLayerMask());
        const ZVFilterOperation::FilterPointer foo = prepareCompositionRun(operation, *host, false);
        operation.setQCID(info->value(QStringLiteral("_compositionID")).toString());
        // Taken after prepareCompositionRun, so the recorded parameters hold the values the filter
        // is run with.
        operation.setQCParams(paramsForRecord(*info));
        if (ZVApplicationDelegate* delegate = applicationDelegate()) {
            delegate->setFilterInAction(true);
            delegate->setFiltermanagerClass(QStringLiteral("ZVQCCompositionsController"));
        }
        operation.applyCoreImageFilter(foo);
        layer->setHasFilterPreview(false);
    }
    if (ZVDocumentWindowController* window = mainWindowController())
        window->imageChanged(this);
    releaseLayerMask();
    _lastOperationLayer.reset();
    // Must precede resetMemory, because cleanupVars still looks up the description to remove the
    // control pointers from it.
    cleanupVars();
    if (host)
        host->resetMemory();
}

void ZVQCCompositionsController::qc_cancelAction()
{
    if (!m_open)
        return;
    endRun();
    // Takes the last preview away before the controls go; the edited layer was never filtered, as
    // previews ran on copies.
    dropPreview(_lastOperationLayer);
    cleanupVars();
    if (ZVQCCompositionsManager* host = compositionsHost())
        host->resetMemory();
}

// Can be called repeatedly, also from the destructor. Observers stop first, so that detaching the
// layers and deleting the controls cannot call back into handlers, and the points let go of their
// layer before they are deleted.
void ZVQCCompositionsController::cleanupVars()
{
    ZVGeneratedPalette::stopObserving(m_observers);
    for (QWidget* rope : _ropes)
        static_cast<ZVRopeControl*>(rope)->setLayer(nullptr);
    // The description outlives the controls until the host lets it go: it
    // keeps no pointer to one.
    if (const std::shared_ptr<QVariantMap> info = m_generated.empty() ? nullptr : description())
        removeControls(*info);
    _colorWells.clear(), _imageViews.clear(), _sliders.clear(), _ropes.clear(), _captions.clear();
    removeAllPaletteSubviews();
    m_layout.reset();
}
