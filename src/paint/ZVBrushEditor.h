#pragma once

// The brush editor: the sheet of the Brushes window in which the person makes
// a new brush or changes the selected one. It edits a copy of the brush; the
// sliders write its whole settings dictionary after every change, and while
// the sheet is open the brush controller paints with that copy. OK stores it
// through the controller (a new brush after the selected one, or the edited
// brush updated); Cancel drops it. Main thread only.
//
//   if (editor.isEditingInProgress())
//       return editor.currentBrush();           // painting follows the sheet
//   editor.showEditBrushSheetForWindow(window, holder);
//
// The sheet is made at its first use. Test doubles override the operations
// the controller calls.

#include "paint/ZVBitmapBrushBuffer.h"
#include "paint/ZVBrushEngine.h"
#include "paint/ZVBrushHolder.h"
#include "paint/ZVPaintingBrush.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

class QWidget;
class UmbraButton;
class UmbraSlider;
class ZVBrushController;
class ZVBrushEditorCursorTrackingSlider;
class ZVBrushEditorSheet;
class ZVBrushEditorTextField;
class ZVBrushPreviewView;
class ZVContextualWindow;

class ZVBrushEditor : public QObject {
    Q_OBJECT

public:
    // The sheet's heights with and without a bitmap tip.
    static constexpr int sheetHeightWithTip = 514;
    static constexpr int sheetHeight = 491;
    static constexpr int sheetWidth = 400;
    // The preview stroke's area.
    static constexpr int previewWidth = 281;
    static constexpr int previewHeight = 63;
    // A number field carries its slider's tag plus this.
    static constexpr int fieldTagOffset = 100;

    enum SliderTag {
        RadiusTag = 1,
        RadiusByPressureTag,
        RadiusBySpeedTag,
        HardnessTag,
        SpacingTag,
        SizeJitterTag,
        StrokeJitterTag,
        OpacityJitterTag,
        ScatterTag,
        ScatterByPressureTag,
        ScatterBySpeedTag,
        HueTag,
        SaturationTag,
        LightnessTag,
        FlowTag,
        FlowByPressureTag,
        FlowBySpeedTag,
        AngleJitterTag,
    };

    // The controller is a link, not owned; none means the shared one.
    explicit ZVBrushEditor(ZVBrushController* brushController = nullptr);
    ~ZVBrushEditor() override;

    virtual bool isEditingInProgress() const { return m_isInProgress; }
    virtual ZVPaintingBrush::Pointer currentBrush() const { return m_currentBrush; }

    // Prepares a new default brush and opens the sheet on the window.
    virtual void showNewBrushSheetForWindow(QWidget* window);
    // Edits a copy of the holder's brush.
    virtual void showEditBrushSheetForWindow(QWidget* window, const ZVBrushHolder::Pointer& holder);
    void sheetDidEnd(QWidget* sheet, int returnCode);
    void brushSheetOK();
    // Drops the brush, closes the sheet and tells the controller
    // (brushEditorSettingsChanged), so painting returns to the selected brush.
    virtual void brushSheetCancel();
    // Writes an edited brush into its holder, or hands a new one to the
    // controller; then drops the brush.
    virtual void commitCurrentOperation();
    virtual void cleanup();
    // A new default brush becomes the current one, without the sheet.
    virtual void prepareNewBrush();

    // The controls from a settings dictionary; a missing key reads as 0.
    virtual void updateInterfaceFromBrushDictionary(const QVariantMap& settings);
    void updateNumberFieldsWithDictionary(const QVariantMap& settings);
    // The action of every slider and of the angle switch: the whole
    // dictionary from the controls, applied to the brush and shown; the
    // controller is told unless the event is a left-mouse drag.
    void updateSettings(QObject* sender);
    // The size slider's action: the settings, then the floating cursor while
    // its knob is held.
    void sizeSliderChanged(QObject* sender);
    // The sheet's layout for a brush with or without a bitmap tip.
    void updateInterface();
    // The stroke of the brush at radius 20 in the preview.
    void updatePreviewWithCurrentBrush();
    // The tip goes to the brush, whose radius becomes the tip's larger side
    // and spacing 100.
    virtual void brushBitmapBufferDragged(const ZVBitmapBrushBuffer::Pointer& tip);

    // The number fields of size, scatter and flow open their pop-ups.
    void sizeFieldAction(QWidget* sender);
    void scatterFieldAction(QWidget* sender);
    void flowFieldAction(QWidget* sender);

    // The size and spacing scale: positions 0 to 750 are 1 to 100, 750 to
    // 1000 are 100 to 1000, and 1000 or more the value itself.
    static float sliderValueToValue(float position);
    static float valueToSliderValue(float value);
    virtual float radiusToSliderRadius(float radius) const { return valueToSliderValue(radius); }
    virtual float sliderRadiusToRadius(float sliderRadius) const { return sliderValueToValue(sliderRadius); }
    static float sliderSpacingToSpacing(float position) { return sliderValueToValue(position); }
    static float spacingToSliderSpacing(float spacing) { return valueToSliderValue(spacing); }
    // The speed scale: the fourth root of a million times the position.
    static float speedSliderToSpeed(float position);
    static float speedToSpeedSlider(float speed);

    // Tests: how new brushes get their engine; null is libmypaint.
    using EngineMaker = std::function<std::unique_ptr<ZVBrushEngine>()>;
    void setEngineMaker(EngineMaker maker) { m_engineMaker = std::move(maker); }

    // The sheet and its parts, made at the first call.
    ZVBrushEditorSheet* sheet();
    UmbraSlider* sliderWithTag(int tag);
    // The field of a slider: its tag plus 100 in the slider's window.
    QWidget* fieldWithTag(int tag);
    QString fieldText(int tag);
    ZVBrushEditorCursorTrackingSlider* radiusSlider();
    UmbraButton* angleButton();
    ZVBrushPreviewView* previewView();
    QWidget* jittersSuperview();
    QWidget* shapeSuperview();
    QWidget* hardnessGroup();
    QWidget* angleGroup();
    UmbraButton* okButton();
    UmbraButton* cancelButton();
    ZVContextualWindow* sizeByPressureWindow();
    ZVContextualWindow* scatterByPressureWindow();
    ZVContextualWindow* flowByPressureWindow();
    const ZVBrushHolder::Pointer& holderToEdit() const { return m_holderToEdit; }
    bool isEditing() const { return m_isEditing; }

private:
    struct Controls;

    ZVBrushController& brushController() const;
    void loadSheet();
    void beginSheet(QWidget* window);
    void endSheet(int returnCode);
    void openPopUp(ZVContextualWindow* popUp, QWidget* sender);
    QVariantMap dictionaryFromControls(QObject* sender);

    ZVBrushController* m_brushController = nullptr;
    bool m_isInProgress = false;
    bool m_isEditing = false;
    ZVPaintingBrush::Pointer m_currentBrush;
    // The preview stroke's brush and the revision of the brush it was copied from.
    ZVPaintingBrush::Pointer m_previewBrush;
    std::uint64_t m_previewBrushRevision = 0;
    ZVBrushHolder::Pointer m_holderToEdit;
    EngineMaker m_engineMaker;
    std::unique_ptr<Controls> m_controls;
};
