// ZVMoveTool: its cursors and images, the options page with the Command
// key's inversion of auto-select, and the canvas's menu of layers.

#include "transform/ZVMoveTool.h"

#include "controls/UmbraCheckBoxCell.h"
#include "controls/UmbraImages.h"
#include "controls/ZVPlatformButton.h"
#include "document/ZVDocument.h"
#include "layers_palette/ZVLayerThumbnailCell.h"
#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVLayersOutlineView.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "tools/ZVCursors.h"
#include "tools/ZVSelectionController.h"
#include "transform/ZVTransformController.h"
#include "transform/ZVTransformCursors.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVGuidesCursors.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>

#include <algorithm>
#include <cmath>

namespace {

// The badges and the large icon are stroked in wide white first and narrower black on top, so they
// stay visible over both dark and light pixels.
const QColor kInk(0, 0, 0);
const QColor kHalo(255, 255, 255);

// The pointer arrow with a badge at its lower right: a dashed square (the
// selected pixels) or a plus (a copy). The arrow ("TransformPointerNew",
// tip at 1, 1) is placed with its tip on the cursor's hot spot.
QImage pointerWithBadge(QPoint hotSpot, const std::function<void(QPainter&)>& badge)
{
    // Must come before the lookup by name on the next line.
    registerTransformImages();
    const QImage arrow = UmbraImages::imageNamed(QStringLiteral("TransformPointerNew"));
    QImage image(19, 19, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Subtracting the tip's place in the arrow puts the tip on the hot spot: for (3, 1) the arrow
    // is drawn at (2, 0) and its tip lands on (3, 1).
    p.drawImage(hotSpot - QPoint(1, 1), arrow);
    p.setRenderHint(QPainter::Antialiasing);
    badge(p);
    return image;
}

void drawPixelsBadge(QPainter& p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kHalo, 3));
    // Half-pixel coordinates let a one-pixel pen fill whole pixels. The solid white line also
    // shows in the gaps between the black dashes; its outer edge, 17.5 + 1.5 = 19, just fits the
    // image.
    p.drawRect(QRectF(10.5, 10.5, 7, 7));
    p.setPen(QPen(kInk, 1, Qt::DashLine));
    p.drawRect(QRectF(10.5, 10.5, 7, 7));
}

void drawDuplicateBadge(QPainter& p)
{
    QPainterPath plus;
    plus.moveTo(14.5, 10.5), plus.lineTo(14.5, 18.5);
    plus.moveTo(10.5, 14.5), plus.lineTo(18.5, 14.5);
    p.setBrush(Qt::NoBrush);
    // Square caps carry the white past the black at the ends by as much as at the sides, (4 - 2) /
    // 2 = 1 pixel, as far as the image reaches.
    p.setPen(QPen(kHalo, 4, Qt::SolidLine, Qt::SquareCap));
    p.drawPath(plus);
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::SquareCap));
    p.drawPath(plus);
}

// The tool's large icon: a four-way arrow.
void drawMoveBig(QPainter& p, const QSize& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(s.width() / 2.0, s.height() / 2.0);
    // Sizes follow the icon's width: at 48 the arm is about 18.2 and the head 6.7, so each tip
    // lies about 20.9 from the centre and leaves some 3 pixels for the white edge.
    const double arm = s.width() * 0.38;
    const double head = s.width() * 0.14;
    QPainterPath cross;
    cross.moveTo(c.x() - arm, c.y()), cross.lineTo(c.x() + arm, c.y());
    cross.moveTo(c.x(), c.y() - arm), cross.lineTo(c.x(), c.y() + arm);
    QPainterPath heads;
    for (int k = 0; k < 4; ++k) {
        // Quarter turns give right, down, left and up, as y grows downward. The head's two back
        // corners are found from the tip by stepping back along the direction and out along its
        // perpendicular.
        const double a = k * M_PI / 2;
        const QPointF dir(std::cos(a), std::sin(a));
        const QPointF side(-dir.y(), dir.x());
        const QPointF tip = c + (arm + head * 0.4) * dir;
        heads.moveTo(tip);
        heads.lineTo(tip - head * dir + head * 0.8 * side);
        heads.lineTo(tip - head * dir - head * 0.8 * side);
        heads.closeSubpath();
    }
    // All the white goes down before any black; otherwise the heads' halo would cover the ends of
    // the black shaft.
    p.setPen(QPen(kHalo, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cross);
    p.setBrush(kHalo);
    p.setPen(QPen(kHalo, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(heads);
    p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cross);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(heads);
}

void registerMoveToolImages()
{
    // The static's initialiser runs on the first call only, so the cursors and the icon can each
    // call this without registering the images twice.
    static const bool registered = [] {
        UmbraImages::registerImage(QStringLiteral("MovePixels"), {19, 19},
                                   [](QPainter& p, const QSize&) { p.drawImage(0, 0, pointerWithBadge({3, 1}, drawPixelsBadge)); });
        UmbraImages::registerImage(QStringLiteral("MoveDuplicate"), {19, 19}, [](QPainter& p, const QSize&) {
            p.drawImage(0, 0, pointerWithBadge({1, 1}, drawDuplicateBadge));
        });
        UmbraImages::registerImage(QStringLiteral("MoveBig"), {48, 48}, drawMoveBig);
        return true;
    }();
    (void)registered;
}

// Menu icons keep the size they were drawn at.
class MenuIconStyle : public QProxyStyle {
public:
    explicit MenuIconStyle(int iconSize) : m_iconSize(iconSize) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // QMenu takes its icon size from this metric; without the override the larger thumbnails
        // would be scaled down to the base style's small size. Other metrics pass through.
        if (metric == PM_SmallIconSize)
            return m_iconSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_iconSize;
};

// The shape's shadow: its alpha in black at 80 %, blurred over about 3 pixels.
QImage shadowOf(const QImage& shape)
{
    constexpr int radius = 3;
    // The margin leaves room for the blur, whose two passes spread the alpha by two pixels, less
    // than the radius of 3. A shape 40 wide gives a shadow image 46 wide.
    const int w = shape.width() + 2 * radius;
    const int h = shape.height() + 2 * radius;
    std::vector<float> alpha(std::size_t(w) * h, 0.0f);
    for (int y = 0; y < shape.height(); ++y)
        for (int x = 0; x < shape.width(); ++x)
            alpha[std::size_t(y + radius) * w + (x + radius)] = qAlpha(shape.pixel(x, y)) / 255.0f * 0.8f;
    // Two box passes each way come close to a soft blur.
    std::vector<float> scratch(alpha.size());
    // Each pass averages three neighbours along the rows into the scratch buffer, then along the
    // columns back into alpha. The second buffer is needed because averaging in place would mix in
    // values already blurred. Along one axis a lone 0.9 becomes 0.3, 0.3, 0.3 and then 0.1, 0.2,
    // 0.3, 0.2, 0.1.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int k = -1; k <= 1; ++k)
                    sum += alpha[std::size_t(y) * w + std::clamp(x + k, 0, w - 1)];
                scratch[std::size_t(y) * w + x] = sum / 3;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int k = -1; k <= 1; ++k)
                    sum += scratch[std::size_t(std::clamp(y + k, 0, h - 1)) * w + x];
                alpha[std::size_t(y) * w + x] = sum / 3;
            }
    }
    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    // Black with any alpha is already a valid premultiplied pixel, so only the alpha is scaled:
    // 0.8 becomes 204.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            shadow.setPixel(x, y, qRgba(0, 0, 0, int(std::lround(alpha[std::size_t(y) * w + x] * 255))));
    return shadow;
}

// The -3 takes back the margin shadowOf adds and must change with its radius. With the shape at
// (3, 3) the shadow image goes to (0, 1).
void drawUnderShadow(QPainter& p, const QImage& shape, QPointF at)
{
    // The shadow falls one pixel below.
    p.drawImage(at + QPointF(-3, -3 + 1), shadowOf(shape));
    p.drawImage(at, shape);
}

// Pixels that each level of nesting moves a menu picture to the right.
constexpr int kIndentationStep = 12;

} // namespace

// Cursors and the icon.

const QCursor& ZVMoveTool::moveCursor() { return TransformCursors::transformCursor_Move(); }

const QCursor& ZVMoveTool::selectionCutCursor()
{
    // Made on the first call and kept, so later calls return the same cursor. Its hot spot must
    // equal the point given to pointerWithBadge for this image, or presses would land beside the
    // arrow's tip.
    static const QCursor cursor = [] {
        registerMoveToolImages();
        return ZVCursorExtensions::cursorWithImage(QStringLiteral("MovePixels"), {3, 1});
    }();
    return cursor;
}

const QCursor& ZVMoveTool::duplicateCursor()
{
    static const QCursor cursor = [] {
        registerMoveToolImages();
        return ZVCursorExtensions::cursorWithImage(QStringLiteral("MoveDuplicate"), {1, 1});
    }();
    return cursor;
}

QImage ZVMoveTool::iconForAnimation()
{
    registerMoveToolImages();
    return UmbraImages::imageNamed(QStringLiteral("MoveBig"));
}

QCursor ZVMoveTool::cursorForView(ZVView& view)
{
    // Uses the pointer's position now, not that of an event. Both forms are stored before the
    // cursor is asked for, because cursorForState reads them: the zoomed point to find guides, the
    // base point to test the selection.
    const platform::Point point = view.viewPointFromWidgetPoint(view.mapFromGlobal(QCursor::pos()));
    m_zoomedLastCursorPoint = point;
    m_lastCursorPoint = view.basePointFromPoint(point);
    return cursor();
}

// The first match wins: the guide being dragged, a guide under the pointer, Option's copy, the cut
// inside a selection, then the plain move. The state argument plays no part.
QCursor ZVMoveTool::cursorForState(int)
{
    const ZVView* view = currentMainView();
    const bool mouseDown = view && view->mouseDownSentToTool();
    const GuidesActionContext& guides = guidesActionContext();
    if (isMovingGuide() && mouseDown && hasGuideBeingDragged()) {
        const bool vertical = guides.guideToBeMoved.value(guideOrientationKey).toLongLong() != 0;
        if (guides.shouldRemoveGuide)
            return vertical ? ZVGuidesCursors::guidesVerticalRemoveCursor()
                            : ZVGuidesCursors::guidesHorizontalRemoveCursor();
        return vertical ? ZVGuidesCursors::guidesVerticalCursor() : ZVGuidesCursors::guidesHorizontalCursor();
    }
    QVariantMap guide;
    // Guides are not looked for while the button is down, so dragging layers across a guide does
    // not change the cursor.
    if (view && !mouseDown
        && isGuideUnderPoint({m_zoomedLastCursorPoint.x, view->frame().size.height - m_zoomedLastCursorPoint.y},
                             *view, &guide))
        return guide.value(guideOrientationKey).toLongLong() == 0 ? ZVGuidesCursors::guidesHorizontalCursor()
                                                                   : ZVGuidesCursors::guidesVerticalCursor();
    // No event is passed in, so the keyboard is asked directly for the keys held now.
    const quint32 flags = platform::KeyCodes::modifierFlagsFromQt(QGuiApplication::queryKeyboardModifiers());
    if ((flags & ZVModifiers::option) && !mouseDown)
        return duplicateCursor();
    const ZVSelectionController* selection = this->selection();
    const ZVLayersController* layers = layersController();
    // The cut cursor needs exactly one layer selected for editing; with none or several, the move
    // cursor shows even inside the selection.
    if (selection && selection->containsPoint(m_lastCursorPoint) && layers
        && layers->selectedLayersForEditing().size() == 1)
        return selectionCutCursor();
    return moveCursor();
}

// Options.

QWidget* ZVMoveTool::makeOptionsView()
{
    // Created without a parent, so the caller owns the page. The boxes belong to the page, and the
    // members pointing to them turn null when it is destroyed, which is why the other methods test
    // them first.
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    page->setMinimumHeight(50);
    const auto checkBox = [page](const QString& name, const QString& title, int y) {
        auto* box = new ZVPlatformButton(page);
        box->setObjectName(name);
        box->setCell(std::make_unique<UmbraCheckBoxCell>(title));
        box->setButtonType(ZVSwitchButton);
        box->setGeometry(8, y, 240, 18);
        return box;
    };
    m_autoSelectedLayer = checkBox(QStringLiteral("autoSelectLayers"), ZVLocalizedString("Auto-select layer"), 4);
    m_autoSelectedLayer->setState(m_selectModeState == 1 ? ZVOnState : ZVOffState);
    m_autoSelectedLayer->setAction([this](QWidget*) { autoSelectChanged(); });
    m_moveToolShowTransformControlsButton =
        checkBox(QStringLiteral("showTransformControls"), ZVLocalizedString("Show transform controls"), 26);
    m_moveToolShowTransformControlsButton->setState(needToShowTransformControls() ? ZVOnState : ZVOffState);
    m_moveToolShowTransformControlsButton->setAction([this](QWidget*) { moveTool_showTransformControlsAction(); });
    return page;
}

// Without a check box this sets the mode to 0, so callers that may run before the options page
// exists must test for the box first.
void ZVMoveTool::autoSelectChanged()
{
    m_selectModeState = m_autoSelectedLayer && m_autoSelectedLayer->state() == ZVOnState ? 1 : 0;
}

bool ZVMoveTool::needToShowTransformControls()
{
    // Read from the defaults at each call; the check box only displays this value.
    return platform::UserDefaults::standardUserDefaults().boolForKey(showTransformControlsKey);
}

void ZVMoveTool::moveTool_showTransformControlsAction()
{
    const bool on = m_moveToolShowTransformControlsButton && m_moveToolShowTransformControlsButton->state() == ZVOnState;
    // Stored before the documents are updated, so that needToShowTransformControls already gives
    // the new answer during the update.
    platform::UserDefaults::standardUserDefaults().setBool(on, showTransformControlsKey);
    ZVTransformController::setupMoveToolTransformControlsOperationForAllDocuments();
}

void ZVMoveTool::loadSettingsFromPreferences()
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // With nothing stored, the mode and the check box keep their present state.
    if (defaults.hasValueForKey(autoSelectLayersKey)) {
        bool on = defaults.integerForKey(autoSelectLayersKey) != 0;
        // The stored value is the one without Command. If the inversion is in force, the box must
        // show the opposite, as fixAutoselectLayer will flip it again later: stored 1 shows as off
        // now and as on once Command is released.
        if (m_hadCommandDown)
            on = !on;
        m_selectModeState = on ? 1 : 0;
        if (m_autoSelectedLayer)
            m_autoSelectedLayer->setState(on ? ZVOnState : ZVOffState);
    }
    if (m_moveToolShowTransformControlsButton)
        m_moveToolShowTransformControlsButton->setState(needToShowTransformControls() ? ZVOnState : ZVOffState);
}

void ZVMoveTool::saveSettingsToPreferences()
{
    // The check box takes precedence over the mode when it exists. A temporary inversion by
    // Command is taken out before saving, so it never becomes the user's setting.
    bool on = m_autoSelectedLayer ? m_autoSelectedLayer->state() == ZVOnState : m_selectModeState == 1;
    if (m_hadCommandDown)
        on = !on;
    platform::UserDefaults::standardUserDefaults().setInteger(on ? 1 : 0, autoSelectLayersKey);
}

// With a check box only the box is flipped, and the callers then bring the mode in line through
// autoSelectChanged; without one the mode itself is flipped.
void ZVMoveTool::invertAutoSelectCheckbox()
{
    if (m_autoSelectedLayer)
        m_autoSelectedLayer->setState(m_autoSelectedLayer->state() == ZVOnState ? ZVOffState : ZVOnState);
    else
        m_selectModeState = m_selectModeState == 1 ? 0 : 1;
}

void ZVMoveTool::applyCommandInversion(quint32 flags)
{
    // Command released, or told to be ignored, ends any inversion still in force.
    if (!(flags & ZVModifiers::command) || m_ignoreCommandKeyModifier) {
        fixAutoselectLayer();
        return;
    }
    // Flips on the first call with Command down only, as the method may be called again while the
    // key is held. From off: the first call turns it on, a second leaves it on, and the release
    // turns it off.
    if (!m_hadCommandDown)
        invertAutoSelectCheckbox();
    m_hadCommandDown = true;
    if (m_autoSelectedLayer)
        autoSelectChanged();
}

void ZVMoveTool::fixAutoselectLayer()
{
    // Only an inversion in force is undone, so extra calls change nothing.
    if (!m_hadCommandDown)
        return;
    invertAutoSelectCheckbox();
    m_hadCommandDown = false;
    if (m_autoSelectedLayer)
        autoSelectChanged();
}

// The menu of the layers under the pointer.

QImage ZVMoveTool::contextualMenuImageForLayer(const IMBaseLayer& layer, int indentationLevel) const
{
    IMMagickWand* model = magickWand();
    if (!model)
        return {};
    const platform::Size thumbnailSize = model->thumbnailSize();
    const int tw = int(thumbnailSize.width);
    const int th = int(thumbnailSize.height);
    const int indent = std::max(0, indentationLevel) * kIndentationStep;
    // The 6 leaves 3 pixels on each side for the shadow: a 40 by 30 thumbnail at level 2 gets an
    // image 40 + 6 + 24 = 70 wide and 36 high.
    QImage image(tw + 6 + indent, th + 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Shifts all the drawing that follows, so the coordinates below leave the indentation out.
    p.translate(indent, 0);
    const QRect area(3, 3, tw, th);
    QImage thumbnail;
    platform::Point offset;
    if (const ZVThumbnailImage::Pointer picture =
            const_cast<IMBaseLayer&>(layer).thumbnailWithImageSize(model->imageSize(), nullptr)) {
        thumbnail = picture->image();
        offset = picture->offset();
    }
    const QPointF at(area.x() + (offset.x != 0 ? std::round(offset.x * tw / 40.0) : 0),
                     area.y() + (offset.y != 0 ? std::round(offset.y * th / 40.0) : 0));
    // An ordinary layer is drawn over the background tile, which casts the shadow; a group has no
    // tile, and its own thumbnail casts it.
    if (!layer.isGroupLayer()) {
        const QImage background = ZVLayerThumbnailCell::thumbnailBackground();
        // The block only lends its shape to the shadow and is then covered by the background.
        QImage block(std::min(tw, background.width()), std::min(th, background.height()),
                     QImage::Format_ARGB32_Premultiplied);
        block.fill(kInk);
        drawUnderShadow(p, block, area.topLeft());
        p.drawImage(area.topLeft(), background);
        // Set after the shadow, which has to fall outside this area; from here on the thumbnail
        // cannot spill over the tile's edges.
        p.setClipRect(area);
        if (!thumbnail.isNull())
            p.drawImage(at, thumbnail);
    } else if (!thumbnail.isNull()) {
        drawUnderShadow(p, thumbnail, at);
    }
    return image;
}

QMenu* ZVMoveTool::contextualMenuForView(ZVView& view)
{
    IMMagickWand* model = magickWand();
    if (!model)
        return nullptr;
    const QPoint widgetPoint = view.mapFromGlobal(QCursor::pos());
    const platform::Point point = view.viewPointFromWidgetPoint(widgetPoint);
    // Held by a unique pointer so that the early null returns free it; a returned menu has no
    // parent and passes to the caller.
    auto menu = std::make_unique<QMenu>();
    QVariantMap guide;
    if (isGuideUnderPoint({point.x, view.frame().size.height - point.y}, view, &guide)) {
        if (auto* controller = dynamic_cast<ZVDrawWindowController*>(view.windowController())) {
            // A guarded pointer, as the window may go away before the item is chosen.
            QPointer<ZVDrawWindowController> target = controller;
            QObject::connect(menu->addAction(ZVLocalizedString("New Guide...")), &QAction::triggered, menu.get(),
                             [target] {
                                 if (target)
                                     target->showNewGuideSheet();
                             });
        }
        ZVDocument* document = dynamic_cast<ZVDocument*>(view.windowController() ? view.windowController()->document()
                                                                                 : nullptr);
        QObject::connect(menu->addAction(ZVLocalizedString("Remove Guide")), &QAction::triggered, menu.get(),
                         [this, document, guide] { _menuRemoveGuide(document, guide); });
        // Beyond the canvas widget there are no layers to list, so the menu has the guide's items
        // alone, or there is no menu at all.
        if (!view.rect().contains(widgetPoint))
            return menu.release();
        menu->addSeparator();
    } else if (!view.rect().contains(widgetPoint)) {
        return nullptr;
    }
    const platform::Point base = view.basePointFromPoint(point);
    // The model is asked with y from the top: on a canvas 400 high, base y 100 becomes 300.
    const LayerList layers =
        model->layersAtPoint({base.x, view.baseSize().height - base.y}, autoSelectOpacityThreshold);
    if (layers.empty() && guide.isEmpty())
        return nullptr;
    // A menu has one icon size, so it grows to the longest side among the pictures and never falls
    // below 16.
    int iconSize = 16;
    for (const LayerPointer& layer : layers) {
        // Child levels 0 and 1 both get no indentation; level 3 becomes 2 and moves the picture 24
        // pixels.
        const int level = std::max(0, int(layer->childLevel()) - 1);
        const QImage image = contextualMenuImageForLayer(*layer, level);
        iconSize = std::max({iconSize, image.width(), image.height()});
        QAction* item = menu->addAction(QIcon(QPixmap::fromImage(image)), layer->name());
        item->setData(layer->uniqueID());
        // Held weakly so that the open menu does not keep a deleted layer alive; choosing such an
        // item does nothing.
        std::weak_ptr<IMBaseLayer> weak = layer;
        QObject::connect(item, &QAction::triggered, menu.get(), [this, weak] {
            if (const LayerPointer chosen = weak.lock())
                _contextualAction(chosen);
        });
    }
    // Made after the loop because it needs the final icon size. QWidget::setStyle takes no
    // ownership, so the menu is made the parent and deletes the style with itself.
    auto* style = new MenuIconStyle(iconSize);
    style->setParent(menu.get());
    menu->setStyle(style);
    return menu.release();
}

void ZVMoveTool::_contextualAction(const LayerPointer& layer)
{
    ZVLayersController* layers = layersController();
    if (!layer || !layers)
        return;
    if (ZVLayersOutlineView* outline = layers->layersOutlineView()) {
        // Opens each group around the layer, from the inside out, before the selection is made and
        // scrolled to, since a row in a closed group is not shown. The walk stops at the topmost
        // parent, which is not expanded.
        for (auto parent = layer->parentLayer(); parent && parent->parentLayer(); parent = parent->parentLayer())
            outline->expandItem(*parent);
    }
    layers->selectLayers({layer});
    layers->ensureSelectedLayerIsVisibleInTable();
}
