#pragma once

// The state and drawing of one control, as the desktop toolkits of the
// classic kind split a control into a view and a cell. The dark kit's cells
// derive from this and replace the drawing; a control (ZVPlatformControl)
// owns one cell, forwards its painting to it and lets it answer the state.
//
// Cells draw in the control's own coordinates: y grows downward.

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>

class QPainter;
class QWidget;

// A control's action: called with the control that sends it.
using ZVAction = std::function<void(QWidget* sender)>;

enum ZVCellState : int { ZVMixedState = -1, ZVOffState = 0, ZVOnState = 1 };

class ZVPlatformCell {
public:
    ZVPlatformCell();
    // A text cell with the given title.
    explicit ZVPlatformCell(const QString& title);
    virtual ~ZVPlatformCell();
    ZVPlatformCell(const ZVPlatformCell&) = delete;
    ZVPlatformCell& operator=(const ZVPlatformCell&) = delete;

    QString title() const { return m_title; }
    virtual void setTitle(const QString& title) { m_title = title; }
    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    int state() const { return m_state; }
    void setState(int state);
    bool allowsMixedState() const { return m_allowsMixedState; }
    void setAllowsMixedState(bool allows) { m_allowsMixedState = allows; }
    // The state a click moves to: off → on, on → off (or mixed when allowed), mixed → on.
    int nextState() const;
    void setNextState() { setState(nextState()); }

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QFont font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    int focusRingType() const { return m_focusRingType; }
    void setFocusRingType(int type) { m_focusRingType = type; }
    int controlSize() const { return m_controlSize; }
    void setControlSize(int size) { m_controlSize = size; }
    int controlTint() const { return m_controlTint; }
    void setControlTint(int tint) { m_controlTint = tint; }
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }

    // Target and action in one: empty when the cell has no target or no action.
    const ZVAction& action() const { return m_action; }
    void setAction(ZVAction action) { m_action = std::move(action); }
    bool hasAction() const { return static_cast<bool>(m_action); }

    // The control the cell draws in; set by the control that installs it.
    QWidget* controlView() const { return m_controlView; }
    void setControlView(QWidget* view) { m_controlView = view; }

    // The whole drawing; the default draws the interior only.
    virtual void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView);
    // The content: image and title. The default draws the image centred, or
    // the image and the title side by side, in the control's own font.
    virtual void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView);

private:
    QString m_title;
    QImage m_image;
    int m_state = ZVOffState;
    bool m_allowsMixedState = false;
    bool m_highlighted = false;
    bool m_enabled = true;
    bool m_editable = false;
    bool m_continuous = false;
    int m_tag = 0;
    QFont m_font;
    int m_focusRingType = 0;
    int m_controlSize = 0;
    int m_controlTint = 0;
    QVariant m_representedObject;
    ZVAction m_action;
    QWidget* m_controlView = nullptr; // not owned: the control owns the cell
};
