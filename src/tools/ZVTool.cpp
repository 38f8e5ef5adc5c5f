/*
 * Supplies the default behaviour and shared services that concrete tools inherit. Document, view
 * and image model are looked up through the tools controller on each call and not cached, so they
 * follow the current window and are null without a controller. Option access goes through one key
 * builder, and the snapping and arrow helpers are static functions that depend on their arguments
 * alone.
 */
#include "tools/ZVTool.h"

#include "platform/KeyCodes.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "tools/ZVClickAnimator.h"
#include "tools/ZVToolsController.h"

#include <QMenu>

#include <memory>

void ZVTool::scrolledWithPoint(platform::Point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (ZVModifiers::isOptionAlone(modifiers) && !view.mouseDownSentToTool())
        view.performAutoscrollZoomWithEvent(event);
}

// The same test as in scrolledWithPoint, so the default tool claims exactly the scroll events that
// it turns into zoom.
bool ZVTool::wantsToOverrideScrollEvent(const ZVViewEvent& event, ZVView& view)
{
    return ZVModifiers::isOptionAlone(event.modifierFlags) && !view.mouseDownSentToTool();
}

// Asks the controller's current view, not the view an event came from; without a current view the
// tool is not busy.
bool ZVTool::isToolBusy()
{
    const ZVView* view = currentMainView();
    return view && view->mouseDownSentToTool();
}

// Builds the whole menu just to see whether there is one, then deletes it. An override of
// contextualMenuForView must therefore hand over ownership and expect to be called without its
// menu being shown.
bool ZVTool::hasContextualMenuForView(ZVView& view)
{
    std::unique_ptr<QMenu> menu(contextualMenuForView(view));
    return menu != nullptr;
}

// With the default identifier, the option "size" has the key "toolsOptions_empty_size". Changing a
// tool's preferencesIdentifier detaches it from its stored values.
QString ZVTool::optionKey(const QString& name)
{
    return optionsKeyPrefix + preferencesIdentifier() + QLatin1Char('_') + name;
}

QVariant ZVTool::optionValue(const QString& name)
{
    return platform::UserDefaults::standardUserDefaults().objectForKey(optionKey(name));
}

void ZVTool::setOptionValue(const QVariant& value, const QString& name)
{
    platform::UserDefaults::standardUserDefaults().setObject(value, optionKey(name));
}

IMMagickWand* ZVTool::magickWand() const
{
    ZVViewWindowController* controller = m_toolsController ? m_toolsController->currentWindowController() : nullptr;
    return controller ? controller->magickWand() : nullptr;
}

ZVViewDocument* ZVTool::currentDocument() const
{
    return m_toolsController ? m_toolsController->currentDocument() : nullptr;
}

ZVView* ZVTool::currentMainView() const
{
    return m_toolsController ? m_toolsController->currentMainView() : nullptr;
}

void ZVTool::redrawViewInBaseRect(const platform::Rect& baseRect) const
{
    // Both the view and its window controller are needed, even for the fallback that marks the
    // view itself; otherwise nothing is redrawn.
    ZVView* view = currentMainView();
    ZVViewWindowController* controller = view ? view->windowController() : nullptr;
    if (!controller)
        return;
    // The window controller takes image rectangles y up, as the view does.
    if (const auto& imageChangedInRect = ZVToolsController::services().imageChangedInRect)
        imageChangedInRect(*controller, baseRect);
    else
        view->markAsNeedsDisplayInImageRect(baseRect);
}

namespace {

// The image point snapped, in view coordinates.
platform::Point snappedViewPoint(platform::Point basePoint, const ZVView& view)
{
    // Snapping works in image coordinates, so the result is scaled back: at zoom 2, the image
    // point (10, 5) becomes (20, 10).
    const platform::Point snapped = view.snappedBasePoint(basePoint);
    return {snapped.x * view.zoom(), snapped.y * view.zoom()};
}

} // namespace

platform::Point ZVTool::snappedPointFromPoint(platform::Point point, const ZVView& view)
{
    return snappedViewPoint(view.basePointFromPoint(point), view);
}

platform::Point ZVTool::snappedUnroundedPointFromPoint(platform::Point point, const ZVView& view)
{
    return snappedViewPoint(view.unroundedBasePointFromPoint(point), view);
}

QPointF ZVTool::pointInScreen(const ZVView& view)
{
    // The view's origin is its bottom-left corner.
    return view.mapToGlobal(view.widgetPointFromViewPoint({0, 0}));
}

QPointF ZVTool::centerInScreen(const ZVView& view)
{
    const platform::Size size = view.frame().size;
    // Screen y grows downwards, so the centre lies above the bottom-left origin: a view of 800 ×
    // 600 adds (400, -300).
    return pointInScreen(view) + QPointF(size.width / 2, -size.height / 2);
}

std::vector<char16_t> ZVTool::arrowsOfEvent(const ZVViewEvent& event)
{
    std::vector<char16_t> arrows;
    // The range test relies on the four arrow codes being consecutive. The key code is consulted
    // only when no arrow character was found, so one press is not counted twice.
    for (const QChar c : event.characters)
        if (c.unicode() >= upArrow && c.unicode() <= rightArrow)
            arrows.push_back(c.unicode());
    if (!arrows.empty())
        return arrows;
    switch (event.keyCode) {
    case platform::MacKey::UpArrow:
        return {upArrow};
    case platform::MacKey::DownArrow:
        return {downArrow};
    case platform::MacKey::LeftArrow:
        return {leftArrow};
    case platform::MacKey::RightArrow:
        return {rightArrow};
    default:
        return {};
    }
}

platform::Point ZVTool::arrowKeysOffset(const ZVViewEvent& event)
{
    const double step = (event.modifierFlags & ZVModifiers::shift) ? 10 : 1;
    platform::Point offset{0, 0};
    // Each arrow assigns its axis and does not add to it: up and right with shift give (10, 10),
    // up followed by down gives y = -10. The last branch can only be the right arrow, since
    // arrowsOfEvent returns no other characters.
    for (const char16_t arrow : arrowsOfEvent(event)) {
        if (arrow == upArrow)
            offset.y = step;
        else if (arrow == downArrow)
            offset.y = -step;
        else if (arrow == leftArrow)
            offset.x = -step;
        else
            offset.x = step;
    }
    return offset;
}

void ZVTool::animateAtView(const ZVView& view, platform::Point point)
{
    ZVClickAnimator::animateAtScreenPoint(view.mapToGlobal(view.widgetPointFromViewPoint(point)));
}
