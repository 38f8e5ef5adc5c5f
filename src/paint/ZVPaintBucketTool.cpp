/*
 * Answers a press by finding the layer to fill, copying the options and colour, and handing them
 * to m_press, which carries the fill through drag and release. m_canMagicProcess ties the three
 * mouse methods together: a press that finds no layer leaves it false, and the drag and release
 * then do nothing. The result layer is dressed by prepareFilledLayer() from the copied options.
 * The tool also draws its own cursor and icon, and moves its settings between the stored options
 * and controls that exist with or without an options page.
 */
#include "paint/ZVPaintBucketTool.h"

#include "controls/UmbraCheckBoxCell.h"
#include "controls/UmbraImages.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "model/ZVColor.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVSharedInfoManager.h"
#include "paint/ZVColorsController.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "render/ZVView.h"
#include "tools/ZVCursors.h"
#include "tools/ZVPaintBucketAAFilter.h"
#include "tools/ZVPaintBucketFillFilter.h"
#include "tools/ZVToolsController.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

const QString toleranceName = QStringLiteral("tolerance");
// Stored as 1 when anti-aliasing is on and 0 when it is off.
const QString antialiasName = QStringLiteral("aaOff");

// A tilted bucket pouring from its lip at the bottom left.
void drawBucket(QPainter& p, double scale)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    QPainterPath body;
    body.moveTo(5, 8);
    body.lineTo(12, 2);
    body.lineTo(19, 9);
    body.lineTo(12, 15);
    body.closeSubpath();
    p.setPen(QPen(QColor(20, 20, 20), 1.0));
    p.setBrush(QColor(200, 200, 205));
    p.drawPath(body);
    // The handle over the top.
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree: this one starts at 30 degrees and runs 140
    // counter-clockwise, to 170.
    p.drawArc(QRectF(9, 0, 8, 8), 30 * 16, 140 * 16);
    // The paint running from the lip down to the hot spot.
    QPainterPath paint;
    paint.moveTo(5, 8);
    // The pour ends at (2, 16), which is also the cursor's hot spot; moving it means changing
    // cursorForView() as well.
    paint.cubicTo(2, 10, 1.5, 13, 2, 16);
    paint.cubicTo(3, 16.5, 3.5, 13, 6, 10);
    paint.closeSubpath();
    p.setBrush(QColor(30, 90, 200));
    p.drawPath(paint);
}

void registerPaintBucketImages()
{
    // A function-local static runs its initialiser once, however many tools are built.
    static const bool registered = [] {
        UmbraImages::registerImage(QStringLiteral("PaintBucketCursor"), {20, 20},
                                   [](QPainter& p, const QSize&) { drawBucket(p, 1.0); });
        UmbraImages::registerImage(QStringLiteral("Paint_BucketBig"), {32, 32}, [](QPainter& p, const QSize&) {
            // At 1.5 times the size the pour's end at (2, 16) lands on (4, 26), inside the
            // 32-pixel image.
            p.translate(1, 2);
            drawBucket(p, 1.5);
        });
        return true;
    }();
    (void)registered;
}

} // namespace

ZVPaintBucketTool::ZVPaintBucketTool()
{
    registerPaintBucketImages();
    m_toleranceSlider = ZVBlendOpacityControls::newOptionSlider(0, 255, 0);
    m_toleranceSlider->setAction([this](QWidget*) { toleranceSliderAction(); });
    m_toleranceField = ZVBlendOpacityControls::newValueField();

    m_antialiasButton = new ZVPlatformButton;
    m_antialiasButton->setObjectName(QStringLiteral("antialiasButton"));
    m_antialiasButton->setCell(std::make_unique<UmbraCheckBoxCell>(ZVLocalizedString("Anti-alias")));
    m_antialiasButton->setButtonType(ZVSwitchButton);
    m_antialiasButton->setState(ZVOnState);
    // Fills the field for the starting value, without waiting for a move of the slider.
    toleranceSliderAction();
}

// Once makeOptionsView() has run, the page is the controls' parent and deletes them; those never
// placed on a page are deleted here. The members are QPointers, so a control that went with its
// page reads as null.
ZVPaintBucketTool::~ZVPaintBucketTool()
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_toleranceSlider, m_toleranceField, m_antialiasButton})
        if (control && !control->parent())
            delete control;
}

void ZVPaintBucketTool::installInToolsController()
{
    ZVToolsController::setToolMaker(staticClassName, [](ZVToolsController&) {
        auto tool = std::make_unique<ZVPaintBucketTool>();
        tool->loadSettingsFromPreferences();
        return tool;
    });
}

// Null while there is no tools controller or another tool is selected. The kind test has to come
// before the static_cast, which checks nothing itself.
ZVPaintBucketTool* ZVPaintBucketTool::selectedPaintBucketTool()
{
    if (!ZVToolsController::exists())
        return nullptr;
    ZVTool* tool = ZVToolsController::sharedInstance().selectedTool();
    return tool && tool->isKindOfClass(staticClassName) ? static_cast<ZVPaintBucketTool*>(tool) : nullptr;
}

QImage ZVPaintBucketTool::iconForAnimation() { return UmbraImages::imageNamed(QStringLiteral("Paint_BucketBig")); }

QCursor ZVPaintBucketTool::cursorForView(ZVView&)
{
    static const QCursor cursor =
        ZVCursorExtensions::cursorWithImage(QStringLiteral("PaintBucketCursor"), QPoint(2, 16));
    return cursor;
}

QString ZVPaintBucketTool::undoString() { return ZVLocalizedString("Paint Bucket"); }

// Options.

QWidget* ZVPaintBucketTool::makeOptionsView()
{
    // Four controls in the options window's 74 points: placed, not laid out.
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    page->setMinimumHeight(70);
    blendModesPopUp()->setParent(page);
    blendModesPopUp()->setGeometry(8, 2, 140, 22);
    m_antialiasButton->setParent(page);
    m_antialiasButton->setGeometry(156, 4, 92, 18);
    // The field starts at 202, 4 past the slider's end at 8 + 190. The second row ends at 49 + 20
    // = 69, just inside the page's minimum height of 70.
    const auto sliderRow = [page](QWidget* slider, QWidget* field, int y) {
        slider->setParent(page);
        slider->setGeometry(8, y, 190, 20);
        field->setParent(page);
        field->move(202, y + 1);
    };
    sliderRow(opacitySlider(), opacityValueField(), 27);
    sliderRow(m_toleranceSlider, m_toleranceField, 49);
    return page;
}

void ZVPaintBucketTool::toleranceSliderAction()
{
    // The cast drops the fraction, so 31.8 shows as 31.
    if (m_toleranceSlider && m_toleranceField)
        m_toleranceField->setText(QString::asprintf("%d", int(m_toleranceSlider->doubleValue())));
}

void ZVPaintBucketTool::loadSettingsFromPreferences()
{
    m_controls.loadSettings(*this);
    // A missing or unreadable value leaves isNumber false and the control as it was.
    bool isNumber = false;
    const double tolerance = optionValue(toleranceName).toDouble(&isNumber);
    if (isNumber && m_toleranceSlider)
        m_toleranceSlider->setDoubleValue(tolerance);
    const int antialias = optionValue(antialiasName).toInt(&isNumber);
    if (isNumber && m_antialiasButton)
        m_antialiasButton->setState(antialias == 1 ? ZVOnState : ZVOffState);
    toleranceSliderAction();
}

void ZVPaintBucketTool::saveSettingsToPreferences()
{
    m_controls.saveSettings(*this);
    if (m_toleranceSlider)
        setOptionValue(m_toleranceSlider->floatValue(), toleranceName);
    if (m_antialiasButton)
        setOptionValue(m_antialiasButton->state() == ZVOnState ? 1 : 0, antialiasName);
}

// The caller owns the menu, since release() gives up the unique_ptr. The connections have the menu
// as their context object and end with it, but they call this tool, which must outlive the menu.
QMenu* ZVPaintBucketTool::contextualMenuForView(ZVView&)
{
    QMenu* menu = ZVSharedInfoManager::sharedInstance()->blendsMenuWithSelector(nullptr, nullptr, true).release();
    const int selected = selectedBlendTag();
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        const int tag = item->data().toInt();
        item->setCheckable(true);
        item->setChecked(tag == selected);
        QObject::connect(item, &QAction::triggered, menu, [this, tag] { _contextualMenuBlendingChanged(tag); });
    }
    return menu;
}

// Changes the pop-up rather than a copy of the choice, so the next menu and the next press pick it
// up.
void ZVPaintBucketTool::_contextualMenuBlendingChanged(int tag)
{
    if (blendModesPopUp())
        blendModesPopUp()->selectItemWithTag(tag);
}

void ZVPaintBucketTool::selectNextBlendingMode() { m_controls.selectBlendingModeFrom(1); }

void ZVPaintBucketTool::selectPreviousBlendingMode() { m_controls.selectBlendingModeFrom(-1); }

// The fill.

ZVPaintBucketTool::PressOptions ZVPaintBucketTool::pressOptions(const ZVView& view) const
{
    ZV_ASSERT(ZVMagicFillPress::isMainThread(), "The paint bucket's options are read on the main thread only");
    // The colour is not set here: mouseDownAt() adds it, because it needs the model's working
    // colour space.
    PressOptions options;
    options.antialias = m_antialiasButton && m_antialiasButton->state() == ZVOnState;
    options.opacity = m_controls.opacity();
    options.blendMode = m_controls.selectedBlendTag();
    options.zoom = view.zoom();
    return options;
}

void ZVPaintBucketTool::prepareFilledLayer(IMBitmapLayer& result, int tolerance, const PressOptions& options)
{
    ZV_ASSERT(ZVMagicFillPress::isMainThread(), "A fill result is dressed on the main thread only");
    // At a tolerance of 255 the plain fill filter is taken even with anti-aliasing on; 254 still
    // gets the anti-aliased one.
    const bool antialiased = options.antialias && tolerance <= 254;
    std::shared_ptr<ci::Filter> filter =
        antialiased ? ZVPaintBucketAAFilter::filterWithName() : ZVPaintBucketFillFilter::filterWithName();
    filter->setValue(double(options.zoom), "inputZoom");
    filter->setValue(options.color, "inputColor");
    auto editor = ZVLayerEditor::layerEditorWithFilter(filter, 0);
    editor->setSelectionRenderMode(2);
    result.setLayerEditor(editor);
    if (const auto& holder = result.layerPixelsHolder())
        holder->turnOnCacheHintFlag(ZVLayerPixelsHolder::kCacheHintDoNotWidenArea);
    result.setOpacity(options.opacity);
    result.setCompositeOperator(options.blendMode);
}

void ZVPaintBucketTool::mouseDownAt(platform::Point point, quint32, const ZVViewEvent& event, ZVView& view)
{
    m_canMagicProcess = false;
    const std::shared_ptr<IMBitmapLayer> layer = ZVMagicFillPress::layerForPress(*this, view, opacitySlider()->doubleValue());
    if (!layer)
        return;
    IMMagickWand* model = view.windowController()->magickWand();

    PressOptions options = pressOptions(view);
    // Without a foreground colour, options.color keeps its default.
    if (const ZVColor::Pointer foreground = ZVColorsController::sharedInstance().foregroundColor())
        options.color = foreground->ciColorWithColorSpace(model->workingColorSpace());
    m_canMagicProcess = true;

    const platform::Size size = view.baseSize();
    // Starts as the whole canvas, and a selection can only shrink it: on a canvas 800 wide, a
    // selection from x = 700 to 900 leaves 700 to 800.
    platform::Rect fillRect{0, 0, size.width, size.height};
    auto editor = ZVLayerEditor::layerEditorWithFilter(nullptr, 0);
    editor->setClippingMode(ZVLayerEditor::kClipToCanvasWhenOutside);
    IMSelectionServices* selection = model->selectionController();
    m_hasSelection = selection && selection->hasSelection();
    if (m_hasSelection) {
        fillRect = platform::intersectionRect(selection->selectionRectInViewCoordinates(), fillRect);
        editor->setSelectionLayer(selection->selectionLayer());
    }
    // The lambda holds its own copy of the options and no pointer to the tool, so changing a
    // control during the drag does not alter this press.
    m_press.begin(view, point, event.screenLocation, layer, editor, fillRect,
                  [options](IMBitmapLayer& result, int tolerance) { prepareFilledLayer(result, tolerance, options); });
}

void ZVPaintBucketTool::mouseDraggedTo(platform::Point point, quint32, const ZVViewEvent& event, ZVView& view)
{
    if (m_canMagicProcess)
        m_press.drag(point, event.screenLocation, view);
}

void ZVPaintBucketTool::mouseUpAt(platform::Point, quint32, const ZVViewEvent&, ZVView&)
{
    if (!m_canMagicProcess)
        return;
    // Cleared before the press is ended, so that a second release finds nothing to commit.
    m_canMagicProcess = false;
    m_press.end(undoString());
}
