// The crop tool's events, outline, commands and confirm sheet. Its options
// and geometry helpers are in ZVCropToolOptions.cpp.

#include "transform/ZVCropTool.h"

#include "app/ZVApplication.h"
#include "controls/UmbraImages.h"
#include "controls/ZVInfoLabelsController.h"
#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "platform/LocalizedString.h"
#include "render/ZVInvertedDrawing.h"
#include "render/ZVView.h"
#include "tools/ZVCursors.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVToolsController.h"
#include "transform/ZVCropOperation.h"
#include "transform/ZVCropOverlayContentView.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

constexpr quint16 kSpaceKeyCode = 49;

void registerCropToolImages()
{
    // The static's initialiser runs the lambda once, at the first tool constructed; later
    // constructions find it done and register nothing again.
    static const bool registered = [] {
        // Two crop corners crossing, as the pointer and the enlarged icon.
        const auto corners = [](QPainter& p, const QSize& s, bool outlined) {
            p.setRenderHint(QPainter::Antialiasing, false);
            // The path is laid out on a grid 22 units wide and scaled by u: the 22-pixel cursor
            // has u = 1, the 48-pixel icon about 2.18, which makes its line about 3.3 pixels wide.
            // The lower bound on the pen keeps the line at one pixel or more at small sizes.
            const double u = s.width() / 22.0;
            QPainterPath path;
            path.moveTo(5 * u, 1 * u);
            path.lineTo(5 * u, 17 * u);
            path.lineTo(21 * u, 17 * u);
            path.moveTo(1 * u, 5 * u);
            path.lineTo(17 * u, 5 * u);
            path.lineTo(17 * u, 21 * u);
            // The white stroke has to go down first: the narrower black one then covers its middle
            // and leaves a white rim of 0.75 units on either side, so the pointer shows on dark
            // and light canvases.
            if (outlined)
                p.strokePath(path, QPen(Qt::white, 3 * u));
            p.strokePath(path, QPen(outlined ? Qt::black : QColor(235, 235, 235), std::max(1.0, 1.5 * u)));
        };
        UmbraImages::registerImage(QStringLiteral("CropCursor"), {22, 22},
                                   [corners](QPainter& p, const QSize& s) { corners(p, s, true); });
        UmbraImages::registerImage(QStringLiteral("CropBig"), {48, 48},
                                   [corners](QPainter& p, const QSize& s) { corners(p, s, false); });
        return true;
    }();
    Q_UNUSED(registered);
}

ZVDrawWindowController* windowControllerOf(const ZVView& view)
{
    // Gives null when the controller is of another class, so callers test the result before using
    // it.
    return dynamic_cast<ZVDrawWindowController*>(view.windowController());
}

// The "Crop Area Too Large" alert, as a sheet that ends by itself.
void showCropAreaTooLargeSheet(QWidget* window)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, ZVLocalizedString("Crop Area Too Large"),
                                  ZVLocalizedString("Crop Area Too Large"), QMessageBox::NoButton, window);
    alert->setObjectName(QStringLiteral("CropAreaTooLarge"));
    alert->setInformativeText(ZVLocalizedString("Crop area can not exceed 32000 x 32000. Please reduce crop area size."));
    QPushButton* ok = alert->addButton(ZVLocalizedString("OK"), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    ZVApplication* application = ZVApplication::sharedApplication();
    // The application's sheet is ended before the close, since closing deletes the alert.
    QObject::connect(ok, &QPushButton::clicked, alert, [alert, application] {
        if (application)
            application->endSheet(alert);
        alert->close();
    });
    if (application)
        application->beginSheet(alert, window, [](QWidget*, int) {});
    else
        alert->open();
}

// "CropConfirmAlert": Don't Crop, Crop and Cancel, made once for the window.
QWidget* makeCropConfirmAlert(ZVDrawWindowController& controller)
{
    // The window owns the sheet as its parent, while the buttons hold a reference to the
    // controller, which therefore has to outlive the sheet.
    auto* sheet = new QDialog(controller.window());
    sheet->setObjectName(QStringLiteral("CropConfirmAlert"));
    auto* layout = new QVBoxLayout(sheet);
    auto* message = new QLabel(ZVLocalizedString("Do you want to crop the image?"));
    message->setObjectName(QStringLiteral("message"));
    layout->addWidget(message);
    auto* buttons = new QHBoxLayout;
    // Each title serves twice: as the key for the localized text and, untranslated, as the
    // button's object name, so a button can be found by the same name in any language.
    const struct {
        const char* title;
        void (ZVDrawWindowController::*action)();
    } choices[] = {{"Don't Crop", &ZVDrawWindowController::cropConfirmDontCrop},
                   {"Cancel", &ZVDrawWindowController::cropConfirmCancel},
                   {"Crop", &ZVDrawWindowController::cropConfirmCrop}};
    for (const auto& choice : choices) {
        auto* button = new QPushButton(ZVLocalizedString(choice.title));
        button->setObjectName(QString::fromLatin1(choice.title));
        QObject::connect(button, &QPushButton::clicked, sheet, [&controller, action = choice.action] { (controller.*action)(); });
        buttons->addWidget(button);
        if (choice.action == &ZVDrawWindowController::cropConfirmCrop)
            button->setDefault(true);
    }
    layout->addLayout(buttons);
    sheet->hide();
    return sheet;
}

} // namespace

ZVCropTool::ZVCropTool()
{
    // The images have to be registered first, since the cursor on the next line asks for one of
    // them by name.
    registerCropToolImages();
    m_cursor = ZVCursorExtensions::cursorWithImage(QStringLiteral("CropCursor"), {10, 12});
}

ZVCropTool::~ZVCropTool() { delete m_optionsView.data(); }

void ZVCropTool::installInToolsController()
{
    ZVToolsController::setToolMaker(staticClassName, [](ZVToolsController&) { return std::make_unique<ZVCropTool>(); });
}

ZVCropTool* ZVCropTool::paletteCropTool()
{
    if (!ZVToolsController::exists())
        return nullptr;
    return dynamic_cast<ZVCropTool*>(ZVToolsController::sharedInstance().toolOfClass(staticClassName));
}

QImage ZVCropTool::iconForAnimation() { return UmbraImages::imageNamed(QStringLiteral("CropBig")); }

// Finds the view's crop operation by its name in the delegate chain. Null stands for "no crop
// here", and the commands, the menu and the confirm sheet all rely on that; the pointer returned
// is not an owning one.
ZVCropOperation* ZVCropTool::cropOperationOfView(const ZVView& view)
{
    auto* chain = dynamic_cast<ZVViewInterfaceController*>(view.viewInterfaceController());
    return chain ? dynamic_cast<ZVCropOperation*>(chain->delegateWithName(ZVView::cropOperationName)) : nullptr;
}

std::shared_ptr<ZVCropOperation> ZVCropTool::addCropOperationDelegateToView(ZVView& view)
{
    // The operation knows its view before it joins the chain. A view without a chain still gets an
    // operation back, but cropOperationOfView will not find that one.
    auto operation = std::make_shared<ZVCropOperation>();
    operation->setZVView(&view);
    if (ZVViewInterfaceChain* chain = view.viewInterfaceController())
        chain->addDelegate(operation, ZVCropOperation::priority, ZVView::cropOperationName);
    return operation;
}

// Events.

platform::Point ZVCropTool::snappedBasePoint(platform::Point point, ZVView& view) const
{
    // The order follows the coordinates: snapping takes a view point, the conversion turns it into
    // canvas pixels, and only then can it be held against the canvas size.
    return constrainPoint(view.basePointFromPoint(snappedPointFromPoint(point, view)), view.baseSize());
}

void ZVCropTool::setModifierFlags(quint32 flags)
{
    // Both flags are assigned afresh from the bits, so letting go of a key also switches its
    // constraint off.
    m_constrainProportions = (flags & ZVModifiers::shift) != 0;
    m_constrainFromCenter = (flags & ZVModifiers::option) != 0;
}

// True from the first drag step until the release, which destroys the timer.
bool ZVCropTool::isRedrawTicking() const { return m_cropAnimation && m_cropAnimation->isActive(); }

void ZVCropTool::mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    // The zero rectangle means "no outline" to the drawing method, so nothing of an earlier drag
    // shows before the first step of this one.
    m_drawRect = platform::zeroRect;
    auto* document = windowControllerOf(view) ? windowControllerOf(view)->zvDocument() : nullptr;
    if (ZVDocumentSlices* slices = document ? document->slicesController() : nullptr)
        slices->previewWillBeginRealTimeOperation();
    m_startPoint = snappedBasePoint(point, view);
    // Both ends start at the same point, so a press released without a drag leaves an empty
    // rectangle, which mouseUpAt treats as a click.
    m_currentPoint = m_startPoint;
    // The new drag replaces the crop pending.
    if (view.hasCropInProgress())
        cancelCropForView(view);
    // The two sets of modifiers are merged only here. Drag steps leave the flags alone; a key
    // pressed or released during the drag arrives through modifierChanged.
    setModifierFlags(event.modifierFlags | modifiers);
}

void ZVCropTool::mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (!m_cropAnimation) {
        m_cropAnimation = std::make_unique<QTimer>();
        m_cropAnimation->setInterval(1000 / redrawFramesPerSecond);
        // The view is looked up on every tick rather than captured, so the timer never holds on to
        // a view that has gone. The tool owns the timer, which makes capturing the tool itself
        // sound.
        QObject::connect(m_cropAnimation.get(), &QTimer::timeout, [this] {
            if (ZVView* current = currentMainView())
                current->setNeedsDisplay();
        });
        m_cropAnimation->start();
    }
    dragTo(point, event, view);
}

void ZVCropTool::dragTo(platform::Point point, const ZVViewEvent& event, ZVView& view)
{
    // With Space held the whole outline moves: both ends shift by the same amount, so its size
    // stays. The deltas are divided by the zoom and rounded to whole canvas pixels, a delta of 5
    // at zoom 2 giving 2.5 and so 3; deltaY is negated because canvas y counts up.
    if (ZVKeyboardState::isKeyDown(kSpaceKeyCode)) {
        const float zoom = view.zoom();
        const double dx = std::round(float(event.deltaX) / zoom);
        const double dy = std::round(float(-event.deltaY) / zoom);
        m_startPoint = {m_startPoint.x + dx, m_startPoint.y + dy};
        m_currentPoint = {m_currentPoint.x + dx, m_currentPoint.y + dy};
    } else {
        m_currentPoint = snappedBasePoint(point, view);
    }
    // Has to be read before the next call overwrites it: the old and new outlines are repainted
    // together below, or the old one would stay on the canvas.
    const platform::Rect remembered = m_lastRedrawRect;
    _drawWithCurrentSettingsInView(view);

    // A translation of this format has to keep two %d, width first, as the arguments are passed by
    // position.
    const QString label = QString::asprintf(qPrintable(ZVLocalizedString("W: %d px, H: %d px")),
                                            int(std::lround(m_label_drawBoxSize.width)),
                                            int(std::lround(m_label_drawBoxSize.height)));
    const QPointF screen = view.mapToGlobal(view.widgetPointFromViewPoint(point));
    ZVInfoLabelsController::sharedInstance()->showLabelAtScreenPoint(screen, label, {10, 10}, false, 0, false);

    const platform::Rect both = platform::unionRect(remembered, m_lastRedrawRect);
    view.setNeedsDisplayInRect(platform::insetRect(both, -1, -1));
    view.updateCursor();
}

void ZVCropTool::modifierChanged(const ZVViewEvent& event, ZVView& view)
{
    setModifierFlags(event.modifierFlags);
    if (!view.mouseDownSentToTool())
        return;
    // A modifier change is not a pointer movement, so the position comes from the global cursor
    // and the drag step is repeated there, letting the outline follow the key at once.
    const platform::Point pointer = view.viewPointFromWidgetPoint(view.mapFromGlobal(QCursor::pos()));
    dragTo(pointer, event, view);
}

void ZVCropTool::mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
        labels->hideLabelAfterDelay(0, true);
    // Ends the periodic redraw and, with the rectangle cleared, the next repaint wipes the dashed
    // outline before the crop frame takes its place.
    m_cropAnimation.reset();
    m_drawRect = platform::zeroRect;
    view.setNeedsDisplay();

    // The operation joins the chain before the size is checked, so that the cancel for a
    // constrained click can find it by name.
    const std::shared_ptr<ZVCropOperation> crop = addCropOperationDelegateToView(view);
    crop->setCropConstrainSize({0, 0});
    const platform::Size canvas = view.baseSize();
    const Corners corners = cropCorners(canvas);
    if (shouldConstrain())
        crop->setCropConstrainSize(constrainSize());
    platform::Rect r = _rectBetweenPoint(corners.start, corners.pointer);
    // Written as a negated comparison so that a NaN side also counts as too small.
    if (!(r.size.width >= 1) || !(r.size.height >= 1)) {
        if (shouldConstrain()) {
            cancelCropForView(view);
            return;
        }
        // A click crops to the layer under it, or to the whole canvas.
        r = platform::zeroRect;
        if (IMMagickWand* model = view.magickWand()) {
            // The layer lookup takes a point with y counting down, hence the flip. The rectangle
            // found is flipped back below: on a canvas 600 high, a layer at y 100 with height 200
            // ends up at 600 - 300 = 300. The whole canvas flips onto itself.
            const platform::Point p = view.flippedPoint(view.basePointFromPoint(event.locationInView));
            if (const auto layer = model->firstLayerUnderPoint(p, 50))
                r = platform::intersectionRect(layer->layerRect(), {{0, 0}, canvas});
        }
        if (r == platform::zeroRect)
            r = {{0, 0}, canvas};
        r.origin.y = canvas.height - (r.origin.y + r.size.height);
    }
    crop->setCropTransform(ci::AffineTransform::identity());
    r = constrainRect(r, canvas);
    // Taken after constrainRect, which may have changed the rectangle. An area at (100, 50) of 200
    // x 100 has its centre at (200, 100).
    crop->setCropCenter({r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
    crop->setCropAreaToRect(r);
    crop->showCropWindow();
    cropStateChanged();
    view.updateCursor();
}

// The outline.

void ZVCropTool::_drawWithCurrentSettingsInView(ZVView& view)
{
    // Works out the outline for the current ends and stores it for the next repaint; it paints
    // nothing itself. The label's size stays in canvas pixels, while the outline is in view pixels
    // at the zoom.
    const Corners c = cropCorners(view.baseSize());
    m_label_drawBoxSize = {double(std::abs(float(c.start.x - c.pointer.x))), double(std::abs(float(c.start.y - c.pointer.y)))};
    const float zoom = view.zoom();
    // The start is rounded and the pointer's end floored, so both lie on whole view pixels: at
    // zoom 0.5, a start of 101 becomes 51 and a pointer at 201 becomes 100.
    const platform::Point a{std::round(float(c.start.x) * zoom), std::round(float(c.start.y) * zoom)};
    const platform::Point b{std::floor(float(c.pointer.x) * zoom), std::floor(float(c.pointer.y) * zoom)};
    platform::Rect v = _rectBetweenPoint(a, b);
    v.origin.x = std::max(0.0, v.origin.x);
    v.origin.y = std::max(0.0, v.origin.y);
    const platform::Size frame = view.frame().size;
    // Only the far sides are trimmed here: in a frame 800 wide, an outline at x 700 with width 150
    // is cut to 100.
    if (platform::maxX(v) > frame.width)
        v.size.width = frame.width - v.origin.x;
    if (platform::maxY(v) > frame.height)
        v.size.height = frame.height - v.origin.y;
    m_drawRect = v;
    // Kept apart from m_drawRect, which press and release set to zero, so that the next step still
    // knows which area to repaint.
    m_lastRedrawRect = v;
}

void ZVCropTool::performCustomViewDrawingWithView(ZVView& view, const ZVViewDrawContext& context)
{
    if (!context.painter || m_drawRect == platform::zeroRect)
        return;
    // The view's pixel rows count up; the widget's count down.
    const int x = int(m_drawRect.origin.x), y = int(m_drawRect.origin.y);
    const int w = int(m_drawRect.size.width), h = int(m_drawRect.size.height);
    std::vector<QRect> pixels;
    const auto pixel = [&](int px, int py) {
        // The top edge of a row in y-up coordinates is at py + 1, and that edge becomes the
        // upper-left corner of the widget's pixel once the axis is turned over.
        const QPointF corner = context.viewToWidget.map(QPointF(px, py + 1));
        pixels.emplace_back(int(std::lround(corner.x())), int(std::lround(corner.y())), 1, 1);
    };
    // Dashes of four off, four on from each segment's start.
    const auto segment = [&](int length, const auto& at) {
        for (int i = 0; i < length; ++i)
            if ((i / 4) % 2 == 1)
                at(i);
    };
    // The horizontal sides leave out the first and last column, which belong to the vertical
    // sides: with w = 10 they cover x + 1 to x + 8. For a width of 2 or less the length is not
    // positive and the loop draws nothing.
    segment(w - 2, [&](int i) { pixel(x + 1 + i, y); });
    segment(w - 2, [&](int i) { pixel(x + 1 + i, y + h - 2); });
    segment(h, [&](int i) { pixel(x, y + i); });
    segment(h, [&](int i) { pixel(x + w - 1, y + i); });
    ZVInvertedDrawing::drawRectsOrNotDestination(*context.painter, pixels, 0.5f);
}

// Commands.

void ZVCropTool::doCrop()
{
    if (ZVView* view = currentMainView())
        doCropForView(*view);
}

void ZVCropTool::cancelCrop()
{
    if (ZVView* view = currentMainView())
        cancelCropForView(*view);
}

void ZVCropTool::doCropForView(ZVView& view)
{
    ZVCropOperation* operation = cropOperationOfView(view);
    if (!operation)
        return;
    // Both size checks come before anything is changed, so a refused crop stays pending with its
    // frame. A side of exactly largestCropSide is accepted.
    const platform::Rect area = operation->cropArea();
    if (area.size.width > largestCropSide || area.size.height > largestCropSide) {
        showCropAreaTooLargeSheet(view.window());
        return;
    }
    // Nothing to crop to: the frame stays for the person to open it up.
    if (!(area.size.width >= 1) || !(area.size.height >= 1)) {
        if (ZVApplication* application = ZVApplication::sharedApplication())
            application->beep();
        return;
    }
    operation->finishCropProcess();
    operation->hideCropWindow();
    // Brings the keyboard focus back to the document window once the crop frame is hidden.
    if (QWidget* window = view.window())
        window->activateWindow();
    view.updateCursor();
    cropStateChanged();
}

void ZVCropTool::cancelCropForView(ZVView& view)
{
    ZVCropOperation* operation = cropOperationOfView(view);
    if (!operation)
        return;
    // Clearing the transform takes the place of finishCropProcess; the steps after it are the same
    // as in doCropForView.
    operation->setCropTransform(std::nullopt);
    operation->hideCropWindow();
    if (QWidget* window = view.window())
        window->activateWindow();
    view.updateCursor();
    cropStateChanged();
}

void ZVCropTool::_cropFromSelectionContextualMenu()
{
    ZVView* view = currentMainView();
    IMMagickWand* model = view ? view->magickWand() : nullptr;
    IMSelectionServices* selection = model ? model->selectionController() : nullptr;
    // A selection implies a model and a view, so the view can be dereferenced in the last test.
    // That test keeps a second operation from being added beside a pending one.
    if (!selection || !selection->hasSelection() || cropOperationOfView(*view))
        return;
    // The tool changes before the operation is added, so the former tool is left while this view
    // has no crop pending.
    if (ZVToolsController* tools = toolsController())
        tools->switchToToolAndUpdateInterface(staticClassName);
    const platform::Size canvas = view->baseSize();
    platform::Rect r = platform::intersectionRect(selection->selectionRectInViewCoordinates(), {{0, 0}, canvas});
    r.origin.y = canvas.height - (r.origin.y + r.size.height);
    const std::shared_ptr<ZVCropOperation> crop = addCropOperationDelegateToView(*view);
    crop->setCropConstrainSize({0, 0});
    crop->setCropTransform(ci::AffineTransform::identity());
    crop->setCropCenter({r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
    crop->setCropAreaToRect(r);
    crop->showCropWindow();
    cropStateChanged();
}

QMenu* ZVCropTool::contextualMenuForView(ZVView& view)
{
    // Without a crop pending the canvas shows its own menu.
    ZVCropOperation* crop = cropOperationOfView(view);
    ZVCropOverlayContentView* overlay = crop ? crop->contentView() : nullptr;
    // The menu passes to the caller, who has to delete it.
    return overlay ? overlay->menuForEvent() : nullptr;
}

// Leaving the tool with a crop pending.

void ZVCropTool::deactivate()
{
    if (ZVView* view = currentMainView())
        checkIfViewWantsToConfirmCrop(*view);
}

void ZVCropTool::checkIfViewWantsToConfirmCrop(ZVView& view)
{
    ZVDrawWindowController* controller = windowControllerOf(view);
    if (!cropOperationOfView(view) || !controller)
        return;
    // The sheet is made at the first need and then reused; when it ends it is hidden, not deleted.
    if (!controller->isCropAlertLoaded()) {
        controller->setCropAlert(makeCropConfirmAlert(*controller));
        controller->setCropAlertLoaded(true);
    }
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application || !controller->cropAlert())
        return;
    application->setShouldUseSmartHideForSheet();
    // The answer comes later, when the view may already be closed; the guarded pointer is then
    // null and the sheet is merely hidden. The tool is captured directly and has to exist until
    // the sheet ends.
    QPointer<ZVView> keptView(&view);
    application->beginSheet(controller->cropAlert(), view.window(), [this, keptView](QWidget* sheet, int code) {
        sheet->hide();
        if (keptView)
            _cropConfirmSheetDidEnd(code, *keptView);
    });
}

void ZVCropTool::_cropConfirmSheetDidEnd(int returnCode, ZVView& view)
{
    // Code 1 drops the crop and 2 carries it out. Code 3 returns to the crop tool with the crop
    // still pending, since the tool was being left when the sheet opened. Any other code leaves
    // both the crop and the tool as they are.
    switch (returnCode) {
    case 1:
        cancelCropForView(view);
        break;
    case 2:
        doCropForView(view);
        break;
    case 3:
        if (ZVToolsController* tools = toolsController())
            tools->switchToToolAndUpdateInterface(staticClassName);
        break;
    default:
        break;
    }
}
