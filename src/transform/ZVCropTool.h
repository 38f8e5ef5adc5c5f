#pragma once

// ZVCropTool: the palette tool of tag 5 (key "c"). A drag on the canvas
// outlines a crop rectangle, live, with its size in the info label; at
// mouse-up the tool installs a crop operation with it (ZVCropOperation).
// The tool also crops to the selection's bounds, asks whether to crop when
// the person leaves it with a crop pending, tells the crop its mode
// (cropType: 0 keeps the pixels outside the new canvas in the layers, any
// other value cuts them) and handles the crop's undo and redo (_cropUndo).
// Its options (ZVCropToolOptions.cpp) choose a constrain ratio and the mode.
//
// Points are in the canvas view's coordinates (y up); base coordinates are
// image pixels, y up. Main thread only.

#include "controls/UmbraPopUpButton.h"
#include "tools/ZVTool.h"

#include <QButtonGroup>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVariantMap>

#include <cstdint>
#include <memory>

class QTimer;
class ZVCropOperation;
class ZVDocument;

class ZVCropTool : public ZVTool {
    ZV_TOOL_CLASS(ZVCropTool, ZVTool)

public:
    // The options' keys; three begin with "toolOptions_", singular.
    static inline const QString constrainTypeKey = QStringLiteral("toolOptions_crop_constrainType");
    static inline const QString constrainWValueKey = QStringLiteral("toolOptions_crop_constrainWValue");
    static inline const QString constrainHValueKey = QStringLiteral("toolOptions_crop_constrainHValue");
    static inline const QString cropModeKey = QStringLiteral("toolsOptions_crop_mode");
    // The constrain pop-up's tags.
    enum ConstrainTag : int { NoneTag = -1, CustomTag = 1, DisplayTag = 2, ImageTag = 3, HDTag = 4, PosterTag = 5, SquareTag = 6 };
    static constexpr double largestCropSide = 32000;
    static constexpr int redrawFramesPerSecond = 15;

    ZVCropTool();
    ~ZVCropTool() override;

    // Puts the crop tool in the placeholder's place; before the tools controller is made.
    static void installInToolsController();
    // The tools controller's crop tool, or none.
    static ZVCropTool* paletteCropTool();

    // Hooks.
    QCursor cursorForState(int) override { return m_cursor; }
    QString settingsIdentifier() override { return QStringLiteral("crop"); }
    bool hasSettingsView() override { return true; }
    QImage iconForAnimation() override;
    bool wantsToHandleOutsideEvents() override { return true; }
    bool wantsAutoscrollHandling() override { return true; }
    bool wantsCustomViewDrawing() override { return m_drawRect != platform::zeroRect; }
    void performCustomViewDrawingWithView(ZVView& view, const ZVViewDrawContext& context) override;
    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void modifierChanged(const ZVViewEvent& event, ZVView& view) override;
    void activate() override { rebuildConstrainMenu(); }
    void mainViewSizeDidChange() override { rebuildConstrainMenu(); }
    void deactivate() override;
    void documentChanged() override { cropStateChanged(); }
    QMenu* contextualMenuForView(ZVView& view) override;
    QWidget* makeOptionsView() override;
    void loadSettingsFromPreferences() override;
    void saveSettingsToPreferences() override;
    void _cropFromSelectionContextualMenu() override;

    // The crop mode: the checked cell of the mode group.
    std::int8_t cropType() const;
    void setCropType(std::int8_t type);

    // The crop operation of the view, or none.
    static ZVCropOperation* cropOperationOfView(const ZVView& view);
    // A new operation in the view's chain, replacing any crop there.
    static std::shared_ptr<ZVCropOperation> addCropOperationDelegateToView(ZVView& view);

    // Crop and Cancel, of the current document's canvas or of the view;
    // nothing without a crop operation there. An area over 32000 pixels or
    // under one is refused and the crop stays pending.
    void doCrop();
    void cancelCrop();
    void doCropForView(ZVView& view);
    void cancelCropForView(ZVView& view);
    // Leaving the tool with a crop pending asks Don't Crop (1), Crop (2) or Cancel (3).
    void checkIfViewWantsToConfirmCrop(ZVView& view);
    void _cropConfirmSheetDidEnd(int returnCode, ZVView& view);

    // The undo and redo handler: saves the document's present state in a
    // new record, restores the record's and registers itself with the new one.
    static void _cropUndo(ZVDocument& document, const QVariantMap& record);
    // Registers the handler with the record, named "Crop", on the document's
    // undo manager; the palette's crop tool (if any) is the target.
    static void registerCropUndo(ZVDocument& document, const QVariantMap& record);

    // The options.
    void cropStateChanged();
    void rebuildConstrainMenu();
    void constrainMenuAction();
    void constrainFieldChanged();
    bool shouldConstrain() const;
    platform::Size constrainSize() const;
    static platform::Size lowestAspectFromSize(platform::Size size);

    // Geometry.
    static platform::Rect _rectBetweenPoint(platform::Point a, platform::Point b);
    // The largest rectangle of the ratio within the rectangle's size, at its
    // origin; the zero size for a zero-size rectangle.
    static platform::Rect fitRect(const platform::Rect& rect, float aspect);
    static platform::Rect fixedRect(const platform::Rect& rect);
    static platform::Point constrainPoint(platform::Point point, platform::Size canvas);
    static platform::Rect constrainRect(const platform::Rect& rect, platform::Size canvas);
    // The two corners of the rectangle of the drag from start to current
    // (base coordinates), as the modifiers and the constraint shape it.
    struct Corners {
        platform::Point start, pointer;
    };
    Corners cropCorners(platform::Size canvas) const;
    void _drawWithCurrentSettingsInView(ZVView& view);

    // State the tests read.
    const platform::Rect& drawRect() const { return m_drawRect; }
    platform::Size labelDrawBoxSize() const { return m_label_drawBoxSize; }
    bool isRedrawTicking() const;
    void setStartAndCurrentPoints(platform::Point start, platform::Point current)
    {
        m_startPoint = start;
        m_currentPoint = current;
    }
    void setModifierFlags(quint32 flags);
    UmbraPopUpButton* constrainPopUp() const { return m_constrainPopUp; }
    QLineEdit* constrainWField() const { return m_constrainWField; }
    QLineEdit* constrainHField() const { return m_constrainHField; }
    QWidget* constrainFieldsSeparator() const;
    QStackedWidget* cropModeTabView() const { return m_cropModeTabView; }
    QPushButton* cropButton() const { return m_cropButton; }
    QPushButton* cancelCropButton() const { return m_cancelCropButton; }
    QButtonGroup* cropTypeMatrix() const { return m_cropTypeMatrix; }

private:
    void dragTo(platform::Point point, const ZVViewEvent& event, ZVView& view);
    void showFieldsForTag(int tag);
    int selectedConstrainTag() const;
    platform::Point snappedBasePoint(platform::Point point, ZVView& view) const;

    QCursor m_cursor;
    platform::Point m_startPoint;
    platform::Point m_currentPoint;
    platform::Rect m_drawRect;
    platform::Rect m_lastRedrawRect;
    platform::Size m_label_drawBoxSize;
    bool m_constrainProportions = false;
    bool m_constrainFromCenter = false;
    std::unique_ptr<QTimer> m_cropAnimation;
    std::int8_t m_cropType = 0;

    QPointer<QWidget> m_optionsView;
    QPointer<QButtonGroup> m_cropTypeMatrix;
    QPointer<QPushButton> m_cropButton;
    QPointer<QPushButton> m_cancelCropButton;
    QPointer<UmbraPopUpButton> m_constrainPopUp;
    QPointer<QStackedWidget> m_cropModeTabView;
    QPointer<QLineEdit> m_constrainWField;
    QPointer<QLineEdit> m_constrainHField;
    QPointer<QLabel> m_constrainFieldsSeparator;
};
