#pragma once

// ZVCustomUnitsManager: the palettes built at run time from an engine
// filter's own attributes (installed Image Units and other filters without a
// palette of their own). Each opening turns the filter's inputs into a
// description with one entry per parameter and a control kind, lays one row
// per parameter out from the bottom up above the fixed Reset, Cancel and OK
// buttons, previews every change on the layer and commits on OK with one
// undo step.
//
//   manager.loadNib();
//   manager.showPalleteForFilter("CIZoomBlur");   // modal until OK or Cancel
//
// The value records are guarded by one lock, taken around each single read
// or replacement and never held across a call into a control or the filter
// operation. Everything runs on the main thread; each preview re-queues the
// next check on the event loop.

#include "effects/ZVFilterPaletteLayout.h"
#include "effects/ZVGeneratedPalette.h"
#include "filters/ZVFilterManager.h"
#include "filters/ZVFilterOperation.h"

#include "ci/Filter.h"
#include "platform/NotificationCenter.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class IMBitmapLayer;
class QWidget;
class UmbraButton;
class UmbraPanel;
class UmbraSlider;
class UmbraTextField;
class ZVPlatformButton;

class ZVCustomUnitsManager : public ZVFilterManager, public ZVFilterOperationDelegate {
public:
    // The control kinds.
    enum Kind { Slider = 0, Checkbox = 1, Colour = 2, Image = 3, TwoNumbers = 4, ThreeNumbers = 5, FourNumbers = 6, Point = 7 };

    struct Counts {
        int sliders = 0, checkboxes = 0, images = 0, colors = 0, vectors2 = 0, vectors3 = 0, vectors4 = 0, ropes = 0;
        int withoutPoints() const { return sliders + checkboxes + images + colors + vectors2 + vectors3 + vectors4; }
    };

    // A parameter's value: an engine value, or for an image its TIFF data.
    struct Value {
        ci::Value value;
        QByteArray tiff;
        friend bool operator==(const Value&, const Value&) = default;
    };

    // One parameter's record.
    struct Record {
        int type = Slider;
        QString key;
        QPointer<QWidget> ui[4];
        std::optional<Value> defaultValue;
        std::optional<Value> currValue;
        std::optional<Value> lastUsedValue;
        QString numberKind;
        std::optional<double> minValue, maxValue;
    };

    ZVCustomUnitsManager();
    ~ZVCustomUnitsManager() override;

    // The description of a filter: "_fCIname", "_fTitle", "_fInput" and one
    // entry per parameter; the counts of each kind.
    static QVariantMap filterDescription(const QString& filterName, Counts* counts);
    // One parameter's entry (nothing for "inputImage"'s).
    static QVariantMap processParameterKey(const ci::InputDescription& input, Counts* counts);
    // The number a typed text stands for, whatever its separators.
    static double parseStringIntoDecimalNumber(const std::optional<QString>& text);
    // A slider's value as its number field shows it.
    static QString sliderValueText(double value, const QString& numberKind);
    // One step of a slider of the range, kept in the range.
    static float steppedValue(float value, float minimum, float maximum, bool increase);

    void loadNib() override;
    void showPalleteForFilter(const QString& filterID) override;
    void showInterfaceForFilterWithName(const QString& filterName);
    void collectFilterGUIinterfaceInfo(const QString& filterName);
    void createGUIforFilter();
    void runCUFilterPanel();
    void removeAllPaletteSubviews();
    void cleanupVars();

    void updateSliderValueFields();
    void updateGUIandPreview();
    void doPreviewOfFilter();

    // The actions; each finds the record of its control.
    void cu_sliderAction(QWidget* sender);
    void cu_checkboxAction(QWidget* sender);
    void cu_adjustAction(QWidget* sender);
    void cu_centerHasChanged(const void* control);
    void cu_colorHasChanged(const void* well);
    void cu_imageHasChanged(const void* well);
    void controlTextDidChange(QWidget* field);
    void cu_resetAction();
    void cu_okAction();
    void cu_cancelAction();

    // For the tests.
    UmbraPanel* panel() const { return cu_panel; }
    QWidget* contentView() const { return cu_contentView; }
    const QVariantMap& filterOptions() const { return _filterOptions; }
    const Counts& counts() const { return m_counts; }
    std::optional<Record> record(const QString& key) const;
    platform::Size paletteSize() const { return _paletteSize; }
    // The y-up frame a generated control was placed at.
    platform::Rect frameOf(const QWidget* widget) const;
    bool isOpen() const { return m_open; }
    const std::vector<QWidget*>& captions() const { return _captions; }

private:
    void placeRow(const QString& key, const QVariantMap& entry, bool lastInput);
    void storeRecord(const Record& record);
    std::optional<QString> keyOfControl(const void* control) const;
    void setCurrentValue(const QString& key, const Value& value);
    void applyFilterForPreview();
    void handValues(ci::Filter& filter);
    void endRun();
    void observeControls();

    UmbraPanel* cu_panel = nullptr;
    QWidget* cu_contentView = nullptr;
    QWidget* cu_dashLine = nullptr;
    UmbraButton* cu_resetButton = nullptr;
    UmbraButton* cu_cancelButton = nullptr;
    UmbraButton* cu_okButton = nullptr;

    bool _threadDone = false;
    std::shared_ptr<IMBitmapLayer> _lastOperationLayer;
    QVariantMap _filterOptions;
    Counts m_counts;
    platform::Size _paletteSize{200, 69};
    float _captionOffset = 69;
    int _lastGUItype = -1;
    ZVGeneratedPalette::TopRowPoints _topRowPoints;
    bool _ropesInPalette = false;
    std::unique_ptr<ZVFilterPaletteLayout> m_layout;
    std::vector<QWidget*> _captions;
    std::vector<UmbraSlider*> _sliders;
    std::vector<QWidget*> _ropes, _colorWells, _imageViews;
    std::vector<QWidget*> m_generated;
    std::map<QString, Record> _variables;
    mutable std::mutex _variablesLock;
    ZVGeneratedPalette::Observers m_observers;
    int m_decreaseTag = 10;
    bool m_open = false;
    QObject m_queue;
};
