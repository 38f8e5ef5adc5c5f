/*
 * Erases in two ways that share one opacity slider. The ordinary mode hands mouse events to
 * ZVCoreImagePaintTool and supplies the blend that removes brush coverage from the layer; the
 * magic mode runs a ZVMagicFillPress, whose filled result is blended against the layer through a
 * layer editor. The mode is latched at mouse down, so drag and release follow the path the press
 * began. The mode setters and the options view end in the same change functions, which refresh the
 * cursor and, for the magic switch, the palette too.
 */
#include "paint/ZVEraserTool.h"

#include "controls/UmbraImages.h"
#include "controls/ZVPlatformMatrix.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerPixelsHolder.h"
#include "paint/ZVBlendEraserFilter.h"
#include "paint/ZVBlendOpacityControls.h"
#include "paint/ZVBrushTool.h"
#include "paint/ZVMagickEraserFilter.h"
#include "paint/ZVPencilTool.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "tools/ZVCursors.h"
#include "tools/ZVFloodFill.h"
#include "tools/ZVPaintBucketAAFilter.h"
#include "tools/ZVPaintBucketFillFilter.h"
#include "tools/ZVSelectionTool.h"
#include "tools/ZVToolsController.h"
#include "tools/ZVToolsPaletteImages.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// These names form the preference keys; renaming one makes settings saved under the old name
// unreachable.
const QString opacityName = QStringLiteral("opacity");
const QString modeName = QStringLiteral("mode");
const QString isMagicName = QStringLiteral("isMagic");

// A block eraser lying from the bottom left to the top right, its pink end
// down; the magic one has a spark above it.
void drawEraser(QPainter& p, double scale, bool magic)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.translate(8, 9);
    p.rotate(-40);
    // The painter is scaled, so the width is divided by the scale: at 2.0 it is 0.6 units, which
    // draws as 1.2 pixels, the same as at 1.0.
    p.setPen(QPen(QColor(20, 20, 20), 1.0 / scale * 1.2));
    p.setBrush(QColor(240, 150, 170));
    p.drawRect(QRectF(-7, -3, 6, 6));
    p.setBrush(QColor(90, 130, 210));
    p.drawRect(QRectF(-1, -3, 8, 6));
    // Drops the rotation and also any translation the caller had set. The cursor art shifts the
    // eraser by (1, 8), yet its spark still lands at the unshifted place.
    p.resetTransform();
    if (!magic)
        return;
    p.scale(scale, scale);
    QPainterPath star;
    const QPointF c(12.5, 3.5);
    // Eight corners 45 degrees apart, alternating between radius 3.2 and 1.0, make a four-pointed
    // star. The first is at the top, (12.5, 0.3), and the rightmost at (15.7, 3.5), inside the
    // 16-pixel icon.
    for (int i = 0; i < 8; ++i) {
        const double r = i % 2 ? 1.0 : 3.2;
        const double a = i * 3.14159265 / 4;
        const QPointF v(c.x() + r * std::sin(a), c.y() - r * std::cos(a));
        i == 0 ? star.moveTo(v) : star.lineTo(v);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(120, 90, 0), 0.6));
    p.setBrush(QColor(255, 215, 40));
    p.drawPath(star);
}

void registerEraserImages()
{
    // Initialising the static runs the registration once per process, however often the function
    // is called.
    static const bool registered = [] {
        for (const bool magic : {false, true}) {
            const QString name = magic ? QStringLiteral("MagicEraser") : QStringLiteral("Eraser");
            UmbraImages::registerImage(name, {16, 16},
                                       [magic](QPainter& p, const QSize&) { drawEraser(p, 1.0, magic); });
            UmbraImages::registerImage(name + QStringLiteral("Big"), {32, 32},
                                       [magic](QPainter& p, const QSize&) { drawEraser(p, 2.0, magic); });
        }
        // The hot spot (7, 18) sits under the eraser's pink end.
        UmbraImages::registerImage(QStringLiteral("MagicEraserCursor"), {20, 22}, [](QPainter& p, const QSize&) {
            // Moves only the eraser down and right to make room for the spark; the cross below is
            // drawn after a reset, in plain image coordinates.
            p.translate(1, 8);
            drawEraser(p, 1.0, true);
            p.resetTransform();
            p.setPen(QPen(Qt::black, 1));
            // The two lines cross at (7.5, 18.5), the centre of pixel (7, 18). cursorForView
            // passes that pixel as the hot spot, so the two must change together.
            p.drawLine(QPointF(7.5, 15.5), QPointF(7.5, 20.5));
            p.drawLine(QPointF(5, 18.5), QPointF(10, 18.5));
        });
        return true;
    }();
    (void)registered;
}

QImage paletteImage(bool magic)
{
    registerEraserImages();
    // Each copied once per process.
    static const QImage plain = UmbraImages::imageNamed(QStringLiteral("Eraser")).copy();
    static const QImage magical = UmbraImages::imageNamed(QStringLiteral("MagicEraser")).copy();
    return magic ? magical : plain;
}

QImage smallIcon(const QImage& icon) { return icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation); }

} // namespace

ZVEraserTool::ZVEraserTool()
{
    // iconForAnimation and cursorForView look the images up by name without registering them, so
    // this has to come first.
    registerEraserImages();
    m_opacitySlider = ZVBlendOpacityControls::newOptionSlider(0, 100, 100);
    m_opacitySlider->setAction([this](QWidget*) { opacitySliderAction(); });
    m_opacityField = ZVBlendOpacityControls::newValueField();
    opacitySliderAction();
}

// The slider and field start without a parent and move into the options page once it is built.
// From then on the page deletes them; only controls that never got a parent are deleted here.
ZVEraserTool::~ZVEraserTool()
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_opacitySlider, m_opacityField})
        if (control && !control->parent())
            delete control;
}

void ZVEraserTool::installInToolsController()
{
    ZVToolsController::setToolMaker(staticClassName, [](ZVToolsController& controller) {
        auto tool = std::make_unique<ZVEraserTool>();
        // The controller must be set before awakeFromNib: restoring a saved magic mode runs
        // toolModeChanged, which needs it to change the palette cell's image.
        tool->setToolsController(&controller);
        tool->awakeFromNib();
        return tool;
    });
}

void ZVEraserTool::awakeFromNib()
{
    loadSettingsFromPreferences();
    // Only a stored true needs action; otherwise the tool keeps its current mode and nothing is
    // written back.
    if (platform::UserDefaults::standardUserDefaults().boolForKey(optionKey(isMagicName)))
        setMagickEraser(true);
    opacitySliderAction();
}

QString ZVEraserTool::undoString() { return ZVLocalizedString("Erase"); }

QImage ZVEraserTool::iconForAnimation()
{
    return UmbraImages::imageNamed(m_magic ? QStringLiteral("MagicEraserBig") : QStringLiteral("EraserBig"));
}

QCursor ZVEraserTool::cursorForView(ZVView& view)
{
    if (!m_magic)
        return ZVPaintTool::cursorForView(view);
    // Built at the first magic cursor request and shared afterwards by all instances of the tool.
    static const QCursor cursor =
        ZVCursorExtensions::cursorWithImage(QStringLiteral("MagicEraserCursor"), QPoint(7, 18));
    return cursor;
}

bool ZVEraserTool::supportsCanvasEditing() { return !m_magic && ZVCoreImagePaintTool::supportsCanvasEditing(); }

// Options.

QWidget* ZVEraserTool::makeOptionsView()
{
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    page->setMinimumHeight(70);
    // The matrix opens on the current mode. Its callback sets the flag directly, since the user
    // has already picked the cell; setMagickEraser is the route for changes made in code, which
    // must select the cell as well.
    m_toolModeMatrix = ZVSelectionTool::makeToolModeMatrix(page, paletteImage(false), paletteImage(true), m_magic ? 1 : 0,
                                                           [this](int tag) {
                                                               m_magic = tag == 1;
                                                               toolModeChanged();
                                                           });
    m_eraseModeContainer = new QWidget(page);
    m_eraseModeContainer->setObjectName(QStringLiteral("eraseModeContainer"));
    // The brush and pencil tools are temporaries, made only to borrow their icons.
    m_eraseModeMatrix = ZVSelectionTool::makeToolModeMatrix(
        m_eraseModeContainer, smallIcon(ZVBrushTool().iconForAnimation()), smallIcon(ZVPencilTool().iconForAnimation()),
        m_pencil ? 1 : 0, [this](int tag) {
            m_pencil = tag == 1;
            pencilBrushModeChanged();
        });
    m_eraseModeMatrix->setObjectName(QStringLiteral("eraseModeMatrix"));
    m_eraseModeMatrix->move(0, 0);
    m_eraseModeContainer->setGeometry(QRect(QPoint(68, 10), m_eraseModeMatrix->sizeHint()));
    m_eraseModeContainer->setVisible(!m_magic);

    auto* opacityRow = new QWidget(page);
    auto* layout = new QHBoxLayout(opacityRow);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the controls to this layout makes the row their parent, which is what the destructor
    // tests for.
    layout->addWidget(m_opacitySlider, 1);
    layout->addWidget(m_opacityField);
    opacityRow->setGeometry(10, 36, 220, 24);
    return page;
}

void ZVEraserTool::opacitySliderAction()
{
    if (m_opacitySlider && m_opacityField)
        m_opacityField->setText(QString::asprintf("%d%%", int(m_opacitySlider->doubleValue())));
}

// A value that is missing or not a number leaves the current setting alone. Each conversion sets
// isNumber anew, so a bad mode does not stop the opacity from loading. Mode 1 selects the pencil;
// any other number selects the brush.
void ZVEraserTool::loadSettingsFromPreferences()
{
    bool isNumber = false;
    const int mode = optionValue(modeName).toInt(&isNumber);
    if (isNumber)
        setPencilMode(mode == 1);
    const double opacity = optionValue(opacityName).toDouble(&isNumber);
    if (isNumber && m_opacitySlider)
        m_opacitySlider->setDoubleValue(opacity);
    opacitySliderAction();
}

// The magic flag is not written here, because toolModeChanged stores it at every switch.
void ZVEraserTool::saveSettingsToPreferences()
{
    setOptionValue(m_pencil ? 1 : 0, modeName);
    if (m_opacitySlider)
        setOptionValue(m_opacitySlider->floatValue(), opacityName);
}

// Modes.

void ZVEraserTool::setMagickEraser(bool magic)
{
    m_magic = magic;
    // The matrix exists only once the options view has been made; until then the flag alone
    // carries the mode, and makeOptionsView reads it.
    if (m_toolModeMatrix)
        m_toolModeMatrix->selectCellWithTag(magic ? 1 : 0);
    toolModeChanged();
}

// Expects m_magic to be set already and brings everything that depends on it into line: the stored
// preference, the palette cell, the brush and pencil choice, the animation image and the cursor.
// The options view, controller and main view may each be absent.
void ZVEraserTool::toolModeChanged()
{
    platform::UserDefaults::standardUserDefaults().setBool(m_magic, optionKey(isMagicName));
    ZVToolsController* controller = toolsController();
    if (controller)
        controller->changeToolsMatrixCellImageOfTag(ZVToolsController::tagFromToolClass(className()),
                                                    paletteImage(m_magic));
    if (m_eraseModeContainer)
        m_eraseModeContainer->setVisible(!m_magic);
    // The animation view belongs to the selected tool, so a mode change made while another tool is
    // active must not replace its image.
    if (controller && controller->selectedTool() == this)
        controller->setAnimationViewToImage(iconForAnimation());
    if (ZVView* view = currentMainView())
        view->updateCursor();
}

void ZVEraserTool::setPencilMode(bool pencil)
{
    m_pencil = pencil;
    if (m_eraseModeMatrix)
        m_eraseModeMatrix->selectCellWithTag(pencil ? 1 : 0);
    pencilBrushModeChanged();
}

void ZVEraserTool::pencilBrushModeChanged()
{
    if (ZVView* view = currentMainView())
        view->updateCursor();
}

// Hooks.

int ZVEraserTool::opacity()
{
    ZV_ASSERT(ZVMagicFillPress::isMainThread(), "The eraser's opacity is read on the main thread only");
    // Truncated to a whole percentage, as the field shows it: 49.8 is used as 49. Without a slider
    // the eraser works at full strength.
    return m_opacitySlider ? int(m_opacitySlider->doubleValue()) : 100;
}

bool ZVEraserTool::canPaintOnLayer(const std::shared_ptr<IMBitmapLayer>& layer)
{
    // Erasing lowers alpha, which a transparency-preserving layer forbids, so such a layer is
    // refused before the base class is asked.
    return layer && !layer->preserveTransparency() && ZVCoreImagePaintTool::canPaintOnLayer(layer);
}

void ZVEraserTool::setupLayerEditor(ZVLayerEditor& editor)
{
    // The layer's own setting would keep the alpha the eraser takes.
    editor.setPreserveTransparencyMode(2);
}

std::shared_ptr<ci::Filter> ZVEraserTool::blendFilter()
{
    // The class is registered before each lookup, since the filter is found by name.
    ci::registerFilterClass<ZVBlendEraserFilter>();
    return ci::Filter::filterWithName(QStringLiteral("ZVBlendEraserFilter"));
}

// Without a layer there is nothing to return. Without a brush image or a filter, the layer comes
// back unchanged, so a failure erases nothing.
ci::Image ZVEraserTool::blendedBrushImage(const ci::Image& brushImage, const ci::Image& layerImage)
{
    if (!layerImage)
        return {};
    if (!brushImage)
        return layerImage;
    const std::shared_ptr<ci::Filter> filter = blendFilter();
    if (!filter)
        return layerImage;
    filter->setValue(brushImage, QStringLiteral("inputImage"));
    // The roles matter: the brush is the input and the layer the background it is taken from.
    filter->setValue(layerImage, QStringLiteral("inputBackgroundImage"));
    return filter->outputImage();
}

// Follows the same fallbacks as blendedBrushImage, with the fill's result in the brush's place. It
// uses its arguments alone, so the editor's callback can run it without the tool.
ci::Image ZVEraserTool::blendMagickEraserOfEditor(const ci::Image& originalImage, const ci::Image& editorImage)
{
    if (!originalImage)
        return {};
    if (!editorImage)
        return originalImage;
    ci::registerFilterClass<ZVMagickEraserFilter>();
    const std::shared_ptr<ci::Filter> filter = ci::Filter::filterWithName(QStringLiteral("ZVMagickEraserFilter"));
    if (!filter)
        return originalImage;
    filter->setValue(editorImage, QStringLiteral("inputImage"));
    filter->setValue(originalImage, QStringLiteral("inputBackgroundImage"));
    return filter->outputImage();
}

// Called through the callback given to m_press.begin, with the press's opacity and zoom. It gives
// the result layer the filter that turns the fill into an image, and puts the opacity on the layer
// itself, not into the colour.
void ZVEraserTool::prepareFilledLayer(IMBitmapLayer& result, int tolerance, int opacity, float zoom)
{
    ZV_ASSERT(ZVMagicFillPress::isMainThread(), "A fill result is dressed on the main thread only");
    // A tolerance of 254 still takes the AA filter; from 255 upward the plain fill filter is used.
    std::shared_ptr<ci::Filter> filter =
        tolerance >= 255 ? ZVPaintBucketFillFilter::filterWithName() : ZVPaintBucketAAFilter::filterWithName();
    filter->setValue(double(ZVFloodFill::magickLODValueFromZoom(zoom)), "inputZoom");
    filter->setValue(ci::Color::black(), "inputColor");
    auto editor = ZVLayerEditor::layerEditorWithFilter(filter, 0);
    editor->setSelectionRenderMode(2);
    result.setLayerEditor(editor);
    if (const auto& holder = result.layerPixelsHolder())
        holder->turnOnCacheHintFlag(ZVLayerPixelsHolder::kCacheHintDoNotWidenArea);
    result.setOpacity(opacity);
}

// Events.

void ZVEraserTool::mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    // Cleared before anything else, so a press that stops early cannot leave an earlier press's
    // permission standing.
    m_canMagickEraserProcess = false;
    if (!m_magic) {
        ZVCoreImagePaintTool::mouseDownAt(point, modifiers, event, view);
        return;
    }
    // Set before the layer is looked for. If none is found, the drag and release are still treated
    // as magic and ignored, and do not reach the base class without a matching mouse down.
    m_wasMagickEraser = true;
    const std::shared_ptr<IMBitmapLayer> layer =
        ZVMagicFillPress::layerForPress(*this, view, m_opacitySlider ? m_opacitySlider->doubleValue() : 100);
    if (!layer)
        return;
    IMMagickWand* model = view.windowController()->magickWand();
    // Read once here, so fills made later in the same press keep this opacity even if the slider
    // moves.
    const int pressOpacity = opacity();
    m_canMagickEraserProcess = true;

    const platform::Size size = view.baseSize();
    // On an 800 x 600 canvas, a 400 x 300 layer at (-50, 100) gives a fill rectangle of (0, 100,
    // 350, 300).
    platform::Rect fillRect = platform::intersectionRect({0, 0, size.width, size.height}, layer->layerRect());
    auto editor = ZVLayerEditor::layerEditorWithFilter(nullptr, 0);
    editor->setClippingMode(ZVLayerEditor::kClipToLayer);
    IMSelectionServices* selection = model->selectionController();
    if (selection && selection->hasSelection()) {
        // A selection replaces the layer's rectangle here, and the editor's clip mode accounts for
        // the layer. A selection of (700, 500, 200, 200) on the same canvas becomes (700, 500,
        // 100, 100).
        fillRect = platform::intersectionRect(selection->selectionRectInViewCoordinates(),
                                              {0, 0, size.width, size.height});
        editor->setSelectionLayer(selection->selectionLayer());
    }
    // The blend is a pure function of its images: no tool state is held.
    const ZVLayerEditor::Object target(static_cast<void*>(this), [](void*) {});
    editor->setBlendingSelector(
        [](const ZVLayerEditor::Pointer&, const ci::Image& original, const ci::Image& editorImage, const ci::Image&) {
            return blendMagickEraserOfEditor(original, editorImage);
        },
        target);
    const float zoom = view.zoom();
    // The callback captures plain values and calls a static function, so it does not depend on the
    // tool's state when it runs.
    m_press.begin(view, point, event.screenLocation, layer, editor, fillRect,
                  [pressOpacity, zoom](IMBitmapLayer& result, int tolerance) {
                      prepareFilledLayer(result, tolerance, pressOpacity, zoom);
                  });
}

void ZVEraserTool::mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    // Tests the latched flag, not m_magic, so switching modes during a drag cannot move the
    // gesture to the other path.
    if (!m_wasMagickEraser) {
        ZVCoreImagePaintTool::mouseDraggedTo(point, modifiers, event, view);
        return;
    }
    if (m_canMagickEraserProcess)
        m_press.drag(point, event.screenLocation, view);
}

void ZVEraserTool::mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (m_wasMagickEraser) {
        // Only a press that found a layer has begun anything to end; otherwise the release just
        // clears the flags.
        if (m_canMagickEraserProcess)
            m_press.end(ZVLocalizedString("Eraser"));
        m_canMagickEraserProcess = false;
    } else {
        ZVCoreImagePaintTool::mouseUpAt(point, modifiers, event, view);
    }
    // Cleared on both paths, so the next press chooses its route afresh.
    m_wasMagickEraser = false;
}
