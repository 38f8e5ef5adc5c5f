#pragma once

// ZVTool: the base of every palette tool. The tools controller, the two
// event trackers and the canvas view drive a tool through this interface;
// every operation has a harmless default so that a tool implements only what
// it needs. A few operations are services the tools inherit: the current
// document, image model and canvas view, redraw requests, screen positions
// and the tool's own option keys in the user defaults.
//
// Points named "at", "to" or "point" are in the canvas view's coordinates;
// modifiers are the event's modifier flags (platform::ModifierFlag).
// A tool's class is its name (className) and the names of its bases
// (isKindOfClass), so that the controller can look tools up by class.
//
// Main thread only.

#include "platform/Geometry.h"
#include "render/ZVViewCollaborators.h"

#include <QCursor>
#include <QImage>
#include <QString>
#include <QVariant>

#include <vector>

class QWidget;
class ZVToolsController;
class ZVView;

namespace ZVModifiers {
inline constexpr quint32 shift = 0x20000;
inline constexpr quint32 control = 0x40000;
inline constexpr quint32 option = 0x80000;
inline constexpr quint32 command = 0x100000;
// Control, option or command.
inline constexpr quint32 controlOptionCommand = 0x1c0000;
// Shift, control, option and command.
inline constexpr quint32 shiftControlOptionCommand = 0x1e0000;

inline bool isOptionAlone(quint32 flags) { return (flags & shiftControlOptionCommand) == option; }
inline bool isCommandAlone(quint32 flags) { return (flags & shiftControlOptionCommand) == command; }
} // namespace ZVModifiers

class ZVTool : public ZVViewTool {
public:
    static inline const QString baseClassName = QStringLiteral("ZVTool");
    // The prefix of every tool option key: "toolsOptions_<identifier>_<option>".
    static inline const QString optionsKeyPrefix = QStringLiteral("toolsOptions_");

    ZVTool() = default;
    ZVTool(const ZVTool&) = delete;
    ZVTool& operator=(const ZVTool&) = delete;

    virtual QString className() const { return baseClassName; }
    // This class or one of its bases.
    virtual bool isKindOfClass(const QString& name) const { return name == baseClassName; }

    // Not owned; set once by the controller that registers the tool.
    void setToolsController(ZVToolsController* controller) { m_toolsController = controller; }
    ZVToolsController* toolsController() const { return m_toolsController; }

    // Events (mouse down, dragged, up and key down come from ZVViewTool).
    virtual void keyUpAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) {}
    virtual void mouseMovedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) {}
    virtual void modifierChanged(const ZVViewEvent& event, ZVView& view) { modifierChanged(event); }
    virtual void modifierChanged(const ZVViewEvent& event) {}
    // Option alone, and no mouse-down with a tool in progress, zooms the view.
    virtual void scrolledWithPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view);

    // Cursors: state 0 by default, the arrow for any state.
    virtual QCursor cursor() { return cursorForState(0); }
    virtual QCursor cursorForView(ZVView& view) { return cursor(); }
    virtual QCursor cursorForState(int state) { return QCursor(Qt::ArrowCursor); }

    // Options.
    virtual bool hasSettingsView() { return false; }
    virtual QString settingsIdentifier() { return QStringLiteral("empty"); }
    virtual QString preferencesIdentifier() { return settingsIdentifier(); }
    // The tool's page of the options palette, made on first use and owned by
    // the controller's tab view; none for a tool without one.
    virtual QWidget* makeOptionsView() { return nullptr; }
    virtual void loadSettingsFromPreferences() {}
    virtual void saveSettingsToPreferences() {}
    virtual void willSwitchOffOptionsTabView() {}
    virtual void didSwitchToOptionsTabView() {}
    // "toolsOptions_<preferencesIdentifier>_<name>" in the user defaults.
    QString optionKey(const QString& name);
    QVariant optionValue(const QString& name);
    void setOptionValue(const QVariant& value, const QString& name);

    // Questions of the trackers and the controller.
    virtual bool wantsAutoscrollHandling() { return false; }
    virtual bool wantsMouseMovedTracking() { return false; }
    virtual bool wantsToHandleDeleteEvent(const ZVViewEvent& event) { return false; }
    virtual bool wantsToHandleSpaceClickForView(ZVView& view) { return false; }
    virtual bool wantsToHandleCommandKey() { return false; }
    virtual bool wantsAutoEyeDropperSwitch() { return false; }
    bool wantsToOverrideScrollEvent(const ZVViewEvent& event, ZVView& view) override;
    bool supportsCanvasEditing() override { return wantsToHandleOutsideEvents(); }
    // Whether the current canvas has a mouse-down sent to a tool.
    bool isToolBusy() override;
    bool hasContextualMenuForView(ZVView& view) override;

    // The palette's life of the tool.
    virtual QImage iconForAnimation() { return {}; }
    virtual void performDoubleClickAction() {}
    // The lasso, the rectangular selection and the eraser switch their
    // second mode when their key is pressed again.
    virtual void toggleKeyMode() {}
    virtual void activate() {}
    virtual void deactivate() {}
    virtual void documentWillChange() {}
    virtual void documentChanged() {}

    // Drawing over the canvas, on every drawing pass.
    virtual bool wantsCustomViewDrawing() { return false; }
    virtual void performCustomViewDrawingWithView(ZVView& view, const ZVViewDrawContext& context) {}

    // Services.
    IMMagickWand* magickWand() const;
    ZVViewDocument* currentDocument() const;
    ZVView* currentMainView() const;
    // An image rectangle (y up) redrawn by the current window controller.
    void redrawViewInBaseRect(const platform::Rect& baseRect) const;
    // A view point snapped by the view (to guides, grid, layers as the
    // preferences say), in view coordinates: on whole image pixels, or
    // without rounding the image point first.
    static platform::Point snappedPointFromPoint(platform::Point point, const ZVView& view);
    static platform::Point snappedUnroundedPointFromPoint(platform::Point point, const ZVView& view);
    // The view's origin and centre on the screen (Qt's y-down pixels).
    static QPointF pointInScreen(const ZVView& view);
    static QPointF centerInScreen(const ZVView& view);
    // The arrow keys' characters.
    static constexpr char16_t upArrow = 0xF700;
    static constexpr char16_t downArrow = 0xF701;
    static constexpr char16_t leftArrow = 0xF702;
    static constexpr char16_t rightArrow = 0xF703;
    // The arrows a key event stands for: its characters, or its key code for
    // events whose arrows carry no characters (the canvas's).
    static std::vector<char16_t> arrowsOfEvent(const ZVViewEvent& event);
    // The nudge of an arrow key event in view directions (up is +y): 1 a
    // press, 10 with shift; a later arrow of the same event sets its axis again.
    static platform::Point arrowKeysOffset(const ZVViewEvent& event);
    // The click ripple at a point of the view.
    static void animateAtView(const ZVView& view, platform::Point point);

private:
    ZVToolsController* m_toolsController = nullptr;
};

// A tool of a class: className and isKindOfClass chained to its base.
#define ZV_TOOL_CLASS(Name, Base)                                                                                     \
public:                                                                                                               \
    static inline const QString staticClassName = QStringLiteral(#Name);                                             \
    QString className() const override { return staticClassName; }                                                   \
    bool isKindOfClass(const QString& name) const override { return name == staticClassName || Base::isKindOfClass(name); }
