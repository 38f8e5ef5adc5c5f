#pragma once

// ZVQCCompositionsController: the palette of a composition with parameters.
// It lays one row per input of the compositions host's GUI description out
// from the bottom up, writes its controls into the description (the host
// shows values on "_UIobject_1"), asks the host for the renderer and the
// defaults, previews every change on the layer and commits on OK with one
// undo step. The chain is always the one pass-through "ZVFooCIFilter": the
// filter operation puts the host's rendering in its place.
//
//   controller.loadNib();
//   controller.showPalleteForFilter("/test/Bulge");   // modal until OK or Cancel
//
// Main thread only; each preview re-queues the next check on the event loop.

#include "effects/ZVFilterPaletteLayout.h"
#include "effects/ZVGeneratedPalette.h"
#include "filters/ZVFilterManager.h"
#include "filters/ZVFilterOperation.h"

#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QVariantMap>

#include <memory>
#include <vector>

class IMBitmapLayer;
class QOpenGLContext;
class QWidget;
class UmbraSlider;
class ZVQCCompositionsManager;

class ZVQCCompositionsController : public ZVFilterManager, public ZVFilterOperationDelegate {
public:
    static constexpr float kFineStep = 0.01f;

    ZVQCCompositionsController();
    ~ZVQCCompositionsController() override;

    // Space below a row of the kind ("_mainObjectClass").
    static double spaceBelowGUItype(const QString& kind);
    // The description as a repeat keeps it: no control and none of the
    // renderer's geometry.
    static QVariantMap paramsForRecord(const QVariantMap& description);

    void loadNib() override;
    void showPalleteForFilter(const QString& filterID) override;
    void showInterfaceForCompositionWithID(const QString& identifier);
    void collectQCCompositionGUIinterfaceInfo(const QString& identifier);
    void createGUIforQCComposition();
    void runQCCompositionPanel();
    void removeAllPaletteSubviews();
    void cleanupVars();

    void updateSliderValueFields();
    void updateGUIandPreview();
    void doPreviewOfFilter();

    void qc_sliderAction(QWidget* sender);
    void qc_checkboxAction(QWidget* sender);
    void qc_popupAction(QWidget* sender);
    void qc_adjustAction(QWidget* sender);
    void qc_centerHasChanged(const void* control);
    void qc_colorHasChanged(const void* well);
    void qc_imageHasChanged(const void* well);
    void qc_resetAction();
    void qc_okAction();
    void qc_cancelAction();

    // The host; the filters controller's unless set (tests).
    void setCompositionsHost(ZVQCCompositionsManager* host) { m_host = host; }
    ZVQCCompositionsManager* compositionsHost() const;
    // The canvas context the renderer may share; none unless set (the
    // canvas draws without OpenGL).
    void setViewOpenGLContext(QOpenGLContext* context) { m_viewContext = context; }

    // For the tests.
    UmbraPanel* panel() const { return m_panel.panel; }
    QWidget* contentView() const { return m_panel.contentView; }
    bool isOpen() const { return m_open; }
    bool isIgnoringRendering() const { return __ignoringCompositionRendering__; }
    platform::Size paletteSize() const { return _paletteSize; }
    const platform::Rect& unionExtent() const { return _unionExtent; }
    // The y-up frame a generated control was placed at.
    platform::Rect frameOf(const QWidget* widget) const;
    const std::vector<QWidget*>& captions() const { return _captions; }
    // The control written under "_UIobject_<n>" of the input's entry.
    QWidget* controlOf(const QString& inputKey, int n = 1) const;

private:
    std::shared_ptr<QVariantMap> description() const;
    QVariantMap entryOf(const QString& key) const;
    void writeEntry(const QString& key, const QVariantMap& entry);
    // The input whose entry of the kind holds the control under one of `slots`.
    QString keyOfControl(const void* control, const QString& kind, std::initializer_list<int> slots) const;
    void placeRow(const QString& key, QVariantMap entry, bool lastInput);
    void setCurrentValue(const void* control, const QString& kind, std::initializer_list<int> slots,
                         const QVariant& value);
    void applyFilterForPreview();
    // The pass-through chain of a preview or an OK, the host's values handed over.
    ZVFilterOperation::FilterPointer prepareCompositionRun(ZVFilterOperation& operation, ZVQCCompositionsManager& host,
                                                           bool preview);
    void observeControls();
    void endRun();

    ZVGeneratedPalette::Panel m_panel;
    ZVQCCompositionsManager* m_host = nullptr;
    QOpenGLContext* m_viewContext = nullptr;

    bool _threadDone = false;
    bool __ignoringCompositionRendering__ = false;
    bool m_open = false;
    std::shared_ptr<IMBitmapLayer> _lastOperationLayer;
    platform::Size _paletteSize{200, 69};
    double _rowPosition = 69;
    platform::Rect _unionExtent;
    ZVGeneratedPalette::TopRowPoints _topRowPoints;
    std::unique_ptr<ZVFilterPaletteLayout> m_layout;
    std::vector<QWidget*> _colorWells, _imageViews, _ropes, _captions;
    std::vector<UmbraSlider*> _sliders;
    std::vector<QWidget*> m_generated;
    ZVGeneratedPalette::Observers m_observers;
    int m_decreaseTag = 10;
    QObject m_queue;
};
