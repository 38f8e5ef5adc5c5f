#pragma once

// ZVTransformControlPanel: the "Transforms" panel of a running transform:
// one page per interactive kind ("FREE", "SKEW", "DISTORT", "PERSPECTIVE"),
// OK, Cancel and the action button that opens the action menu. The "FREE"
// page carries the width, height and angle fields with their steppers, the
// angle wheel and the keep-aspect switch; the other kinds are driven on the
// canvas alone and their pages carry their title. The window's transform
// controller owns it and answers its controls; Undo and Redo typed in the
// panel go to the running transform's own history, never to a field. The
// panel takes the width of the page it shows.

#include "controls/UmbraPanel.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraSliderCell.h"
#include "transform/ZVTextFieldWithUnits.h"

#include <QPointer>
#include <QVariantAnimation>

#include <functional>

class QCheckBox;
class QPushButton;
class QStackedWidget;
class ZVStepper;
namespace platform {
class UndoManager;
}

// The angle wheel: the circular dark slider with the marks of one gesture,
// set by its cell when tracking starts and stops.
class ZVTransformAngleSlider : public UmbraSlider {
    Q_OBJECT

public:
    explicit ZVTransformAngleSlider(QWidget* parent = nullptr);

    void awakeFromNib() override;

    bool isMarkedForUndoRegistration() const { return m_isMarkedForUndoRegistration; }
    void setIsMarkedForUndoRegistration(bool marked) { m_isMarkedForUndoRegistration = marked; }
    bool isMarkedForAngleSave() const { return m_isMarkedForAngleSave; }
    void setIsMarkedForAngleSave(bool marked) { m_isMarkedForAngleSave = marked; }
    double mouseDownValue() const { return m_mouseDownValue; }
    void saveMouseDownValue() { m_mouseDownValue = doubleValue(); }
    // Marks for undo when the value, in single precision, left the one at mouse-down.
    void checkIfNeedsToMarkForUndo();

protected:
    std::unique_ptr<UmbraSliderCell> newSliderCell() const override;

private:
    double m_mouseDownValue = 0;
    bool m_isMarkedForUndoRegistration = false;
    bool m_isMarkedForAngleSave = false;
};

class ZVTransformAngleSliderCell : public UmbraSliderCell {
public:
    using UmbraSliderCell::UmbraSliderCell;

    bool startTrackingAt(const QPointF& startPoint, QWidget* controlView) override;
    void stopTracking(const QPointF& lastPoint, const QPointF& stopPoint, QWidget* controlView,
                      bool mouseIsUp) override;
};

class ZVTransformControlPanel : public UmbraPanel {
    Q_OBJECT

public:
    static inline const QStringList pageIdentifiers{QStringLiteral("FREE"), QStringLiteral("SKEW"),
                                                    QStringLiteral("DISTORT"), QStringLiteral("PERSPECTIVE")};

    ZVTransformControlPanel();

    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* actionButton() const { return m_actionButton; }
    // The page shown, by identifier; an unknown one leaves the page as it is.
    void selectPageWithIdentifier(const QString& identifier);
    QString selectedPageIdentifier() const;
    // The pages' view, as wide as the page shown lets it be, and the last
    // subview of the page shown: the box of its controls, whose width the
    // panel takes on.
    QWidget* tabView() const;
    QWidget* selectedPageLastSubview() const;
    // The frame's width changed, origin and height kept; animated while shown.
    void setFrameWidth(double width, bool animate);
    bool isAnimatingFrame() const
    {
        return m_frameAnimation && m_frameAnimation->state() == QAbstractAnimation::Running;
    }

    ZVTextFieldWithUnits* widthField() const { return m_widthField; }
    ZVTextFieldWithUnits* heightField() const { return m_heightField; }
    ZVTextFieldWithUnits* angleField() const { return m_angleField; }
    ZVStepper* widthStepper() const { return m_widthStepper; }
    ZVStepper* heightStepper() const { return m_heightStepper; }
    ZVStepper* angleStepper() const { return m_angleStepper; }
    ZVTransformAngleSlider* angleSlider() const { return m_angleSlider; }
    QCheckBox* keepAspectCheckBox() const { return m_keepAspect; }

    // The running transform's undo history; nil swallows Undo and Redo.
    std::function<platform::UndoManager*()> undoManager;
    platform::UndoManager* panelUndoManager() const { return undoManager ? undoManager() : nullptr; }
    // Told when the panel stops being the active window.
    std::function<void()> didResignKey;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A page holding one box of controls, its last subview.
    QWidget* newPage(const QString& identifier, QWidget* box);
    QWidget* buildFreeBox();
    // Only the page shown sizes the pages' view.
    void updatePageSizePolicies();

    QStackedWidget* m_pages = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_actionButton = nullptr;
    ZVTextFieldWithUnits* m_widthField = nullptr;
    ZVTextFieldWithUnits* m_heightField = nullptr;
    ZVTextFieldWithUnits* m_angleField = nullptr;
    ZVStepper* m_widthStepper = nullptr;
    ZVStepper* m_heightStepper = nullptr;
    ZVStepper* m_angleStepper = nullptr;
    ZVTransformAngleSlider* m_angleSlider = nullptr;
    QCheckBox* m_keepAspect = nullptr;
    QPointer<QVariantAnimation> m_frameAnimation;
};
