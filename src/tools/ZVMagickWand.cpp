/*
 * Turns a press, drag and release into a selection of similar colour. The press picks the source
 * layer, copies the view state the preview needs into m_dress and starts a ZVFloodFill at
 * tolerance 0; drags restart it with a tolerance taken from the distance. Results arrive in
 * floodFill on worker threads, get their preview filter there and are queued to the main thread as
 * the renderer's overlay. The release waits for the last fill, renders it at full detail and
 * passes its alpha to the selection controller. m_selectionInfo.isInAction marks the span from
 * press to release.
 */
#include "tools/ZVMagickWand.h"

#include "ci/Filter.h"
#include "controls/UmbraCheckBoxCell.h"
#include "controls/UmbraImages.h"
#include "controls/ZVInfoLabelsController.h"
#include "controls/ZVPlatformButton.h"
#include "imagelib/ZVILConversion.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/LocalizedString.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "tools/ZVCursors.h"
#include "tools/ZVPaintBucketAAFilter.h"
#include "tools/ZVPaintBucketFillFilter.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVSelectionToolImages.h"
#include "tools/_ZVPaintBucketOverlayView.h"

#include <QApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::int32_t kPreviewOpacity = 85;
constexpr std::int32_t kNormalBlend = 39;

ZVSelectionController* selectionOf(const ZVView& view)
{
    IMMagickWand* model = view.magickWand();
    return model ? dynamic_cast<ZVSelectionController*>(model->selectionController()) : nullptr;
}

// The cursors are built once, on the first call, after their images are registered. The mode is
// clamped to the array, so -1 gives the plain wand and 7 the intersect one.
const QCursor& wandCursor(int mode)
{
    static const std::array<QCursor, 4> cursors = [] {
        registerSelectionToolImages();
        const QPoint hotSpot(9, 7);
        return std::array<QCursor, 4>{
            ZVCursorExtensions::cursorWithImage(QStringLiteral("Magic_wandCursor"), hotSpot),
            ZVCursorExtensions::cursorWithImage(QStringLiteral("Magic_wandCursorPlus"), hotSpot),
            ZVCursorExtensions::cursorWithImage(QStringLiteral("Magic_wandCursorMinus"), hotSpot),
            ZVCursorExtensions::cursorWithImage(QStringLiteral("Magic_wandCursorIntersect"), hotSpot)};
    }();
    return cursors[std::size_t(std::clamp(mode, 0, 3))];
}

// On the main thread, unless the wand has gone by then.
void onMainThread(const std::shared_ptr<ZVMagickWand*>& alive, std::function<void(ZVMagickWand&)> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The queued closure holds a weak reference, so waiting work does not prolong the flag's life.
    // Even when called on the main thread, the work runs after control returns to the event loop.
    std::weak_ptr<ZVMagickWand*> weak = alive;
    QMetaObject::invokeMethod(
        app,
        [weak, work = std::move(work)] {
            if (auto wand = weak.lock(); wand && *wand)
                work(**wand);
        },
        Qt::QueuedConnection);
}

} // namespace

ZVMagickWand::ZVMagickWand() : m_alive(std::make_shared<ZVMagickWand*>(this))
{
    registerSelectionToolImages();
}

// The flag is nulled first so queued previews do nothing; the fill then loses its delegate before
// it is released, so results stop being addressed to a tool that is going.
ZVMagickWand::~ZVMagickWand()
{
    *m_alive = nullptr;
    if (m_floodFill)
        m_floodFill->setDelegate(nullptr);
    m_floodFill.reset();
    closeOverlay();
}

QCursor ZVMagickWand::newSelectionCursor() { return wandCursor(0); }
QCursor ZVMagickWand::addSelectionCursor() { return wandCursor(1); }
QCursor ZVMagickWand::minusSelectionCursor() { return wandCursor(2); }
QCursor ZVMagickWand::intersectionSelectionCursor() { return wandCursor(3); }

QImage ZVMagickWand::iconForAnimation() { return UmbraImages::imageNamed(QStringLiteral("MagicBig")); }

// Options.

QWidget* ZVMagickWand::makeOptionsView()
{
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    page->setMinimumHeight(60);
    ZVSelectionModeMatrix* modes = makeSelectionModeMatrix(page);
    modes->move(10, 10);

    const auto checkBox = [page](const char* name, const QString& title, bool on, int y) {
        auto* button = new ZVPlatformButton(page);
        button->setObjectName(QString::fromLatin1(name));
        button->setCell(std::make_unique<UmbraCheckBoxCell>(title));
        button->setButtonType(ZVSwitchButton);
        button->setState(on ? ZVOnState : ZVOffState);
        button->setGeometry(10, y, 180, 18);
        return button;
    };
    m_antialiasButton = checkBox("antialiasButton", ZVLocalizedString("Anti-alias"), m_antialias, 36);
    m_antialiasButton->setAction([this](QWidget*) { m_antialias = m_antialiasButton->state() == ZVOnState; });
    m_sampleAllLayersButton =
        checkBox("sampleAllLayersButton", ZVLocalizedString("Sample all layers"), m_sampleAllLayers, 56);
    m_sampleAllLayersButton->setAction(
        [this](QWidget*) { m_sampleAllLayers = m_sampleAllLayersButton->state() == ZVOnState; });
    return page;
}

// The press reads the member, not the check box, which may be null because the options page need
// not exist.
void ZVMagickWand::setAntialias(bool on)
{
    m_antialias = on;
    if (m_antialiasButton)
        m_antialiasButton->setState(on ? ZVOnState : ZVOffState);
}

void ZVMagickWand::setSampleAllLayers(bool on)
{
    m_sampleAllLayers = on;
    if (m_sampleAllLayersButton)
        m_sampleAllLayersButton->setState(on ? ZVOnState : ZVOffState);
}

// An option that was not stored leaves its member unchanged, and a stored value counts as on only
// when it is exactly 1. Going through the setters also updates check boxes already made.
void ZVMagickWand::loadSettingsFromPreferences()
{
    ZVSelectionTool::loadSettingsFromPreferences();
    if (const QVariant v = optionValue(antialiasOptionName); v.isValid())
        setAntialias(v.toInt() == 1);
    if (const QVariant v = optionValue(sampleAllLayersOptionName); v.isValid())
        setSampleAllLayers(v.toInt() == 1);
}

void ZVMagickWand::saveSettingsToPreferences()
{
    setOptionValue(m_antialias ? 1 : 0, antialiasOptionName);
    setOptionValue(m_sampleAllLayers ? 1 : 0, sampleAllLayersOptionName);
}

// Tolerance.

int ZVMagickWand::toleranceForDrag(platform::Point start, platform::Point current, double zoom)
{
    // The points are in canvas units, so the zoom turns the distance into view units: 30 by 40 at
    // zoom 2 is 60 by 80, giving 100. Fractions are dropped and anything from 255 up becomes 255,
    // so the result fits a byte.
    const double dx = (start.x - current.x) * zoom;
    const double dy = (start.y - current.y) * zoom;
    const float distance = std::sqrt(float(dx * dx + dy * dy));
    const int tolerance = int(distance);
    return tolerance > 254 ? 255 : std::max(0, tolerance);
}

int ZVMagickWand::percentageOfTolerance(int tolerance)
{
    // Rounds down, so 100 shows as 39 and 254 as 99; 100 percent appears only at 255.
    return int(std::floor(float(double(tolerance) / 255.0 * 100.0)));
}

ci::Color ZVMagickWand::previewColorFromSeed(const ZVFloodFill::SeedColor& seed)
{
    // Adds 127 to the low values and subtracts it from the rest, which stays within 0 to 1: 0
    // becomes 127/255, 126 becomes 253/255, 127 becomes 0 and 255 becomes 128/255.
    const auto turn = [](std::uint8_t c) {
        return c <= 126 ? (float(c) + 127.0f) / 255.0f : (float(c) - 127.0f) / 255.0f;
    };
    // The seed's bytes are blue, green, red, alpha.
    return ci::Color(turn(seed[2]), turn(seed[1]), turn(seed[0]));
}

// The press.

void ZVMagickWand::mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    ZVSelectionTool::mouseDownAt(point, modifiers, event, view);
    if (selectionActionType() != kActionOwn)
        return;
    // Cleared before the early returns below, so that a press without a usable layer leaves the
    // drag and the release with nothing to do.
    m_selectionInfo.isInAction = false;

    std::shared_ptr<IMBitmapLayer> source;
    IMMagickWand* model = view.magickWand();
    if (m_sampleAllLayers) {
        if (model)
            source = model->mergeLayers(model->layersList(), true);
    } else {
        source = ZVLayerEditor::bitmapLayerToEdit();
    }
    if (!source)
        return;
    if (source->isTextLayer()) {
        QApplication::beep();
        return;
    }

    m_pressView = &view;
    _setupOverlayWindowWithScreenPoint(view);
    m_selectionInfo.antialias = m_antialias;
    m_selectionInfo.isInAction = true;
    // The unrounded, unflipped point is kept for measuring drags, which convert the pointer the
    // same way. The seed is the flipped point rounded down to its pixel, so 12.7 gives 12.
    m_selectionInfo.toleranceStartPoint = view.unroundedBasePointFromPoint(point);
    const platform::Point flipped = view.flippedPoint(m_selectionInfo.toleranceStartPoint);
    const platform::Point seed{std::floor(float(flipped.x)), std::floor(float(flipped.y))};

    // Workers read m_dress, so it is completed before the delegate is attached below. Resetting it
    // drops the selection layer of an earlier press, which this press's mode may not want.
    m_dress = {};
    m_dress.zoom = view.zoom();
    m_dress.antialias = m_selectionInfo.antialias;
    const std::int32_t mode = m_selectionInfo.selectionMode;
    if (mode == 2 || mode == 3)
        if (ZVSelectionController* selection = selectionOf(view); selection && selection->hasSelection())
            m_dress.selectionLayer = selection->selectionLayer();

    if (m_floodFill)
        m_floodFill->setDelegate(nullptr);
    m_floodFill.reset();
    const platform::Size canvas = view.baseSize();
    // Built without a delegate because the preview colour comes from the fill's own seed pixel;
    // with one attached already, a result could be dressed before that colour is set.
    m_floodFill = std::make_unique<ZVFloodFill>(platform::Rect{0, 0, canvas.width, canvas.height}, seed, source,
                                                nullptr);
    m_dress.color = previewColorFromSeed(m_floodFill->seedColor());
    m_floodFill->setDelegate(this);
    m_floodFill->beginNewOperationWithTolerance(0);
}

void ZVMagickWand::mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    ZVSelectionTool::mouseDraggedTo(point, modifiers, event, view);
    if (selectionActionType() != kActionOwn || !m_selectionInfo.isInAction || !m_floodFill)
        return;
    const platform::Point p = view.unroundedBasePointFromPoint(point);
    const int tolerance = toleranceForDrag(m_selectionInfo.toleranceStartPoint, p, view.zoom());
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstance())
        labels->showLabelAtScreenPoint(lastPointerScreenLocation(),
                                       QStringLiteral("%1: %2%").arg(ZVLocalizedString("Tolerance"))
                                           .arg(percentageOfTolerance(tolerance)),
                                       {10, 10}, false, 0, false);
    m_floodFill->beginNewOperationWithTolerance(std::uint8_t(tolerance));
    if (m_overlayView)
        m_overlayView->setTolerance(std::uint8_t(tolerance));
}

void ZVMagickWand::mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (selectionActionType() == kActionOwn && m_selectionInfo.isInAction && m_floodFill) {
        if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
            labels->hideLabelAfterDelay(0, false);
        closeOverlay();
        // isInAction stays set during the wait because floodFill ignores results without it, which
        // would leave such a layer without its filter. It is cleared straight after, so previews
        // still queued cannot put the overlay back once it is removed below.
        std::shared_ptr<IMBitmapLayer> result = m_floodFill->waitAndReturnLastFilledLayer();
        m_selectionInfo.isInAction = false;
        if (result)
            commit(result, view);
        // commit reads the fill's rectangle, so the fill is released after it.
        m_floodFill->setDelegate(nullptr);
        m_floodFill.reset();
        if (ZVRenderer* renderer = view.renderer())
            renderer->setOverlayLayer(nullptr);
        const platform::Size canvas = view.baseSize();
        redrawViewInBaseRect({0, 0, canvas.width, canvas.height});
        view.update();
    }
    ZVSelectionTool::mouseUpAt(point, modifiers, event, view);
}

void ZVMagickWand::commit(const std::shared_ptr<IMBitmapLayer>& layer, ZVView& view)
{
    IMMagickWand* model = view.magickWand();
    ZVSelectionController* selection = selectionOf(view);
    if (!model || !selection)
        return;
    // Ten units are added on each side to make room for the soft edge outside the filled pixels,
    // then the area is cut to the fill's rectangle.
    const platform::Rect area =
        platform::intersectionRect(platform::insetRect(layer->layerRect(), -10, -10), m_floodFill->fillRect());
    // The preview left the view's zoom in the filter; 1.0 makes the anti-aliasing blur run at full
    // detail, whatever the zoom on screen.
    if (ZVLayerEditor::Pointer editor = layer->layerEditor())
        if (const auto& filter = editor->filter())
            filter->setValue(1.0, "inputZoom");
    model->renderLayer(layer, area, QString());

    ZVImageBuffer::Pointer pixels = layer->layerPixelsHolder() ? layer->layerPixelsHolder()->_imageBuffer() : nullptr;
    if (!pixels || !pixels->bytes())
        return;
    const std::size_t width = pixels->bufferWidth(), height = pixels->bufferHeight();
    std::vector<std::uint8_t> alpha(width * height);
    // Starting 3 bytes in selects the alpha of each four-byte pixel. The copy has no row padding,
    // so column x of row y lands at y * width + x.
    ZVILConversion::sharedInstance()->imageLibCopyRGBA8888SelectedChannel(
        {static_cast<std::uint8_t*>(pixels->bytes()) + 3, height, width, pixels->rowBytes()},
        {alpha.data(), height, width, width});
    selection->selectBitmap(alpha, layer->layerRect(), m_selectionInfo.selectionMode, true);
}

// Results, on the flood fill's workers.

void ZVMagickWand::floodFill(ZVFloodFill* floodFill, std::shared_ptr<IMBitmapLayer> didFill, int)
{
    if (!m_selectionInfo.isInAction)
        return;
    const platform::Size canvas = m_pressView ? m_pressView->baseSize() : platform::Size{};
    if (!didFill) {
        onMainThread(m_alive, [canvas](ZVMagickWand& wand) {
            if (wand.m_selectionInfo.isInAction)
                wand._setOverlayLayerIfNeeded(nullptr);
            wand.redrawViewInBaseRect({0, 0, canvas.width, canvas.height});
        });
        return;
    }
    // The redraw covers the old area as well as the new one, because a lower tolerance can shrink
    // the fill and the outer part of the previous preview has to be erased.
    const std::shared_ptr<IMBitmapLayer> previous = floodFill->lastFilledLayer();
    const platform::Rect previousRect = previous ? previous->layerRect() : didFill->layerRect();
    _prepareFilledLayer(*didFill, floodFill->lastFilledLayerTolerance());
    const platform::Rect redraw =
        platform::insetRect(platform::unionRect(previousRect, didFill->layerRect()), -20, -20);
    onMainThread(m_alive, [didFill, redraw](ZVMagickWand& wand) {
        if (wand.m_selectionInfo.isInAction)
            wand._setOverlayLayerIfNeeded(didFill);
        wand.redrawViewInBaseRect(redraw);
    });
}

void ZVMagickWand::_prepareFilledLayer(IMBitmapLayer& layer, int previousTolerance)
{
    layer.setOpacity(kPreviewOpacity);
    layer.setCompositeOperator(kNormalBlend);
    // The soft-edged filter needs the box checked at the press and a tolerance of at most 254; at
    // 255 the plain colouring is used.
    const bool antialiased = m_dress.antialias && previousTolerance <= 254;
    std::shared_ptr<ci::Filter> filter =
        antialiased ? ZVPaintBucketAAFilter::filterWithName() : ZVPaintBucketFillFilter::filterWithName();
    filter->setValue(double(m_dress.zoom), "inputZoom");
    filter->setValue(m_dress.color, "inputColor");
    auto editor = ZVLayerEditor::create();
    editor->setFilter(filter);
    editor->setPlacement(0);
    editor->setSelectionRenderMode(2);
    if (m_dress.selectionLayer)
        editor->setSelectionLayer(m_dress.selectionLayer);
    layer.setLayerEditor(editor);
    if (const auto& holder = layer.layerPixelsHolder())
        holder->turnOnCacheHintFlag(ZVLayerPixelsHolder::kCacheHintDoNotWidenArea);
}

void ZVMagickWand::_setOverlayLayerIfNeeded(std::shared_ptr<IMBaseLayer> layer)
{
    // Runs from the event loop, when the press may have ended or the view been destroyed, so both
    // are checked again.
    if (!m_selectionInfo.isInAction || !m_pressView)
        return;
    if (ZVRenderer* renderer = m_pressView->renderer())
        renderer->setOverlayLayer(std::move(layer));
}

// The overlay: a click-through child of the document window, clipped there.

void ZVMagickWand::_setupOverlayWindowWithScreenPoint(ZVView& view)
{
    closeOverlay();
    m_overlayView = _ZVPaintBucketOverlayView::showInWindowOf(view, lastPointerScreenLocation());
    if (m_overlayView)
        m_overlayView->setTolerance(1);
}

void ZVMagickWand::closeOverlay()
{
    // Deletion waits for the event loop, so the pointer is cleared by hand to keep later calls
    // from reaching a view that is about to go.
    if (m_overlayView)
        m_overlayView->deleteLater();
    m_overlayView = nullptr;
}
