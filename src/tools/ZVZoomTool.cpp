/*
 * Turns presses, drags and option controls into zoom changes of a canvas. A press fixes the
 * direction in m_zoomOp: zooming out happens at once, while zooming in waits for the release,
 * which either steps a level or fits the dragged rectangle. During the drag a timer moves the dash
 * phase and asks for redraws, and the custom drawing paints the band from m_drawRect. The options'
 * slider and buttons work on the current main view instead, through applyToCurrentView.
 * updateZoomSliderWithView carries a view's zoom back to the controls with their signals blocked,
 * so the two directions don't feed each other.
 */
#include "tools/ZVZoomTool.h"

#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"
#include "render/ZVInvertedDrawing.h"
#include "render/ZVView.h"
#include "render/ZVZoomLevels.h"
#include "tools/ZVCursors.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>
#include <cmath>

namespace {

constexpr int kMarchFramesPerSecond = 15;
constexpr int kMarchDurationMilliseconds = 1000;

// The slider's tick nearest to a position (the slider takes tick values only).
int tickForPosition(int position)
{
    // Scales by the last indexes, not the counts, so that both ends meet: position 0 gives tick 0
    // and the last position gives the last tick.
    return int(std::lround(double(position) * (ZVZoomLevels::kSliderTickCount - 1)
                           / double(ZVZoomLevels::kSliderPositionCount - 1)));
}

QSlider* makeZoomSlider()
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, ZVZoomLevels::kSliderTickCount - 1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    return slider;
}

// The negative inset adds a point on each side: a 20 × 20 rectangle at (10, 10) becomes 22 × 22 at
// (9, 9). This covers outline pixels that rounding puts just outside the rectangle.
platform::Rect grownByOnePoint(const platform::Rect& r) { return platform::insetRect(r, -1, -1); }

// The ants of the view's document hold still while the zoom tool drags.
ZVSelectionController* selectionOf(ZVView& view)
{
    IMMagickWand* model = view.magickWand();
    // Null without a model, or when its selection controller is of another type, so callers test
    // the result.
    return model ? dynamic_cast<ZVSelectionController*>(model->selectionController()) : nullptr;
}

} // namespace

ZVZoomTool::ZVZoomTool()
    : m_zoomInCursor(ZVCursorExtensions::cursorWithImage(QStringLiteral("ZoomInCursor"), {10, 8})),
      m_zoomOutCursor(ZVCursorExtensions::cursorWithImage(QStringLiteral("ZoomOutCursor"), {10, 8})),
      m_zoomEndCursor(ZVCursorExtensions::cursorWithImage(QStringLiteral("ZoomEndCursor"), {10, 8}))
{
    // Integer division gives 66 ms a frame.
    m_marchTimer.setInterval(1000 / kMarchFramesPerSecond);
    QObject::connect(&m_marchTimer, &QTimer::timeout, [this] {
        // The band marches in one-second rounds until the release.
        const qint64 elapsed = m_marchClock.elapsed() % kMarchDurationMilliseconds;
        // At 2300 ms the remainder is 300, a progress of 0.3 and so phase 2.
        zoomAnimationProgressChanged(double(elapsed) / kMarchDurationMilliseconds);
    });
    // Text and tick start at 100 percent together, so options built before any canvas is shown
    // agree with each other.
    m_stringZoomValue = ZVZoomLevels::stringZoomValue(1.0f);
    m_sliderTick = tickForPosition(ZVZoomLevels::sliderPositionForZoom(1.0f));
}

ZVZoomTool::~ZVZoomTool() = default;

void ZVZoomTool::_actuallyZoomView(ZVView& view, float value, platform::Point clickPoint,
                                   platform::Point fullscreenPoint)
{
    ZVZoomLevels::sharedInstance()._actuallyZoomView(view, value, clickPoint, fullscreenPoint, this);
}

// A press.

bool ZVZoomTool::_isZoomOutModeWithModifierFlags(quint32 flags) const
{
    // During a zoom-in press the stored direction wins over the live modifiers, so pressing or
    // letting go of option midway changes neither the cursor nor the result. -1 means that no
    // direction is held.
    if (m_zoomOp != -1)
        return m_zoomOp == 1;
    // Option flips the options' mode: zoom-in mode with option zooms out, and zoom-out mode with
    // option zooms in.
    return (m_zoomMode == 1) != bool(flags & ZVModifiers::option);
}

bool ZVZoomTool::isInClickSquare(platform::Point p) const
{
    const double d = kClickSquareHalfSide;
    // The square is half open: for a press at x = 100, 94 is inside and 106 is outside.
    return p.x >= m_startPoint.x - d && p.x < m_startPoint.x + d && p.y >= m_startPoint.y - d
           && p.y < m_startPoint.y + d;
}

platform::Rect ZVZoomTool::rectangleToPoint(platform::Point p) const
{
    // Taking the smaller coordinate as origin and the absolute difference as size lets the drag go
    // in any direction: from (50, 80) to (20, 100) gives origin (20, 80) and size 30 × 20.
    return {{std::round(std::min(m_startPoint.x, p.x)), std::round(std::min(m_startPoint.y, p.y))},
            {std::round(std::abs(p.x - m_startPoint.x)), std::round(std::abs(p.y - m_startPoint.y))}};
}

void ZVZoomTool::mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    m_drawRect = platform::zeroRect;
    m_previousDrawRect = platform::zeroRect;
    m_startPoint = point;
    // Must be set before performZoomWithPoint, which reads it together with m_startPoint.
    m_zoomOp = _isZoomOutModeWithModifierFlags(event.modifierFlags) ? 1 : 0;
    if (ZVSelectionController* selection = selectionOf(view))
        selection->pauseSelectionAnimation();
    if (m_zoomOp == 1) {
        performZoomWithPoint(point, modifiers, event, view);
        // The zoom-out is complete, so the drags and the release of this press find no operation
        // and zoom no further. The selection stays paused until the release.
        m_zoomOp = -1;
    }
}

void ZVZoomTool::mouseDraggedTo(platform::Point point, quint32, const ZVViewEvent&, ZVView& view)
{
    // Inside the click square the band keeps its last shape; it isn't taken away when the pointer
    // comes back.
    if (m_zoomOp != 0 || isInClickSquare(point))
        return;
    if (!m_marchTimer.isActive()) {
        m_marchingView = &view;
        m_marchClock.start();
        m_marchTimer.start();
    }
    const platform::Rect r = platform::intersectionRect(rectangleToPoint(point), view.bounds());
    m_drawRect = r;
    // The union covers the previous band as well as the new one, so that a shrinking band leaves
    // no old outline behind.
    view.setNeedsDisplayInRect(grownByOnePoint(platform::unionRect(m_previousDrawRect, r)));
    m_previousDrawRect = r;
}

void ZVZoomTool::mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    stopMarching();
    // Done for zoom-out presses too, since mouseDownAt paused the selection whatever the
    // direction.
    if (ZVSelectionController* selection = selectionOf(view))
        selection->resumeSelectionAnimation();
    // Cleared before the redraw is asked for, so the next paint has no band. m_previousDrawRect
    // still holds the area to repaint.
    m_drawRect = platform::zeroRect;
    if (m_zoomOp == 0) {
        // A click at the largest zoom has no higher level to go to and is dropped; a dragged
        // rectangle still goes through, as it also moves the visible part.
        const bool clickAtMaximum = view.zoom() == ZVZoomLevels::maximumZoom() && isInClickSquare(point);
        if (!clickAtMaximum) {
            view.setNeedsDisplayInRect(grownByOnePoint(platform::intersectionRect(m_previousDrawRect, view.bounds())));
            performZoomWithPoint(point, modifiers, event, view);
        }
    }
    m_zoomOp = -1;
}

void ZVZoomTool::performZoomWithPoint(platform::Point point, quint32, const ZVViewEvent&, ZVView& view)
{
    m_previousDrawRect = platform::zeroRect;
    const float old = view.zoom();
    const platform::Rect r = platform::intersectionRect(rectangleToPoint(point), view.bounds());
    // A rectangle outside the canvas (or of no width or height inside it)
    // has no zoom ratio: it counts as a click.
    if (isInClickSquare(point) || platform::isEmptyRect(r)) {
        const float value =
            m_zoomOp == 1 ? ZVZoomLevels::closestZoomOutValue(old) : ZVZoomLevels::closestZoomInValue(old);
        _actuallyZoomView(view, value, point, point);
        return;
    }
    ZVViewClipView* clip = view.clipView();
    // Read before the zoom changes, because the ratio compares the rectangle with what is visible
    // at the old zoom.
    const platform::Rect visible = clip ? clip->documentVisibleRect() : view.visibleRect();
    // The smaller ratio keeps the whole rectangle in sight: with 800 × 600 visible, a 200 × 100
    // rectangle gives 4 and 6, so 4 is taken.
    const double ratio = std::min(visible.size.width / r.size.width, visible.size.height / r.size.height);
    float zoom = ZVZoomLevels::_normalizedValue(float(ratio) * old);
    zoom = std::clamp(zoom, ZVZoomLevels::minimumZoom(), ZVZoomLevels::maximumZoom());
    view.setZoom(zoom);
    // The frame has to take its new size before the scroll below, since scrollPointToMiddle
    // compares that size with the clip view.
    view.updateFrameWithNewZoomValue();
    if (clip)
        clip->reflectScrolledClipView();
    // Taken from the zoom really applied, not from the ratio: if the ratio asks for 4 times but
    // the limit allows 2, the rectangle's middle must move by 2 to match the resized canvas.
    const double scale = double(zoom / old);
    scrollPointToMiddle(view, {(r.origin.x + r.size.width / 2) * scale, (r.origin.y + r.size.height / 2) * scale});
}

void ZVZoomTool::scrollPointToMiddle(ZVView& view, platform::Point point)
{
    ZVViewClipView* clip = view.clipView();
    if (!clip)
        return;
    const platform::Rect bounds = clip->bounds();
    const platform::Size canvas = view.frame().size;
    // Half the clip's width to the left of the point puts it in the middle: point 1000 in a clip
    // 800 wide gives 600. A canvas no larger than the clip on an axis gets 0 there. A point near
    // the edge can give a negative origin, which goes through constrainScrollPoint before it is
    // used.
    const platform::Point origin{canvas.width > bounds.size.width ? std::round(point.x - bounds.size.width / 2) : 0.0,
                                 canvas.height > bounds.size.height ? std::round(point.y - bounds.size.height / 2)
                                                                    : 0.0};
    clip->scrollToPoint(clip->constrainScrollPoint(origin));
    clip->setNeedsDisplay();
    clip->reflectScrolledClipView();
}

// The marching rubber band.

void ZVZoomTool::stopMarching()
{
    m_marchTimer.stop();
    m_marchingView = nullptr;
}

void ZVZoomTool::zoomAnimationProgressChanged(double progress)
{
    // Progress 0.5 gives phase 4. Values close to 1 round to 8, which draws the same dashes as 0,
    // so the rounds join without a jump.
    m_animationPhase = int(std::lround(progress * 8));
    // The view the drag began in serves when there is no current main view; the weak pointer reads
    // as null once that view is destroyed.
    if (ZVView* view = currentMainView() ? currentMainView() : m_marchingView.data())
        view->setNeedsDisplay();
}

// The 32-bit pattern supplies the bits that move in from the right, and the shift by 8 drops the
// zeros that follow them. Phase 0 gives 0xF0F0, phase 1 gives 0xE1E1, phase 4 gives 0x0F0F and
// phase 8 gives 0xF0F0 again. It holds for phases 0 to 8; beyond that, zeros would enter the
// result.
quint16 ZVZoomTool::dashPatternForPhase(int phase) { return quint16((0xF0F0F0F0u << phase) >> 8); }

void ZVZoomTool::performCustomViewDrawingWithView(ZVView&, const ZVViewDrawContext& context)
{
    if (!context.painter || m_drawRect == platform::zeroRect)
        return;
    // The outline in the widget's pixels: the rectangle's top-left pixel
    // and its size.
    const QPointF corner = context.viewToWidget.map(QPointF(m_drawRect.origin.x, m_drawRect.origin.y));
    // Adding a half and flooring rounds halves the same way on both sides of zero, so the corner
    // doesn't jump as it crosses the widget's edge.
    const int x = int(std::floor(corner.x() + 0.5)), y = int(std::floor(corner.y() + 0.5));
    const int w = int(std::lround(m_drawRect.size.width)), h = int(std::lround(m_drawRect.size.height));
    // Dashes of four on, four off, moved along by the phase; every drawn
    // pixel inverts what is under it.
    std::vector<QRect> dashes;
    const auto dashed = [&](int length, const auto& pixelAt) {
        for (int i = 0; i < length; ++i) {
            // At phase 1 pixels 0 to 2 and 7 of each eight are drawn, so the dashes move towards
            // the start of the edge as the phase grows.
            if ((i + m_animationPhase) % 8 < 4)
                dashes.push_back(pixelAt(i));
        }
    };
    // The rows leave the corners to the columns: at a width of 10 they cover x + 1 to x + 8. A
    // corner listed twice would be inverted back to what was there.
    dashed(w - 2, [&](int i) { return QRect(x + 1 + i, y, 1, 1); });
    dashed(w - 2, [&](int i) { return QRect(x + 1 + i, y + h - 1, 1, 1); });
    dashed(h, [&](int i) { return QRect(x, y + i, 1, 1); });
    // At a width of 1 the right column is the left one, and a second inversion would undo the
    // first.
    if (w > 1)
        dashed(h, [&](int i) { return QRect(x + w - 1, y + i, 1, 1); });
    ZVInvertedDrawing::invertRects(*context.painter, dashes);
}

// Cursor, menu and palette.

QCursor ZVZoomTool::cursorForState(int state)
{
    switch (state) {
    case ZoomInCursor:
        return m_zoomInCursor;
    case ZoomOutCursor:
        return m_zoomOutCursor;
    case ZoomEndCursor:
        return m_zoomEndCursor;
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

QCursor ZVZoomTool::cursorForView(ZVView& view)
{
    const float zoom = view.zoom();
    // At a limit the end cursor shows that a click has no further level in this direction.
    if (_isZoomOutModeWithModifierFlags(ZVKeyboardState::currentModifierFlags()))
        return cursorForState(zoom == ZVZoomLevels::minimumZoom() ? ZoomEndCursor : ZoomOutCursor);
    return cursorForState(zoom == ZVZoomLevels::maximumZoom() ? ZoomEndCursor : ZoomInCursor);
}

QMenu* ZVZoomTool::fitAndActualPixelsMenu(ZVView& view)
{
    auto* menu = new QMenu;
    // The menu can outlive the view, so the actions hold it weakly and do nothing once it is gone.
    QPointer<ZVView> target = &view;
    menu->addAction(ZVLocalizedString("Fit in Window"), [target] {
        if (target)
            target->fitInWindow();
    });
    menu->addAction(ZVLocalizedString("Actual Pixels"), [target] {
        if (target)
            target->actualSize();
    });
    return menu;
}

QMenu* ZVZoomTool::contextualMenuForView(ZVView& view)
{
    // The menu has no parent, so the caller has to delete it. The zoom items are enabled for the
    // zoom at this moment and aren't updated while it is open.
    QMenu* menu = fitAndActualPixelsMenu(view);
    QPointer<ZVView> target = &view;
    menu->addSeparator();
    QAction* zoomIn = menu->addAction(ZVLocalizedString("Zoom In"));
    QAction* zoomOut = menu->addAction(ZVLocalizedString("Zoom Out"));
    zoomIn->setEnabled(view.zoom() != ZVZoomLevels::maximumZoom());
    zoomOut->setEnabled(view.zoom() != ZVZoomLevels::minimumZoom());
    QObject::connect(zoomIn, &QAction::triggered, menu, [target] {
        if (target)
            target->zoomIn();
    });
    QObject::connect(zoomOut, &QAction::triggered, menu, [target] {
        if (target)
            target->zoomOut();
    });
    return menu;
}

void ZVZoomTool::performDoubleClickAction()
{
    if (ZVView* view = currentMainView())
        view->actualSize();
}

void ZVZoomTool::documentChanged()
{
    // The base class handles the change first; then the controls take the new canvas's zoom.
    // Without a current view they keep their last values.
    ZVTool::documentChanged();
    if (ZVView* view = currentMainView())
        updateZoomSliderWithView(*view);
}

QImage ZVZoomTool::iconForAnimation()
{
    const QImage image = ZVCursorExtensions::cursorImage(QStringLiteral("ZoomInCursor"));
    return image.scaled(image.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void ZVZoomTool::setZoomMode(int mode)
{
    // Every value but 1 becomes 0, so the mode is always a valid button id.
    m_zoomMode = mode == 1 ? 1 : 0;
    if (m_modeButtons && m_modeButtons->button(m_zoomMode))
        m_modeButtons->button(m_zoomMode)->setChecked(true);
}

void ZVZoomTool::changeZoomMode(int mode)
{
    setZoomMode(mode);
    ZVToolsController* controller = toolsController();
    // Another tool's cursor must not be disturbed when the mode changes while this tool isn't
    // selected.
    if (controller && controller->selectedTool() == this)
        platform::NotificationCenter::defaultCenter().postNotification(shouldUpdateCursorNotificationName, this);
}

// Options.

QWidget* ZVZoomTool::makeOptionsView()
{
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    auto* layout = new QVBoxLayout(page);
    auto* modes = new QHBoxLayout;
    m_modeButtons = new QButtonGroup(page);
    const char* titles[] = {"Zoom In", "Zoom Out"};
    for (int tag = 0; tag < 2; ++tag) {
        auto* button = new QRadioButton(ZVLocalizedString(titles[tag]));
        // The button ids are the mode values, which lets the click handler pass them on unchanged.
        m_modeButtons->addButton(button, tag);
        modes->addWidget(button);
    }
    m_modeButtons->button(m_zoomMode)->setChecked(true);
    QObject::connect(m_modeButtons, &QButtonGroup::idClicked, page, [this](int tag) { changeZoomMode(tag); });
    layout->addLayout(modes);

    auto* zoomRow = new QHBoxLayout;
    auto* minus = new QPushButton(QStringLiteral("−"));
    m_zoomSlider = makeZoomSlider();
    // Set before valueChanged is connected below; the other way round, building the page could
    // zoom the current canvas.
    m_zoomSlider->setValue(m_sliderTick);
    auto* plus = new QPushButton(QStringLiteral("+"));
    m_zoomValueField = new QLabel(m_stringZoomValue);
    zoomRow->addWidget(minus);
    zoomRow->addWidget(m_zoomSlider, 1);
    zoomRow->addWidget(plus);
    zoomRow->addWidget(m_zoomValueField);
    layout->addLayout(zoomRow);
    layout->addStretch();
    QObject::connect(m_zoomSlider, &QSlider::valueChanged, page, [this](int tick) {
        m_sliderTick = tick;
        zoomChanged();
    });
    QObject::connect(minus, &QPushButton::clicked, page, [this] { optionsZoomOut(); });
    QObject::connect(plus, &QPushButton::clicked, page, [this] { optionsZoomIn(); });
    return page;
}

void ZVZoomTool::setHandZoomControls(QSlider* slider, QLabel* field)
{
    // Either pointer may be null, which detaches that control. Both are weak, so the hand tool's
    // page can be destroyed without telling this tool.
    m_handZoomSlider = slider;
    m_handZoomValueField = field;
    if (slider) {
        slider->setRange(0, ZVZoomLevels::kSliderTickCount - 1);
        slider->setValue(m_sliderTick);
    }
    if (field)
        field->setText(m_stringZoomValue);
}

void ZVZoomTool::applyToCurrentView(float value)
{
    ZVView* view = currentMainView();
    if (!view)
        return;
    // About the middle of what is visible.
    const platform::Rect visible = view->visibleRect();
    const platform::Point middleOfVisible{visible.origin.x + visible.size.width / 2,
                                          visible.origin.y + visible.size.height / 2};
    platform::Point middleOfClip = middleOfVisible;
    if (ZVViewClipView* clip = view->clipView()) {
        const platform::Rect bounds = clip->bounds();
        const platform::Point origin = view->frame().origin;
        // The clip's middle in the canvas's own coordinates. For a canvas 500 wide placed at 150
        // in a clip 800 wide, 400 - 150 = 250, the middle of the canvas.
        middleOfClip = {bounds.origin.x + bounds.size.width / 2 - origin.x,
                        bounds.origin.y + bounds.size.height / 2 - origin.y};
    }
    _actuallyZoomView(*view, value, middleOfClip, middleOfVisible);
}

void ZVZoomTool::zoomChanged()
{
    // setZoomSliderTick stores its value unchecked, so the tick is limited here before it is
    // looked up.
    const float sliderValue = ZVZoomLevels::sliderValueOfTick(std::clamp(m_sliderTick, 0, ZVZoomLevels::kSliderTickCount - 1));
    applyToCurrentView(ZVZoomLevels::zoomForSliderValue(sliderValue));
}

void ZVZoomTool::optionsZoomIn()
{
    if (ZVView* view = currentMainView())
        applyToCurrentView(ZVZoomLevels::onePercentUp(view->zoom()));
}

void ZVZoomTool::optionsZoomOut()
{
    if (ZVView* view = currentMainView())
        applyToCurrentView(ZVZoomLevels::onePercentDown(view->zoom()));
}

void ZVZoomTool::updateZoomSliderWithView(ZVView& view)
{
    m_sliderTick = tickForPosition(ZVZoomLevels::sliderPositionForZoom(view.zoom()));
    m_stringZoomValue = ZVZoomLevels::stringZoomValue(view.zoom());
    // A control is null until its page has been made and after it is destroyed, so each one is
    // tested by itself.
    for (QSlider* slider : {m_zoomSlider.data(), m_handZoomSlider.data()}) {
        if (!slider)
            continue;
        // Showing the zoom must not apply it again.
        const QSignalBlocker blocker(slider);
        slider->setValue(m_sliderTick);
    }
    for (QLabel* field : {m_zoomValueField.data(), m_handZoomValueField.data()})
        if (field)
            field->setText(m_stringZoomValue);
}
