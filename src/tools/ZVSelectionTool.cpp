/*
 * Settles which selection mode applies and runs the drag that moves an existing selection's
 * outline. Each press, modifier change and cursor request first goes through
 * _checkCurrentSelectionMode, which hands the mode to the subclass and shows it on the buttons.
 * The press then fixes the action type; drags and the release act on the move only while that type
 * is kActionMoveSelection. m_selectionMoveInfo carries the move from press to release: drags set
 * the mask offset directly, and the release turns the whole distance into one shift. The buttons'
 * choice is kept in the defaults, so held keys override it without changing it.
 */
#include "tools/ZVSelectionTool.h"

#include "controls/ZVInfoLabelsController.h"
#include "model/IMMagickWand.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "tools/ZVCursors.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVSelectionModeMatrix.h"
#include "tools/ZVSelectionToolImages.h"
#include "tools/ZVSelectionTypeButtonCell.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

namespace {

// These values are also the tags of the mode buttons and the numbers kept in the stored option, so
// they must change together.
constexpr std::int32_t kModeNew = 0;
constexpr std::int32_t kModeAdd = 1;
constexpr std::int32_t kModeSubtract = 2;
constexpr std::int32_t kModeIntersect = 3;

// Nearest whole number in single precision, halves away from zero.
float roundSingle(double v) { return std::round(float(v)); }

// Asks the keyboard for its present state, so the answer also holds where no event is at hand, as
// in activate or cursorForView.
bool leftShiftDown() { return ZVKeyboardState::isKeyDown(platform::MacKey::Shift); }
bool leftOptionDown() { return ZVKeyboardState::isKeyDown(platform::MacKey::Option); }

} // namespace

ZVSelectionTool::ZVSelectionTool()
{
    registerSelectionToolImages();
    // Keeps the buttons in step with the stored mode whoever writes it. An invalid value, as when
    // nothing is stored, leaves the selected cell alone.
    followOption(modeOptionName, [this](const QVariant& mode) {
        if (mode.isValid())
            selectModeCell(mode.toInt());
    });
}

ZVSelectionTool::~ZVSelectionTool()
{
    // The observers capture this, so none may stay registered once the tool is gone.
    for (const platform::NotificationCenter::Token token : m_optionObservers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void ZVSelectionTool::followOption(const QString& name, std::function<void(const QVariant&)> changed)
{
    // Each observer hears of every change in the defaults and picks out its own by comparing keys,
    // so following several options needs one observer apiece.
    m_optionObservers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        platform::UserDefaults::DidChangeNotification, nullptr,
        [this, name, changed = std::move(changed)](const platform::Notification& n) {
            // The key is made when it changes: the identifier is the subclass's.
            if (n.userInfo.value(platform::UserDefaults::ChangedKeyKey).toString() == optionKey(name))
                changed(optionValue(name));
        }));
}

// What a subclass provides.

std::int32_t ZVSelectionTool::selectionInfoSelectionMode()
{
    ZV_ASSERT(false, "Must be implemented by subclass");
    return kModeNew;
}

void ZVSelectionTool::setSelectionInfoSelectionMode(std::int32_t)
{
    ZV_ASSERT(false, "Must be implemented by subclass");
}

bool ZVSelectionTool::isSelectionInfoInAction()
{
    ZV_ASSERT(false, "Must be implemented by subclass");
    return false;
}

// Services.

platform::Point ZVSelectionTool::toolPoint(platform::Point viewPoint, const ZVView& view)
{
    const platform::Point base = view.unroundedBasePointFromPoint(viewPoint);
    return {base.x, base.y - 1};
}

ZVSelectionController* ZVSelectionTool::selectionController(const ZVView* view) const
{
    // Without a view the current main view is used, and without that the tool's own magickWand().
    // The result is null when there is no model or its controller is of another type, so callers
    // have to test it.
    if (!view)
        view = currentMainView();
    IMMagickWand* model = view ? view->magickWand() : magickWand();
    return model ? dynamic_cast<ZVSelectionController*>(model->selectionController()) : nullptr;
}

void ZVSelectionTool::noteEvent(const ZVViewEvent& event)
{
    // Only mouse events update the position; a move step set off by a modifier key places its
    // label at the last one seen.
    if (event.isMouseEvent())
        m_lastScreenLocation = event.screenLocation;
}

platform::Point ZVSelectionTool::constrainPoint(platform::Point point, const ZVView& view)
{
    const platform::Size size = view.baseSize();
    // In an image 100 wide, x 120 becomes 99 and x -3 becomes 0, so the result is the index of an
    // existing pixel column.
    return {std::min(size.width - 1, std::max(0.0, point.x)), std::min(size.height - 1, std::max(0.0, point.y))};
}

const QCursor& ZVSelectionTool::selectionMoveCursor()
{
    static const QCursor cursor = [] {
        // The image has to be registered before it is looked up by name. The hot spot (2, 0) is
        // the tip of the drawn arrow.
        registerSelectionToolImages();
        return ZVCursorExtensions::cursorWithImage(QStringLiteral("MoveSelection"), {2, 0});
    }();
    return cursor;
}

// The mode.

std::int32_t ZVSelectionTool::userInterfaceSelectionMode() { return optionValue(modeOptionName).toInt(); }

void ZVSelectionTool::selectModeCell(std::int32_t mode)
{
    // Selecting a cell by hand sends no action: the stored mode stays.
    if (m_selectionModeMatrix)
        m_selectionModeMatrix->selectCellWithTag(mode);
}

// Undoes what held keys did to the buttons. With nothing stored, the cell shown last stays
// selected.
void ZVSelectionTool::_restoreRealSelectionMode()
{
    const QVariant stored = optionValue(modeOptionName);
    if (stored.isValid())
        selectModeCell(stored.toInt());
}

void ZVSelectionTool::selectionModeChanged()
{
    // Storing the tag brings a defaults notification back to selectModeCell, which picks the same
    // cell again; that sends no action, so the round ends there.
    if (m_selectionModeMatrix)
        setOptionValue(m_selectionModeMatrix->selectedTag(), modeOptionName);
}

ZVSelectionModeMatrix* ZVSelectionTool::makeSelectionModeMatrix(QWidget* parent)
{
    auto* matrix = new ZVSelectionModeMatrix(parent);
    matrix->setObjectName(QStringLiteral("selectionModeMatrix"));
    matrix->selectCellWithTag(userInterfaceSelectionMode());
    // The action captures the tool, so the tool has to outlive the buttons. The reverse is
    // covered: m_selectionModeMatrix is a QPointer and turns null when the matrix is deleted.
    matrix->setAction([this](QWidget*) { selectionModeChanged(); });
    m_selectionModeMatrix = matrix;
    return matrix;
}

// Works out the mode for the next press. A running subclass drag blocks any change; without a
// selection the mode is new whatever is stored or held, and the buttons are left as they are;
// otherwise held keys win over the stored mode. With add stored and Option down, the result is
// subtract.
void ZVSelectionTool::_checkCurrentSelectionMode()
{
    // The drag keeps the mode it had at its press.
    if (isSelectionInfoInAction()) {
        _restoreRealSelectionMode();
        return;
    }
    const ZVSelectionController* selection = selectionController();
    if (!selection || !selection->hasSelection()) {
        setSelectionInfoSelectionMode(kModeNew);
        return;
    }
    const bool shift = leftShiftDown();
    const bool option = leftOptionDown();
    std::int32_t mode = userInterfaceSelectionMode();
    // Both keys together must be tested first, or the Shift branch would take the case and
    // intersect could not be reached.
    if (shift && option)
        mode = kModeIntersect;
    else if (shift)
        mode = kModeAdd;
    else if (option)
        mode = kModeSubtract;
    setSelectionInfoSelectionMode(mode);
    selectModeCell(mode);
}

// Events.

void ZVSelectionTool::mouseDownAt(platform::Point point, quint32, const ZVViewEvent& event, ZVView& view)
{
    noteEvent(event);
    // Has to run before selectionInfoSelectionMode() is read below, so that keys held at this
    // moment count for this press.
    _checkCurrentSelectionMode();
    const platform::Point p = toolPoint(point, view);
    // Every press starts as the subclass's own; only a hit inside the selection in new mode
    // changes that.
    m_selectionActionType = kActionOwn;
    ZVSelectionController* selection = selectionController(&view);
    if (!selection || selectionInfoSelectionMode() != kModeNew)
        return;
    if (selection->containsPoint(p)) {
        m_selectionActionType = kActionMoveSelection;
        // The fields are in action, start, current, original offset, snap and valid. Valid stays
        // false until the first drag, which lets the release tell a click from a move. Snap starts
        // false because Shift held at the press chooses add mode, not a move; modifierChanged
        // turns it on later.
        m_selectionMoveInfo = {true, p, p, selection->maskOffset(), false, false};
        if (selection->hasSelectionContent())
            selection->dissolveSelection();
    } else if (selection->hasSelection()) {
        // A new selection replaces the old one; a click outside removes it.
        selection->deselect();
    }
}

void ZVSelectionTool::mouseDraggedTo(platform::Point point, quint32, const ZVViewEvent& event, ZVView& view)
{
    noteEvent(event);
    ZVSelectionController* selection = selectionController(&view);
    if (m_selectionActionType != kActionMoveSelection || !selection)
        return;
    m_selectionMoveInfo.isValid = true;
    m_selectionMoveInfo.currentPoint = toolPoint(point, view);
    // Read before the move step, which overwrites the offset.
    const double oldX = selection->maskOffset().x;
    updateSelectionMoveWithSelectionMoveContext(m_selectionMoveInfo, view);
    // The ants' pattern travels with the outline.
    const double phase = selection->_selectionAnimationPatternPhase() + oldX - selection->maskOffset().x;
    // The phase shifts against the outline and is cut to a whole number: with phase 5 and an
    // offset going from 10 to 13, 5 + 10 - 13 gives 2.
    selection->_setSelectionAnimationState(std::int32_t(std::trunc(phase)));
}

// Repeats the step at the last pointer position, for when Shift changes while the mouse stands
// still.
void ZVSelectionTool::moveStep(ZVView& view) { updateSelectionMoveWithSelectionMoveContext(m_selectionMoveInfo, view); }

// Places the selection from its original offset and the total pointer distance, not from the
// previous step, so rounding and snapping don't add up over a drag and releasing Shift brings back
// the free position.
void ZVSelectionTool::updateSelectionMoveWithSelectionMoveContext(ZVSelectionMoveInfo& info, ZVView& view)
{
    ZVSelectionController* selection = selectionController(&view);
    if (!selection)
        return;
    const float z = view.zoom();
    const double height = view.baseSize().height;
    const platform::Point original = info.selectionOriginalLocation;

    // The old outline's area on the canvas.
    const platform::Rect before = selection->selectionRectInViewCoordinates();
    // Flips y and scales by the zoom, with a margin around the outline. For an image 100 high at
    // zoom 2, a 30 by 40 outline at (10, 20) gives origin (18, 78) and size 62 by 82. It must be
    // taken before the offset changes, or the area being left would not be repainted.
    const platform::Rect dirty{std::floor(float(before.origin.x - 1) * z),
                               std::floor(float(height - (before.origin.y + before.size.height) - 1) * z),
                               std::ceil(float(before.size.width + 1) * z), std::ceil(float(before.size.height + 1) * z)};
    view.setNeedsDisplayInRect(platform::insetRect(dirty, -2, -2));

    // The selection follows the pointer by whole pixels.
    const platform::Point d{roundSingle(info.startPoint.x - info.currentPoint.x),
                            roundSingle(info.startPoint.y - info.currentPoint.y)};
    // d is start minus current, so it is subtracted: dragging x from 10 to 14.6 gives d.x = -5 and
    // moves the offset by +5.
    platform::Point n{original.x - d.x, original.y - d.y};
    if (info.snapToAxis) {
        // The direction of the drag in degrees, turned by 90 so that 0 and 180 are vertical and 90
        // and 270 horizontal.
        float angle = float(std::atan2(float(info.startPoint.y - info.currentPoint.y),
                                       float(info.startPoint.x - info.currentPoint.x))
                            * 180.0f / float(M_PI))
                      - 90.0f;
        while (angle < 0)
            angle += 360;
        while (angle >= 360)
            angle -= 360;
        const int k = int(std::lround(angle + 22.5f));
        // Adding 22.5 and dropping the remainder picks the nearest multiple of 45; the last step
        // folds 360 to 0. An angle of 350 gives 373, then 360, then 0.
        const int q = (k - k % 45) % 360;
        const auto sign = [](double v) { return v < 0 ? -1.0 : 1.0; };
        if (q == 0 || q == 180) {
            n = {original.x, original.y - d.y};
        } else if (q == 90 || q == 270) {
            n = {original.x - d.x, original.y};
        } else {
            // The shorter side sets the diagonal's length: a drag of (10, 8) moves the selection
            // by (8, 8).
            const double m = std::min(std::abs(d.x), std::abs(d.y));
            n = {original.x - sign(d.x) * m, original.y - sign(d.y) * m};
        }
    }
    // Set now so that the rectangle read next is the moved one; the snap correction is then added
    // and set again.
    selection->setMaskOffset(n);

    // The moved outline snaps; the flipped y difference enters the other way.
    const platform::Rect r = selection->selectionRectInViewCoordinates();
    const platform::Rect s = view.snappedRect(r, nullptr, true, false, nullptr, false, platform::zeroRect);
    n = {n.x + (s.origin.x - r.origin.x), n.y + (r.origin.y - s.origin.y)};
    selection->setMaskOffset(n);

    const platform::Size image = view.baseSize();
    if (platform::intersectsRect(selection->selectionRectInViewCoordinates(), {0, 0, image.width, image.height})) {
        QString format = ZVLocalizedString("%CX: %d px, %CY: %d px");
        // The marks become a capital delta before formatting, because asprintf would take %C for a
        // conversion and use up an argument.
        format.replace(QStringLiteral("%C"), QString(QChar(0x0394)));
        const QString label = QString::asprintf(format.toUtf8().constData(), int(roundSingle(n.x - original.x)),
                                                int(roundSingle(original.y - n.y)));
        ZVInfoLabelsController::sharedInstance()->showLabelAtScreenPoint(m_lastScreenLocation, label, {10, 10}, false,
                                                                         0, false);
    } else if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists()) {
        labels->hideLabelAfterDelay(0, false);
    }
}

// Answers whether the selection ended up somewhere else; false leaves everything untouched.
bool ZVSelectionTool::registerUndoIfNeededForSelectionMoveContext(const ZVSelectionMoveInfo& info, ZVView& view)
{
    ZVSelectionController* selection = selectionController(&view);
    if (!selection || selection->maskOffset() == info.selectionOriginalLocation)
        return false;
    // The whole drag is one step from where it started.
    const platform::Point moved = selection->maskOffset();
    // Going back first keeps the distance from counting twice: from 10 to 25, the offset returns
    // to 10 and is then shifted by 15.
    selection->setMaskOffset(info.selectionOriginalLocation);
    selection->shiftSelectionMaskByOffset(
        {moved.x - info.selectionOriginalLocation.x, moved.y - info.selectionOriginalLocation.y}, true);
    return true;
}

void ZVSelectionTool::mouseUpAt(platform::Point, quint32, const ZVViewEvent& event, ZVView& view)
{
    noteEvent(event);
    ZVSelectionController* selection = selectionController(&view);
    if (m_selectionActionType == kActionMoveSelection && selection) {
        if (selection->hasSelectionContent())
            selection->dissolveSelectionBack();
        // A drag that ends where it began registers nothing either, but isValid is true by then,
        // so the selection stays.
        const bool registered = registerUndoIfNeededForSelectionMoveContext(m_selectionMoveInfo, view);
        // A click inside the selection without any drag removes it.
        if (!registered && !m_selectionMoveInfo.isValid)
            selection->deselect();
        // Ends the move, so later modifier changes no longer step it.
        m_selectionMoveInfo.isValid = false;
        m_selectionMoveInfo.isInAction = false;
        if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
            labels->hideLabelAfterDelay(0, false);
    }
    if (selection)
        selection->selectionChanged();
    // Drops any mode shown for held keys, leaving the buttons on the stored one.
    _restoreRealSelectionMode();
}

void ZVSelectionTool::modifierChanged(const ZVViewEvent& event, ZVView& view)
{
    if (m_selectionMoveInfo.isInAction) {
        const bool snap = leftShiftDown();
        // Steps only when Shift really changed, as other modifier keys arrive here too.
        if (snap != m_selectionMoveInfo.snapToAxis) {
            m_selectionMoveInfo.snapToAxis = snap;
            moveStep(view);
        }
    }
    // This also runs while a selection is being moved. The mode may change then, but the action
    // type was fixed at the press, so the move goes on.
    if (!isSelectionInfoInAction()) {
        _checkCurrentSelectionMode();
        return;
    }
    // The key code names the key that changed, while its direction, down or up, is asked of the
    // keyboard.
    switch (event.keyCode) {
    case platform::MacKey::Command:
        commandKeyChangedIsPressedNow(ZVKeyboardState::isKeyDown(platform::MacKey::Command));
        break;
    case platform::MacKey::Shift:
        shiftKeyChangedIsPressedNow(leftShiftDown());
        break;
    case platform::MacKey::Option:
        optionKeyChangedIsPressedNow(leftOptionDown());
        break;
    default:
        break;
    }
}

void ZVSelectionTool::keyDownAtPoint(platform::Point, quint32, const ZVViewEvent& event, ZVView& view)
{
    ZVSelectionController* selection = selectionController(&view);
    if (!selection || !selection->hasSelection())
        return;
    const platform::Point offset = arrowKeysOffset(event);
    const double dx = offset.x, dy = offset.y;
    // A zero offset means there is nothing to shift, so the key press ends here.
    if (dx == 0 && dy == 0)
        return;
    selection->shiftSelectionMaskByOffset({dx, dy}, true);
    if (selection->hasSelectionContent())
        if (IMMagickWandWindowController* controller = view.zvWindowController())
            controller->imageChanged(this);
}

QCursor ZVSelectionTool::cursorForView(ZVView& view)
{
    // Brings the mode up to date first, so the cursor follows held keys before any press.
    _checkCurrentSelectionMode();
    switch (selectionInfoSelectionMode()) {
    case kModeNew: {
        const platform::Point pointer = view.viewPointFromWidgetPoint(view.mapFromGlobal(QPointF(QCursor::pos())));
        const platform::Point base = view.basePointFromPoint({pointer.x, pointer.y - 1});
        const ZVSelectionController* selection = selectionController(&view);
        // The move cursor appears in new mode over the selection, where a press would start a
        // move, and not during the subclass's own drag.
        if (selection && selection->containsPoint(base) && !isSelectionInfoInAction())
            return selectionMoveCursor();
        return newSelectionCursor();
    }
    case kModeAdd:
        return addSelectionCursor();
    case kModeSubtract:
        return minusSelectionCursor();
    case kModeIntersect:
        return intersectionSelectionCursor();
    default:
        // Reached only when the subclass answers a mode outside 0 to 3.
        return QCursor(Qt::SizeVerCursor);
    }
}

ZVPlatformMatrix* ZVSelectionTool::makeToolModeMatrix(QWidget* page, const QImage& first, const QImage& second,
                                                      int selectedTag, std::function<void(int tag)> changed)
{
    auto* toolModes = new ZVPlatformMatrix(
        1, 2, {20, 18}, [] { return std::make_unique<ZVSelectionTypeButtonCell>(); }, page);
    toolModes->setObjectName(QStringLiteral("toolModeMatrix"));
    toolModes->setIntercellSpacing({4, 0});
    toolModes->cellAtRow(0, 0)->setImage(first);
    toolModes->cellAtRow(0, 0)->setTag(0);
    toolModes->cellAtRow(0, 1)->setImage(second);
    toolModes->cellAtRow(0, 1)->setTag(1);
    toolModes->setGeometry(QRect(QPoint(10, 10), toolModes->sizeHint()));
    toolModes->selectCellWithTag(selectedTag);
    // The matrix holds this action itself, so the captured pointer is good whenever it runs. It is
    // set after the initial selection, so building the row does not call changed.
    toolModes->setAction([toolModes, changed = std::move(changed)](QWidget*) { changed(toolModes->selectedTag()); });
    return toolModes;
}
